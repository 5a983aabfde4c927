/*
 * Shows the compiled devices as rows of labels and toggles that edit the caller's list in place.
 * XsetDeviceList keeps pointers to the list and flag, notes the original load choices and builds
 * the rows; a click on a row's toggle changes its result, from which applyStatus derives the
 * toggle and remark again. Row i has the same index in the results, the widget arrays and the
 * noted choices, so the list must keep its size and order while shown. XclearDeviceList has to run
 * before the list goes away, because painting reads it.
 */
#include "gui/widgets/XConsoleGoOnlineScreen.h"
#include "gui/widgets/TextFitting.h"

#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XSystemSettings.h"
#include "foundation/XTextLookup.h"
#include "gui/widgets/XBaseDialog.h"
#include "gui/widgets/XLookAndFeel.h"

namespace
{
    namespace MessageRows
    {
        constexpr int sameDesignNote = 287;
        constexpr int danteControllerNote = 410;
        constexpr int skipLoadingQuestion = 336;
        constexpr int fixDevicesNote = 372;
    }

    namespace GUIRows
    {
        constexpr int on = 25;
        constexpr int off = 26;
        constexpr int unknown = 60;
        constexpr int onlineStatus = 726;
        constexpr int loadToDevice = 727;
        constexpr int remarks = 728;
        constexpr int projectDevices = 730;
        constexpr int mappedTo = 731;
        constexpr int notMapped = 732;
        constexpr int loadDesignAndParameters = 733;
        constexpr int skipLoading = 734;
        constexpr int connectOnly = 735;
        constexpr int loadDesign = 736;
        constexpr int otherSamplingRate = 817;
        constexpr int skipDante = 850;
    }

    const juce::Colour rowTextColour { 0xff555555 };
    const juce::Colour green { 0xff008000 };
    const juce::Colour grey { 0xff808080 };
    const juce::Colour red { 0xffff0000 };

    // Row i starts at 200 + 25 * i, so the third row is at 250; paint uses the same figures to
    // place the online state.
    constexpr int firstRowY = 200;
    constexpr int rowPitch = 25;
    constexpr int screenWidth = 850;

    const juce::String& guiText (int row)       { return XTextLookup::XgetInstance().XgetGUIText (row); }
    const juce::String& messageText (int row)   { return XTextLookup::XgetInstance().XgetMessageText (row); }

    void setUpLabel (juce::Label& label, const juce::String& text, juce::Justification justification,
                     float fontHeight, juce::Colour colour)
    {
        label.setText (text, juce::dontSendNotification);
        label.setJustificationType (justification);
        label.setFont (juce::Font (fontHeight));
        label.setColour (juce::Label::textColourId, colour);
    }

    bool isOnline (const DeviceCompileResult& result)   { return result.onlineState != 0; }

    juce::String mappedText (const DeviceCompileResult& result)
    {
        return result.mapped ? result.mappedName : guiText (GUIRows::notMapped);
    }
}

XConsoleGoOnlineScreen::XConsoleGoOnlineScreen()
{
    const auto large = XLookAndFeel::fontHeightLarge;

    setUpLabel (firstInformation, messageText (MessageRows::sameDesignNote), juce::Justification::centred, large,
                juce::Colours::black);
    firstInformation.setBounds (50, 20, 750, 35);

    setUpLabel (secondInformation, messageText (MessageRows::danteControllerNote), juce::Justification::centred,
                large, grey);
    secondInformation.setBounds (50, 75, 750, 20);

    setUpLabel (skipDanteLabel, guiText (GUIRows::skipDante), juce::Justification::centredRight, large, red);
    skipDanteLabel.setBounds (50, 100, 720, 20);

    for (auto* label : { &firstInformation, &secondInformation, &skipDanteLabel })
        addAndMakeVisible (label);

    skipDanteToggle.setBounds (770, 100, 30, 20);
    skipDanteToggle.addListener (this);
    addAndMakeVisible (skipDanteToggle);

    // The columns adjoin: each x is the previous x plus its width, from 50 up to the right edge at
    // 820.
    const struct { int row, x, width; } columns[] = { { GUIRows::projectDevices, 50, 150 },
                                                      { GUIRows::mappedTo, 200, 150 },
                                                      { GUIRows::onlineStatus, 350, 70 },
                                                      { GUIRows::loadToDevice, 420, 100 },
                                                      { GUIRows::remarks, 520, 300 } };

    for (const auto& column : columns)
    {
        auto* heading = headings.add (new juce::Label());
        setUpLabel (*heading, guiText (column.row), juce::Justification::centredLeft, large, juce::Colours::black);
        heading->setColour (juce::Label::backgroundColourId, grey);
        heading->setBounds (column.x, 130, column.width, 60);
        addAndMakeVisible (heading);
    }

    setBounds (0, 0, screenWidth, 50);
}

XConsoleGoOnlineScreen::~XConsoleGoOnlineScreen()
{
    skipDanteToggle.removeListener (this);
    XclearDeviceList();
}

//==============================================================================
void XConsoleGoOnlineScreen::XsetDeviceList (juce::Array<DeviceCompileResult>& resultsToShow, bool* skipDanteFlag)
{
    results = &resultsToShow;
    skipDante = skipDanteFlag;
    deviceCount = resultsToShow.size();

    // Copied before the rows are built, since populateDeviceRows clears needsPush for results in
    // state 4.
    givenLoadFlags.clearQuick();

    for (const auto& result : resultsToShow)
        givenLoadFlags.add (result.needsPush);

    // The setting replaces whatever the caller's flag held; it must be written before
    // populateDeviceRows copies the flag to the toggle.
    if (skipDante != nullptr)
        *skipDante = XSystemSettings::XgetSystemSettings().skipDante;

    populateDeviceRows();
}

void XConsoleGoOnlineScreen::XapplySelection()
{
    auto& settings = XSystemSettings::XgetSystemSettings();

    // The toggle wrote the caller's flag directly, so comparing it with the setting shows whether
    // there is anything to save.
    if (skipDante != nullptr && *skipDante != settings.skipDante)
    {
        settings.skipDante = *skipDante;
        settings.changed = true;
        settings.XsaveSettings();
    }

    XclearDeviceList();
}

// With deviceCount at 0 the loops and index checks no longer reach the null results pointer. It
// may run repeatedly, as it does when the destructor follows a dialog that has already ended.
void XConsoleGoOnlineScreen::XclearDeviceList()
{
    deleteRows();
    results = nullptr;
    skipDante = nullptr;
    deviceCount = 0;
    givenLoadFlags.clearQuick();
}

//==============================================================================
void XConsoleGoOnlineScreen::deleteRows()
{
    for (auto* list : { &nameLabels, &mappedLabels, &remarkLabels })
        list->clear();

    // Clearing the array deletes the toggles, so the listener is taken off while they still exist.
    for (auto* toggle : loadToggles)
        toggle->removeListener (this);

    loadToggles.clear();
}

// Builds the widgets anew, one in each array per device, so index i names the same device
// everywhere. It also adjusts the results in state 4 before applyStatus reads them.
void XConsoleGoOnlineScreen::populateDeviceRows()
{
    deleteRows();

    const auto normal = XLookAndFeel::fontHeightNormal;
    juce::String warning;
    int y = firstRowY;

    for (int i = 0; i < deviceCount; ++i)
    {
        // A reference, not a copy: the changes below must land in the caller's list.
        auto& result = results->getReference (i);

        auto* name = nameLabels.add (new juce::Label());
        setUpLabel (*name, result.name, juce::Justification::centredLeft, normal, rowTextColour);
        name->setBounds (50, y, 150, 20);

        auto* mapped = mappedLabels.add (new juce::Label());
        setUpLabel (*mapped, mappedText (result), juce::Justification::centredLeft, normal,
                    result.mapped ? rowTextColour : red);
        mapped->setBounds (200, y, 150, 20);

        auto* toggle = loadToggles.add (new juce::ToggleButton());
        toggle->addListener (this);
        toggle->setBounds (430, y, 100, 20);

        auto* remark = remarkLabels.add (new juce::Label());
        setUpLabel (*remark, {}, juce::Justification::centredLeft, normal, rowTextColour);
        remark->setBounds (520, y, 300, 20);

        for (juce::Component* widget : { (juce::Component*) name, (juce::Component*) mapped,
                                         (juce::Component*) toggle, (juce::Component*) remark })
            addAndMakeVisible (widget);

        y += rowPitch;

        if (result.syncState == 4)
        {
            // The push pass loads what is selected: such a device must not be.
            result.needsPush = false;
            result.enabled = false;
            warning << "\"" << result.mappedName << "\" : " << guiText (GUIRows::otherSamplingRate);
        }

        applyStatus (i);
    }

    if (skipDante != nullptr)
        skipDanteToggle.setToggleState (*skipDante, juce::dontSendNotification);

    // The text stays empty, and no box appears, unless a device is in state 4.
    if (warning.isNotEmpty())
        XshowWarningOkCancelBox (warning + messageText (MessageRows::fixDevicesNote));

    // Grows with the rows so that the scrolling parent can reach them: three devices give 200 + 25
    // * 3 = 275.
    setBounds (0, 0, screenWidth, firstRowY + rowPitch * deviceCount);
}

void XConsoleGoOnlineScreen::refreshDeviceRow (int i)
{
    // After XclearDeviceList the count is 0, so an index is refused before results is read.
    if (i < 0 || i >= deviceCount)
        return;

    const auto& result = results->getReference (i);
    nameLabels[i]->setText (result.name, juce::dontSendNotification);
    mappedLabels[i]->setText (mappedText (result), juce::dontSendNotification);
    applyStatus (i);
}

// Derives the row's toggle and remark from its result without notifying listeners, so it can run
// after any change to the result. setToggle comes first in each case because the remark may depend
// on the resulting tick.
void XConsoleGoOnlineScreen::applyStatus (int i)
{
    const auto& result = results->getReference (i);
    auto& toggle = *loadToggles[i];
    auto& remark = *remarkLabels[i];

    // A load needs a mapped device that is online; otherwise states 0 to 2 untick and hide the
    // toggle.
    const auto reachable = result.mapped && isOnline (result);
    // Either flag ticks the toggle in states 0 and 2: enabled true with needsPush false still
    // counts as chosen.
    const auto chosen = result.enabled || result.needsPush;

    const auto setToggle = [&toggle] (bool state, bool enabled, bool shown)
    {
        toggle.setToggleState (state, juce::dontSendNotification);
        toggle.setEnabled (enabled);
        toggle.setVisible (shown);
    };

    const auto setRemark = [&remark] (juce::Colour colour, const juce::String& text)
    {
        remark.setColour (juce::Label::textColourId, colour);
        remark.setText (text, juce::dontSendNotification);
    };

    switch (result.syncState)
    {
        // The remark is hidden, not emptied, while the toggle is off.
        case 0:
            setToggle (reachable && chosen, reachable, reachable);
            setRemark (green, guiText (GUIRows::loadDesign));
            remark.setVisible (toggle.getToggleState());
            break;

        // Only needsPush counts here: a result with enabled true and needsPush false is unticked
        // and reads as skipping the load.
        case 1:
            setToggle (reachable && result.needsPush, reachable, reachable);
            setRemark (green, guiText (toggle.getToggleState() ? GUIRows::loadDesignAndParameters : GUIRows::skipLoading));
            break;

        case 2:
            setToggle (reachable && chosen, reachable, reachable);
            setRemark (green, toggle.getToggleState() ? guiText (GUIRows::loadDesignAndParameters) : juce::String());
            break;

        // The tick only displays whether the device is mapped and enabled; the online state plays
        // no part and the toggle cannot be clicked.
        case 3:
        {
            const auto state = result.mapped && result.enabled;
            setToggle (state, false, state);
            setRemark (grey, guiText (GUIRows::connectOnly));
            remark.setVisible (state);
            break;
        }

        case 4:
            setToggle (false, false, false);
            setRemark (red, guiText (GUIRows::otherSamplingRate));
            remark.setVisible (true);
            break;

        // A state outside 0 to 4 leaves the toggle and remark as they were.
        default:
            break;
    }
}

//==============================================================================
void XConsoleGoOnlineScreen::paint (juce::Graphics& g)
{
    g.fillAll (XBaseDialog::backgroundColour);

    for (int i = 0; i < deviceCount; ++i)
    {
        const auto& result = results->getReference (i);
        // Two pixels below the row's top: the second row's text area starts at 227.
        const auto y = firstRowY + 2 + rowPitch * i;

        if (result.syncState == 3)
        {
            g.setColour (juce::Colours::black);
            TextFitting::draw (g, guiText (GUIRows::unknown), { 355, y, 70, 20 }, juce::Justification::centredLeft);
        }
        else
        {
            g.setColour (isOnline (result) ? green : red);
            TextFitting::draw (g, guiText (isOnline (result) ? GUIRows::on : GUIRows::off), { 362, y, 26, 13 }, juce::Justification::centred);
        }
    }
}

void XConsoleGoOnlineScreen::buttonClicked (juce::Button* button)
{
    if (button == &skipDanteToggle)
    {
        if (skipDante != nullptr)
            *skipDante = skipDanteToggle.getToggleState();

        return;
    }

    // indexOf compares addresses only, so a button that is no load toggle yields -1 and is ignored
    // below.
    const auto i = loadToggles.indexOf (static_cast<juce::ToggleButton*> (button));

    if (i < 0 || i >= deviceCount)
        return;

    auto& result = results->getReference (i);

    // The button has already flipped when this is called, so its state is the wanted one.
    // Switching off asks first only if the caller had chosen loading; after a No the result is
    // unchanged.
    if (button->getToggleState())
    {
        result.needsPush = true;
        result.enabled = true;
    }
    else if (! givenLoadFlags[i] || XshowQuestionYesNoBox (messageText (MessageRows::skipLoadingQuestion)))
    {
        result.needsPush = false;
        result.enabled = false;
    }

    // Also undoes a refused switch-off: needsPush is still true, so applyStatus ticks the toggle
    // again.
    refreshDeviceRow (i);
}
