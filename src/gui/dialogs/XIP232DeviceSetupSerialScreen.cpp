/*
 * Shows and edits a bridge's operating mode, its serial line settings and, in target mode, the
 * address and port it works with. xloadSerialSettings copies the bridge's values into members and
 * controls; xvalidateSerialSettings reads the controls back into the members, and applyEditing
 * writes those into a configuration record. The mode member also drives the layout: xsetEditMode
 * derives from it which sections show and where they sit, so mode must be up to date before that
 * call. As in the load itself, the editing flag has to be cleared before stored values can be
 * shown again.
 */
#include "gui/dialogs/XIP232DeviceSetupSerialScreen.h"
#include "gui/widgets/TextFitting.h"
#include "gui/dialogs/DialogAddressText.h"

#include "foundation/XAddressConversions.h"
#include "foundation/XTextLookup.h"
#include "gui/widgets/XLookAndFeel.h"
#include "proxies/XPhysicalDevice.h"

#include <algorithm>
#include <vector>

namespace
{
    namespace GUIRow
    {
        constexpr int serialInterface = 605, operatingMode = 606, baudRate = 607, dataSize = 608, stopBits = 609;
        constexpr int parity = 610, target = 611, port = 612, serialPortMode = 613, targetMode = 614;
        constexpr int change = 615, targetIP = 616;
    }

    namespace MessageRow
    {
        constexpr int serialPortMode = 205, targetMode = 206;
    }

    // Each rate is also its list id less one, so 9600 has id 9601. A bridge can report a rate that
    // is not listed here; the list then shows no selection and the stored rate is kept.
    constexpr juce::uint32 baudRates[] = { 600, 1200, 2400, 9600, 14400, 19200, 38400, 56000, 57600, 115200 };

    /** A field of the line-parameter byte: its bits and its choices, each value with its text. */
    struct LineField
    {
        // The choices are values already in their bit position, not counted from zero. The three
        // masks below do not overlap, so the parts of a byte can simply be added: 8 bits (3), 1
        // stop bit (0) and even parity (24) give 27, and masking 27 gives the same three values
        // back.
        juce::uint8 mask;
        std::vector<std::pair<int, const char*>> choices;
    };

    const LineField dataSizeField { 0x03, { { 0, "5 bits" }, { 1, "6 bits" }, { 2, "7 bits" }, { 3, "8 bits" } } };
    const LineField stopBitsField { 0x04, { { 0, "1 stop bit" }, { 4, "2 stop bits" } } };
    const LineField parityField { 0x38, { { 0, "None" }, { 8, "Odd" }, { 24, "Even" }, { 40, "Mark" }, { 56, "Clear" } } };

    // The height below the serial section's top is fixed at 140 + 155 = 295 and has room for the
    // target section: with it the buttons start at 140 + 90 + 20 = 250, without it at 160.
    // Changing the mode therefore needs no new size.
    constexpr int firstRowOffset = 20, serialAdvance = 140, targetAdvance = 90;
    constexpr int buttonOffset = 20, heightBelowSerialSection = 155;
    constexpr int descriptionOffset = 45, descriptionHeight = 60, descriptionLines = 4;

    /** Selects the item of the id without telling the listeners; none when the list lacks it. */
    void selectOrClear (juce::ComboBox& box, int id)
    {
        // Id 0 means no selection in a ComboBox. Staying silent matters for the mode list, whose
        // listener would otherwise unlock the controls on a mere load.
        box.setSelectedId (box.indexOfItemId (id) >= 0 ? id : 0, juce::dontSendNotification);
    }

    /** The field's bits from its list, or from the stored byte while the list has no selection. */
    int fieldBits (const juce::ComboBox& box, const LineField& field, juce::uint8 stored)
    {
        const auto id = box.getSelectedId();
        // Ids are the value plus one, hence the subtraction. A stored parity of 16, for example,
        // is not in the list, so nothing is selected and the 16 is passed through unchanged.
        return id > 0 ? id - 1 : (stored & field.mask);
    }

    void fillLineField (juce::ComboBox& box, const LineField& field)
    {
        for (const auto& [value, text] : field.choices)
            box.addItem (text, value + 1);
    }
}

XIP232DeviceSetupSerialScreen::XIP232DeviceSetupSerialScreen()
    : IP232ConfigScreen (GUIRow::change)
{
    // Ids are the mode plus one, as for the other lists, and are turned back in comboBoxChanged
    // and xvalidateSerialSettings.
    modeBox.addItem (guiText (GUIRow::serialPortMode), serialPortMode + 1);
    modeBox.addItem (guiText (GUIRow::targetMode), targetMode + 1);

    for (auto rate : baudRates)
        baudRateBox.addItem (juce::String (rate), (int) rate + 1);

    fillLineField (dataSizeBox, dataSizeField);
    fillLineField (stopBitsBox, stopBitsField);
    fillLineField (parityBox, parityField);

    for (auto* box : { &modeBox, &baudRateBox, &dataSizeBox, &stopBitsBox, &parityBox })
        addChildComponent (*box);

    // Only the mode list is listened to, since it alone changes the layout; the other lists are
    // read when the user applies.
    modeBox.addListener (this);

    for (auto* field : { &targetIPField, &targetPortField })
    {
        prepareField (*field);
        field->addListener (this);
        addChildComponent (*field);
    }

    setSize (480, firstSectionTop);
}

XIP232DeviceSetupSerialScreen::~XIP232DeviceSetupSerialScreen()
{
    modeBox.removeListener (this);
    targetIPField.removeListener (this);
    targetPortField.removeListener (this);
}

// Gives 0 for a mode that is neither of the two, and paint then draws no description.
int XIP232DeviceSetupSerialScreen::descriptionRowOf (int shownMode) noexcept
{
    return shownMode == serialPortMode ? MessageRow::serialPortMode
                                       : (shownMode == targetMode ? MessageRow::targetMode : 0);
}

//==============================================================================
void XIP232DeviceSetupSerialScreen::XsetPhysicalDevice (XPhysicalDevice* device)
{
    IP232ConfigScreen::XsetPhysicalDevice (device);

    // Shows the stored values even when the screen was left while editing.
    editing = false;
    // Loaded before xsetEditMode below, which decides from mode whether the target section shows.
    xloadSerialSettings();

    const bool hasDevice = XgetPhysicalDevice() != nullptr;
    // Also set before xsetEditMode, because serialTop is worked out from it, and the final setSize
    // uses serialTop in turn.
    modeSectionShown = serialSectionShown = hasDevice;

    for (auto* box : { &modeBox, &baudRateBox, &dataSizeBox, &stopBitsBox, &parityBox })
        box->setVisible (hasDevice);

    xsetEditMode (false);
    setSize (getWidth(), serialTop + serialAdvance + heightBelowSerialSection);
}

void XIP232DeviceSetupSerialScreen::XclearPhysicalDevice()
{
    // Detach first: while the device is being destroyed nothing may ask it anything.
    IP232ConfigScreen::XclearPhysicalDevice();
    editing = false;
    // With the device gone this hides the target section and locks the controls. The members keep
    // their last values until another bridge is loaded.
    xsetEditMode (false);
}

//==============================================================================
void XIP232DeviceSetupSerialScreen::startEditing()
{
    editing = true;
    xsetEditMode (true);

    // Only a box on screen can take the focus.
    if (modeBox.isShowing())
        modeBox.grabKeyboardFocus();
}

void XIP232DeviceSetupSerialScreen::applyEditing()
{
    if (getBridge() != nullptr && xvalidateSerialSettings())
    {
        // The record is filled from copies, so it gets the values just validated even if the
        // members change before the lambda runs. The lambda refers to these locals and must not
        // outlive this call.
        const auto newMode = (juce::uint8) mode;
        const auto newBaudRate = baudRate;
        const auto newLine = lineParameters;
        const auto newTargetIP = targetIP;
        const auto newTargetPort = targetPort;

        const bool queued = sendConfiguration ([&] (XIP232DeviceID& record)
        {
            record.XsetIP232Mode (newMode);
            record.XsetBaudRate (newBaudRate);
            record.XsetIP232Param (newLine);
            record.XsetTargetIP (newTargetIP.data());
            record.XsetTargetPort (newTargetPort);
        });

        if (! queued)
        {
            // Nothing was queued, so the bridge's own values are shown again; the load returns
            // early unless the flag is cleared first.
            editing = false;
            xloadSerialSettings();
        }
    }

    editing = false;
    xsetEditMode (false);
}

// The load comes before xsetEditMode so that the restored mode, not the one the user was trying
// out, decides whether the target section stays.
void XIP232DeviceSetupSerialScreen::cancelEditing()
{
    editing = false;
    xloadSerialSettings();
    xsetEditMode (false);
}

void XIP232DeviceSetupSerialScreen::comboBoxChanged (juce::ComboBox* box)
{
    // An empty selection is ignored, as it would otherwise turn into mode -1.
    if (box != &modeBox || modeBox.getSelectedId() <= 0)
        return;

    // Taken over at once, not on Apply, so that the description and the target section follow the
    // choice while the user is still editing. Cancelling loads the stored mode again.
    mode = modeBox.getSelectedId() - 1;
    xsetEditMode (true);
}

void XIP232DeviceSetupSerialScreen::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    if (getBridge() == nullptr)
        return;

    // Checks the one field and sends nothing. An accepted address is stored here, but the port is
    // only tested, so a later refusal still goes back to the port stored before.
    if (&editor == &targetIPField)
        readTargetIP();
    else if (&editor == &targetPortField)
        readTargetPort (false);
}

//==============================================================================
void XIP232DeviceSetupSerialScreen::xloadSerialSettings()
{
    auto* bridge = getBridge();

    if (editing || bridge == nullptr)
        return;

    mode = bridge->XgetIP232Mode();
    baudRate = bridge->XgetIP232BaudRate();
    lineParameters = (juce::uint8) bridge->XgetIP232Param();
    targetIP = bridge->XgetIP232TargetIP();
    targetPort = (juce::uint16) bridge->XgetIP232TargetPort();

    // A rate missing from the table gives the end pointer, which must not be read; id 0 is used
    // instead and the list stays without a selection.
    const auto* rate = std::find (std::begin (baudRates), std::end (baudRates), baudRate);

    selectOrClear (modeBox, mode + 1);
    selectOrClear (baudRateBox, rate != std::end (baudRates) ? (int) *rate + 1 : 0);
    // Each list sees only its own bits. For a byte of 27 the ids are 4 for "8 bits", 1 for "1 stop
    // bit" and 25 for "Even".
    selectOrClear (dataSizeBox, (lineParameters & dataSizeField.mask) + 1);
    selectOrClear (stopBitsBox, (lineParameters & stopBitsField.mask) + 1);
    selectOrClear (parityBox, (lineParameters & parityField.mask) + 1);

    targetIPField.setText (DialogAddressText::toText (targetIP), juce::dontSendNotification);
    targetPortField.setText (juce::String (targetPort), juce::dontSendNotification);
}

bool XIP232DeviceSetupSerialScreen::xvalidateSerialSettings()
{
    // A list without a selection keeps the stored code rather than sending a made-up one.
    if (modeBox.getSelectedId() > 0)
        mode = modeBox.getSelectedId() - 1;

    if (baudRateBox.getSelectedId() > 0)
        baudRate = (juce::uint32) baudRateBox.getSelectedId() - 1;

    // All three parts are taken from the old byte before the new one is assigned. Bits outside the
    // three masks are not carried over.
    lineParameters = (juce::uint8) (fieldBits (dataSizeBox, dataSizeField, lineParameters)
                                    + fieldBits (stopBitsBox, stopBitsField, lineParameters)
                                    + fieldBits (parityBox, parityField, lineParameters));

    if (mode != targetMode)
    {
        // Outside target mode the hidden fields are not read, so text left in them cannot block
        // Apply, and the record gets a cleared address and port 0.
        targetIP = {};
        targetPort = 0;
        return true;
    }

    // The port is not checked when the address is refused, so the user gets one warning at a time.
    return readTargetIP() && readTargetPort (true);
}

bool XIP232DeviceSetupSerialScreen::readTargetIP()
{
    // A local takes the result, so that after a refusal targetIP still holds the last good address
    // to show again.
    Address parsed {};

    if (XUtility::XparseIPAddress (targetIPField.getText(), parsed.data()))
    {
        targetIP = parsed;
        return true;
    }

    warnInvalidInput();
    targetIPField.setText (DialogAddressText::toText (targetIP), juce::dontSendNotification);
    return false;
}

// With store false this is a pure check: the result tells whether the text is a port, and
// targetPort is left alone.
bool XIP232DeviceSetupSerialScreen::readTargetPort (bool store)
{
    const auto port = parsePort (targetPortField.getText());

    if (! port.has_value())
    {
        warnInvalidInput();
        targetPortField.setText (juce::String (targetPort), juce::dontSendNotification);
        return false;
    }

    if (store)
        targetPort = *port;

    return true;
}

// Does more than lock or unlock: it also recomputes the visible sections and all positions, so it
// has to run after any change of mode or device, even when the edit state stays the same.
void XIP232DeviceSetupSerialScreen::xsetEditMode (bool on)
{
    targetSectionShown = XgetPhysicalDevice() != nullptr && mode == targetMode;
    targetIPField.setVisible (targetSectionShown);
    targetPortField.setVisible (targetSectionShown);

    showEditButtons();

    for (auto* box : { &modeBox, &baudRateBox, &dataSizeBox, &stopBitsBox, &parityBox })
    {
        box->setEnabled (on);
        box->setColour (juce::ComboBox::backgroundColourId, on ? editableField : lockedField);
    }

    setFieldEditable (targetIPField, on);
    setFieldEditable (targetPortField, on);

    modeTop = firstSectionTop;
    // Positions build on one another from top to bottom, so the order of these lines matters.
    // Without the target section the buttons move up into its place.
    serialTop = modeSectionShown ? modeTop + modeFrameHeight + sectionGap : firstSectionTop;
    targetTop = serialTop + serialAdvance;
    buttonRowTop = targetSectionShown ? targetTop + targetAdvance : targetTop;

    // Called directly because the component's own size has not changed, so nothing else would move
    // the controls.
    resized();
    repaint();
}

//==============================================================================
void XIP232DeviceSetupSerialScreen::paint (juce::Graphics& g)
{
    g.fillAll (background);
    const auto width = getWidth();

    if (modeSectionShown)
    {
        paintSection (g, width, modeTop, modeFrameHeight, guiText (GUIRow::operatingMode));
        paintRowLabel (g, guiText (GUIRow::operatingMode), modeTop + firstRowOffset);

        // The description follows the mode member, so during editing it already describes the
        // newly chosen mode.
        if (const auto row = descriptionRowOf (mode); row != 0)
        {
            g.setColour (labelText);
            g.setFont (XLookAndFeel::fontHeightNormal);
            TextFitting::draw (g, XTextLookup::XgetInstance().XgetMessageText (row), { labelX, modeTop + descriptionOffset, width - 2 * labelX, descriptionHeight }, juce::Justification::topLeft, descriptionLines);
        }
    }

    if (serialSectionShown)
    {
        paintSection (g, width, serialTop, serialFrameHeight, guiText (GUIRow::serialInterface));
        const int labels[] = { GUIRow::baudRate, GUIRow::dataSize, GUIRow::stopBits, GUIRow::parity };

        for (int row = 0; row < 4; ++row)
            paintRowLabel (g, guiText (labels[row]), serialTop + firstRowOffset + rowPitch * row);
    }

    if (targetSectionShown)
    {
        paintSection (g, width, targetTop, targetFrameHeight, guiText (GUIRow::target));
        paintRowLabel (g, guiText (GUIRow::targetIP), targetTop + firstRowOffset);
        paintRowLabel (g, guiText (GUIRow::port), targetTop + firstRowOffset + rowPitch);
    }
}

void XIP232DeviceSetupSerialScreen::resized()
{
    const auto width = getWidth();
    modeBox.setBounds (valueBounds (width, modeTop + firstRowOffset));

    // In the same order as the labels in paint, which places them with the same row formula; a
    // change to one needs the same change to the other.
    juce::ComboBox* serialBoxes[] = { &baudRateBox, &dataSizeBox, &stopBitsBox, &parityBox };

    for (int row = 0; row < 4; ++row)
        serialBoxes[row]->setBounds (valueBounds (width, serialTop + firstRowOffset + rowPitch * row));

    // Placed even while hidden, so the fields are already in position when target mode shows them.
    targetIPField.setBounds (valueBounds (width, targetTop + firstRowOffset));
    targetPortField.setBounds (valueBounds (width, targetTop + firstRowOffset + rowPitch));
    placeEditButtons (buttonRowTop + buttonOffset);
}
