/*
 * Checks text, combo and button table cells inside a real table, together with the screen that
 * owns them. A cell passes an edit to its owner with its row and column; the owner's return value
 * decides whether the cell keeps the new value or goes back to the stored one. The test screen
 * logs these offers as strings and refuses one text and one combo id, so a test can compare both
 * what was asked and what the cell shows afterwards. Cells built with a null owner cover the case
 * where nobody is asked.
 */
#include "WidgetTestHelpers.h"
#include "gui/widgets/XBaseTableScreen.h"
#include "gui/widgets/XButtonTableComponent.h"
#include "gui/widgets/XComboBoxTableComponent.h"
#include "gui/widgets/XTextEditorTableComponent.h"

#include <gtest/gtest.h>

namespace
{
    /**
        A table screen as the system's screens are made: it owns a table whose
        model it is, puts a text, a combo and a button cell into each row, and
        records the edits it is offered, accepting those its policy allows.
    */
    class TestTableScreen final : public XBaseTableScreen
    {
    public:
        enum Column { textColumn = 1, comboColumn = 2, buttonColumn = 3 };

        TestTableScreen()
        {
            table.setModel (this);
            table.getHeader().addColumn ("Name", textColumn, 120);
            table.getHeader().addColumn ("Mode", comboColumn, 120);
            table.getHeader().addColumn ("Action", buttonColumn, 80);
            table.setRowHeight (24);
            addAndMakeVisible (table);
        }

        // The table is a member and is destroyed after this body has run, so it must let go of its
        // model, this screen, first.
        ~TestTableScreen() override { table.setModel (nullptr); }

        void resized() override { table.setBounds (getLocalBounds()); }

        int getNumRows() override { return 3; }

        juce::Component* refreshComponentForCell (int row, int column, bool, juce::Component* existing) override
        {
            // Keeping the existing component preserves the value stored in the cell, and the
            // references the tests hold, when the table refreshes. A component newly created below
            // passes into the ownership of the table.
            if (existing != nullptr)
                return existing;

            switch (column)
            {
                case textColumn:
                {
                    auto* cell = new XTextEditorTableComponent (row, column, this);
                    cell->XsetCellText ("Input " + juce::String (row + 1));
                    return cell;
                }
                case comboColumn:
                {
                    // Two of the five entries must not become items: the one with an empty text
                    // and "Auto" with id 0. That leaves "Off", "On" and the caption "Modes", whose
                    // id cannot be selected.
                    const juce::String texts[] = { "Off", "On", "", "Auto", "Modes" };
                    const int ids[] = { 1, 2, 3, 0, XComboBoxTableComponent::unselectableId };
                    auto* cell = new XComboBoxTableComponent (row, column, this);
                    cell->XsetItems (texts, ids, 5);
                    cell->XsetSelectedId (1);
                    return cell;
                }
                default:
                    // The tag depends on the row, so row 2 reports 42 and a mixed-up row would
                    // show in the log.
                    return new XButtonTableComponent (row, column, this, "Edit", 40 + row);
            }
        }

        bool XcellTextChanged (int row, int column, const juce::String& text) override
        {
            offers.add ("text " + juce::String (row) + " " + juce::String (column) + " " + text);
            const bool accept = text != refusedText;

            // The callback runs before the refusal is returned, while the cell is still waiting
            // for its answer. This lets a test move the focus in the middle of an offer.
            if (! accept && onRefusal)
                onRefusal();

            return accept;
        }

        bool XcellComboChanged (int row, int column, int itemId) override
        {
            offers.add ("combo " + juce::String (row) + " " + juce::String (column) + " " + juce::String (itemId));
            return itemId != refusedId;
        }

        bool XcellButtonClicked (int row, int column, int tag) override
        {
            offers.add ("button " + juce::String (row) + " " + juce::String (column) + " " + juce::String (tag));
            return true;
        }

        // Takes the row first, whereas the table's own getter takes the column first. The cell
        // must exist and be of the requested type, so the table needs its size and content
        // beforehand.
        template <typename Cell>
        Cell& cell (int row, Column column)
        {
            auto* found = dynamic_cast<Cell*> (table.getCellComponent (column, row));
            jassert (found != nullptr);
            return *found;
        }

        // Public so that tests can read the log and change the policy: by default the text "Bad"
        // and the combo id 3 are refused and other values accepted.
        juce::TableListBox table;
        juce::StringArray offers;
        juce::String refusedText { "Bad" };
        int refusedId = 3;
        std::function<void()> onRefusal;
    };

    class TableCells : public ::testing::Test
    {
    protected:
        TableCells()
        {
            // The columns need 120 + 120 + 80 = 320 pixels of width and the three rows 3 * 24 = 72
            // of height, so there is room for all cells plus the header. updateContent then builds
            // them before a test asks for one.
            screen.setBounds (0, 0, 340, 120);
            screen.table.updateContent();
        }

        juce::TextEditor& editorOf (XTextEditorTableComponent& cell) { return dynamic_cast<juce::TextEditor&> (*cell.XgetCellComponent()); }
        juce::ComboBox& comboOf (XComboBoxTableComponent& cell)      { return dynamic_cast<juce::ComboBox&> (*cell.XgetCellComponent()); }

        /** Presses a key in the editor and runs the loop until its listeners have heard of it. */
        void press (juce::TextEditor& editor, int keyCode)
        {
            editor.keyPressed (juce::KeyPress (keyCode));
            pumpFor (20);
        }

        // Declared before the screen, because components need JUCE initialised when they are
        // created and still running when they are destroyed.
        juce::ScopedJuceInitialiser_GUI gui;
        TestTableScreen screen;
    };
}

TEST_F (TableCells, TheBaseScreenHasNoRowsAndRefusesEveryEdit)
{
    XBaseTableScreen base;
    juce::TableListBox table ("", &base);
    table.setBounds (0, 0, 100, 100);
    table.updateContent();

    EXPECT_EQ (base.getNumRows(), 0);
    EXPECT_EQ (table.getNumRows(), 0);
    EXPECT_FALSE (base.XcellTextChanged (0, 1, "x"));
    EXPECT_FALSE (base.XcellComboChanged (0, 1, 2));
    EXPECT_FALSE (base.XcellButtonClicked (0, 1, 3));
}

// The cells are 24 high, so the inset of 2 leaves the widget 20 and the bottom edge lies at y =
// 23. The edges are sampled away from the corners, and the transparent pixel at (0, 0) shows that
// the top and left are left undrawn.
TEST_F (TableCells, EveryCellDrawsGreyRightAndBottomEdgesAndInsetsItsWidgetByTwo)
{
    const std::pair<const char*, juce::Component*> cells[] =
    {
        { "text", &screen.cell<XTextEditorTableComponent> (1, TestTableScreen::textColumn) },
        { "combo", &screen.cell<XComboBoxTableComponent> (1, TestTableScreen::comboColumn) },
        { "button", &screen.cell<XButtonTableComponent> (1, TestTableScreen::buttonColumn) },
    };

    for (const auto& [name, cell] : cells)
    {
        const auto size = cell->getLocalBounds();
        ASSERT_EQ (size.getHeight(), 24) << name;
        EXPECT_EQ (cell->getChildComponent (0)->getBounds(), size.reduced (2)) << name;

        const auto image = cell->createComponentSnapshot (size, true, 1.0f);
        EXPECT_EQ (image.getPixelAt (size.getWidth() - 1, 10).getARGB(), 0xff808080u) << name << " right edge";
        EXPECT_EQ (image.getPixelAt (size.getWidth() / 2, 23).getARGB(), 0xff808080u) << name << " bottom edge";
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << name << " no top or left edge";
    }
}

// Row 2, column 3 and tag 40 + 2 give the entry "button 2 3 42".
TEST_F (TableCells, AButtonCellReportsItsRowColumnAndTag)
{
    auto& cell = screen.cell<XButtonTableComponent> (2, TestTableScreen::buttonColumn);
    dynamic_cast<juce::Button&> (*cell.XgetCellComponent()).triggerClick();
    ASSERT_TRUE (pumpUntil ([this] { return ! screen.offers.isEmpty(); }));
    EXPECT_EQ (screen.offers, (juce::StringArray { "button 2 3 42" }));

    cell.XsetButtonColour (juce::Colour (0xff3c8cdc));
    EXPECT_EQ (cell.XgetCellComponent()->findColour (juce::TextButton::buttonColourId), juce::Colour (0xff3c8cdc));

    XButtonTableComponent orphan (0, 0, nullptr, "Edit", 1);
    dynamic_cast<juce::Button&> (*orphan.XgetCellComponent()).triggerClick();
    pumpFor (20);
    // The count is still 1 from the first click, so the click on the orphan added nothing.
    EXPECT_EQ (screen.offers.size(), 1) << "a cell without owner tells nobody";
}

TEST_F (TableCells, AComboCellListsOnlyItemsWithTextAndIdAndAsksNothingWhileBeingFilled)
{
    // The cells were filled in the fixture's constructor. Running the loop first lets a change
    // notice that was posted then arrive, so that an unwanted offer would be seen.
    pumpFor (30);
    EXPECT_TRUE (screen.offers.isEmpty()) << "filling and selecting the stored id is no edit: " << screen.offers.joinIntoString (", ");

    auto& combo = comboOf (screen.cell<XComboBoxTableComponent> (0, TestTableScreen::comboColumn));
    ASSERT_EQ (combo.getNumItems(), 3);
    EXPECT_EQ (combo.getItemId (0), 1);
    EXPECT_EQ (combo.getItemId (1), 2);
    EXPECT_EQ (combo.getItemId (2), XComboBoxTableComponent::unselectableId);
    EXPECT_EQ (combo.getSelectedId(), 1);
}

TEST_F (TableCells, AComboCellKeepsWhatItsOwnerAcceptsAndNeverACaptionOrARefusedItem)
{
    // pick is the id chosen by hand, offer the expected log entry (null for none) and shown the id
    // left in the box. Starting from 1, picking 2 is offered and stays, while picking 3 is
    // offered, refused and returns to 1. Without an owner 3 stays, since the refusal is the
    // screen's policy and not the cell's. The caption goes back to 1 in both settings without
    // being offered.
    struct Case { const char* name; bool withOwner; int pick; const char* offer; int shown; };

    const Case cases[] =
    {
        { "accepted", true, 2, "combo 1 2 2", 2 },
        { "refused", true, 3, "combo 1 2 3", 1 },
        { "caption", true, XComboBoxTableComponent::unselectableId, nullptr, 1 },
        { "without owner", false, 3, nullptr, 3 },
        { "caption without owner", false, XComboBoxTableComponent::unselectableId, nullptr, 1 },
    };

    for (const auto& c : cases)
    {
        // A fresh orphan is made in each round, but the screen's cell is shared between rounds, so
        // the items and the selected id are set again below.
        XComboBoxTableComponent orphan (1, 2, nullptr);
        auto& cell = c.withOwner ? screen.cell<XComboBoxTableComponent> (1, TestTableScreen::comboColumn) : orphan;
        auto& combo = comboOf (cell);

        const juce::String texts[] = { "Off", "On", "Auto", "Modes" };
        const int ids[] = { 1, 2, 3, XComboBoxTableComponent::unselectableId };
        cell.XsetItems (texts, ids, 4);
        cell.XsetSelectedId (1);
        pumpFor (20);
        // Cleared after the loop has run, so that the log holds just what the pick below causes.
        screen.offers.clear();

        combo.setSelectedId (c.pick, juce::sendNotificationSync);
        pumpFor (30);

        EXPECT_EQ (screen.offers, c.offer == nullptr ? juce::StringArray() : juce::StringArray { c.offer }) << c.name;
        EXPECT_EQ (combo.getSelectedId(), c.shown) << c.name;

        // What the cell stored shows in the next refusal: it goes back there.
        combo.setSelectedId (XComboBoxTableComponent::unselectableId, juce::sendNotificationSync);
        pumpFor (30);
        EXPECT_EQ (combo.getSelectedId(), c.shown) << c.name << ": the stored id";
    }
}

// Return offers the text, Escape does not. "Bad" is refused and "Input 1" comes back; "Mic" is
// accepted and becomes the stored text, which is what Escape then restores in place of "Typing".
TEST_F (TableCells, ATextCellKeepsAnAcceptedTextAndShowsTheOldOneAgainAfterARefusal)
{
    auto& cell = screen.cell<XTextEditorTableComponent> (0, TestTableScreen::textColumn);
    auto& editor = editorOf (cell);
    EXPECT_EQ (editor.getText(), "Input 1");
    EXPECT_EQ (editor.findColour (juce::TextEditor::backgroundColourId).getAlpha(), 0);

    // Set without notification, so the Return key that follows is what brings the text to the
    // owner.
    editor.setText ("Bad", false);
    press (editor, juce::KeyPress::returnKey);
    EXPECT_EQ (screen.offers, (juce::StringArray { "text 0 1 Bad" }));
    EXPECT_EQ (editor.getText(), "Input 1") << "refused: the stored text again";

    editor.setText ("Mic", false);
    press (editor, juce::KeyPress::returnKey);
    EXPECT_EQ (editor.getText(), "Mic");

    editor.setText ("Typing", false);
    press (editor, juce::KeyPress::escapeKey);
    EXPECT_EQ (editor.getText(), "Mic") << "Escape shows the accepted text";
    EXPECT_EQ (screen.offers, (juce::StringArray { "text 0 1 Bad", "text 0 1 Mic" })) << "Escape and typing offer nothing";

    XTextEditorTableComponent orphan (0, 0, nullptr);
    orphan.XsetCellText ("Old");
    auto& orphanEditor = editorOf (orphan);
    // The screen would refuse "Bad", but with no owner to ask the cell stores it. Escape after
    // typing "Other" proves that, as it brings back "Bad".
    orphanEditor.setText ("Bad", false);
    press (orphanEditor, juce::KeyPress::returnKey);
    orphanEditor.setText ("Other", false);
    press (orphanEditor, juce::KeyPress::escapeKey);
    EXPECT_EQ (orphanEditor.getText(), "Bad") << "without owner every text is kept";
}

// Return and loss of focus both offer the text. If the owner opens a box while it refuses, the
// cell loses the focus before its first offer is answered, and that loss must not lead to a second
// offer.
TEST_F (TableCells, LeavingATextCellOffersItsTextButNotAgainWhileTheOwnerShowsABox)
{
    juce::TextEditor box;   // stands for the message box an owner shows about a refusal
    box.setBounds (0, 100, 100, 20);
    screen.addAndMakeVisible (box);
    // Keyboard focus needs a component that is showing on the desktop, so the screen becomes a
    // window here, unlike in the other tests.
    screen.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    screen.setVisible (true);
    ASSERT_TRUE (pumpUntil ([this] { return screen.isShowing(); }));

    auto& cell = screen.cell<XTextEditorTableComponent> (1, TestTableScreen::textColumn);
    auto& editor = editorOf (cell);

    screen.onRefusal = [&box]
    {
        box.grabKeyboardFocus();
        pumpFor (50);   // a box runs the message loop until it is answered
    };

    editor.grabKeyboardFocus();
    ASSERT_TRUE (editor.hasKeyboardFocus (false));
    editor.setText ("Bad", false);
    press (editor, juce::KeyPress::returnKey);
    pumpFor (30);

    EXPECT_EQ (screen.offers, (juce::StringArray { "text 1 1 Bad" })) << "asked once, though the box took the focus";
    // The refused text is replaced by the stored one, "Input 2" for row 1, even though the focus
    // has moved to the box.
    EXPECT_EQ (editor.getText(), "Input 2");

    screen.offers.clear();
    editor.grabKeyboardFocus();
    editor.setText ("Line", false);
    // This time the focus leaves without a key press. "Line" is accepted, so onRefusal is not
    // called and the text stays.
    box.grabKeyboardFocus();
    ASSERT_TRUE (pumpUntil ([this] { return ! screen.offers.isEmpty(); }));
    EXPECT_EQ (screen.offers, (juce::StringArray { "text 1 1 Line" })) << "leaving the cell offers its text";
    EXPECT_EQ (editor.getText(), "Line");
}
