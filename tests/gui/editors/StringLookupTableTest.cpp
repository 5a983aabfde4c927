/*
 * Tests the editor for a table of integers and texts by pressing its buttons and typing into its
 * cells, then comparing the table, the rows, the editor's height and the message boxes shown. The
 * fixture owns the table and hands the editor a pointer, so edits made through the editor can be
 * read straight from the table. Clicks and row updates are finished on the message loop, which is
 * why the helpers pump it before returning. Some tests call the cell callbacks directly to check
 * their return values.
 */
#include "EditorTestHelpers.h"
#include "XFakeMessageBoxPresenter.h"
#include "gui/editors/XGUIBuilderStringLookupTable.h"
#include "gui/widgets/XButtonTableComponent.h"
#include "gui/widgets/XTextEditorTableComponent.h"

#include <gtest/gtest.h>

namespace
{
    using Table = XGUIBuilderStringLookupTable;

    class StringLookupTableTest : public ::testing::Test
    {
    protected:
        StringLookupTableTest() { table.setTableId (3); }

        std::unique_ptr<Table> makeEditor()
        {
            // The editor only points to the fixture's table. Tests hold it in a local variable, so
            // it is gone before the table is destroyed.
            auto editor = std::make_unique<Table> (&table);
            editor->XaddBuilderListener (&listener);
            pumpMessages();   // the table places its rows on the message loop
            return editor;
        }

        static void pressNewEntry (Table& editor)
        {
            // triggerClick() posts the click instead of running it, so the entry exists only after
            // the messages are pumped.
            editor.newEntryButton.triggerClick();
            pumpMessages();
        }

        static juce::TextEditor& textOf (Table& editor, int row, int column)
        {
            // getCellComponent takes the column before the row, the reverse of this helper's own
            // parameters.
            auto* cell = dynamic_cast<XTextEditorTableComponent*> (editor.entries.getCellComponent (column, row));
            EXPECT_NE (cell, nullptr);
            return *dynamic_cast<juce::TextEditor*> (cell->XgetCellComponent());
        }

        static void pressDelete (Table& editor, int row)
        {
            auto* cell = dynamic_cast<XButtonTableComponent*> (editor.entries.getCellComponent (Table::deleteColumn, row));
            // Stops only this helper on failure; the calling test carries on with its next line.
            ASSERT_NE (cell, nullptr);
            dynamic_cast<juce::Button*> (cell->XgetCellComponent())->triggerClick();
            pumpMessages();
        }

        // The keys in table order, which is ascending: once 2 is changed to 4 beside 3, the list
        // reads 3, 4.
        std::vector<int> integers() const
        {
            std::vector<int> result;

            for (const auto& entry : table.getEntries())
                result.push_back (entry.first);

            return result;
        }

        // Declared first so that JUCE is started before the other members are built and shut down
        // after they are destroyed.
        juce::ScopedJuceInitialiser_GUI gui;
        XFakeMessageBoxPresenter boxes;
        XGenericStringToValueTable table;
        CountingBuilderListener listener;
    };
}

TEST_F (StringLookupTableTest, NewEntriesTakeTheNextIntegerAboveTheLargestHandedOut)
{
    auto editor = makeEditor();
    EXPECT_EQ (editor->title.getText(), "Table ID : 3");
    EXPECT_EQ (editor->getBounds().getWidth(), 560);
    // An empty table leaves a height of 60, and each row adds 25, so two rows make 110.
    EXPECT_EQ (editor->getHeight(), 60);

    pressNewEntry (*editor);
    pressNewEntry (*editor);
    EXPECT_EQ (integers(), (std::vector<int> { 1, 2 }));
    // A new entry starts with its own integer as its text.
    EXPECT_EQ (table.XgetText (1), "1");
    EXPECT_EQ (table.XgetText (2), "2");
    EXPECT_EQ (editor->getNumRows(), 2);
    EXPECT_EQ (textOf (*editor, 1, Table::textColumn).getText(), "2");
    EXPECT_EQ (editor->getHeight(), 25 * 2 + 60);
    // One size notification per added row; the deletion below brings the third.
    EXPECT_EQ (listener.sizes, 2);

    // Removes integer 1, so integer 2 moves up to row 0 and its cells must be refreshed.
    pressDelete (*editor, 0);
    EXPECT_EQ (integers(), (std::vector<int> { 2 }));
    EXPECT_EQ (editor->getHeight(), 25 + 60);
    EXPECT_EQ (listener.sizes, 3);
    EXPECT_EQ (textOf (*editor, 0, Table::integerColumn).getText(), "2") << "the cells follow the rows";

    pressNewEntry (*editor);
    EXPECT_EQ (integers(), (std::vector<int> { 2, 3 }));

    // Row 0 holds 2 and becomes 4. The largest integer handed out is still 3, so the next press
    // tries 4 and finds it taken.
    EXPECT_TRUE (editor->XcellTextChanged (0, Table::integerColumn, "4"));
    pressNewEntry (*editor);
    EXPECT_EQ (integers(), (std::vector<int> { 3, 4 })) << "4 is in use, so nothing is added";
    EXPECT_EQ (editor->getNumRows(), 2);
    EXPECT_TRUE (boxes.shown.empty());
}

TEST_F (StringLookupTableTest, RunningMaximumStartsFromTheLargestIntegerOfTheTable)
{
    // The entries exist before the editor is made, so it has to take its starting maximum of 8
    // from the table; the next integer is 9.
    table.XaddEntry (-5);
    table.XaddEntry (8);
    auto editor = makeEditor();
    EXPECT_EQ (editor->getNumRows(), 2);
    EXPECT_EQ (textOf (*editor, 0, Table::integerColumn).getText(), "-5");

    pressNewEntry (*editor);
    EXPECT_EQ (integers(), (std::vector<int> { -5, 8, 9 }));
}

TEST_F (StringLookupTableTest, TypedIntegersAreCheckedAgainstTheTable)
{
    struct Case { const char* text; bool accepted; const char* message; int storedInteger; };

    // Each text is typed into the row holding 5, next to a row holding 9. So 9 collides with the
    // other row, while 5 is the row's own integer and is accepted without a message.
    const Case cases[] = {
        { "12a",         false, "Value contain non-decimal characters.",   5 },
        { "-2147483648", false, "Value cannot be less than -2147483647.",  5 },
        { "2147483648",  false, "Value cannot be greater than 2147483648.", 5 },
        { "9",           false, "Integer key already in use",              5 },
        { "5",           true,  nullptr,                                   5 },
        { "2147483647",  true,  nullptr,                                   2147483647 },
        { "-2147483647", true,  nullptr,                                   -2147483647 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // The table is shared by the cases, so it is refilled each time, after the previous editor
        // has gone out of scope.
        table.XclearContents();
        table.XaddEntry (5);
        table.XaddEntry (9);
        boxes.shown.clear();
        auto editor = makeEditor();

        EXPECT_EQ (editor->XcellTextChanged (0, Table::integerColumn, c.text), c.accepted);
        // The first key is the smallest. When 5 becomes 2147483647, the untouched 9 comes first,
        // hence the minimum; in the other cases the stored integer itself is first.
        EXPECT_EQ (integers().front(), std::min (c.storedInteger, 9));
        EXPECT_TRUE (table.XisIntegerUsed (c.storedInteger));

        std::vector<juce::String> shown;

        for (const auto& box : boxes.shown)
            shown.push_back (box.message);

        // Comparing whole lists also checks the number of boxes: one for a refusal, none for an
        // accepted value.
        EXPECT_EQ (shown, c.message == nullptr ? std::vector<juce::String>() : std::vector<juce::String> { c.message });
    }
}

TEST_F (StringLookupTableTest, RefusedIntegerPutsTheCellTextBack)
{
    table.XaddEntry (5);
    table.XaddEntry (9);
    auto editor = makeEditor();
    auto& box = textOf (*editor, 0, Table::integerColumn);

    // Goes through the real cell, unlike the direct calls above, because the text shown after the
    // refusal is what matters.
    typeAndReturn (box, "9");
    EXPECT_EQ (box.getText(), "5");
    EXPECT_EQ (boxes.shown.size(), 1u);
    EXPECT_EQ (table.XgetText (5), "5");
}

TEST_F (StringLookupTableTest, TextEditsChangeTheEntryText)
{
    table.XaddEntry (5);
    auto editor = makeEditor();

    typeAndReturn (textOf (*editor, 0, Table::textColumn), "Mute");
    EXPECT_EQ (table.XgetText (5), "Mute");
    // The lookup by text must find the entry under its new text as well.
    EXPECT_EQ (table.XlookupValueByText ("Mute"), 5);
    EXPECT_TRUE (boxes.shown.empty());
}

TEST_F (StringLookupTableTest, EditsOutsideTheRowsOrWithoutTableChangeNothing)
{
    table.XaddEntry (5);
    auto editor = makeEditor();
    // With one entry, row 3 does not exist. The text callback returns true, so it does not count
    // as a refusal, while the button callback returns false.
    EXPECT_TRUE (editor->XcellTextChanged (3, Table::integerColumn, "7"));
    EXPECT_FALSE (editor->XcellButtonClicked (3, Table::deleteColumn, 0));
    EXPECT_EQ (integers(), (std::vector<int> { 5 }));

    // An editor without a table has to survive an edit and a click on the new entry button, and it
    // keeps zero rows.
    Table detached (nullptr);
    EXPECT_TRUE (detached.XcellTextChanged (0, Table::textColumn, "x"));
    detached.newEntryButton.triggerClick();
    pumpMessages();
    EXPECT_EQ (detached.getNumRows(), 0);
    EXPECT_TRUE (boxes.shown.empty());
}

TEST_F (StringLookupTableTest, OddRowsAreLightGreyAndSelectedRowsLightBlue)
{
    for (int value = 1; value <= 3; ++value)
        table.XaddEntry (value);

    auto editor = makeEditor();
    // Row 2 is even, so its blue cannot be mixed up with the grey of odd rows.
    editor->entries.selectRow (2);

    // Inside the first column's inset, below the header: table at y 25, outline 1, header 25.
    const auto rowY = [] (int row) { return 25 + 1 + 25 + 25 * row + 12; };
    // For rows 0, 1 and 2 the sampled y is 63, 88 and 113, about the middle of each 25 pixel row.
    EXPECT_EQ (pixelAt (*editor, 12, rowY (1)), juce::Colour (0xffeeeeee));
    EXPECT_NE (pixelAt (*editor, 12, rowY (0)), juce::Colour (0xffeeeeee));
    EXPECT_EQ (pixelAt (*editor, 12, rowY (2)), juce::Colour (0xffadd8e6));
}
