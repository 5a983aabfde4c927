/*
 * Drives the editor of one message definition through its widgets and checks what lands in the
 * message, the test dump and the recorded boxes. The fixture owns the message, the key definitions
 * and the listener, and makeEditor hands the editor pointers to them, so a test fills the message
 * first and builds the editor afterwards. Button clicks arrive through the message loop, while
 * combo box choices are notified before the call returns. The later tests generate bytes from the
 * fields or interpret typed hex, then compare the bytes, the range each field covers and the match
 * caption.
 */
#include "EditorTestHelpers.h"
#include "XFakeMessageBoxPresenter.h"
#include "gui/editors/XGUIBuilderMessage.h"
#include "model/XDSPGenericParameterID.h"
#include "protocol/XGenericFieldTypes.h"
#include "thirdparty/XGenericMessage.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    const char* const nonHex = "Value contains non hex data. Proper format shoudl be space separated Hex value \"FF FF FF\"";

    class MessageEditorTest : public ::testing::Test
    {
    protected:
        // Keeps keyNumbers and keyDefinitions in step with ids 0, 1 and 2. These three definitions
        // are why a fitted process proxy has three key entries in the tests below. The device
        // lists stay empty.
        MessageEditorTest()
        {
            for (int id = 0; id < 3; ++id)
            {
                // The OwnedArray takes ownership and returns the pointer, so the definition can
                // still be filled in after it is added.
                auto* definition = keyDefinitions.add (new XGenericParameterKeyDefinition());
                definition->setId (id);
                definition->setName ("Key " + juce::String (id));
                definition->setDataType (X_UINT8);
                keyNumbers.add (id);
            }
        }

        // The editor receives addresses of fixture members, and the returned pointer lives in the
        // test body, so it is destroyed before the data it points to.
        std::unique_ptr<XGUIBuilderMessage> makeEditor (bool editable = true)
        {
            auto editor = std::make_unique<XGUIBuilderMessage> (&message, &testParameter, &keyNumbers, &keyDefinitions,
                                                                &deviceNumbers, &deviceDefinitions, &tableIds, editable);
            // The listener joins after construction, so notices sent while the editor builds
            // itself are not counted.
            editor->XaddBuilderListener (&listener);
            return editor;
        }

        // Sets the id before setUp runs, so setUp has the last word on the record. The id is
        // independent of the position in the message: the renumbering test uses ids 2, 5 and 9 at
        // positions 0, 1 and 2. It is narrowed to eight bits, so it has to stay within 0 to 255.
        XGenericFieldDescription* addField (int id, const std::function<void (XGenericFieldDescription&)>& setUp)
        {
            auto* field = message.XaddField();
            field->setId ((juce::uint8) id);
            setUp (*field);
            return field;
        }

        /** Incoming fields of one byte each, read as general data. */
        void addByteFields (int count)
        {
            message.setDirection (XGenericMessageDescription::incoming);

            for (int i = 0; i < count; ++i)
                addField (i, [] (XGenericFieldDescription& f) { f.XsetSourceGeneralData(); f.XsetFieldType (X_FIELD_UINT8); });
        }

        // triggerClick only posts the click. Without pumping the loop, the expectations after it
        // would run before the button's handler.
        static void click (juce::Button& button)
        {
            button.triggerClick();
            pumpMessages (20);
        }

        // The synchronous notification runs the editor's handler before this returns, so no
        // pumping is needed. Choosing the item that is already selected sends nothing, so a test
        // has to pick a different one.
        static void choose (juce::ComboBox& choice, int id) { choice.setSelectedId (id, juce::sendNotificationSync); }

        void interpret (XGUIBuilderMessage& editor, const juce::String& text)
        {
            // The text is set without a change notice; the click on the test button is what makes
            // the editor read it.
            editor.testInput.setText (text, false);
            click (editor.testButton);
        }

        // Reduces the dump's boxes to pairs that compare with ==. Ranges are half open, so { 0, 2
        // } covers bytes 0 and 1.
        static std::vector<std::pair<int, juce::Range<int>>> boxesOf (const XGUIBuilderMessage& editor)
        {
            std::vector<std::pair<int, juce::Range<int>>> boxes;

            for (const auto& box : editor.getTestDump().getFieldBoxes())
                boxes.emplace_back (box.field, box.bytes);

            return boxes;
        }

        // Members are destroyed in reverse order, so the GUI comes first to be alive before and
        // after everything else here.
        juce::ScopedJuceInitialiser_GUI gui;
        XFakeMessageBoxPresenter messageBoxes;
        XGenericMessageDescription message;
        XDSPGenericParameterID testParameter;
        juce::Array<int> keyNumbers, deviceNumbers, tableIds;
        juce::OwnedArray<XGenericParameterKeyDefinition> keyDefinitions, deviceDefinitions;
        CountingBuilderListener listener;
    };
}

// Checks both layouts. The test input takes a line at y 50, so switching to incoming moves the add
// button down by 20, from 135 to 155. The height grows from 175 to 250 because the processing
// section adds its own 55.
TEST_F (MessageEditorTest, ANewOutgoingMessageShowsNoInputAndNoProcessingUntilSwitchedToIncoming)
{
    message.setId (4);
    message.setName ("Set Gain");
    auto editor = makeEditor();

    EXPECT_EQ (editor->testButton.getButtonText(), "Generate Test Message");
    EXPECT_FALSE (editor->testInput.isVisible());
    EXPECT_FALSE (editor->addProcessingButton.isVisible());
    EXPECT_TRUE (editor->addFieldButton.isVisible());
    EXPECT_EQ (editor->addFieldButton.getY(), 135);
    EXPECT_EQ (editor->idLabel.getText(), "4");
    EXPECT_EQ (editor->nameBox.getText(), "Set Gain");
    EXPECT_EQ (editor->direction.getText(), "Outgoing Message");
    EXPECT_EQ (editor->getWidth(), 1000);
    EXPECT_EQ (editor->getHeight(), 80 + 80 + 15);

    choose (editor->direction, XGUIBuilderMessage::incomingItem);
    EXPECT_EQ (message.getDirection(), XGenericMessageDescription::incoming);
    EXPECT_EQ (editor->testButton.getButtonText(), "Interpret Test Message");
    EXPECT_TRUE (editor->testInput.isVisible());
    EXPECT_EQ (editor->testInput.getBounds(), juce::Rectangle<int> (190, 50, 810, 20));
    EXPECT_TRUE (editor->addProcessingButton.isVisible());
    EXPECT_EQ (editor->addFieldButton.getY(), 155);
    EXPECT_EQ (editor->addProcessingButton.getBounds(), juce::Rectangle<int> (30, 180 + 30, 140, 20));
    EXPECT_EQ (editor->getHeight(), 180 + 55 + 15);
    // The listener was added after construction, so this count can only come from the switch of
    // direction. The exact number of size notices is left open.
    EXPECT_GT (listener.sizes, 0);
}

TEST_F (MessageEditorTest, NameAndDescriptionAreStoredAsTypedAndEscapeRevertsThem)
{
    auto editor = makeEditor();

    typeAndReturn (editor->nameBox, "Recall");
    typeAndReturn (editor->descriptionBox, "Recalls a preset");
    EXPECT_EQ (message.getName(), "Recall");
    EXPECT_EQ (message.getDescription(), "Recalls a preset");

    // Sets the text without Return, so the message still holds "Recall" and Escape has a stored
    // value to go back to.
    editor->nameBox.setText ("Typed", false);
    pressKey (editor->nameBox, juce::KeyPress::escapeKey);
    EXPECT_EQ (editor->nameBox.getText(), "Recall");
}

// The first field of an empty message gets id 1, not 0, while its title counts positions and reads
// "Field 0". Renumbering then brings ids and positions together as 0 and 1.
TEST_F (MessageEditorTest, AddedFieldsTakeTheHighestIdPlusOneAndSaveRenumbersThemInOrder)
{
    auto editor = makeEditor();

    click (editor->addFieldButton);
    ASSERT_EQ (message.getFields().size(), 1);
    EXPECT_EQ (message.getFields()[0]->getId(), 1);
    ASSERT_EQ (editor->getFieldEditors().size(), 1);
    EXPECT_EQ (editor->getFieldEditors()[0]->XgetTitle(), "Field 0");
    EXPECT_EQ (editor->fieldDeleteButtons.size(), 1);
    EXPECT_EQ (editor->getFieldEditors()[0]->getPosition(), juce::Point<int> (30, 160));

    click (editor->addFieldButton);
    EXPECT_EQ (message.getFields()[1]->getId(), 2);

    editor->XrenumberFields();
    EXPECT_EQ (message.getFields()[0]->getId(), 0);
    EXPECT_EQ (message.getFields()[1]->getId(), 1);
}

// Ids 2, 5 and 9 become 0, 1 and 2, and the proxy's references have to follow. Each reference is
// mapped once from the old ids: 9 becomes 2 and must not then be taken for the old 2 and turned
// into 0. The unused third key stays -1.
TEST_F (MessageEditorTest, RenumberingMovesProcessingReferencesWithTheFields)
{
    message.setDirection (XGenericMessageDescription::incoming);

    for (int id : { 2, 5, 9 })
        addField (id, [] (XGenericFieldDescription& f) { f.XsetSourceGeneralData(); f.XsetFieldType (X_FIELD_UINT8); });

    auto* proxy = message.XaddProcessProxy();
    // Gives the proxy one key entry per definition, so the entries 0 and 1 set next exist.
    proxy->XfitToKeyDefinitions (keyDefinitions);
    proxy->XsetKeyField (0, 9);
    proxy->XsetKeyField (1, 5);
    proxy->setValueField (2);
    auto editor = makeEditor();

    editor->XrenumberFields();
    EXPECT_EQ (message.getFields()[2]->getId(), 2);
    EXPECT_EQ (proxy->getKeyFields(), juce::Array<int> ({ 2, 1, -1 }));
    EXPECT_EQ (proxy->getValueField(), 0);
    EXPECT_EQ (editor->getProcessingEditors()[0]->rows[0]->field.getText(), "Field 2");
}

// The key field and the device field both carry parameter number 2, so a map applied to the wrong
// kind shows up at once. The hardcoded key of the proxy belongs to the key numbering and moves
// from 2 to 1 with the key field.
TEST_F (MessageEditorTest, KeyAndDeviceMapsRemapTheirOwnFieldsAndTheProcessingKeys)
{
    message.setDirection (XGenericMessageDescription::incoming);
    auto* key = addField (1, [] (XGenericFieldDescription& f) { f.XsetSourceKey(); f.XsetFieldType (X_FIELD_UINT8); f.setParameterNumber (2); });
    auto* device = addField (2, [] (XGenericFieldDescription& f) { f.XsetSourceDeviceKey(); f.XsetFieldType (X_FIELD_UINT8); f.setParameterNumber (2); });
    auto* proxy = message.XaddProcessProxy();
    proxy->XfitToKeyDefinitions (keyDefinitions);
    proxy->XsetHardcodedKey (2, "7", X_FIELD_UINT8);
    auto editor = makeEditor();

    editor->XremapKeyParameters ({ { 2, 1 } });
    EXPECT_EQ (key->getParameterNumber(), 1);
    EXPECT_EQ (device->getParameterNumber(), 2) << "a device field is not a key field";
    EXPECT_EQ (proxy->getHardcodedKeys().getEntries()[0].keyNumber, 1);

    // The entry from 1 to 5 is bait: the key field now holds 1 and must keep it, because this map
    // is for device fields.
    editor->XremapDeviceParameters ({ { 2, 0 }, { 1, 5 } });
    EXPECT_EQ (device->getParameterNumber(), 0);
    EXPECT_EQ (key->getParameterNumber(), 1);
}

// Delete buttons are not created at all in this mode, whereas the direction choice and the add
// buttons exist but stay hidden. Processing editors remain visible for reading. Typing a name and
// pressing Return must leave the message's name empty.
TEST_F (MessageEditorTest, NotEditableShowsTheDirectionAsTextWithoutAddOrDeleteButtons)
{
    addByteFields (2);
    message.XaddProcessProxy();
    auto editor = makeEditor (false);

    EXPECT_FALSE (editor->direction.isVisible());
    EXPECT_TRUE (editor->directionLabel.isVisible());
    EXPECT_EQ (editor->directionLabel.getText(), "Incoming Message");
    EXPECT_FALSE (editor->nameBox.isEnabled());
    EXPECT_FALSE (editor->descriptionBox.isEnabled());
    EXPECT_FALSE (editor->addFieldButton.isVisible());
    EXPECT_FALSE (editor->addProcessingButton.isVisible());
    EXPECT_TRUE (editor->fieldDeleteButtons.isEmpty());
    EXPECT_TRUE (editor->processingDeleteButtons.isEmpty());
    EXPECT_TRUE (editor->getProcessingEditors()[0]->isVisible());

    typeAndReturn (editor->nameBox, "Changed");
    EXPECT_TRUE (message.getName().isEmpty());
}

TEST_F (MessageEditorTest, AChecksumFieldOffersInclusionAndDeletingItClearsCsReq)
{
    addField (1, [] (XGenericFieldDescription& f) { f.XsetSourceValue(); f.XsetFieldType (X_FIELD_UINT8); f.setInChecksum (true); });
    addField (2, [] (XGenericFieldDescription& f) { f.XsetSourceKey(); f.XsetFieldType (X_FIELD_UINT16); f.setInChecksum (true); });
    addField (3, [] (XGenericFieldDescription& f) { f.XsetSourceChecksum(); });
    auto editor = makeEditor();

    EXPECT_TRUE (editor->getFieldEditors()[0]->checksumLabel.isVisible());
    EXPECT_TRUE (editor->getFieldEditors()[1]->checksumLabel.isVisible());
    EXPECT_TRUE (message.getFields()[0]->isInChecksum());

    // Delete buttons share the index of their field, so this removes the checksum field with id 3.
    // With no checksum left, the flags set on the other two fields have to be cleared and their
    // labels hidden.
    click (*editor->fieldDeleteButtons[2]);
    ASSERT_EQ (message.getFields().size(), 2);
    EXPECT_EQ (editor->fieldDeleteButtons.size(), 2);

    for (int i = 0; i < 2; ++i)
    {
        EXPECT_FALSE (message.getFields()[i]->isInChecksum()) << i;
        EXPECT_FALSE (editor->getFieldEditors()[i]->checksumLabel.isVisible()) << i;
    }
}

// The row that changes is the second one but the first is checked, so the news has to travel from
// one field editor to the others. A row added later must learn of the checksum too, although it
// did not exist when the source changed.
TEST_F (MessageEditorTest, AFieldTurnedIntoTheChecksumTellsEveryFieldToOfferInclusion)
{
    addField (1, [] (XGenericFieldDescription& f) { f.XsetSourceValue(); f.XsetFieldType (X_FIELD_UINT8); });
    addField (2, [] (XGenericFieldDescription& f) { f.XsetSourceValue(); f.XsetFieldType (X_FIELD_UINT8); });
    auto editor = makeEditor();
    EXPECT_FALSE (editor->getFieldEditors()[0]->checksumLabel.isVisible());

    choose (editor->getFieldEditors()[1]->dataSource, XGUIBuilderMessageField::checksumSource);
    EXPECT_TRUE (editor->getFieldEditors()[0]->checksumLabel.isVisible());

    click (editor->addFieldButton);
    EXPECT_TRUE (editor->getFieldEditors()[2]->checksumLabel.isVisible());
}

// The ids are 0 and 1, so the key reference to id 1 points at the second field. Deleting that
// field resets the reference to -1 and leaves a single entry in the value choice.
TEST_F (MessageEditorTest, DeletingAFieldDropsTheProcessingReferencesToIt)
{
    addByteFields (2);
    auto* proxy = message.XaddProcessProxy();
    proxy->XfitToKeyDefinitions (keyDefinitions);
    proxy->XsetKeyField (0, 1);
    auto editor = makeEditor();

    click (*editor->fieldDeleteButtons[1]);
    EXPECT_EQ (proxy->getKeyFields()[0], -1);
    EXPECT_EQ (editor->getProcessingEditors()[0]->valueSource.getNumItems(), 1);
}

// Proxy ids start at 1, and deleting the first proxy leaves the second with id 2, so ids are not
// closed up here. Both positions are checked before the delete click, which takes one editor out
// of the list.
TEST_F (MessageEditorTest, ProcessingProxiesAreAddedAndDeleted)
{
    addByteFields (1);
    auto editor = makeEditor();

    click (editor->addProcessingButton);
    click (editor->addProcessingButton);
    ASSERT_EQ (message.getProcessProxies().size(), 2);
    EXPECT_EQ (message.getProcessProxies()[0]->getId(), 1);
    EXPECT_EQ (message.getProcessProxies()[1]->getId(), 2);
    EXPECT_EQ (message.getProcessProxies()[0]->getKeyFields().size(), 3);

    const auto* first = editor->getProcessingEditors()[0];
    const auto* second = editor->getProcessingEditors()[1];
    // The add button at 155 plus 25 puts the first field at 180, one field row adds 25, and the
    // section's 55 places the first processing editor at 260.
    EXPECT_EQ (first->getY(), 155 + 25 + 25 + 55);
    EXPECT_EQ (second->getY(), first->getBottom());
    EXPECT_EQ (editor->processingDeleteButtons[0]->getBounds(), juce::Rectangle<int> (800, first->getY() + 10, 60, 20));
    EXPECT_EQ (editor->getHeight(), second->getBottom() + 15);

    click (*editor->processingDeleteButtons[0]);
    ASSERT_EQ (message.getProcessProxies().size(), 1);
    EXPECT_EQ (message.getProcessProxies()[0]->getId(), 2);
    EXPECT_EQ (editor->getProcessingEditors().size(), 1);
}

// Direction decides only whether processing is shown. The proxy stays in the message, so switching
// back to incoming brings its editor into view again.
TEST_F (MessageEditorTest, ProcessingIsHiddenWhileTheMessageIsOutgoingAndKept)
{
    addByteFields (1);
    message.XaddProcessProxy();
    auto editor = makeEditor();
    ASSERT_TRUE (editor->getProcessingEditors()[0]->isVisible());

    choose (editor->direction, XGUIBuilderMessage::outgoingItem);
    EXPECT_FALSE (editor->getProcessingEditors()[0]->isVisible());
    EXPECT_FALSE (editor->processingDeleteButtons[0]->isVisible());
    EXPECT_EQ (message.getProcessProxies().size(), 1);
    EXPECT_EQ (editor->getHeight(), 80 + 80 + 25 + 15) << "the section no longer counts";

    choose (editor->direction, XGUIBuilderMessage::incomingItem);
    EXPECT_TRUE (editor->getProcessingEditors()[0]->isVisible());
}

// Runs the engine directly on the same message to get the expected bytes, 2 + 2 + 1 = 5, then
// compares them with the editor's dump. Boxes are numbered by position, so the fields with ids 1,
// 2 and 3 appear as 0, 1 and 2.
TEST_F (MessageEditorTest, GeneratingShowsTheEnginesBytesGroupedByField)
{
    addField (1, [] (XGenericFieldDescription& f) { f.XsetFieldType (X_FIELD_BINARY); f.XsetSourceHardcoded(); f.XsetDefinedValue ("AA BB"); f.setWidth (2); });
    addField (2, [] (XGenericFieldDescription& f) { f.XsetFieldType (X_FIELD_ASCII); f.XsetSourceHardcoded(); f.XsetDefinedValue ("Hi"); f.setWidth (2); });
    addField (3, [] (XGenericFieldDescription& f) { f.XsetFieldType (X_FIELD_BINARY); f.XsetSourceHardcoded(); f.XsetDefinedValue ("0D"); });
    auto editor = makeEditor();

    XGenericMessage engine (&message);
    int sequence = 0, length = 0;
    engine.XloadMessageParamID (&testParameter, nullptr, {}, {}, sequence);
    const auto* expected = engine.XgenerateMessageBuffer (length);
    ASSERT_NE (expected, nullptr);
    ASSERT_EQ (length, 5);

    click (editor->testButton);
    const auto& dump = editor->getTestDump();
    EXPECT_EQ (dump.bytes, juce::MemoryBlock (expected, (size_t) length));
    EXPECT_EQ (dump.getMatchCaption(), "") << "only incoming bytes are matched";
    EXPECT_EQ (boxesOf (*editor), (std::vector<std::pair<int, juce::Range<int>>> {
                                      { 0, { 0, 2 } }, { 1, { 2, 4 } }, { 2, { 4, 5 } } }));
    EXPECT_TRUE (messageBoxes.shown.empty());
}

TEST_F (MessageEditorTest, InterpretingShowsWhetherTheEngineMatchedTheBytes)
{
    struct Case { const char* what; bool validateFirst; juce::String input; size_t bytes; const char* caption; size_t boxes; };

    juce::StringArray longInput;

    for (int i = 0; i < 1025; ++i)
        longInput.add ("41");

    // In "101 2" the first token is hex 101, which is 257 and wraps to 1, giving bytes 01 and 02.
    // Two bytes fill the first two fields and leave the last one empty, hence two boxes instead of
    // three. Input that does not match gets no boxes, yet the dump still keeps its bytes, all 1025
    // in the last case.
    const Case cases[] = {
        { "three bytes", false, "01 02 03", 3, "Matching Message Data :", 3 },
        { "tokens modulo 256", false, "101 2", 2, "Matching Message Data :", 2 },
        { "a validated byte that differs", true, "02 02 03", 3, "Not Match Message Data :", 0 },
        { "a validated byte that matches", true, "01 02 03", 3, "Matching Message Data :", 3 },
        { "bytes past the engine's buffer", false, longInput.joinIntoString (" "), 1025, "Not Match Message Data :", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        message.setDirection (XGenericMessageDescription::incoming);

        // The message is shared by the cases, so the fields of the previous one have to go first.
        // The editor built on them was already destroyed at the end of that pass.
        while (! message.getFields().isEmpty())
            message.removeField (message.getFields().getLast());

        addField (0, [&] (XGenericFieldDescription& f)
        {
            f.XsetFieldType (X_FIELD_BINARY);

            if (c.validateFirst)
            {
                f.XsetSourceValidateIncoming();
                f.XsetDefinedValue ("01");
            }
            else
                f.XsetSourceGeneralData();
        });
        addField (1, [] (XGenericFieldDescription& f) { f.XsetSourceGeneralData(); f.XsetFieldType (X_FIELD_UINT8); });
        // Width -1 makes this field variable, so it takes whatever follows the first two bytes.
        addField (2, [] (XGenericFieldDescription& f) { f.XsetSourceGeneralData(); f.XsetFieldType (X_FIELD_ASCII); f.setWidth (-1); });
        auto editor = makeEditor();

        interpret (*editor, c.input);
        const auto& dump = editor->getTestDump();
        EXPECT_EQ (dump.bytes.getSize(), c.bytes);
        EXPECT_EQ (dump.getMatchCaption(), c.caption);
        EXPECT_EQ (boxesOf (*editor).size(), c.boxes);
        EXPECT_TRUE (messageBoxes.shown.empty());
    }
}

TEST_F (MessageEditorTest, ThreeOneByteFieldsMatchAsBoxesZeroOneAndTwo)
{
    addByteFields (3);
    auto editor = makeEditor();

    interpret (*editor, "01 02 03");
    EXPECT_EQ (editor->getTestDump().getMatchCaption(), "Matching Message Data :");
    EXPECT_EQ (boxesOf (*editor), (std::vector<std::pair<int, juce::Range<int>>> {
                                      { 0, { 0, 1 } }, { 1, { 1, 2 } }, { 2, { 2, 3 } } }));
    EXPECT_EQ (editor->getTestDump().bytes, juce::MemoryBlock ("\x01\x02\x03", 3));
}

// A valid test runs first so that the dump holds something for the refused text to discard. The
// inputs cover a digit outside hex, empty text, and a comma used where a space is needed.
TEST_F (MessageEditorTest, TextThatIsNotHexIsAnsweredAndParsesNothing)
{
    addByteFields (3);
    auto editor = makeEditor();
    interpret (*editor, "01 02 03");

    for (const juce::String text : { "0G", "", "01,02" })
    {
        SCOPED_TRACE (text);
        // Drops the box of the previous text, so the count of one below belongs to this text
        // alone.
        messageBoxes.shown.clear();
        interpret (*editor, text);
        ASSERT_EQ (messageBoxes.shown.size(), 1u);
        EXPECT_EQ (messageBoxes.shown[0].message, nonHex);
        EXPECT_TRUE (editor->getTestDump().isEmpty()) << "the last test is discarded";
    }
}

// The widget is 1000 wide without a long dump. The one field describes a single byte, but the
// width has to follow the 50 bytes in the dump.
TEST_F (MessageEditorTest, FiftyTestBytesWidenTheWidgetTo1220)
{
    addByteFields (1);
    auto editor = makeEditor();
    juce::StringArray tokens;

    for (int i = 0; i < 50; ++i)
        tokens.add ("7e");

    interpret (*editor, tokens.joinIntoString (" "));
    EXPECT_EQ (editor->getTestDump().bytes.getSize(), 50u);
    EXPECT_EQ (editor->getWidth(), 1220);
}
