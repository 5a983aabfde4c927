/*
 * Drives the editor row of a single field description and checks both the record it writes to and
 * the controls it shows. Which controls appear depends on the direction, the source, the type, the
 * width, the lookup table and whether the message has a checksum field. The fixture owns the
 * record and the lists of choices, and the editor works on pointers to them, so a test prepares
 * the record before it builds the editor. Changes made behind the editor's back show only after a
 * refill or layout call.
 */
#include "EditorTestHelpers.h"
#include "XFakeMessageBoxPresenter.h"
#include "gui/editors/XGUIBuilderMessageField.h"
#include "protocol/XGenericFieldTypes.h"

#include <gtest/gtest.h>

namespace
{
    class MessageFieldTest : public ::testing::Test
    {
    protected:
        // Offers key numbers 0 and 1 with matching definitions, and one lookup table with id 7,
        // which a case of the row test refers to. The device lists stay empty.
        MessageFieldTest()
        {
            for (int id = 0; id < 2; ++id)
            {
                auto* definition = keyDefinitions.add (new XGenericParameterKeyDefinition());
                definition->setId (id);
                definition->setName ("Key " + juce::String (id));
                keyNumbers.add (id);
            }

            tableIds.add (7);
        }

        std::unique_ptr<XGUIBuilderMessageField> makeEditor (int direction, bool editable = true)
        {
            auto editor = std::make_unique<XGUIBuilderMessageField> (&field, direction, &keyNumbers, &keyDefinitions,
                                                                     &deviceNumbers, &deviceDefinitions, &tableIds, editable);
            // Added after construction, so only notices caused by the test's own actions are
            // counted.
            editor->XaddBuilderListener (&listener);
            return editor;
        }

        // Takes the item id of the combo box, not a position or a stored value. JUCE keeps id 0
        // for "nothing selected", so ids may be shifted: choosing item 1 of the key parameter
        // stores number 0. The handler has run by the time this returns.
        static void choose (juce::ComboBox& choice, int id) { choice.setSelectedId (id, juce::sendNotificationSync); }

        juce::ScopedJuceInitialiser_GUI gui;
        XFakeMessageBoxPresenter boxes;
        XGenericFieldDescription field;
        juce::Array<int> keyNumbers, deviceNumbers, tableIds;
        juce::OwnedArray<XGenericParameterKeyDefinition> keyDefinitions, deviceDefinitions;
        CountingBuilderListener listener;
    };
}

// A type alone is not enough: with no source set, the choice falls back to item 100, "Unknown", on
// the warning colour, and no type choice is offered.
TEST_F (MessageFieldTest, OutgoingFieldWithoutSourceShowsUnknownOnWarningAndNoTypeChoice)
{
    field.XsetFieldType (X_FIELD_UINT8);
    auto editor = makeEditor (XGUIBuilderMessageField::outgoing);

    EXPECT_EQ (editor->dataSource.getSelectedId(), 100);
    EXPECT_EQ (editor->dataSource.getText(), "Unknown");
    EXPECT_EQ (editor->dataSource.findColour (juce::ComboBox::backgroundColourId), juce::Colour (0xffffc0cb));
    // Reads the painted picture as well, because a colour set on the box does not prove that it
    // gets drawn.
    EXPECT_EQ (pixelAt (*editor, 245, 3), juce::Colour (0xffffc0cb));
    EXPECT_FALSE (editor->dataType.isVisible());
    EXPECT_FALSE (editor->hardcodedType.isVisible());
    EXPECT_FALSE (editor->checksumType.isVisible());
    EXPECT_EQ (editor->getHeight(), 25);
}

// One notice is due when the field becomes the checksum and another when it stops being it, so the
// count goes from 1 to 2. The type left afterwards depends on the new source: item 3 gives the
// unknown type, item 4 gives binary.
TEST_F (MessageFieldTest, ChecksumSourceAndBackSendFieldKindNotices)
{
    struct Case { int nextSource; int expectedType; };

    for (const auto& c : { Case { 3, X_FIELD_UNKNOW_TYPE }, Case { 4, X_FIELD_BINARY } })
    {
        SCOPED_TRACE (c.nextSource);
        // Both cases share the fixture's field and listener, so the source, the type and the
        // counter are put back before each editor is built.
        field.XsetSourceValue();
        field.XsetFieldType (X_FIELD_UINT8);
        listener.fieldKinds = 0;
        auto editor = makeEditor (XGUIBuilderMessageField::outgoing);

        choose (editor->dataSource, 8);
        EXPECT_EQ (field.getFieldType(), X_FIELD_CHECKSUM);
        EXPECT_EQ (listener.fieldKinds, 1);
        EXPECT_TRUE (editor->checksumType.isVisible());
        EXPECT_FALSE (editor->dataType.isVisible());
        EXPECT_EQ (editor->checksumType.getNumItems(), 1);
        EXPECT_EQ (editor->checksumType.getText(), "CheckSum");
        EXPECT_NE (editor->dataSource.findColour (juce::ComboBox::backgroundColourId), juce::Colour (0xffffc0cb))
            << "a checksum field has a data source";

        choose (editor->dataSource, c.nextSource);
        EXPECT_EQ (listener.fieldKinds, 2);
        EXPECT_EQ (field.getFieldType(), c.expectedType);
    }
}

// Accepted text sets the value and the width together: "01 02 03" is three bytes, so the width
// reads 3. Refused text raises one box and leaves the record alone, which is why Escape can
// restore the earlier value.
TEST_F (MessageFieldTest, HardcodedValueIsCheckedStoredAndSizesTheWidth)
{
    field.XsetFieldType (X_FIELD_BINARY);
    field.XsetSourceHardcoded();
    auto editor = makeEditor (XGUIBuilderMessageField::outgoing);
    ASSERT_TRUE (editor->valueBox.isVisible());
    ASSERT_TRUE (editor->valueBox.isEnabled());

    typeAndReturn (editor->valueBox, "01 02 03");
    EXPECT_EQ (field.getDefinedValueText(), "01 02 03");
    EXPECT_EQ (field.getDefinedValue().getSize(), 3u);
    EXPECT_EQ (editor->width.getText(), "3");
    EXPECT_TRUE (boxes.shown.empty());

    typeAndReturn (editor->valueBox, "0G");
    ASSERT_EQ (boxes.shown.size(), 1u);
    EXPECT_EQ (boxes.shown[0].message,
               "Value contains non hex data. Proper format should be space separated Hex value \"FF FF FF\"");
    EXPECT_EQ (field.getDefinedValueText(), "01 02 03");
    EXPECT_EQ (editor->valueBox.getText(), "0G") << "the refused text stays until a reload";

    pressKey (editor->valueBox, juce::KeyPress::escapeKey);
    EXPECT_EQ (editor->valueBox.getText(), "01 02 03");
}

TEST_F (MessageFieldTest, RowShowsOnlyTheControlsThatApply)
{
    enum Source { value, key, hardcoded, checksum };

    // One row of the table: the field's settings, followed by the controls expected to be visible.
    // Direction is a plain number here, 0 for outgoing and 1 for incoming.
    struct Case
    {
        const char* what;
        int direction;
        Source source;
        int type;
        int width;
        int table;
        bool hasChecksum;
        bool terminationShown, readShown, writeShown, formatShown, includeShown;
    };

    // Variable text (width -1) shows the termination, with the write toggle when outgoing and the
    // read toggle when incoming. A fixed width of 4 drops the termination but keeps the format,
    // and table 7 removes the format as well. Inclusion in the checksum is offered to outgoing
    // fields only, and not to the checksum field itself.
    const Case cases[] = {
        { "outgoing variable text value",  0, value, X_FIELD_ASCII, -1, -1, false, true,  false, true,  true,  false },
        { "incoming variable text value",  1, value, X_FIELD_ASCII, -1, -1, false, true,  true,  false, false, false },
        { "outgoing fixed text value",     0, value, X_FIELD_ASCII,  4, -1, false, false, false, false, true,  false },
        { "text value with a table",       0, value, X_FIELD_ASCII,  4,  7, false, false, false, false, false, false },
        { "binary value",                  0, value, X_FIELD_UINT8,  1, -1, true,  false, false, false, false, true  },
        { "key in a checksum message",     0, key,   X_FIELD_UINT8,  1, -1, true,  false, false, false, false, true  },
        { "the checksum field itself",     0, checksum, X_FIELD_CHECKSUM, 1, -1, true, false, false, false, false, false },
        { "incoming in a checksum message", 1, value, X_FIELD_UINT8, 1, -1, true,  false, false, false, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new record for each case, so no setting carries over. It is declared before the editor
        // that points to it and is therefore destroyed after it.
        XGenericFieldDescription row;

        switch (c.source)
        {
            case value:     row.XsetSourceValue(); break;
            case key:       row.XsetSourceKey(); break;
            case hardcoded: row.XsetSourceHardcoded(); break;
            case checksum:  row.XsetSourceChecksum(); break;
        }

        // The checksum row keeps the type that XsetSourceChecksum leaves; the type in its table
        // line is not applied.
        if (c.source != checksum)
            row.XsetFieldType (c.type);

        row.setWidth (c.width);
        row.setStringLookupTable (c.table);

        XGUIBuilderMessageField editor (&row, c.direction, &keyNumbers, &keyDefinitions,
                                        &deviceNumbers, &deviceDefinitions, &tableIds, true);
        // A row sees only its own field, so it has to be told whether the message has a checksum.
        // The layout call follows so that the visibility checks see the result.
        editor.XsetHasChecksumField (c.hasChecksum);
        editor.XupdateLayout();

        EXPECT_EQ (editor.termination.isVisible(), c.terminationShown);
        EXPECT_EQ (editor.readToggle.isVisible(), c.readShown);
        EXPECT_EQ (editor.writeToggle.isVisible(), c.writeShown);
        EXPECT_EQ (editor.formatLabel.isVisible(), c.formatShown);
        EXPECT_EQ (editor.formatBox.isVisible(), c.formatShown);
        EXPECT_EQ (editor.checksumLabel.isVisible(), c.includeShown);
        EXPECT_EQ (editor.checksumLabel.getText(), "Include in ChcekSum :");
        EXPECT_EQ (editor.getHeight(), 25);

        for (auto* child : editor.getChildren())
            if (child->isVisible())
            {
                EXPECT_LE (child->getRight(), editor.getWidth()) << "nothing placed past the row";
            }
    }
}

// Key number 1 shows as "Key 1", and choosing item 1 stores number 0. That number is then taken
// out of the offered list, which leaves the field with a reference the list no longer knows.
TEST_F (MessageFieldTest, KeyParameterChoiceShowsTheDefinitionOrUnknown)
{
    field.XsetSourceKey();
    field.XsetFieldType (X_FIELD_UINT8);
    field.setParameterNumber (1);
    auto editor = makeEditor (XGUIBuilderMessageField::outgoing);

    EXPECT_TRUE (editor->keyParameter.isVisible());
    EXPECT_EQ (editor->keyParameter.getText(), "Key 1");

    choose (editor->keyParameter, 1);
    EXPECT_EQ (field.getParameterNumber(), 0);

    // The editor holds a pointer to this list, so the refill sees the removal. The definition of
    // key 0 still exists; the list of numbers decides what is offered.
    keyNumbers.removeFirstMatchingValue (0);
    editor->XfillKeyParameterChoices();
    EXPECT_EQ (editor->keyParameter.getText(), "Unknown");
    EXPECT_EQ (editor->keyParameter.findColour (juce::ComboBox::backgroundColourId), juce::Colour (0xffffc0cb));
    EXPECT_EQ (field.getParameterNumber(), 0) << "a reference shown as unknown is not written back";
}

// A selection made from code goes through even on a disabled combo box, so disabling the controls
// is not enough to protect the record. The handlers themselves must write nothing and send no
// notice. Labels are skipped in the loop because they only show text.
TEST_F (MessageFieldTest, NotEditableDisablesEveryControlAndChangesNothing)
{
    field.XsetSourceValue();
    field.XsetFieldType (X_FIELD_ASCII);
    field.setWidth (-1);
    auto editor = makeEditor (XGUIBuilderMessageField::outgoing, false);

    for (auto* child : editor->getChildren())
        if (dynamic_cast<juce::Label*> (child) == nullptr)
        {
            EXPECT_FALSE (child->isEnabled()) << child->getName();
        }

    EXPECT_EQ (editor->dataSource.findColour (juce::ComboBox::backgroundColourId), juce::Colour (0xffaaaaaa));

    choose (editor->dataSource, 8);
    choose (editor->dataType, X_FIELD_UINT16 + 1);
    choose (editor->width, 5);
    EXPECT_TRUE (field.isValue());
    EXPECT_EQ (field.getFieldType(), X_FIELD_ASCII);
    EXPECT_EQ (field.getWidth(), -1);
    EXPECT_EQ (listener.fieldKinds, 0);
}

// The fixture still owns the record after the detach, so the test can look at it and see that no
// control reached it. Layout calls must also leave the row alone, so the bounds are copied
// beforehand for comparison.
TEST_F (MessageFieldTest, DetachedFieldIgnoresEveryCallback)
{
    field.XsetSourceValue();
    field.XsetFieldType (X_FIELD_UINT8);
    auto editor = makeEditor (XGUIBuilderMessageField::outgoing);
    const auto bounds = editor->getBounds();
    editor->XdetachRecord();
    EXPECT_EQ (editor->XgetFieldRecord(), nullptr);

    choose (editor->dataSource, 8);
    typeAndReturn (editor->formatBox, "%d");
    editor->endianToggle.triggerClick();
    // The toggle's click is only posted, so it has to be delivered before the checks can show that
    // it was ignored.
    pumpMessages();
    editor->XsetHasChecksumField (true);
    editor->XupdateLayout();
    editor->XclearChecksumInclusion();

    EXPECT_TRUE (field.isValue());
    EXPECT_EQ (field.getFieldType(), X_FIELD_UINT8);
    EXPECT_TRUE (field.getStringFormat().isEmpty());
    EXPECT_FALSE (field.isLittleEndian());
    EXPECT_EQ (editor->getBounds(), bounds);
}

// Validating needs a value to compare with, so the value box and the hardcoded type appear in
// place of the data type. General data reverses that. The sequence number flag is set in both
// uses, so it cannot tell them apart; validates() and hasDefinedValue() can.
TEST_F (MessageFieldTest, IncomingUseSetsTheValidateOrGeneralDataSources)
{
    field.XsetFieldType (X_FIELD_BINARY);
    field.XsetSourceValue();
    auto editor = makeEditor (XGUIBuilderMessageField::incoming);

    choose (editor->incomingUse, XGUIBuilderMessageField::validateUse);
    EXPECT_TRUE (field.validates());
    EXPECT_TRUE (field.hasDefinedValue());
    EXPECT_TRUE (field.isSequenceNumber());
    EXPECT_FALSE (field.isValue());
    EXPECT_TRUE (editor->valueBox.isVisible());
    EXPECT_TRUE (editor->hardcodedType.isVisible());
    EXPECT_FALSE (editor->dataType.isVisible());

    choose (editor->incomingUse, XGUIBuilderMessageField::generalDataUse);
    EXPECT_FALSE (field.validates());
    EXPECT_FALSE (field.hasDefinedValue());
    EXPECT_TRUE (field.isSequenceNumber());
    EXPECT_FALSE (editor->valueBox.isVisible());
    EXPECT_TRUE (editor->dataType.isVisible());
}
