/*
 * Builds child editors from a message record, keeps them in step with it and lays them out below a
 * test area. Field editors, field ids and field delete buttons run in parallel, so one index
 * serves them all; a read-only widget has no delete buttons. Processing editors hold pointers to
 * the field lists, so they are created after the fields and destroyed before them. Child
 * notifications come back through the listener callbacks, which refresh the checksum flag or the
 * layout. A test leaves its result in testDump, from where paint draws it.
 */
#include "gui/editors/XGUIBuilderMessage.h"
#include "gui/widgets/TextFitting.h"

#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XTextChecks.h"
#include "protocol/XGenericFieldTypes.h"
#include "thirdparty/XGenericMessage.h"

namespace
{
    const char* const nonHexMessage
        = "Value contains non hex data. Proper format shoudl be space separated Hex value \"FF FF FF\"";

    constexpr int sectionLeft = 30;
    constexpr int testRowTop = 50;
    constexpr int dumpTop = 75;
    // Matches the right end of the test input, which starts at 190 and is 810 wide.
    constexpr int minimumWidth = 1000;
    constexpr juce::uint32 frameColour = 0xffe6ebf0;
    constexpr juce::uint32 titleColour = 0xff2a4a6a;

    /** The top of the field section's header row: lower for an incoming message. */
    int fieldHeaderTop (bool incoming)
    {
        // Gives 155 for an incoming message and 135 for an outgoing one, which leaves 80 or 60
        // pixels below dumpTop for the drawn test bytes.
        return (incoming ? 100 : 80) + 55;
    }
}

XGUIBuilderMessage::XGUIBuilderMessage (XGenericMessageDescription* messageToEdit, XDSPGenericParameterID* parameter,
                                        const juce::Array<int>* keyNumberList,
                                        const juce::OwnedArray<XGenericParameterKeyDefinition>* keyDefinitionList,
                                        const juce::Array<int>* deviceNumberList,
                                        const juce::OwnedArray<XGenericParameterKeyDefinition>* deviceDefinitionList,
                                        const juce::Array<int>* tableIdList,
                                        bool isEditable)
    : message (messageToEdit), testParameter (parameter), keyNumbers (keyNumberList),
      keyDefinitions (keyDefinitionList), deviceNumbers (deviceNumberList),
      deviceDefinitions (deviceDefinitionList), tableIds (tableIdList), editable (isEditable)
{
    xaddLabel (idCaption, "Message ID :");
    xaddLabel (idLabel, "ID");
    // xaddLabel aligns to the right, so a different alignment has to be set after it.
    idLabel.setJustificationType (juce::Justification::centredLeft);
    xaddLabel (directionLabel, "Type");
    directionLabel.setJustificationType (juce::Justification::centred);

    for (auto* caption : { &nameCaption, &descriptionCaption })
    {
        xaddLabel (*caption, caption == &nameCaption ? "Name" : "Description");
        caption->setJustificationType (juce::Justification::centredLeft);
    }

    direction.addItem ("Outgoing Message", outgoingItem);
    direction.addItem ("Incoming Message", incomingItem);
    xaddChoice (direction, this);

    for (auto* box : { &nameBox, &descriptionBox, &testInput })
    {
        // The test input keeps this colour; xapplyEditState recolours the other two at the end of
        // the constructor.
        xsetBackground (*box, builtBoxColour);
        box->addListener (this);
        addAndMakeVisible (*box);
    }

    for (auto* button : { &testButton, &addFieldButton, &addProcessingButton })
    {
        button->addListener (this);
        addAndMakeVisible (*button);
    }

    const std::pair<juce::Label*, const char*> headers[] = {
        { &fieldTypeHeader, "Field Data Type" }, { &dataSourceHeader, "Data Source" }, { &fieldWidthHeader, "Field Width" }
    };

    for (const auto& header : headers)
    {
        xaddLabel (*header.first, header.second);
        header.first->setJustificationType (juce::Justification::centredLeft);
    }

    if (message != nullptr)
    {
        // Fields come before proxies because a processing editor is handed the field id and field
        // editor lists, which should be filled and titled by then.
        for (auto* field : message->getFields())
            addFieldEditor (field);

        xnumberFieldTitles();

        for (auto* proxy : message->getProcessProxies())
            addProcessingEditor (proxy);
    }

    // Needs the field editors in place, since it hands the flag to them as well as working it out.
    xupdateChecksumFlag();
    xshowMessageValues();
    XupdateLayout();
    xapplyEditState();
}

XGUIBuilderMessage::~XGUIBuilderMessage()
{
    xclearMessage();
}

// Detaches the widget from the protocol editor's data and destroys the child editors. The message
// pointer goes first, so a text, button or choice callback that arrives during the teardown finds
// no message and returns.
void XGUIBuilderMessage::xclearMessage()
{
    message = nullptr;
    testParameter = nullptr;
    keyNumbers = deviceNumbers = tableIds = nullptr;
    keyDefinitions = deviceDefinitions = nullptr;

    // The processing editors read the field editors, so they go first.
    processingEditors.clear();
    processingDeleteButtons.clear();
    fieldEditors.clear();
    fieldDeleteButtons.clear();
    fieldIds.clear();
    testDump = {};
}

bool XGUIBuilderMessage::isIncoming() const
{
    // Without a message the answer is false, so such a widget counts as outgoing.
    return message != nullptr && message->getDirection() == XGenericMessageDescription::incoming;
}

//==============================================================================
juce::TextButton& XGUIBuilderMessage::addDeleteButton (juce::OwnedArray<juce::TextButton>& buttons)
{
    // Appended right after its editor, so the button's index equals the editor's index;
    // buttonClicked and the layout methods rely on that.
    auto* button = buttons.add (new juce::TextButton ("Delete"));
    button->setColour (juce::TextButton::buttonColourId, juce::Colour (deleteButtonColour));
    button->addListener (this);
    addAndMakeVisible (button);
    return *button;
}

// Appends the editor, the field's id and, when editable, a delete button, which keeps the three
// arrays parallel. It reads the direction from the message, so the message must not be null, and
// the field must already have its final id because that id is recorded here.
XGUIBuilderMessageField& XGUIBuilderMessage::addFieldEditor (XGenericFieldDescription* field)
{
    auto* editor = fieldEditors.add (new XGUIBuilderMessageField (field, message->getDirection(), keyNumbers,
                                                                  keyDefinitions, deviceNumbers, deviceDefinitions,
                                                                  tableIds, editable));
    highestFieldId = juce::jmax (highestFieldId, (int) field->getId());
    fieldIds.add (field->getId());
    editor->XaddBuilderListener (this);
    addAndMakeVisible (editor);

    if (editable)
        addDeleteButton (fieldDeleteButtons);

    return *editor;
}

void XGUIBuilderMessage::addProcessingEditor (XGenericProcessProxy* proxy)
{
    auto* editor = processingEditors.add (new XGUIBuilderMessageProcessing (proxy, keyDefinitions, &fieldIds,
                                                                            &fieldEditors, editable));
    // The proxy's id must be set before this point, or the next added proxy could get an id
    // already in use.
    highestProcessingId = juce::jmax (highestProcessingId, (int) proxy->getId());
    editor->XaddBuilderListener (this);
    addAndMakeVisible (editor);

    if (editable)
        addDeleteButton (processingDeleteButtons);
}

//==============================================================================
void XGUIBuilderMessage::xshowMessageValues()
{
    if (message == nullptr)
        return;

    const bool incoming = isIncoming();
    const auto colour = juce::Colour (incoming ? incomingColour : outgoingColour);

    idLabel.setText (juce::String (message->getId()), juce::dontSendNotification);
    // Item ids start at 1 because a ComboBox uses 0 for no selection, so direction 0 selects item
    // 1 and direction 1 selects item 2. Leaving out the notification keeps this from coming back
    // as a user's choice in comboBoxChanged.
    direction.setSelectedId (message->getDirection() + 1, juce::dontSendNotification);
    directionLabel.setText (incoming ? "Incoming Message" : "Outgoing Message", juce::dontSendNotification);
    directionLabel.setColour (juce::Label::backgroundColourId, colour);
    direction.setColour (juce::ComboBox::backgroundColourId, colour);
    nameBox.setText (message->getName(), false);
    descriptionBox.setText (message->getDescription(), false);
    testButton.setButtonText (incoming ? "Interpret Test Message" : "Generate Test Message");
}

void XGUIBuilderMessage::xapplyEditState()
{
    // The test input and test button are left enabled, so a read-only message can still be tested.
    for (juce::Component* control : std::initializer_list<juce::Component*> { &nameBox, &descriptionBox, &direction })
        control->setEnabled (editable);

    for (auto* box : { &nameBox, &descriptionBox })
        xsetBackground (*box, editable ? enabledBoxColour : disabledBoxColour);
}

void XGUIBuilderMessage::xnumberFieldTitles()
{
    // Titles show the position, not the id. After the first of the fields with ids 0, 1 and 2 is
    // deleted, the remaining ones are titled Field 0 and Field 1 but keep ids 1 and 2 until
    // XrenumberFields runs.
    for (int i = 0; i < fieldEditors.size(); ++i)
        fieldEditors[i]->XsetTitle ("Field " + juce::String (i));
}

void XGUIBuilderMessage::xupdateChecksumFlag()
{
    if (message == nullptr)
        return;

    // Worked out afresh from the records, because a deleted or changed field may have been the
    // last checksum field.
    hasChecksumField = false;

    for (auto* field : message->getFields())
        hasChecksumField = hasChecksumField || field->getFieldType() == X_FIELD_CHECKSUM;

    for (auto* editor : fieldEditors)
    {
        // The flag is set before the layout below, so the editor arranges itself by the new value.
        // With no checksum field left, there is nothing to be included in, and the inclusion is
        // cleared instead.
        editor->XsetHasChecksumField (hasChecksumField);

        if (hasChecksumField)
            editor->XupdateLayout();
        else
            editor->XclearChecksumInclusion();
    }
}

void XGUIBuilderMessage::xapplyDirectionToFields()
{
    if (message == nullptr)
        return;

    for (auto* editor : fieldEditors)
        editor->XsetDirection (message->getDirection());
}

void XGUIBuilderMessage::xrefreshProcessingChoices()
{
    // Titles are renewed first, because the processing editors can read the field editors when
    // they are told of the change.
    xnumberFieldTitles();

    for (auto* editor : processingEditors)
        editor->XmessageFieldsChanged();
}

//==============================================================================
void XGUIBuilderMessage::XrenumberFields()
{
    if (message == nullptr)
        return;

    // Collects the whole map before any processing editor sees it. Fields with ids 0, 2 and 5 give
    // 0 to 0, 2 to 1 and 5 to 2, so a processing reference to field 5 becomes 2.
    std::map<int, int> oldToNew;

    for (int i = 0; i < fieldEditors.size(); ++i)
    {
        // The old id has to be read into the map before setId overwrites it.
        auto* field = fieldEditors[i]->XgetFieldRecord();
        oldToNew[field->getId()] = i;
        field->setId ((juce::uint8) i);
        fieldIds.set (i, i);
    }

    for (auto* editor : processingEditors)
        editor->XremapFieldIDs (oldToNew);
}

void XGUIBuilderMessage::XremapKeyParameters (const std::map<int, int>& oldToNew)
{
    if (message == nullptr)
        return;

    for (auto* editor : fieldEditors)
        editor->XremapKeyParameterNumber (oldToNew);

    for (auto* editor : processingEditors)
        editor->XremapParameterKeyNumbers (oldToNew);
}

void XGUIBuilderMessage::XremapDeviceParameters (const std::map<int, int>& oldToNew)
{
    if (message == nullptr)
        return;

    // Processing editors are left out: they are given key definitions but no device lists.
    for (auto* editor : fieldEditors)
        editor->XremapDeviceParameterNumber (oldToNew);
}

//==============================================================================
void XGUIBuilderMessage::XcomponentSizeChanged()
{
    // A child that changed size moves the editors below it. The notification that follows goes out
    // even if this widget's own size stays the same, as xapplySize would then send none.
    XupdateLayout();
    xnotifySizeChanged();
}

void XGUIBuilderMessage::XfieldKindChanged()
{
    xupdateChecksumFlag();
}

void XGUIBuilderMessage::comboBoxChanged (juce::ComboBox* choice)
{
    if (message == nullptr || ! editable || choice != &direction)
        return;

    // Undoes the offset of the item ids: item 1 stores 0 for outgoing, item 2 stores 1 for
    // incoming. The record is written first because the calls below read the direction back from
    // it.
    message->setDirection (direction.getSelectedId() - 1);
    xshowMessageValues();
    xapplyEditState();
    XupdateLayout();
    xapplyDirectionToFields();
}

void XGUIBuilderMessage::buttonClicked (juce::Button* button)
{
    if (message == nullptr)
        return;

    // Handled before the editable check, so testing works on a read-only message too.
    if (button == &testButton)
    {
        runTest();
        return;
    }

    if (! editable)
        return;

    if (button == &addFieldButton)
        addField();
    else if (button == &addProcessingButton)
        addProcessingProxy();
    else if (auto index = fieldDeleteButtons.indexOf (static_cast<juce::TextButton*> (button)); index >= 0)
        deleteField (index);
    else if (auto proxyIndex = processingDeleteButtons.indexOf (static_cast<juce::TextButton*> (button)); proxyIndex >= 0)
        deleteProcessingProxy (proxyIndex);
    else
        return;

    // After a deletion the clicked button no longer exists, so nothing from here on may use the
    // pointer.
    XupdateLayout();
    xnotifySizeChanged();
}

void XGUIBuilderMessage::addField()
{
    // The id is set before the editor is made, because addFieldEditor records it. The highest id
    // does not drop when a field is deleted: with ids 0, 1 and 2 the new field gets 3, and if that
    // one is deleted the next gets 4. In a message without fields the first one gets 1, as the
    // highest id starts at 0.
    auto* field = message->XaddField();
    field->setId ((juce::uint8) (highestFieldId + 1));

    auto& editor = addFieldEditor (field);
    editor.XsetHasChecksumField (hasChecksumField);

    if (! hasChecksumField)
        field->setInChecksum (false);

    editor.XupdateLayout();
    xrefreshProcessingChoices();
}

void XGUIBuilderMessage::deleteField (int index)
{
    // The record is fetched while its editor still exists. The editor goes before the record it
    // edits, and the three parallel arrays lose the same index. The checksum flag and the
    // processing choices are refreshed last, when both the lists and the message are without the
    // field.
    auto* field = fieldEditors[index]->XgetFieldRecord();
    fieldEditors.remove (index);
    // The button is the one being clicked; the button copes with being deleted from its own callback.
    fieldDeleteButtons.remove (index);
    fieldIds.remove (index);
    message->removeField (field);

    xupdateChecksumFlag();
    xrefreshProcessingChoices();
}

void XGUIBuilderMessage::addProcessingProxy()
{
    // As with fields, the id comes before the editor, which records it as the highest.
    auto* proxy = message->XaddProcessProxy();
    proxy->setId ((juce::uint8) (highestProcessingId + 1));
    addProcessingEditor (proxy);
}

void XGUIBuilderMessage::deleteProcessingProxy (int index)
{
    // The same order as in deleteField: fetch the record, drop its editor, then remove the record.
    // No other editor needs a refresh, as the field lists are unchanged.
    auto* proxy = processingEditors[index]->XgetProcessRecord();
    processingEditors.remove (index);
    processingDeleteButtons.remove (index);
    message->removeProcessProxy (proxy);
}

//==============================================================================
void XGUIBuilderMessage::commitText (juce::TextEditor& box)
{
    if (message == nullptr || ! editable)
        return;

    // The test input shares this listener but matches neither box, so its text is not written to
    // the message.
    if (&box == &nameBox)
        message->setName (box.getText());
    else if (&box == &descriptionBox)
        message->setDescription (box.getText());
}

void XGUIBuilderMessage::textEditorReturnKeyPressed (juce::TextEditor& box)  { commitText (box); }
void XGUIBuilderMessage::textEditorFocusLost (juce::TextEditor& box)         { commitText (box); }
// Puts the record's values back into the boxes, which drops text typed since the last commit. A
// later loss of focus then commits the restored text.
void XGUIBuilderMessage::textEditorEscapeKeyPressed (juce::TextEditor&)      { xshowMessageValues(); }

//==============================================================================
void XGUIBuilderMessage::runTest()
{
    // Emptied first, so a test that fails or is refused does not leave the previous bytes on show.
    testDump = {};
    testDump.incoming = isIncoming();

    if (testDump.incoming)
        interpretTestMessage();
    else
        generateTestMessage();

    // A longer dump can widen the widget. The repaint is asked for separately, since new bytes may
    // fit the old size.
    XupdateLayout();
    repaint();
}

void XGUIBuilderMessage::generateTestMessage()
{
    XGenericMessage engine (message);
    int sequenceNumber = 0;
    engine.XloadMessageParamID (testParameter, nullptr, {}, {}, sequenceNumber);

    int length = 0;

    if (const auto* built = engine.XgenerateMessageBuffer (length); built != nullptr && length > 0)
    {
        // The dump takes its own copy of the bytes, as the engine ends with this method.
        testDump.bytes.append (built, (size_t) length);

        for (int i = 0; i < message->getFields().size(); ++i)
            testDump.fieldByteCounts.add (engine.getFieldByteCount (i));
    }
}

void XGUIBuilderMessage::interpretTestMessage()
{
    const auto text = testInput.getText();

    if (! XUtility::XisHexText (text))
    {
        XshowWarningOkCancelBox (nonHexMessage);
        return;
    }

    for (const auto& token : juce::StringArray::fromTokens (text, " ", {}))
    {
        // Two spaces in a row yield an empty token, which would otherwise add a zero byte: "0A
        // FF" must give the two bytes 10 and 255.
        if (token.isEmpty())
            continue;

        // The low byte of the token's value, that is the value modulo 256.
        const auto byte = (juce::uint8) (token.getHexValue32() & 0xff);
        testDump.bytes.append (&byte, 1);
    }

    if (testDump.bytes.isEmpty())
        return;

    XGenericMessage engine (message);

    // When the engine refuses the bytes they stay in the dump with no field counts.
    if (engine.XinterpretMessageBuffer (static_cast<const juce::uint8*> (testDump.bytes.getData()),
                                        (int) testDump.bytes.getSize()))
        for (int i = 0; i < message->getFields().size(); ++i)
            testDump.fieldByteCounts.add (engine.getFieldByteCount (i));
}

//==============================================================================
int XGUIBuilderMessage::layoutFields (int top)
{
    // Places the header row and stacks the field editors below it, returning the y just under the
    // last one. With no fields that is top + 25.
    addFieldButton.setBounds (sectionLeft, top, 80, 20);
    addFieldButton.setVisible (editable);
    fieldTypeHeader.setBounds (130, top, 120, 20);
    dataSourceHeader.setBounds (270, top, 150, 20);
    fieldWidthHeader.setBounds (440, top, 70, 20);

    int widest = 0;

    for (auto* editor : fieldEditors)
        widest = juce::jmax (widest, editor->getWidth());

    int y = top + 25;

    for (int i = 0; i < fieldEditors.size(); ++i)
    {
        auto* editor = fieldEditors[i];
        editor->setTopLeftPosition (sectionLeft, y);

        // Indexing past the end of an OwnedArray gives null, which is the case for every field of
        // a read-only widget. The editors start at sectionLeft, so the buttons form one column at
        // the right edge of the widest.
        if (auto* button = fieldDeleteButtons[i])
            button->setBounds (widest + sectionLeft, y, 60, 20);

        y += editor->getHeight();
    }

    return y;
}

int XGUIBuilderMessage::layoutProcessing (int top)
{
    // For an outgoing message the section is hidden and takes no height, but the proxies and their
    // editors are kept, so switching back to incoming shows them again.
    const bool shown = isIncoming();
    addProcessingButton.setVisible (shown && editable);

    for (auto* editor : processingEditors)
        editor->setVisible (shown);

    for (auto* button : processingDeleteButtons)
        button->setVisible (shown);

    if (! shown)
        return top;

    addProcessingButton.setBounds (sectionLeft, top + 30, 140, 20);

    int widest = 0;

    for (auto* editor : processingEditors)
        widest = juce::jmax (widest, editor->getWidth());

    int y = top + 55;

    for (int i = 0; i < processingEditors.size(); ++i)
    {
        auto* editor = processingEditors[i];
        editor->setTopLeftPosition (sectionLeft, y);

        if (auto* button = processingDeleteButtons[i])
            button->setBounds (widest + 40, y + 10, 60, 20);

        y += editor->getHeight();
    }

    return y;
}

void XGUIBuilderMessage::XupdateLayout()
{
    // Placing children and taking the new size can send notifications that lead back here; the
    // flag turns such nested calls into no-ops until this layout has finished.
    if (message == nullptr || layingOut)
        return;

    const juce::ScopedValueSetter<bool> inLayout (layingOut, true);
    const bool incoming = isIncoming();

    direction.setVisible (editable);
    directionLabel.setVisible (! editable);
    direction.setBounds (5, 7, 115, 17);
    directionLabel.setBounds (5, 7, 115, 17);
    idCaption.setBounds (0, 25, 90, 20);
    idLabel.setBounds (90, 25, 50, 20);
    nameCaption.setBounds (140, 5, 300, 20);
    nameBox.setBounds (140, 25, 300, 20);
    descriptionCaption.setBounds (460, 5, 300, 20);
    descriptionBox.setBounds (460, 25, 300, 20);

    testButton.setBounds (5, testRowTop, 120, 20);
    testInput.setBounds (190, testRowTop, 810, 20);
    testInput.setVisible (incoming);

    fieldSectionTop = fieldHeaderTop (incoming);
    const int fieldsEnd = layoutFields (fieldSectionTop);
    // The same offset as the add button in layoutProcessing, so the title painted at this height
    // lines up with it.
    processingSectionTop = fieldsEnd + 30;
    const int end = layoutProcessing (fieldsEnd);

    int width = juce::jmax (minimumWidth, (int) testDump.bytes.getSize() * MessageTestDump::byteWidth + 220);

    // Leaves room for the delete buttons: with a widest field editor of 1000 the button spans 1030
    // to 1090, and the width becomes 1110.
    for (auto* editor : fieldEditors)
        width = juce::jmax (width, editor->getWidth() + 110);

    if (incoming)
        for (auto* editor : processingEditors)
            width = juce::jmax (width, editor->getWidth() + 110);

    // An outgoing message without fields ends at 135 + 25 = 160 and is 175 high; an incoming one
    // without fields or proxies ends at 155 + 25 + 55 = 235 and is 250 high.
    xapplySize (width, end + 15);
}

void XGUIBuilderMessage::paint (juce::Graphics& g)
{
    const auto frame = getLocalBounds().toFloat().reduced (1.0f);
    g.setColour (juce::Colour (frameColour));
    g.fillRoundedRectangle (frame, 6.0f);
    g.setColour (juce::Colour (0xff555555));
    g.drawRoundedRectangle (frame, 6.0f, 1.0f);

    if (message == nullptr)
        return;

    g.setColour (juce::Colour (titleColour));
    g.setFont (juce::Font (14.0f, juce::Font::bold));
    // The section tops were stored by the last XupdateLayout, so the titles follow the controls
    // without the layout being worked out again.
    TextFitting::draw (g, "Field Definition", { 530, fieldSectionTop, 200, 20 }, juce::Justification::centredLeft);

    if (isIncoming())
    {
        TextFitting::draw (g, "UI Processing Actions", { 190, processingSectionTop, 250, 20 }, juce::Justification::centredLeft);
        g.setFont (juce::Font (13.0f));
        g.setColour (juce::Colour (labelTextColour));
        TextFitting::draw (g, "In Buffer :", { 130, testRowTop, 58, 20 }, juce::Justification::centredRight);
    }

    testDump.paint (g, dumpTop);
}
