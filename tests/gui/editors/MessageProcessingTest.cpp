/*
 * Drives XGUIBuilderMessageProcessing, which edits how a message's fields or fixed bytes supply
 * the parameter keys and the value of a process proxy. The fixture holds the proxy, key
 * definitions, fields and field editors, and the editor under test works on them through pointers.
 * Tests operate its controls and read the result from the proxy, from the row's controls and from
 * the recorded message boxes. Changes to the definitions or fields reach the editor when a test
 * calls its change or remap methods, so the shared lists are altered first.
 */
#include "EditorTestHelpers.h"
#include "XFakeMessageBoxPresenter.h"
#include "gui/editors/XGUIBuilderMessageProcessing.h"
#include "protocol/XGenericFieldTypes.h"

#include <gtest/gtest.h>

namespace
{
    // Background expected on a source or field choice that names no existing field.
    const juce::Colour warning { 0xffffc0cb };
    // Compared character by character with the recorded message, so it has to match the editor's
    // text exactly, spelling included.
    const char* const nonHexByte = "Value contains non hex data. Proper format shoudl be space separated Hex value \"FF\"";

    /** A message of fields 1 and 2 (as new fields are numbered before a save) and key definitions of the given types. */
    class MessageProcessingTest : public ::testing::Test
    {
    protected:
        MessageProcessingTest()
        {
            for (int id : { 1, 2 })
            {
                auto* field = fields.add (new XGenericFieldDescription());
                field->setId ((juce::uint8) id);
                auto* editor = fieldEditors.add (new XGUIBuilderMessageField (field, 1, nullptr, nullptr, nullptr,
                                                                              nullptr, nullptr, true));
                // Titles count from 0 while the ids here count from 1, so "Field 1" in the tests
                // below is the field with id 2.
                editor->XsetTitle ("Field " + juce::String (id - 1));
                fieldIds.add (id);
            }
        }

        void addDefinition (const juce::String& name, int type)
        {
            auto* definition = definitions.add (new XGenericParameterKeyDefinition());
            // The definition is already in the array when its id is taken, so the id equals its
            // index: the first one gets 1 - 1 = 0.
            definition->setId (definitions.size() - 1);
            definition->setName (name);
            definition->setDataType (type);
        }

        std::unique_ptr<XGUIBuilderMessageProcessing> makeEditor (bool editable = true)
        {
            auto editor = std::make_unique<XGUIBuilderMessageProcessing> (&proxy, &definitions, &fieldIds, &fieldEditors, editable);
            // The listener joins after construction, so notifications sent while the editor is
            // being built are not counted.
            editor->XaddBuilderListener (&listener);
            return editor;
        }

        // Notifies synchronously, so the proxy and the row are up to date when the call returns.
        static void choose (juce::ComboBox& choice, int id) { choice.setSelectedId (id, juce::sendNotificationSync); }

        static juce::Colour background (juce::Component& box) { return box.findColour (juce::ComboBox::backgroundColourId); }

        // Members are destroyed in reverse order, so JUCE's GUI outlives the field editors, and
        // those go before the fields they point to.
        juce::ScopedJuceInitialiser_GUI gui;
        XFakeMessageBoxPresenter boxes;
        XGenericProcessProxy proxy;
        juce::OwnedArray<XGenericParameterKeyDefinition> definitions;
        juce::OwnedArray<XGenericFieldDescription> fields;
        juce::OwnedArray<XGUIBuilderMessageField> fieldEditors;
        juce::Array<int> fieldIds;
        CountingBuilderListener listener;
    };
}

TEST_F (MessageProcessingTest, FitsTheKeysToTheDefinitionsWhenBuilt)
{
    struct Case { int definitionCount; int storedKeys; juce::Array<int> expected; };

    // The proxy holds fewer keys than there are definitions, then more, then keys with no
    // definition at all. Missing keys are filled with -1 and surplus ones are cut from the end.
    const Case cases[] = {
        { 3, 1, { 1, -1, -1 } },
        { 2, 4, { 1, 1 } },
        { 0, 2, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.definitionCount);
        definitions.clear();

        for (int i = 0; i < c.definitionCount; ++i)
            addDefinition ("Key " + juce::String (i), X_UINT8);

        proxy.XfitToKeyDefinitions (definitions);
        juce::OwnedArray<XGenericParameterKeyDefinition> stored;

        for (int i = 0; i < c.storedKeys; ++i)
            stored.add (new XGenericParameterKeyDefinition());

        // Fitting to a separate list leaves the proxy with a key count that differs from the
        // editor's definitions, as a stale design would have.
        proxy.XfitToKeyDefinitions (stored);

        // Every stored key is set again, so no key field from the previous case can affect this
        // one.
        for (int i = 0; i < c.storedKeys; ++i)
            proxy.XsetKeyField (i, 1);

        auto editor = makeEditor();
        EXPECT_EQ (proxy.getKeyFields(), c.expected);
        EXPECT_EQ (editor->rows.size(), c.definitionCount);
        EXPECT_EQ (editor->getWidth(), 760);
        // The fixed part takes 65 pixels and each key row 30, so three definitions give 155.
        EXPECT_EQ (editor->getHeight(), 65 + 30 * c.definitionCount);
    }
}

TEST_F (MessageProcessingTest, WithoutDefinitionsShowsOnlyTheFirstTwoRowsAndNoValueSources)
{
    auto editor = makeEditor();

    EXPECT_EQ (editor->getHeight(), 65);
    // The fixture has two fields, but without a key definition they are not offered as value
    // sources.
    EXPECT_EQ (editor->valueSource.getNumItems(), 0);
    EXPECT_EQ (editor->widthHeader.getBounds(), juce::Rectangle<int> (670, 40, 70, 20));
    EXPECT_EQ (editor->createProxyToggle.getBounds(), juce::Rectangle<int> (720, 10, 30, 20));
    EXPECT_EQ (pixelAt (*editor, 380, 35), juce::Colour (0xfff0f8ff));
}

TEST_F (MessageProcessingTest, MaskAndShiftTakeOneHexByte)
{
    addDefinition ("Channel", X_UINT8);

    struct Case { const char* text; int stored; const char* message; const char* shownAfter; };

    // The prefix is optional, case is ignored and leading zeros do not count. "100" is hex for
    // 256, so it is refused and the box returns to the stored 0x07. The 22-digit entry has 7 in
    // its low 64 bits, so a parser that dropped the high digits would take it as valid; the
    // expected message rules that out. Text that is not hex also leaves the byte alone but stays
    // in the box.
    const Case cases[] = {
        { "0x1F", 31, nullptr, "0x1f" },
        { "1f", 31, nullptr, "0x1f" },
        { "0X0f", 15, nullptr, "0x0f" },
        { "00000000ff", 255, nullptr, "0xff" },
        { "100", 7, "Value must be between 0 - 255", "0x07" },
        { "1000000000000000000007", 7, "Value must be between 0 - 255", "0x07" },
        { "zz", 7, nonHexByte, "zz" },
        { "", 7, nonHexByte, "" },
    };

    for (bool mask : { true, false })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (mask ? "mask " : "shift ") + c.text);
            // Both bytes start at 7, so a refused entry shows as an unchanged 7 and a write to the
            // wrong byte is noticed.
            proxy.setValueBitMask (7);
            proxy.setValueBitShift (7);
            // The recorder belongs to the fixture and is shared by all the cases of this loop.
            boxes.shown.clear();
            auto editor = makeEditor();
            auto& box = mask ? editor->maskBox : editor->shiftBox;

            typeAndReturn (box, c.text);
            EXPECT_EQ (mask ? proxy.getValueBitMask() : proxy.getValueBitShift(), c.stored);
            EXPECT_EQ (mask ? proxy.getValueBitShift() : proxy.getValueBitMask(), 7) << "the other byte is untouched";
            EXPECT_EQ (box.getText(), c.shownAfter);

            juce::StringArray messages;

            for (const auto& shown : boxes.shown)
                messages.add (shown.message);

            // Comparing whole lists also checks the number of boxes: none for a good entry,
            // exactly one for a refused one.
            EXPECT_EQ (messages, c.message == nullptr ? juce::StringArray() : juce::StringArray (c.message));
        }
    }
}

TEST_F (MessageProcessingTest, HardcodeValueStartsFromTheNeutralTextOfTheKeyType)
{
    struct Case { int parameterType; const char* shown; int fieldType; int width; };

    // The neutral text is one "00" per byte of the key type, so its length follows the width.
    // Binary and bool keys are both stored as a one-byte binary field.
    const Case cases[] = {
        { X_BINARY, "00", X_FIELD_BINARY, 1 },
        { X_BOOL, "00", X_FIELD_BINARY, 1 },
        { X_UINT16, "00 00", X_FIELD_UINT16, 2 },
        { X_INT32, "00 00 00 00", X_FIELD_INT32, 4 },
        { X_DOUBLE, "00 00 00 00 00 00 00 00", X_FIELD_DOUBLE, 8 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.parameterType);
        definitions.clear();
        addDefinition ("Key", c.parameterType);
        // The proxy lives on between cases. Were key 0 still hardcoded, the new row would already
        // show that source, and selecting the current item of a ComboBox again sends no change.
        proxy.XclearKey (0);
        auto editor = makeEditor();
        auto& row = *editor->rows[0];

        choose (row.source, XGUIBuilderMessageProcessing::hardcodedSource);

        juce::String text;
        int type = 0, width = 0;
        // The three variables are filled by the call, so the checks below make sense only when it
        // succeeds.
        ASSERT_TRUE (proxy.XgetHardcodedKey (0, text, type, width));
        EXPECT_EQ (type, c.fieldType);
        EXPECT_EQ (width, c.width);
        EXPECT_EQ (row.value.getText(), c.shown) << "the stored bytes, read back";
        EXPECT_EQ (row.width.getText(), juce::String (c.width));
        EXPECT_TRUE (row.value.isVisible());
        EXPECT_TRUE (row.dataType.isVisible());
        EXPECT_FALSE (row.field.isVisible());
        // A hardcoded key names no field, so the hidden field choice carries the warning colour.
        EXPECT_EQ (background (row.field), warning);
    }
}

TEST_F (MessageProcessingTest, BinaryHardcodeValueShowsTheNeutralTextAndItsTypeName)
{
    addDefinition ("Channel", X_BINARY);
    auto editor = makeEditor();
    auto& row = *editor->rows[0];

    choose (row.source, XGUIBuilderMessageProcessing::hardcodedSource);
    EXPECT_EQ (row.value.getText(), "00");
    EXPECT_EQ (row.dataType.getText(), "Binary Data (Hex)");
    EXPECT_EQ (row.name.getText(), "Channel");
}

TEST_F (MessageProcessingTest, AStringKeyStaysHardcodedUntilItsTextIsTyped)
{
    addDefinition ("Name", X_STRING);
    auto editor = makeEditor();
    auto& row = *editor->rows[0];

    choose (row.source, XGUIBuilderMessageProcessing::hardcodedSource);
    EXPECT_EQ (row.source.getSelectedId(), XGUIBuilderMessageProcessing::hardcodedSource)
        << "an empty string gives no bytes, yet the row must offer its value box";
    EXPECT_TRUE (row.value.isVisible());
    EXPECT_EQ (row.value.getText(), "");
    // Nothing is stored yet: the key names no field, and the row alone remembers that the source
    // is hardcoded.
    EXPECT_EQ (proxy.getKeyFields()[0], -1);

    // Returning on the empty box is refused with a message, unlike merely choosing the source,
    // which raised none.
    typeAndReturn (row.value, "");
    ASSERT_EQ (boxes.shown.size(), 1u);
    EXPECT_EQ (boxes.shown[0].message, "Value cannot be empty string.");

    typeAndReturn (row.value, "GAIN");
    juce::String text;
    int type = 0, width = 0;
    ASSERT_TRUE (proxy.XgetHardcodedKey (0, text, type, width));
    EXPECT_EQ (text, "GAIN");
    EXPECT_EQ (type, X_FIELD_ASCII);
    // The width of a text key follows from what was typed, four characters here.
    EXPECT_EQ (row.width.getText(), "4");
}

TEST_F (MessageProcessingTest, ARowValueIsCheckedForItsTypeBeforeItIsStored)
{
    addDefinition ("Channel", X_UINT8);
    proxy.XfitToKeyDefinitions (definitions);
    // Values go in as decimal text and come back as hex bytes, so "5" is shown as "05".
    proxy.XsetHardcodedKey (0, "5", X_FIELD_UINT8);
    auto editor = makeEditor();
    auto& row = *editor->rows[0];
    ASSERT_EQ (row.value.getText(), "05");

    // 300 does not fit one byte. The message must come before anything is stored, so the key still
    // reads "05" afterwards.
    typeAndReturn (row.value, "300");
    ASSERT_EQ (boxes.shown.size(), 1u);
    EXPECT_EQ (boxes.shown[0].message, "Value cannot be greater than 255.");
    juce::String text;
    int type = 0, width = 0;
    ASSERT_TRUE (proxy.XgetHardcodedKey (0, text, type, width));
    EXPECT_EQ (text, "05");

    // Typed as decimal, 18 is hex 12, and the box then shows the stored byte instead of the typed
    // text.
    typeAndReturn (row.value, "18");
    ASSERT_TRUE (proxy.XgetHardcodedKey (0, text, type, width));
    EXPECT_EQ (text, "12");
    EXPECT_EQ (row.value.getText(), "12");

    // Puts text in the box without entering it; Escape must discard it and show the stored byte
    // again.
    row.value.setText ("junk", false);
    pressKey (row.value, juce::KeyPress::escapeKey);
    EXPECT_EQ (row.value.getText(), "12");
}

TEST_F (MessageProcessingTest, RowsShowTheirSourceAndAKeyFromADeletedFieldAsUnknown)
{
    addDefinition ("Channel", X_UINT8);
    addDefinition ("Bank", X_UINT8);
    addDefinition ("Gone", X_UINT8);
    // Makes room for the three keys before they are set one by one.
    proxy.XfitToKeyDefinitions (definitions);
    proxy.XsetKeyField (0, 2);
    proxy.XsetHardcodedKey (1, "3", X_FIELD_UINT8);
    // No field has id 7, which is how a key looks once its field has been deleted.
    proxy.XsetKeyField (2, 7);
    auto editor = makeEditor();

    auto& fromField = *editor->rows[0];
    EXPECT_EQ (fromField.source.getText(), "Message Field");
    EXPECT_EQ (fromField.field.getText(), "Field 1");
    EXPECT_TRUE (fromField.field.isVisible());
    EXPECT_FALSE (fromField.value.isVisible());
    EXPECT_NE (background (fromField.field), warning);

    auto& hardcoded = *editor->rows[1];
    EXPECT_EQ (hardcoded.source.getText(), "Hardcode Value");
    EXPECT_FALSE (hardcoded.field.isVisible());
    EXPECT_TRUE (hardcoded.value.isVisible());
    EXPECT_TRUE (hardcoded.width.isVisible());

    auto& gone = *editor->rows[2];
    EXPECT_EQ (gone.source.getText(), "Unknown");
    EXPECT_EQ (gone.field.getSelectedId(), XGUIBuilderMessageProcessing::unknownItem);
    EXPECT_EQ (background (gone.source), warning);
    EXPECT_EQ (background (gone.field), warning);
    EXPECT_FALSE (gone.field.isVisible());
    EXPECT_FALSE (gone.value.isVisible());
    // Row tops lie at 65 + 30 * index, so the third row starts at 125.
    EXPECT_EQ (gone.source.getBounds(), juce::Rectangle<int> (120, 125, 100, 20));
}

TEST_F (MessageProcessingTest, MessageFieldTakesTheFirstFieldThenTheChosenOne)
{
    addDefinition ("Channel", X_UINT8);
    auto editor = makeEditor();
    auto& row = *editor->rows[0];

    // Choosing the source alone already selects a field, the first in the list, so the key is
    // valid without a second step.
    choose (row.source, XGUIBuilderMessageProcessing::messageFieldSource);
    EXPECT_EQ (proxy.getKeyFields()[0], 1) << "before a save the first field is 1";
    EXPECT_TRUE (row.field.isVisible());
    EXPECT_EQ (row.field.getText(), "Field 0");

    // Item ids are the field id plus one, as 0 means no selection in a ComboBox; item 3 is field
    // 2.
    choose (row.field, 3);
    EXPECT_EQ (proxy.getKeyFields()[0], 2);

    choose (row.field, XGUIBuilderMessageProcessing::unknownItem);
    EXPECT_EQ (proxy.getKeyFields()[0], 2) << "\"Unknown\" is no field";

    // The same item means different things in the two boxes: in the field choice it is ignored, in
    // the source choice it clears the key to -1.
    choose (row.source, XGUIBuilderMessageProcessing::unknownItem);
    EXPECT_EQ (proxy.getKeyFields()[0], -1);
    EXPECT_FALSE (row.field.isVisible());
}

TEST_F (MessageProcessingTest, ValueSourceAndCreateProxyAreStored)
{
    addDefinition ("Channel", X_UINT8);
    auto editor = makeEditor();
    ASSERT_EQ (editor->valueSource.getNumItems(), 2);
    EXPECT_EQ (editor->valueSource.getItemText (1), "Field 1");

    // Uses the same offset as the rows' field choices, so item 3 stores field 2.
    choose (editor->valueSource, 3);
    EXPECT_EQ (proxy.getValueField(), 2);

    editor->createProxyToggle.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (proxy.createsProxyIfNeeded());
}

TEST_F (MessageProcessingTest, NotEditableChangesNothing)
{
    addDefinition ("Channel", X_UINT8);
    auto editor = makeEditor (false);
    auto& row = *editor->rows[0];

    // The element type is spelled out because the controls are of different classes and a plain
    // braced list could not deduce a common one.
    for (juce::Component* control : std::initializer_list<juce::Component*> {
             &editor->valueSource, &editor->maskBox, &editor->shiftBox, &editor->createProxyToggle, &row.source })
        EXPECT_FALSE (control->isEnabled());

    // Code can still operate disabled controls, so these calls check that the handlers refuse the
    // change themselves. The proxy has to keep the values it started with.
    choose (row.source, XGUIBuilderMessageProcessing::hardcodedSource);
    typeAndReturn (editor->maskBox, "0x0f");
    choose (editor->valueSource, 3);
    EXPECT_EQ (proxy.getKeyFields()[0], -1);
    EXPECT_TRUE (proxy.getHardcodedKeys().isEmpty());
    EXPECT_EQ (proxy.getValueBitMask(), 0);
    EXPECT_EQ (proxy.getValueField(), 0);
}

TEST_F (MessageProcessingTest, FollowsDefinitionAndFieldChanges)
{
    addDefinition ("Channel", X_UINT8);
    proxy.XfitToKeyDefinitions (definitions);
    proxy.XsetKeyField (0, 2);
    proxy.setValueField (2);
    auto editor = makeEditor();

    // The editor sees the longer list through its pointer but has no row for it until it is told
    // of the change.
    addDefinition ("Bank", X_UINT8);
    listener.sizes = 0;
    editor->XparameterKeysChanged();
    // Key 0 keeps its field 2 when the list grows, and the added definition starts at -1.
    EXPECT_EQ (proxy.getKeyFields(), juce::Array<int> ({ 2, -1 }));
    EXPECT_EQ (editor->rows.size(), 2);
    EXPECT_EQ (editor->rows[1]->name.getText(), "Bank");
    EXPECT_EQ (editor->getHeight(), 125);
    // One change of the definitions must report one new size, however many rows are rebuilt.
    EXPECT_EQ (listener.sizes, 1);

    // The id list and the editor array are shortened together, since index 1 in both stands for
    // field 2.
    fieldIds.removeFirstMatchingValue (2);
    fieldEditors.remove (1);
    editor->XmessageFieldsChanged();
    // Both references to the removed field are dropped, but to different values: a key goes to -1,
    // the value field to 0.
    EXPECT_EQ (proxy.getKeyFields(), juce::Array<int> ({ -1, -1 }));
    EXPECT_EQ (proxy.getValueField(), 0);
    EXPECT_EQ (editor->rows[0]->field.getNumItems(), 2) << "\"Unknown\" and the one field left";
}

TEST_F (MessageProcessingTest, RemapsFieldAndKeyReferences)
{
    addDefinition ("Channel", X_UINT8);
    addDefinition ("Bank", X_UINT8);
    proxy.XfitToKeyDefinitions (definitions);
    proxy.XsetKeyField (0, 2);
    proxy.XsetHardcodedKey (1, "4", X_FIELD_UINT8);
    proxy.setValueField (1);
    auto editor = makeEditor();

    // The fields and the id list get their new numbers before the remap, because the editor
    // refills its choices from them.
    fields[0]->setId (0);
    fields[1]->setId (1);
    fieldIds = { 0, 1 };
    // Each reference is mapped once. Key 0 goes from 2 to 1 and must not be carried on to 0 by the
    // other pair, while the value field goes from 1 to 0.
    editor->XremapFieldIDs ({ { 1, 0 }, { 2, 1 } });
    EXPECT_EQ (proxy.getKeyFields()[0], 1);
    EXPECT_EQ (proxy.getValueField(), 0);
    EXPECT_EQ (editor->rows[0]->field.getText(), "Field 1") << "the choices carry the new ids";

    // The hardcoded entry follows its definition from key number 1 to 0, and the remap must move
    // it without leaving a second entry behind.
    editor->XremapParameterKeyNumbers ({ { 1, 0 } });
    ASSERT_EQ (proxy.getHardcodedKeys().getEntries().size(), 1u);
    EXPECT_EQ (proxy.getHardcodedKeys().getEntries()[0].keyNumber, 0);
}
