/*
 * Drives the row editor of one parameter key and checks what it writes to its definition. The
 * fixture holds a 16 bit definition with default 300; each test builds an editor on it, types or
 * selects as a user would, then compares the boxes, the definition, the messages shown and the
 * listener's counts. The editor works on the definition by pointer, so changes made before
 * makeEditor show in the row.
 */
#include "EditorTestHelpers.h"
#include "XFakeMessageBoxPresenter.h"
#include "gui/editors/XGUIBuilderParameterKey.h"
#include "protocol/XGenericFieldTypes.h"

#include <gtest/gtest.h>

namespace
{
    class ParameterKeyTest : public ::testing::Test
    {
    protected:
        ParameterKeyTest()
        {
            // Ids count from zero and the row shows them from one: id 4 appears as "5".
            definition.setId (4);
            definition.setName ("Channel");
            definition.setDataType (X_UINT16);
            // 300 fits 16 bits (up to 65535) but not 8 bits (up to 255), which the narrower type
            // test relies on.
            definition.XsetDefault ("300");
        }

        std::unique_ptr<XGUIBuilderParameterKey> makeEditor (bool editable = true)
        {
            auto editor = std::make_unique<XGUIBuilderParameterKey> (&definition, editable);
            editor->XaddBuilderListener (&listener);
            return editor;
        }

        // Declared first, so JUCE starts before the other members and ends after them.
        juce::ScopedJuceInitialiser_GUI gui;
        XFakeMessageBoxPresenter boxes;
        XGenericParameterKeyDefinition definition;
        CountingBuilderListener listener;
    };
}

TEST_F (ParameterKeyTest, RowShowsTheDefinitionIn660By25)
{
    auto editor = makeEditor();

    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 660, 25));
    EXPECT_EQ (editor->number.getText(), "5");
    EXPECT_EQ (editor->nameBox.getText(), "Channel");
    EXPECT_EQ (editor->dataType.getText(), "Unsigend 16 bit Integer");
    EXPECT_EQ (editor->dataType.getNumItems(), 13) << "no item for the invalid type";
    EXPECT_EQ (editor->defaultBox.getText(), "300");
    EXPECT_TRUE (editor->dataType.isEnabled());
    EXPECT_TRUE (editor->defaultBox.isEnabled());
}

TEST_F (ParameterKeyTest, EmptyNameLeavesTypeAndDefaultDisabledUntilRebuilt)
{
    definition.setName ({});
    auto editor = makeEditor();

    EXPECT_TRUE (editor->nameBox.isEnabled());
    EXPECT_FALSE (editor->dataType.isEnabled());
    EXPECT_FALSE (editor->defaultBox.isEnabled());
    EXPECT_EQ (pixelAt (*editor, 445, 10), juce::Colour (0xffaaaaaa));

    // The name is stored, yet the type box stays off: whether it is enabled was settled when the
    // editor was built.
    typeAndReturn (editor->nameBox, "Bank");
    EXPECT_EQ (definition.getName(), "Bank");
    EXPECT_FALSE (editor->dataType.isEnabled());
}

TEST_F (ParameterKeyTest, NarrowerTypeClearsADefaultThatNoLongerFits)
{
    auto editor = makeEditor();
    // Item ids are the type value plus one, since a JUCE combo box keeps id 0 for no selection.
    editor->dataType.setSelectedId (X_UINT8 + 1, juce::sendNotificationSync);

    EXPECT_EQ (definition.getDataType(), X_UINT8);
    ASSERT_EQ (boxes.shown.size(), 1u);
    EXPECT_EQ (boxes.shown[0].message, "Value cannot be greater than 255.\n\nClearing old default value.");
    EXPECT_EQ (definition.getDefault(), "0");
    EXPECT_EQ (editor->defaultBox.getText(), "0");
    // A sum of zero shows that none of the counts rose: changing the type tells the listener
    // nothing, even when it clears the default.
    EXPECT_EQ (listener.values + listener.definitions + listener.sizes, 0);

    editor->dataType.setSelectedId (X_UINT32 + 1, juce::sendNotificationSync);
    EXPECT_EQ (boxes.shown.size(), 1u) << "a default that fits is kept silently";
    EXPECT_EQ (definition.getDefault(), "0");
}

TEST_F (ParameterKeyTest, CommitsNotifyNameAlwaysAndDefaultWhenValid)
{
    auto editor = makeEditor();

    typeAndReturn (editor->nameBox, "Channel");
    EXPECT_EQ (listener.definitions, 1) << "also when unchanged";
    typeAndReturn (editor->nameBox, "Output");
    EXPECT_EQ (listener.definitions, 2);
    EXPECT_EQ (definition.getName(), "Output");

    typeAndReturn (editor->defaultBox, "1200");
    EXPECT_EQ (definition.getDefault(), "1200");
    EXPECT_EQ (listener.values, 1);

    // Beyond 65535, the largest 16 bit value, so the 1200 of the last valid commit stays.
    typeAndReturn (editor->defaultBox, "70000");
    ASSERT_EQ (boxes.shown.size(), 1u);
    EXPECT_EQ (definition.getDefault(), "1200");
    EXPECT_EQ (editor->defaultBox.getText(), "1200") << "a refused text disappears";
    EXPECT_EQ (listener.values, 1);

    editor->defaultBox.setText ("5", false);
    pressKey (editor->defaultBox, juce::KeyPress::escapeKey);
    EXPECT_EQ (editor->defaultBox.getText(), "1200");
    EXPECT_EQ (definition.getDefault(), "1200");
}

TEST_F (ParameterKeyTest, DetachedOrReadOnlyEditorChangesNothing)
{
    // The flag serves twice: true builds an editable row and detaches it, so only the missing
    // record can stop the edits; false builds a read-only row that keeps its record.
    for (const bool detach : { true, false })
    {
        SCOPED_TRACE (detach ? "detached" : "read-only");
        auto editor = makeEditor (detach);

        if (detach)
        {
            editor->XdetachRecord();
            EXPECT_EQ (editor->XgetParameterRecord(), nullptr);
        }
        else
        {
            EXPECT_FALSE (editor->nameBox.isEnabled());
            EXPECT_FALSE (editor->dataType.isEnabled());
            EXPECT_FALSE (editor->defaultBox.isEnabled());
        }

        editor->dataType.setSelectedId (X_UINT8 + 1, juce::sendNotificationSync);
        typeAndReturn (editor->nameBox, "Other");
        typeAndReturn (editor->defaultBox, "7");

        EXPECT_EQ (definition.getName(), "Channel");
        EXPECT_EQ (definition.getDataType(), X_UINT16);
        EXPECT_EQ (definition.getDefault(), "300");
        EXPECT_EQ (listener.definitions + listener.values, 0);
        EXPECT_TRUE (boxes.shown.empty());
    }
}
