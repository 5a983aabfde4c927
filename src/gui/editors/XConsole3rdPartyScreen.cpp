/*
 * Edits the third-party device settings of one control on a working copy and writes them back to
 * the caller's record when XapplyControlParameter is called. An edit takes one path: a listener
 * hands the new value to a setter of the copy, the position choices are refilled if the setter
 * reports a change, and reloadControls then shows the copy again in the widgets, the cached flags
 * and the byte previews that paint draws. The copy is thus the one state that counts, and a
 * refused value disappears with the reload. Edits are ignored while no source record is set.
 * Connection and command tests work on the same copy, so the destructor ends them before the copy
 * is destroyed.
 */
#include "gui/editors/XConsole3rdPartyScreen.h"
#include "gui/widgets/TextFitting.h"

#include "foundation/XAddressConversions.h"
#include "foundation/XByteBlocks.h"
#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XTextLookup.h"
#include "gui/editors/XConsole3rdPartyTestDialog.h"
#include "gui/widgets/XAsyncModalDialog.h"
#include "model/XDSP3rdPartyParameterID.h"
#include "panels/XControlBaseComponent.h"
#include "proxies/XDSP3rdPartyProxy.h"

namespace
{

    const juce::Colour background { 0xffbfc6cd };
    const juce::Colour captionColour { 0xff323232 };
    // Byte choices use the byte itself as item id, 1 to 255, so the special choices start well
    // above them. An id below noneId is a byte; from noneId up, the difference is the type number.
    constexpr int noneId = 1000;
    constexpr int ct = XConsole3rdPartyScreen::commandsTop;

    juce::String guiText (int row)     { return XTextLookup::XgetInstance().XgetGUIText (row); }
    juce::String messageText (int row) { return XTextLookup::XgetInstance().XgetMessageText (row); }

    // Ids count from 1 because JUCE keeps 0 for "nothing selected". Elsewhere the code converts
    // between id and stored value by adding or subtracting 1, so the order of the texts is part of
    // the data: the third text has id 3 and stands for value 2.
    void fillNumbered (juce::ComboBox& box, std::initializer_list<juce::String> texts)
    {
        int id = 1;

        for (const auto& text : texts)
            box.addItem (text, id++);
    }

    // The byte value is also the item id, for example "0a" with id 10. Zero is left out because it
    // cannot be an item id.
    void fillBytes (juce::ComboBox& box)
    {
        for (int byte = 1; byte <= 255; ++byte)
            box.addItem (juce::String::toHexString (byte).paddedLeft ('0', 2), byte);
    }

    // Offers the permitted positions with the position itself as item id; a lower limit under 1 is
    // raised to 1, so 0 to 3 offers 1, 2 and 3. When nothing is available both boxes end up empty
    // and disabled. Clearing also drops the selection, so reloadControls has to run afterwards to
    // select the stored positions again.
    void fillPositions (juce::ComboBox& startBox, juce::ComboBox& lengthBox, bool available,
                        int minStart, int maxStart, int minLength, int maxLength)
    {
        startBox.clear (juce::dontSendNotification);
        lengthBox.clear (juce::dontSendNotification);

        if (available)
        {
            for (int n = juce::jmax (1, minStart); n <= maxStart; ++n)
                startBox.addItem (juce::String (n), n);

            for (int n = juce::jmax (1, minLength); n <= maxLength; ++n)
                lengthBox.addItem (juce::String (n), n);
        }

        startBox.setEnabled (available);
        lengthBox.setEnabled (available);
    }

    /** A 1-based window; an unset one (-1) marks nothing. */
    juce::Range<int> windowOf (int start, int length)
    {
        // The range is half open: start 3 and length 2 give 3 to 5, which covers positions 3 and
        // 4.
        return start >= 1 && length >= 1 ? juce::Range<int> { start, start + length } : juce::Range<int>();
    }

    void setEditorState (juce::TextEditor& editor, bool enabled)
    {
        editor.setEnabled (enabled);
        editor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (enabled ? 0xffeeeeee : 0xffaaaaaa));
    }
}

XConsole3rdPartyScreen::XConsole3rdPartyScreen()
    : edited (std::make_unique<XDSP3rdPartyParameterID>())
{
    for (auto* editor : { &descriptionEditor, &ipEditor, &portEditor, &maxEditor, &minEditor,
                          &writeEditor, &readEditor, &readResultEditor })
        addEditor (*editor);

    // The order has to follow the record's numbering, which reloadControls relies on: transport 0
    // is TCP, value format 0 means no value, value format 1 is the one with decimals, and checksum
    // type 0 means no checksum. New texts belong at the end, or the stored numbers change their
    // meaning.
    fillNumbered (transportBox, { guiText (451), guiText (452) });
    fillNumbered (valueFormatBox, { guiText (453), guiText (466), guiText (467), guiText (468), guiText (469),
                                    guiText (460) });
    // The id is the count plus 1, so "2" has id 3. The reload selects by text instead, which works
    // because each item reads exactly as the count.
    fillNumbered (decimalBox, { "0", "1", "2", "3" });
    fillNumbered (stringFormatBox, { guiText (461), guiText (463) });
    fillNumbered (checksumTypeBox, { guiText (453), guiText (458), guiText (459), guiText (460) });
    startByteBox.addItem ("None", noneId);
    fillBytes (startByteBox);
    // The three special endings are numbered noneId plus the end type, so 1000, 1001 and 1002 turn
    // into types 0, 1 and 2 when chosen.
    endByteBox.addItem ("None", noneId);
    endByteBox.addItem ("CR", noneId + 1);
    endByteBox.addItem ("LF", noneId + 2);
    fillBytes (endByteBox);

    for (auto* box : { &transportBox, &valueFormatBox, &decimalBox, &stringFormatBox, &checksumTypeBox,
                       &checksumStartBox, &checksumLengthBox, &startByteBox, &endByteBox, &writeValueStartBox,
                       &writeValueLengthBox, &resultValueStartBox, &resultValueLengthBox })
        addCombo (*box);

    keepConnectedToggle.setButtonText (guiText (450));
    connectionTestButton.setButtonText (guiText (509));
    testWriteButton.setButtonText (guiText (482));
    testReadButton.setButtonText (guiText (483));

    for (auto* button : std::initializer_list<juce::Button*> { &keepConnectedToggle, &writeToggle, &readToggle,
                                                               &connectionTestButton, &testWriteButton,
                                                               &testReadButton })
    {
        button->addListener (this);
        addAndMakeVisible (*button);
    }

    statusLabel.setFont (juce::Font (15.0f));
    statusLabel.setJustificationType (juce::Justification::centredLeft);
    statusLabel.setMinimumHorizontalScale (0.6f);
    addAndMakeVisible (statusLabel);

    // The caption positions repeat the row offsets that resized gives to the widgets beside them.
    // Moving a row means changing both places, and often the coloured bands in paint too.
    addCaption (guiText (559), Caption::Anchor::fromLeft, 70, deviceTop + 20, 100);
    addCaption (guiText (429), Caption::Anchor::fromLeft, 70, deviceTop + 45, 100);
    addCaption (guiText (430), Caption::Anchor::fromLeft, 70, deviceTop + 70, 100);
    addCaption (guiText (431), Caption::Anchor::fromLeft, 70, deviceTop + 95, 100);
    addCaption (guiText (433), Caption::Anchor::fromLeft, 55, valueTop + 20, 115);
    maxCaption = &addCaption ("Control Value Max", Caption::Anchor::fromLeft, 55, valueTop + 45, 115);
    minCaption = &addCaption ("Control Value Min", Caption::Anchor::fromMiddle, -10, valueTop + 45, 130);
    decimalCaption = &addCaption ("Num of decimal", Caption::Anchor::fromLeft, 55, valueTop + 70, 115);
    addCaption (guiText (432), Caption::Anchor::fromLeft, 70, ct + 20, 130);
    addCaption (guiText (445), Caption::Anchor::fromLeft, 70, ct + 45, 130);
    checksumPositionCaptions = { &addCaption (guiText (446), Caption::Anchor::fromMiddle, -20, ct + 45, 100),
                                 &addCaption (guiText (447), Caption::Anchor::fromMiddle, 170, ct + 45, 60) };
    addCaption (guiText (434), Caption::Anchor::fromLeft, 72, ct + 145, 100);
    addCaption (guiText (436), Caption::Anchor::fromLeft, 72, ct + 345, 100);
    addCaption (guiText (437), Caption::Anchor::fromLeft, 72, ct + 495, 188);

    // One set of position captions for the write value boxes and one for the result value boxes,
    // at the same heights as those boxes in resized.
    for (int rowTop : { ct + 170, ct + 520 })
    {
        positionCaptions.push_back (&addCaption (guiText (471), Caption::Anchor::fromLeft, 260, rowTop, 170, false,
                                                 juce::Justification::centredLeft));
        positionCaptions.push_back (&addCaption (guiText (446), Caption::Anchor::fromMiddle, -20, rowTop, 100));
        positionCaptions.push_back (&addCaption (guiText (447), Caption::Anchor::fromMiddle, 170, rowTop, 60));
    }

    // Two small caption lines for each byte preview. The previews are painted 17 pixels below
    // these tops: 192, 392 and 542 here go with 209, 409 and 559 in paint.
    for (auto [previewTop, list] : { std::pair { ct + 192, &writePreviewCaptions },
                                     std::pair { ct + 392, &readPreviewCaptions },
                                     std::pair { ct + 542, &resultPreviewCaptions } })
    {
        list->push_back (&addCaption (guiText (480), Caption::Anchor::fromLeft, 70, previewTop, 150, true));
        list->push_back (&addCaption (guiText (478), Caption::Anchor::fromLeft, 70, previewTop + 14, 150, true));
    }

    // Changing the size calls resized at once, so the captions and widgets have to exist by now.
    // The reload then shows the fresh working copy, still without a source.
    setSize (825, commandsTop + 700);
    reloadControls();
}

XConsole3rdPartyScreen::~XConsole3rdPartyScreen()
{
    // Order matters here. Without a source, late focus or text callbacks do nothing; then the
    // timer stops, the shared test dialog lets go of the working copy, and the connection test
    // thread is joined. Both tests were given a plain pointer to that copy, which is destroyed
    // after this body.
    source = nullptr;
    stopTimer();

    if (auto* testDialog = XConsole3rdPartyTestDialog::XgetExistingInstance())
        testDialog->getScreen().XstopTestOf (edited.get());

    endConnectionTest();
}

//==============================================================================
XConsole3rdPartyScreen::Caption& XConsole3rdPartyScreen::addCaption (const juce::String& text, Caption::Anchor anchor,
                                                                     int x, int y, int width, bool small,
                                                                     juce::Justification justification)
{
    // Each caption is allocated on its own, so the returned reference and the pointers kept by the
    // constructor stay valid while the captions vector grows. The x value is an offset from the
    // anchor and becomes a real position in resized.
    auto caption = std::make_unique<Caption>();
    caption->anchor = anchor;
    caption->x = x;
    caption->y = y;
    caption->width = width;
    caption->height = small ? 14 : 20;
    caption->label.setText (text, juce::dontSendNotification);
    caption->label.setFont (juce::Font (small ? 12.0f : 15.0f));
    caption->label.setJustificationType (justification);
    caption->label.setColour (juce::Label::textColourId, captionColour);
    caption->label.setMinimumHorizontalScale (0.7f);
    addAndMakeVisible (caption->label);
    captions.push_back (std::move (caption));
    return *captions.back();
}

void XConsole3rdPartyScreen::addEditor (juce::TextEditor& editor)
{
    editor.setMultiLine (false);
    editor.setFont (juce::Font (15.0f));
    editor.addListener (this);
    addAndMakeVisible (editor);
}

void XConsole3rdPartyScreen::addCombo (juce::ComboBox& box)
{
    box.addListener (this);
    addAndMakeVisible (box);
}

//==============================================================================
void XConsole3rdPartyScreen::XsetControlParameter (XControlBaseComponent* newControl,
                                                   XDSP3rdPartyParameterID* parameter,
                                                   bool shouldAllowRead, bool shouldAllowWrite)
{
    control = newControl;
    source = parameter;
    allowRead = shouldAllowRead;
    allowWrite = shouldAllowWrite;

    // With a null parameter the working copy keeps its former contents, but the listeners then
    // ignore edits and XapplyControlParameter does nothing.
    if (source != nullptr)
        edited->XcopyFrom (*source);

    // A test result belongs to the settings it was made with, so a newly loaded parameter starts
    // as untested.
    edited->setTestStatus (XDSP3rdPartyParameterID::testIdle);
    // The choices have to be filled before the reload, which can select a position only if its
    // item exists.
    refillPositionChoices();
    reloadControls();
    // JUCE calls resized from setSize only when the size really changes, hence the explicit call
    // after it.
    setSize (getWidth(), commandsTop + 700);
    resized();
}

void XConsole3rdPartyScreen::XapplyControlParameter()
{
    if (source == nullptr)
        return;

    // The record is updated first, so that the control sets up its range with the new values
    // already in place.
    source->XcopyFrom (*edited);

    if (control != nullptr)
        control->XinitializeThirdPartyRange();
}

//==============================================================================
void XConsole3rdPartyScreen::refillPositionChoices()
{
    // The three windows are queried one after another into the same four variables, so each answer
    // has to be used before the next query. Callers run reloadControls afterwards, because filling
    // the boxes clears what was selected in them.
    int minStart = 0, maxStart = 0, minLength = 0, maxLength = 0;
    bool available = edited->XgetCheckSumRange (minStart, maxStart, minLength, maxLength);
    fillPositions (checksumStartBox, checksumLengthBox, available, minStart, maxStart, minLength, maxLength);

    available = edited->XgetWriteValueRange (minStart, maxStart, minLength, maxLength);
    fillPositions (writeValueStartBox, writeValueLengthBox, available, minStart, maxStart, minLength, maxLength);

    available = edited->XgetReadResultValueRange (minStart, maxStart, minLength, maxLength);
    fillPositions (resultValueStartBox, resultValueLengthBox, available, minStart, maxStart, minLength, maxLength);
}

// Copies everything from the record to the screen, in that direction only. Each widget is set
// without notification; otherwise the listeners would take the reload for an edit and call it
// again. The flags, ranges, bytes and tokens cached here are what paint works from, so a change to
// the record shows in the previews only after this has run.
void XConsole3rdPartyScreen::reloadControls()
{
    auto& p = *edited;
    const bool isTcp = p.getTransport() == 0;

    // Reading needs TCP and the caller's leave; the record follows the toggle.
    readingOn = allowRead && p.isReadEnabled() && isTcp;

    // Happens before the messages and tokens are fetched below, so that they already reflect the
    // switched-off reading. The position boxes were filled while reading was still on and need new
    // choices. Without a source the record is left alone.
    if (p.isReadEnabled() && ! readingOn && source != nullptr)
    {
        bool changed = false;
        p.XsetReadEnable (false, changed);
        refillPositionChoices();
    }

    writingOn = allowWrite && p.isWriteEnabled();
    hasStart = p.getStartType() != 0;
    hasEnd = p.getEndType() != 0;
    hasChecksum = p.getCheckSumType() != 0;
    hasValue = p.getValueFormat() != 0;
    checksumRange = windowOf (p.getCheckSumStart(), p.getCheckSumLength());
    writeValueRange = windowOf (p.getWriteValueStart(), p.getWriteValueLength());
    resultValueRange = windowOf (p.getReadResultValueStart(), p.getReadResultValueLength());
    XUtility::XcopyBytes (writeMessage, p.getWriteBytes());
    XUtility::XcopyBytes (readMessage, p.getReadBytes());
    XUtility::XcopyBytes (resultMessage, p.getReadResultBytes());
    writeTokens = p.XgetWriteTokens();
    readTokens = p.XgetReadTokens();
    resultTokens = p.XgetReadResultTokens();

    descriptionEditor.setText (p.getDescriptionName(), false);
    ipEditor.setText (p.getIP(), false);
    portEditor.setText (juce::String (p.getPort()), false);
    // The limits are stored as integers; the record turns them into display text here and scales
    // typed text back in applyText.
    maxEditor.setText (p.XgetValueText (p.getControlMax()), false);
    minEditor.setText (p.XgetValueText (p.getControlMin()), false);
    writeEditor.setText (p.getWriteCommand(), false);
    readEditor.setText (p.getReadCommand(), false);
    readResultEditor.setText (p.getReadResultCommand(), false);

    transportBox.setSelectedId (p.getTransport() + 1, juce::dontSendNotification);
    valueFormatBox.setSelectedId (p.getValueFormat() + 1, juce::dontSendNotification);
    stringFormatBox.setSelectedId (p.getStringFormat() + 1, juce::dontSendNotification);
    checksumTypeBox.setSelectedId (p.getCheckSumType() + 1, juce::dontSendNotification);
    decimalBox.setText (juce::String (p.getDecimalCount()), juce::dontSendNotification);
    // A custom start byte is selected through its own value, so type 1 with byte 2 selects "02";
    // another start type shows "None". For the end byte, type 4 selects the byte, and the other
    // types select noneId plus the type, so type 2 selects id 1002, "LF".
    startByteBox.setSelectedId (p.getStartType() == 1 ? (int) p.getStartByte() : noneId, juce::dontSendNotification);
    endByteBox.setSelectedId (p.getEndType() == 4 ? (int) p.getEndByte() : noneId + p.getEndType(),
                              juce::dontSendNotification);
    // Position boxes use the position itself as id. An unset position matches no item, which
    // leaves the box blank.
    checksumStartBox.setSelectedId (p.getCheckSumStart(), juce::dontSendNotification);
    checksumLengthBox.setSelectedId (p.getCheckSumLength(), juce::dontSendNotification);
    writeValueStartBox.setSelectedId (p.getWriteValueStart(), juce::dontSendNotification);
    writeValueLengthBox.setSelectedId (p.getWriteValueLength(), juce::dontSendNotification);
    resultValueStartBox.setSelectedId (p.getReadResultValueStart(), juce::dontSendNotification);
    resultValueLengthBox.setSelectedId (p.getReadResultValueLength(), juce::dontSendNotification);

    keepConnectedToggle.setVisible (isTcp);
    keepConnectedToggle.setToggleState (p.keepsTcpConnection(), juce::dontSendNotification);

    // The test is offered just for TCP and an address that converts to something other than 0, the
    // same check applyText makes before it stores an address.
    const bool offersConnectionTest = isTcp && XUtility::XgetIPAddressValue (p.getIP()) != 0
                                       && p.getPort() >= 1 && p.getPort() <= 65534;
    connectionTestButton.setVisible (offersConnectionTest);
    statusLabel.setVisible (offersConnectionTest);

    for (auto* part : std::initializer_list<juce::Component*> { &maxEditor, &minEditor, &maxCaption->label,
                                                                &minCaption->label })
        part->setVisible (hasValue);

    decimalBox.setVisible (p.getValueFormat() == 1);
    decimalCaption->label.setVisible (p.getValueFormat() == 1);

    // Types 1 and 2 work on a window with a start and a length. The remaining type, 3, still gets
    // the checksum band in paint but has no positions to choose.
    const bool checksumPositions = p.getCheckSumType() == 1 || p.getCheckSumType() == 2;
    checksumStartBox.setVisible (checksumPositions);
    checksumLengthBox.setVisible (checksumPositions);

    for (auto* caption : checksumPositionCaptions)
        caption->label.setVisible (checksumPositions);

    writeToggle.setToggleState (writingOn, juce::dontSendNotification);
    writeToggle.setEnabled (allowWrite);
    setEditorState (writeEditor, writingOn);
    // An enabled command without bytes has nothing to preview or send, so the captions, the test
    // button and the value positions stay hidden until something is entered.
    const bool showsWrite = writingOn && ! writeMessage.isEmpty();

    for (auto* caption : writePreviewCaptions)
        caption->label.setVisible (showsWrite);

    testWriteButton.setVisible (showsWrite);
    writeValueStartBox.setVisible (showsWrite && hasValue);
    writeValueLengthBox.setVisible (showsWrite && hasValue);

    readToggle.setToggleState (readingOn, juce::dontSendNotification);
    readToggle.setEnabled (isTcp && allowRead);
    setEditorState (readEditor, readingOn);
    setEditorState (readResultEditor, readingOn);
    const bool showsRead = readingOn && ! readMessage.isEmpty();
    const bool showsResult = readingOn && ! resultMessage.isEmpty();

    for (auto* caption : readPreviewCaptions)
        caption->label.setVisible (showsRead);

    for (auto* caption : resultPreviewCaptions)
        caption->label.setVisible (showsResult);

    resultValueStartBox.setVisible (showsResult && hasValue);
    resultValueLengthBox.setVisible (showsResult && hasValue);
    // A read test needs both the command to send and an expected result, so the button waits for
    // both messages.
    testReadButton.setVisible (showsRead && showsResult);

    const bool showsPositions = hasValue && ((showsWrite) || (showsResult));

    for (auto* caption : positionCaptions)
        caption->label.setVisible (showsPositions);

    showStatus();
    repaint();
}

// The outcome is read from the record, where the running test leaves it, so the timer can call
// this without knowing the tester. A status other than the three named ones shows the idle text in
// the caption colour.
void XConsole3rdPartyScreen::showStatus()
{
    switch (edited->getTestStatus())
    {
        case XDSP3rdPartyParameterID::testRunning:
            statusLabel.setText (guiText (511), juce::dontSendNotification);
            statusLabel.setColour (juce::Label::textColourId, juce::Colour (0xff0000ff));
            break;
        case XDSP3rdPartyParameterID::testConnectionOK:
            statusLabel.setText (guiText (512), juce::dontSendNotification);
            statusLabel.setColour (juce::Label::textColourId, juce::Colour (0xff008000));
            break;
        case XDSP3rdPartyParameterID::testFailed:
            statusLabel.setText (guiText (513), juce::dontSendNotification);
            statusLabel.setColour (juce::Label::textColourId, juce::Colour (0xffff0000));
            break;
        default:
            statusLabel.setText (guiText (510), juce::dontSendNotification);
            statusLabel.setColour (juce::Label::textColourId, captionColour);
            break;
    }
}

//==============================================================================
void XConsole3rdPartyScreen::applySetterResult (bool accepted, bool changed, int messageRow)
{
    // The permitted positions depend on the other settings, so a change refills the choices.
    // Callers still have to reload afterwards. A message row of 0 means that a refusal is not
    // reported.
    if (changed)
        refillPositionChoices();

    if (! accepted && messageRow > 0)
        XshowWarningOkCancelBox (messageText (messageRow));
}

void XConsole3rdPartyScreen::comboBoxChanged (juce::ComboBox* box)
{
    if (source == nullptr)
        return;

    auto& p = *edited;
    // What the id stands for depends on the box: in the lists numbered from 1 the value is id - 1,
    // in the position boxes the id is the position, and the start and end byte boxes mix bytes
    // with special entries.
    const int id = box->getSelectedId();
    bool changed = false;
    bool accepted = true;

    if (box == &transportBox)
    {
        // Reading works over TCP only, so it is switched off before the messages are regenerated.
        // The flag is then forced to true, so the position choices are refilled whatever the
        // setters reported.
        p.setTransport (id - 1, changed);

        if (p.getTransport() != 0 && p.isReadEnabled())
            p.XsetReadEnable (false, changed);

        p.XregenerateDataBuffers();
        changed = true;
    }
    else if (box == &valueFormatBox)      accepted = p.XsetValueFormat (id - 1, changed);
    else if (box == &decimalBox)          accepted = p.XsetDecimalCount (id - 1, changed);
    else if (box == &stringFormatBox)     accepted = p.XsetStringFormat (id - 1, changed);
    else if (box == &checksumTypeBox)     accepted = p.XsetCheckSumType (id - 1, changed);
    else if (box == &checksumStartBox)    accepted = p.XsetCheckSumStart (id, changed);
    else if (box == &checksumLengthBox)   accepted = p.XsetCheckSumLength (id, changed);
    else if (box == &writeValueStartBox)  accepted = p.XsetWriteValueStart (id, changed);
    else if (box == &writeValueLengthBox) accepted = p.XsetWriteValueLength (id, changed);
    else if (box == &resultValueStartBox) accepted = p.XsetReadResultValueStart (id, changed);
    else if (box == &resultValueLengthBox) accepted = p.XsetReadResultValueLength (id, changed);
    else if (box == &startByteBox)
    {
        // An id below noneId is the byte itself: "1b" arrives as 27 and is stored as a custom
        // start with byte 27. "None" arrives as 1000 and becomes type 0.
        if (id < noneId)
        {
            p.XsetStartType (XDSP3rdPartyParameterID::startCustom, changed);
            p.XsetStartByte ((juce::uint8) id, changed);
        }
        else
        {
            p.XsetStartType (id - noneId, changed);
        }
    }
    else if (box == &endByteBox)
    {
        // Same scheme as for the start byte, with more special entries: "CR" arrives as 1001 and
        // becomes type 1, while the entry "0d" arrives as 13 and is stored as a custom byte.
        if (id < noneId)
        {
            p.XsetEndType (XDSP3rdPartyParameterID::endCustom, changed);
            p.XsetEndByte ((juce::uint8) id, changed);
        }
        else
        {
            p.XsetEndType (id - noneId, changed);
        }
    }

    // A refused position is dropped silently; the reload shows the stored one.
    juce::ignoreUnused (accepted);
    applySetterResult (true, changed, 0);
    reloadControls();
}

void XConsole3rdPartyScreen::buttonClicked (juce::Button* button)
{
    if (source == nullptr)
        return;

    auto& p = *edited;
    bool changed = false;

    if (button == &keepConnectedToggle)
    {
        p.setKeepsTcpConnection (keepConnectedToggle.getToggleState(), changed);
    }
    else if (button == &writeToggle)
    {
        // This setter is followed by regenerating the messages and refilling the choices by hand,
        // whereas the read toggle goes through applySetterResult.
        if (writeToggle.getToggleState() != p.isWriteEnabled())
        {
            p.setWriteEnabled (writeToggle.getToggleState(), changed);
            p.XregenerateDataBuffers();
            refillPositionChoices();
        }
    }
    else if (button == &readToggle)
    {
        applySetterResult (p.XsetReadEnable (readToggle.getToggleState(), changed), changed, 0);
    }
    else if (button == &connectionTestButton)
    {
        // Returns without a reload, because startConnectionTest sets the button and the status
        // label itself.
        startConnectionTest();
        return;
    }
    else if (button == &testWriteButton)
    {
        startCommandTest (XConsole3rdPartyTestScreen::writeTest);
    }
    else if (button == &testReadButton)
    {
        startCommandTest (XConsole3rdPartyTestScreen::readTest);
    }

    reloadControls();
}

void XConsole3rdPartyScreen::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    applyText (editor);
}

// Leaving a box commits it just as Return does. The command boxes are not affected, since each
// change in them has already been applied by textEditorTextChanged.
void XConsole3rdPartyScreen::textEditorFocusLost (juce::TextEditor& editor)
{
    applyText (editor);
}

void XConsole3rdPartyScreen::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    // Brings back the stored values and so drops text that was not committed yet. A command
    // accepted while typing is already stored and stays.
    if (source != nullptr)
        reloadControls();
}

void XConsole3rdPartyScreen::textEditorTextChanged (juce::TextEditor& editor)
{
    // Commands are applied with each change, so the previews follow the typing. The reload sets
    // the text without notification and therefore does not lead back here.
    if (&editor == &writeEditor || &editor == &readEditor || &editor == &readResultEditor)
        applyCommand (editor);
}

void XConsole3rdPartyScreen::applyCommand (juce::TextEditor& editor)
{
    if (source == nullptr)
        return;

    auto& p = *edited;
    const auto text = editor.getText();
    bool changed = false;
    bool accepted = true;

    if (&editor == &writeEditor)
        accepted = p.XsetWriteCommand (text, changed);
    else if (&editor == &readEditor)
        accepted = p.XsetReadCommand (text, changed);
    else
        accepted = p.XsetReadResultCommand (text, changed);

    // A refused command is answered with a message, and the reload then puts the last accepted
    // text back into the box. When the record holds exactly what was typed, setting the text
    // changes nothing and the caret stays where it is.
    applySetterResult (accepted, changed, 147);
    reloadControls();
}

void XConsole3rdPartyScreen::applyText (juce::TextEditor& editor)
{
    if (source == nullptr)
        return;

    auto& p = *edited;
    // Surrounding spaces are ignored for the address, port and limits; the description is stored
    // as typed.
    const auto text = editor.getText().trim();
    bool changed = false;

    if (&editor == &descriptionEditor)
    {
        p.setDescriptionName (editor.getText());
    }
    else if (&editor == &ipEditor)
    {
        // An emptied address box is not an error: nothing is stored, and the reload shows the old
        // address again.
        if (text.isNotEmpty())
        {
            if (XUtility::XgetIPAddressValue (text) != 0)
            {
                p.setIP (text, changed);
                // The earlier test result was for another address, so the status goes back to
                // untested. A new port does the same.
                p.setTestStatus (XDSP3rdPartyParameterID::testIdle);
            }
            else
            {
                XshowWarningOkCancelBox (messageText (53));
            }
        }
    }
    else if (&editor == &portEditor)
    {
        // Text without leading digits gives 0. If the stored port is 8000, "abc" is therefore
        // refused with the message, while "8000" equals the stored port and changes nothing.
        const int port = text.getIntValue();

        if (port != p.getPort())
        {
            if (port >= 1 && port <= 65535)
            {
                p.setPort (port, changed);
                p.setTestStatus (XDSP3rdPartyParameterID::testIdle);
            }
            else
            {
                XshowWarningOkCancelBox (messageText (143));
            }
        }
    }
    else if (&editor == &maxEditor || &editor == &minEditor)
    {
        // Text that is not a number is dropped without a message, and the reload restores the
        // stored limit. A number the record refuses is reported with its own message for maximum
        // or minimum.
        if (XUtility::XisNumberText (text))
        {
            const int value = p.XscaleEnteredValue (text.getDoubleValue());
            const bool isMax = &editor == &maxEditor;
            const bool accepted = isMax ? p.XsetControlMax (value, changed) : p.XsetControlMin (value, changed);
            applySetterResult (accepted, changed, isMax ? 145 : 146);
        }
    }
    else
    {
        // The command boxes end up here; they have been applied already and need no reload.
        return;
    }

    reloadControls();
}

//==============================================================================
void XConsole3rdPartyScreen::startConnectionTest()
{
    connectionTestButton.setEnabled (false);
    statusLabel.setText (guiText (511), juce::dontSendNotification);
    statusLabel.setColour (juce::Label::textColourId, juce::Colour (0xff0000ff));

    // The old tester is replaced only once its thread has stopped, since deleting a running thread
    // is not allowed.
    if (connectionTester != nullptr && connectionTester->isThreadRunning())
    {
        XshowWarningOkCancelBox (messageText (158));
        return;
    }

    connectionTester.reset();
    // The status is set before the thread starts. Set later, it could overwrite a result the
    // thread has already stored, or let the timer see the old status and enable the button too
    // early.
    edited->setTestStatus (XDSP3rdPartyParameterID::testRunning);
    // The thread works on the working copy itself, not on a snapshot, so the copy has to outlive
    // it; endConnectionTest sees to that.
    connectionTester = std::make_unique<XDSP3rdPartyTestProcessor> (2, edited.get());
    connectionTester->startThread();
    startTimer (1000);
}

void XConsole3rdPartyScreen::timerCallback()
{
    // The result arrives in the record from another thread, so it is polled once a second on the
    // message thread, where the label may be changed. The button comes back as soon as the status
    // is no longer testRunning.
    showStatus();
    const bool running = edited->getTestStatus() == XDSP3rdPartyParameterID::testRunning;

    if (running)
        startTimer (1000);

    connectionTestButton.setEnabled (! running);
}

void XConsole3rdPartyScreen::endConnectionTest()
{
    if (connectionTester == nullptr)
        return;

    // The test checks its exit flag while it waits; a running thread is never deleted.
    connectionTester->signalThreadShouldExit();
    // A timeout of -1 waits without limit, so closing the screen blocks until the test has noticed
    // the exit flag.
    connectionTester->waitForThreadToExit (-1);
    connectionTester.reset();
}

void XConsole3rdPartyScreen::startCommandTest (int kind)
{
    auto* dialog = XConsole3rdPartyTestDialog::XgetInstance();
    // The dialog is shared and tests the working copy, so edits can be tried before they are
    // applied. If it is already showing, it just takes over the new test and is not launched a
    // second time.
    dialog->XstartTest (edited.get(), kind);

    if (! dialog->isShowing())
        XlaunchAsyncModalDialog (dialog, guiText (kind == XConsole3rdPartyTestScreen::writeTest ? 482 : 483),
                                 true, false, 0);
}

//==============================================================================
void XConsole3rdPartyScreen::resized()
{
    const int w = getWidth();
    const int m = w / 2;

    // Turns the anchor offsets into positions. At width 825 the middle is 412, so a caption at -20
    // from the middle starts at 392 and ends at 492, just before the box at m + 85 = 497.
    for (auto& caption : captions)
    {
        const int left = caption->anchor == Caption::Anchor::fromLeft     ? caption->x
                         : caption->anchor == Caption::Anchor::fromMiddle ? m + caption->x
                                                                          : w + caption->x;
        caption->label.setBounds (left, caption->y, caption->width, caption->height);
    }


    descriptionEditor.setBounds (175, deviceTop + 20, 200, 20);
    ipEditor.setBounds (175, deviceTop + 45, 200, 20);
    connectionTestButton.setBounds (395, deviceTop + 45, 140, 20);
    // The label grows with the window so that it ends at the group frame: at width 825 it is 230
    // wide and ends at 775, which is w - 50. Below a width of 735 it keeps 140.
    statusLabel.setBounds (545, deviceTop + 45, 140 + juce::jmax (0, w - 735), 20);
    portEditor.setBounds (175, deviceTop + 70, 200, 20);
    transportBox.setBounds (175, deviceTop + 95, 200, 20);
    keepConnectedToggle.setBounds (395, deviceTop + 95, 140, 20);

    valueFormatBox.setBounds (175, valueTop + 20, 220, 20);
    maxEditor.setBounds (175, valueTop + 45, 150, 20);
    minEditor.setBounds (m + 125, valueTop + 45, 150, 20);
    decimalBox.setBounds (175, valueTop + 70, 60, 20);

    stringFormatBox.setBounds (205, ct + 20, 170, 20);
    checksumTypeBox.setBounds (205, ct + 45, 170, 20);
    checksumStartBox.setBounds (m + 85, ct + 45, 50, 20);
    checksumLengthBox.setBounds (m + 235, ct + 45, 50, 20);
    startByteBox.setBounds (210, ct + 105, 50, 20);
    endByteBox.setBounds (w - 120, ct + 105, 50, 20);

    writeToggle.setBounds (175, ct + 145, 30, 20);
    // The command editors run from 265 to w - 125. The value bands in paint use the same left edge
    // and width, so they line up with the editors.
    writeEditor.setBounds (265, ct + 145, w - 390, 20);
    writeValueStartBox.setBounds (m + 85, ct + 170, 50, 20);
    writeValueLengthBox.setBounds (m + 235, ct + 170, 50, 20);
    testWriteButton.setBounds (265, ct + 295, 200, 20);

    readToggle.setBounds (175, ct + 345, 30, 20);
    readEditor.setBounds (265, ct + 345, w - 390, 20);
    readResultEditor.setBounds (265, ct + 495, w - 390, 20);
    resultValueStartBox.setBounds (m + 85, ct + 520, 50, 20);
    resultValueLengthBox.setBounds (m + 235, ct + 520, 50, 20);
    testReadButton.setBounds (265, ct + 645, 200, 20);
}

void XConsole3rdPartyScreen::paintPreview (juce::Graphics& g, const juce::MemoryBlock& bytes,
                                           const juce::StringArray& tokens, bool valueMarks,
                                           juce::Range<int> valueRange, int hexTop) const
{
    ThirdPartyByteGrid::Marks marks;
    marks.hasStart = hasStart;
    marks.hasEnd = hasEnd;
    marks.checksumType = hasChecksum ? edited->getCheckSumType() : 0;
    marks.checksum = checksumRange;
    // The read command carries no value, so its preview passes false here even when a value format
    // is set.
    marks.hasValue = valueMarks && hasValue;
    marks.value = valueRange;

    // Tokens belong to the body bytes: the start byte has none.
    juce::StringArray cellCaptions;

    // The empty entry shifts the tokens by one cell: with a start byte, tokens "A" and "B" become
    // "", "A", "B".
    if (hasStart && ! bytes.isEmpty())
        cellCaptions.add ({});

    cellCaptions.addArray (tokens);
    ThirdPartyByteGrid::paint (g, bytes, cellCaptions, marks, { 262, hexTop, hasStart });
}

void XConsole3rdPartyScreen::paint (juce::Graphics& g)
{
    // Draws from what the last reloadControls cached, not from fresh record data. JUCE paints
    // child components after their parent, so the bands filled here lie behind the boxes and show
    // as coloured borders around them.
    const int w = getWidth();
    g.fillAll (background);

    g.setFont (juce::Font (12.0f));

    for (auto [groupTop, height, row] : { std::tuple { (int) deviceTop, 130, 427 },
                                          std::tuple { (int) valueTop, 105, 428 },
                                          std::tuple { (int) commandsTop, 680, 476 } })
    {
        g.setColour (juce::Colour (0xffdddddd));
        g.drawRoundedRectangle (juce::Rectangle<int> (50, groupTop, w - 100, height).toFloat(), 5.0f, 1.0f);
        g.setColour (juce::Colour (0xff5d5d5d));
        TextFitting::draw (g, guiText (row), { 55, groupTop + 2, 400, 15 }, juce::Justification::centredLeft);
    }

    const juce::Colour areaColour (0xff555555);

    // A direction the caller allows gets an outlined area; one it does not allow is filled with
    // half-transparent grey, behind its disabled controls.
    for (auto [area, allowed] : { std::pair { juce::Rectangle<int> (70, ct + 130, w - 130, 195), allowWrite },
                                  std::pair { juce::Rectangle<int> (70, ct + 330, w - 130, 345), allowRead } })
    {
        if (allowed)
        {
            g.setColour (areaColour);
            g.drawRect (area);
        }
        else
        {
            g.setColour (areaColour.withAlpha (0.5f));
            g.fillRect (area);
        }
    }

    // The band reaches 5 pixels beyond the start byte box on the left and right: the box runs from
    // 210 to 260, the band from 205 to 265. The end byte band does the same, measured from the
    // right edge.
    if (hasStart)
    {
        g.setColour (juce::Colour (ThirdPartyByteGrid::framingColour));
        g.fillRoundedRectangle (juce::Rectangle<int> (205, ct + 100, 60, 27).toFloat(), 5.0f);
    }

    if (hasEnd)
    {
        g.setColour (juce::Colour (ThirdPartyByteGrid::framingColour));
        g.fillRoundedRectangle (juce::Rectangle<int> (w - 125, ct + 100, 60, 27).toFloat(), 5.0f);
    }

    // The band is 24 high and starts 2 pixels above the checksum row, whose boxes are 20 high, so
    // it shows evenly above and below them.
    if (hasChecksum)
    {
        g.setColour (juce::Colour (ThirdPartyByteGrid::checksumColour));
        g.fillRect (60, ct + 43, w - 120, 24);
    }

    g.setColour (juce::Colours::black);
    g.setFont (juce::Font (15.0f));
    g.setFont (juce::Font (13.0f));
    TextFitting::draw (g, guiText (442), { 100, ct + 100, 100, 27 }, juce::Justification::centredRight, 2);
    TextFitting::draw (g, guiText (444), { w - 230, ct + 100, 100, 27 }, juce::Justification::centredRight, 2);

    // After a reload the toggle equals writingOn, so a command that is not allowed or switched off
    // gets no preview.
    if (writeToggle.getToggleState())
    {
        if (hasValue && ! writeMessage.isEmpty())
        {
            g.setColour (juce::Colour (ThirdPartyByteGrid::valueColour));
            g.fillRect (265, ct + 168, w - 390, 24);
        }

        paintPreview (g, writeMessage, writeTokens, true, writeValueRange, ct + 209);
    }

    if (readToggle.getToggleState())
    {
        // The command that is sent is drawn without value marks and with an empty range; the value
        // is marked in the expected result further down.
        paintPreview (g, readMessage, readTokens, false, {}, ct + 409);

        if (hasValue && ! resultMessage.isEmpty())
        {
            g.setColour (juce::Colour (ThirdPartyByteGrid::valueColour));
            g.fillRect (265, ct + 518, w - 390, 24);
        }

        paintPreview (g, resultMessage, resultTokens, true, resultValueRange, ct + 559);
    }
}
