/*
 * Checks the schedule table editor and the calendar helper behind its date cells. Tests put
 * entries straight into the project's schedule container, open an editor on it, act through cells,
 * drops and clicks, and then read back both table and entries. An edit goes from a cell through
 * the table's change methods to the entry, and its result comes back as cell contents and row
 * order. Entries added behind an open editor need a refresh of the list before the table counts
 * them. Apart from the daylight saving test, local time is UTC, so picked local parts compare
 * directly with times built in UTC.
 */
#include "ListTableTestSupport.h"
#include "XScopedTimeZone.h"

#include "containers/XProjectPreset.h"
#include "containers/XProjectPresetContainer.h"
#include "containers/XProjectScheduleComponent.h"
#include "containers/XProjectScheduleContainer.h"
#include "gui/editors/ScheduleCalendar.h"
#include "gui/editors/XEditorClasses.h"
#include "gui/editors/XSchedulerEditor.h"
#include "gui/widgets/XComboBoxTableComponent.h"

#include <ctime>

namespace
{
    using Table = XSchedulerTable;
    using Type = XProjectScheduleComponent::ScheduleType;

    constexpr int entryTypeID = 78103;
    constexpr juce::int64 day = XProjectScheduleComponent::millisecondsPerDay;
    constexpr int notApplicable = Table::notApplicableId;

    /** Milliseconds of a local date and time, in the zone in force. */
    juce::int64 localTime (int year, int month, int dayOfMonth, int hour, int minute, int second = 0)
    {
        std::tm parts {};
        // std::tm counts years from 1900 and months from 0, so January 2026 goes in as 126 and 0.
        parts.tm_year = year - 1900;
        parts.tm_mon = month - 1;
        parts.tm_mday = dayOfMonth;
        parts.tm_hour = hour;
        parts.tm_min = minute;
        parts.tm_sec = second;
        // A negative flag makes mktime work out from the zone's rules whether summer time applies
        // on that date. A fixed 0 or 1 would put dates in the other half of the year an hour off.
        parts.tm_isdst = -1;
        // The cast comes before the multiplication, so the product is formed in 64 bits.
        return (juce::int64) std::mktime (&parts) * 1000;
    }

    // The final false tells juce::Time to read the parts as UTC, so the result does not depend on
    // the zone in force. This makes it usable as a fixed expected value while localTime follows
    // the zone.
    juce::int64 utcTime (int year, int month, int dayOfMonth, int hour, int minute)
    {
        return juce::Time (year, month - 1, dayOfMonth, hour, minute, 0, 0, false).toMilliseconds();
    }

    class SchedulerEditor : public ::testing::Test, protected ListTableEnvironment
    {
    protected:
        // The presets sit at 0 and 4, not side by side, so a test can tell a preset's ID from its
        // place in the list: the one at 4 is shown as "5" although it is the second.
        SchedulerEditor()
        {
            presets().XaddProjectPresetData (0, "Morning", false);
            presets().XaddProjectPresetData (4, "Evening", false);
        }

        XProjectPresetContainer& presets()      { return *project.XgetPresetContainer(); }
        XProjectScheduleContainer& schedule()   { return *project.getScheduleContainer(); }

        // Puts an entry into the container without going through the editor. The raw pointer is
        // taken before the move because the container owns the entry afterwards; it stays usable
        // until the entry is removed.
        XProjectScheduleComponent* add (const juce::String& name, juce::int64 start, int type = Type::oneTime,
                                        juce::uint16 preset = 0)
        {
            auto entry = createObjectAs<XProjectScheduleComponent> (entryTypeID, &schedule());
            entry->XsetName (name);
            entry->XsetPresetID (preset);
            entry->XsetStartDateTime (start);
            entry->XsetScheduleType (type);
            auto* added = entry.get();
            schedule().XaddChild (std::move (entry));
            return added;
        }

        // Reads the entries present at this moment, so tests fill the schedule first. A second
        // call builds the new editor before the old one is destroyed.
        XSchedulerEditor& open()
        {
            editor = std::make_unique<XSchedulerEditor> (&schedule());
            editor->setVisible (true);
            return *editor;
        }

        Table& table()      { return editor->getTable(); }

        // Lists the names in the table's row order, not the container's, which is what makes
        // sorting visible to the tests.
        juce::StringArray names()
        {
            juce::StringArray listed;

            for (auto* entry : table().getEntries())
                listed.add (entry->XgetName());

            return listed;
        }

        XComboBoxTableComponent& combo (int row, int column)
        {
            auto* cell = cellOf<XComboBoxTableComponent> (table(), row, column);
            EXPECT_NE (cell, nullptr) << "row " << row << ", column " << column;
            return *cell;
        }

        static juce::ComboBox& boxOf (XComboBoxTableComponent& cell)
        {
            return *dynamic_cast<juce::ComboBox*> (cell.XgetCellComponent());
        }

        /** The user picks the item in the cell. */
        void pick (int row, int column, int itemID)
        {
            // The synchronous notification runs the table's change handler before this call
            // returns, as a user's choice would, instead of merely changing the box's text.
            boxOf (combo (row, column)).setSelectedId (itemID, juce::sendNotificationSync);
            // Lets the message loop deliver work that was posted during the change, so that the
            // checks after a pick see the settled table.
            pumpFor (20);
        }

        // Declared before the editor, so it is set up first and destroyed last: the editor lives
        // entirely within the UTC zone.
        XScopedTimeZone zone { "UTC0" };
        std::unique_ptr<XSchedulerEditor> editor;
    };
}

//==============================================================================
TEST_F (SchedulerEditor, TheTableHasSixteenColumnsNoneSortable)
{
    open();

    struct Column { const char* heading; int width, minimum; };
    // Indexed by column ID minus 1, since the header's IDs start at 1. The starting widths add up
    // to 1020, which leaves 30 of the table's 1050 pixels.
    const Column expected[] { { "GUI row 506", 40, 20 }, { "GUI row 708", 100, 50 }, { "GUI row 707", 40, 20 },
                              { "GUI row 304", 100, 40 }, { "Year", 60, 40 }, { "Month", 60, 40 }, { "Day", 60, 40 },
                              { "Hr", 60, 40 }, { "Min", 60, 40 }, { "GUI row 154", 100, 40 }, { "End Year", 60, 40 },
                              { "End Month", 60, 40 }, { "End Day", 60, 40 }, { "End Hr", 60, 40 },
                              { "End Min", 60, 40 }, { "GUI row 89", 40, 40 } };
    auto& header = table().getTable().getHeader();
    ASSERT_EQ (header.getNumColumns (true), 16);

    for (int id = 1; id <= 16; ++id)
    {
        const auto& column = expected[id - 1];
        EXPECT_EQ (header.getColumnName (id), column.heading) << "column " << id;
        EXPECT_EQ (header.getColumnWidth (id), column.width) << "column " << id;
        // 5 lies below every minimum in the list (20 to 50), so the header has to clamp it, and
        // the width read back is the column's minimum.
        header.setColumnWidth (id, 5);
        EXPECT_EQ (header.getColumnWidth (id), column.minimum) << "column " << id;
    }

    // A heading hears a click only on the screen.
    editor->addToDesktop (0);
    header.mouseUp (mouseEventAt (header, { 60.0f, 5.0f }));
    EXPECT_EQ (header.getSortColumnId(), 0) << "a click on a heading sorts nothing";
    editor->removeFromDesktop();
    // The delete column has an upper bound as well: 90 is asked for and 40 stays.
    header.setColumnWidth (Table::deleteColumn, 90);
    EXPECT_EQ (header.getColumnWidth (Table::deleteColumn), 40);

    EXPECT_EQ (table().getHelpLabel().getText(), "message row 276");
    EXPECT_EQ (table().getHelpLabel().getBounds(), juce::Rectangle<int> (0, 0, 1050, 60));
    // Both start as true so that the false expected below can only come from the label. It lets
    // clicks pass through itself.
    bool selfClicks = true, childClicks = true;
    table().getHelpLabel().getInterceptsMouseClicks (selfClicks, childClicks);
    EXPECT_FALSE (selfClicks);
    EXPECT_EQ (table().getOtherSortButton().getButtonText(), "GUI row 710");
    // The area above the list is stacked: help text down to y = 60, the sort buttons from 60 to
    // 80, and the list itself from 80.
    EXPECT_EQ (table().getOtherSortButton().getBounds(), juce::Rectangle<int> (100, 60, 100, 20));
    // The darker grey marks the sort order in force. A new table is sorted by name, so that button
    // is dark and the other one light.
    EXPECT_EQ (table().getSortByNameButton().findColour (juce::TextButton::buttonColourId), juce::Colour (0xFF808080));
    EXPECT_EQ (table().getOtherSortButton().findColour (juce::TextButton::buttonColourId), juce::Colour (0xFFD3D3D3));

    // The second sort button ends at x = 200, so the point (600, 70) is in the button strip but on
    // bare background.
    const auto picture = table().createComponentSnapshot (table().getLocalBounds());
    EXPECT_EQ (picture.getPixelAt (600, 70), juce::Colour (0xFF555555)) << "the screen beside the sort buttons";
}

TEST_F (SchedulerEditor, TheComboCellsOfferTheirItemsEndingWithNA)
{
    add ("Alpha", utcTime (2026, 4, 9, 7, 5));
    open();

    // The counts include the closing N/A: 50 years, 12 months, 31 days, 24 hours and 60 minutes
    // give 51, 13, 32, 25 and 61. The type column is the exception, with five types and no N/A.
    struct Case { int column; int count; const char* first; const char* last; };

    for (const auto& c : { Case { Table::yearColumn, 51, "2015", "N/A" }, Case { Table::monthColumn, 13, "Jan", "N/A" },
                           Case { Table::dayColumn, 32, "1", "N/A" }, Case { Table::hourColumn, 25, "00", "N/A" },
                           Case { Table::minuteColumn, 61, "00", "N/A" }, Case { Table::typeColumn, 5, "One Time", "Yearly" },
                           Case { Table::endMinuteColumn, 61, "00", "N/A" } })
    {
        auto& box = boxOf (combo (0, c.column));
        EXPECT_EQ (box.getNumItems(), c.count) << "column " << c.column;
        EXPECT_EQ (box.getItemText (0), c.first) << "column " << c.column;
        EXPECT_EQ (box.getItemText (box.getNumItems() - 1), c.last) << "column " << c.column;
    }

    // A year item's ID is the year itself, while hours and minutes use the value plus 1. Those are
    // checked by their text, which is padded to two digits: "07" and "05".
    EXPECT_EQ (boxOf (combo (0, Table::yearColumn)).getSelectedId(), 2026);
    EXPECT_EQ (boxOf (combo (0, Table::monthColumn)).getText(), "Apr");
    EXPECT_EQ (boxOf (combo (0, Table::dayColumn)).getText(), "9");
    EXPECT_EQ (boxOf (combo (0, Table::hourColumn)).getText(), "07");
    EXPECT_EQ (boxOf (combo (0, Table::minuteColumn)).getText(), "05");
    EXPECT_EQ (boxOf (combo (0, Table::typeColumn)).getText(), "One Time");
}

TEST_F (SchedulerEditor, ADroppedPresetBecomesScheduleOneSortedInAtOnce)
{
    add ("Alpha", utcTime (2026, 1, 1, 8, 0));
    add ("Zulu", utcTime (2026, 1, 2, 8, 0));
    auto& shown = open();
    juce::Component library;
    auto* evening = presets().XgetProjectPreset (4);

    const auto details = dropOf (13, evening, library);
    ASSERT_TRUE (shown.isInterestedInDragSource (details));
    shown.itemDropped (details);

    // The new entry lands between the two existing names without a refresh call, so the drop
    // itself has the list read again and sorted.
    EXPECT_EQ (names(), juce::StringArray ({ "Alpha", "Schedule_1", "Zulu" }));
    // The preset at 4 shows as "5": the column counts presets from 1.
    EXPECT_EQ (table().getCellText (1, Table::presetIDColumn), "5");
    EXPECT_EQ (table().getCellText (1, Table::presetNameColumn), "Evening");
    EXPECT_EQ (table().getEntries()[1]->XgetScheduleType(), Type::oneTime);
    // The table is 110 pixels high plus 22 for each entry, so three entries give 110 + 66 = 176.
    EXPECT_EQ (table().getBounds().getHeight(), 176);

    shown.itemDropped (dropOf (13, presets().XgetProjectPreset (0), library));
    EXPECT_EQ (names(), juce::StringArray ({ "Alpha", "Schedule_1", "Schedule_2", "Zulu" }))
        << "the container renames a used name";
    EXPECT_EQ (table().getCellText (2, Table::presetNameColumn), "Morning");

    EXPECT_FALSE (shown.isInterestedInDragSource (dropOf (7, evening, library))) << "control elements";
    // A drag of the accepted kind can still carry no preset; the drop is then ignored.
    shown.itemDropped (dropOf (13, nullptr, library));
    shown.XsetEditable (false);
    EXPECT_FALSE (shown.isInterestedInDragSource (details));
    // The drop is delivered although the editor has just declined it, so itemDropped must test for
    // editability itself. The count stays at 4: Alpha, Zulu and the two accepted drops.
    shown.itemDropped (details);
    EXPECT_EQ (schedule().XgetChildCount(), 4) << "no preset, or not editable: nothing added";
}

TEST_F (SchedulerEditor, AOneTimeEntryShowsDisabledEndCellsUntilItRecurs)
{
    const auto start = utcTime (2026, 6, 10, 18, 30);
    auto* entry = add ("Show", start);
    open();

    for (int column = Table::endYearColumn; column <= Table::endMinuteColumn; ++column)
    {
        // With no recurrence there is no end date to show, so the five end cells hold N/A and
        // cannot be used.
        EXPECT_EQ (boxOf (combo (0, column)).getSelectedId(), notApplicable) << "column " << column;
        EXPECT_EQ (boxOf (combo (0, column)).getText(), "N/A") << "column " << column;
        EXPECT_FALSE (combo (0, column).isEnabled()) << "column " << column;
    }

    // Combo item IDs are the schedule type plus 1, because JUCE reserves ID 0 for "nothing
    // selected".
    pick (0, Table::typeColumn, Type::daily + 1);

    EXPECT_EQ (entry->XgetScheduleType(), Type::daily);
    // Turning an entry into a recurring one gives it an end one day after its start: 10 June 18:30
    // becomes 11 June 18:30. The end cells then show that date and become enabled.
    EXPECT_EQ (entry->XgetEndDateTime(), start + day);
    EXPECT_EQ (boxOf (combo (0, Table::endDayColumn)).getText(), "11");
    EXPECT_EQ (boxOf (combo (0, Table::endHourColumn)).getText(), "18");
    EXPECT_TRUE (combo (0, Table::endYearColumn).isEnabled());

    pick (0, Table::endDayColumn, 20);
    EXPECT_EQ (entry->XgetEndDateTime(), utcTime (2026, 6, 20, 18, 30));
    // Editing an end cell must leave the start alone; both groups of cells write to the same
    // entry.
    EXPECT_EQ (entry->XgetStartDateTime(), start);
}

// The start cells offer N/A in their list, but an entry has to have a start. The choice is dropped
// and the cell returns to the part it showed before.
TEST_F (SchedulerEditor, NAInAStartCellChangesNothing)
{
    const auto start = utcTime (2026, 6, 10, 18, 30);
    auto* entry = add ("Show", start);
    open();

    for (int column = Table::yearColumn; column <= Table::minuteColumn; ++column)
    {
        const int before = boxOf (combo (0, column)).getSelectedId();
        pick (0, column, notApplicable);

        EXPECT_EQ (entry->XgetStartDateTime(), start) << "column " << column;
        EXPECT_EQ (boxOf (combo (0, column)).getSelectedId(), before) << "column " << column;
    }

    EXPECT_FALSE (table().XcellComboChanged (0, Table::nameColumn, 3)) << "not a combo column";
    // Only row 0 exists here. A row past the end must be rejected before it is used to look up an
    // entry.
    EXPECT_FALSE (table().XcellComboChanged (2, Table::dayColumn, 3)) << "no such row";
}

TEST_F (SchedulerEditor, ADatePartIsSetInLocalTimeAndCarriesOverItsRange)
{
    struct Case
    {
        const char* name;
        juce::int64 start;
        int column, itemID;
        juce::int64 expected;
    };

    // A part that does not fit its month is carried over, not clamped. February 2027 has 28 days,
    // so its 31st is three days past the end, 3 March. Hour and minute IDs are one above their
    // values: hour item 1 is 0 and minute item 11 is :10. The added 42500 ms vanish because a
    // change of any part here drops the seconds.
    const Case cases[]
    {
        { "day 31 of April is the 1st of May", utcTime (2026, 4, 9, 7, 5), Table::dayColumn, 31, utcTime (2026, 5, 1, 7, 5) },
        { "February 31st is early March", utcTime (2027, 1, 31, 12, 0), Table::monthColumn, 2, utcTime (2027, 3, 3, 12, 0) },
        { "a leap day in a common year", utcTime (2024, 2, 29, 6, 0), Table::yearColumn, 2027, utcTime (2027, 3, 1, 6, 0) },
        { "a leap day in a leap year", utcTime (2024, 2, 29, 6, 0), Table::yearColumn, 2028, utcTime (2028, 2, 29, 6, 0) },
        { "hour item 1 is midnight", utcTime (2026, 8, 1, 15, 45), Table::hourColumn, 1, utcTime (2026, 8, 1, 0, 45) },
        { "minute item 60 is :59", utcTime (2026, 8, 1, 15, 45), Table::minuteColumn, 60, utcTime (2026, 8, 1, 15, 59) },
        { "seconds become 0", utcTime (2026, 8, 1, 15, 45) + 42500, Table::minuteColumn, 11, utcTime (2026, 8, 1, 15, 10) },
    };

    for (const auto& c : cases)
    {
        auto* entry = add ("Entry", c.start);
        open();

        EXPECT_TRUE (table().XcellComboChanged (0, c.column, c.itemID)) << c.name;
        EXPECT_EQ (entry->XgetStartDateTime(), c.expected) << c.name;
        // The cell has to show the part that resulted, not the one picked: choosing 31 in April
        // leaves the day cell at 1. The cast depends on the start columns standing in the same
        // order as the Part values, beginning with the year.
        EXPECT_EQ (boxOf (combo (0, c.column)).getSelectedId(),
                   ScheduleCalendar::getItemId (c.expected, (ScheduleCalendar::Part) (c.column - Table::yearColumn))) << c.name;

        // The table holds plain pointers to the entries, so the editor goes before the entry is
        // removed. Removing it also makes the next case's entry row 0 again.
        editor.reset();
        schedule().XremoveChild (entry);
    }
}

TEST_F (SchedulerEditor, DaylightSavingIsLeftToTheConversion)
{
    // Central European rules: UTC+1 in winter and UTC+2 from the last Sunday in March to the last
    // Sunday in October. It must be in force before localTime is called below.
    const XScopedTimeZone central ("CET-1CEST,M3.5.0,M10.5.0/3");
    auto* entry = add ("Show", localTime (2026, 1, 15, 10, 0));
    open();
    // 10:00 at UTC+1 is 9:00 UTC. Stopping here if that fails separates a zone that was not
    // applied from a mistake in the edit.
    ASSERT_EQ (entry->XgetStartDateTime(), utcTime (2026, 1, 15, 9, 0));

    // Only the month changes, so the wall clock stays at 10:00. In July that is 8:00 UTC, an hour
    // earlier than in January; adding whole days to the stored time would have shown 11:00.
    pick (0, Table::monthColumn, 7);

    EXPECT_EQ (entry->XgetStartDateTime(), utcTime (2026, 7, 15, 8, 0)) << "still 10:00 on the wall clock, in summer time";
    EXPECT_EQ (boxOf (combo (0, Table::hourColumn)).getText(), "10");
}

TEST_F (SchedulerEditor, SortedByDateAChangedRowMovesSortedByNameItIsOnlyRepainted)
{
    auto* early = add ("Early", utcTime (2026, 3, 1, 9, 0));
    auto* late = add ("Late", utcTime (2026, 9, 1, 9, 0));
    open();
    RecordingListListener listener;
    table().XaddListResizedListener (&listener);

    // Early moves to 2030 and is now later than Late in 2026, so the two sort orders disagree and
    // the switch to date order below has a visible effect.
    pick (0, Table::yearColumn, 2030);
    EXPECT_EQ (names(), juce::StringArray ({ "Early", "Late" })) << "by name the order stays";
    EXPECT_TRUE (listener.sizes.isEmpty()) << "by name only the row is repainted, the list is not read again";

    table().getOtherSortButton().triggerClick();
    pumpFor (20);
    EXPECT_EQ (names(), juce::StringArray ({ "Late", "Early" }));
    // Forgets what switching the order reported, so the count below belongs to the year change
    // alone.
    listener.sizes.clear();

    // Row 1's cell is reused for the entry that moves into that row: it shows that
    // entry's year, and a pick there changes that entry, also a pick of the year
    // just chosen for the other one.
    auto& year = boxOf (combo (1, Table::yearColumn));
    // Row 1 is Early, in 2030. Set to 2020 it sorts before Late and moves to row 0, all within
    // this call, as no message loop runs here. The same box now belongs to Late and must show
    // 2026.
    year.setSelectedId (2020, juce::sendNotificationSync);
    EXPECT_EQ (names(), juce::StringArray ({ "Early", "Late" })) << "the changed row moved up";
    EXPECT_EQ (listener.sizes.size(), 1) << "by date the list is read again";
    EXPECT_EQ (early->XgetStartDateTime(), utcTime (2020, 3, 1, 9, 0));
    EXPECT_EQ (year.getSelectedId(), 2026);

    // JUCE does not notify when the selected ID stays the same, so this second 2020 gets through
    // only because the box was brought back to 2026. Late then becomes September 2020, still after
    // Early in March, and keeps row 1.
    year.setSelectedId (2020, juce::sendNotificationSync);
    EXPECT_EQ (late->XgetStartDateTime(), utcTime (2020, 9, 1, 9, 0));
    EXPECT_EQ (early->XgetStartDateTime(), utcTime (2020, 3, 1, 9, 0));
    EXPECT_EQ (year.getSelectedId(), 2020);
    // The listener is local to this test while the editor lives on until the fixture is destroyed,
    // so it has to be taken off here.
    table().XremoveListResizedListener (&listener);
}

TEST_F (SchedulerEditor, RenamesAreCheckedBeforeTheContainerIsAsked)
{
    auto* show = add ("Show", utcTime (2026, 1, 1, 8, 0));
    add ("Matinee", utcTime (2026, 1, 2, 8, 0));
    open();

    struct Case { juce::String text; bool accepted; const char* message; juce::String nameAfter; };

    // Keeping the current name is accepted without a message, so the check for used names must not
    // count the entry itself. For characters that are not allowed, the message ends with the
    // offenders: a space for "Late Show", an equals sign and a quote for the next case.
    for (const auto& c : { Case { "", false, "message row 90", "Show" },
                           Case { "Show", true, "", "Show" },
                           Case { "Late Show", false, "message row 154 ", "Show" },
                           Case { "a=\"b", false, "message row 154=\"", "Show" },
                           Case { "Matinee", false, "message row 279", "Show" },
                           Case { "Aperitif", true, "", "Aperitif" } })
    {
        boxes.shown.clear();
        // Looked up anew for each case because an accepted name sorts the list again: Show is row
        // 1 after Matinee, but as Aperitif it becomes row 0.
        const int row = table().getEntries().indexOf (show);

        EXPECT_EQ (table().XcellTextChanged (row, Table::nameColumn, c.text), c.accepted) << c.text;
        EXPECT_EQ (shownMessages().joinIntoString ("|"), c.message) << c.text;
        EXPECT_EQ (show->XgetName(), c.nameAfter) << c.text;
    }

    EXPECT_EQ (names(), juce::StringArray ({ "Aperitif", "Matinee" })) << "re-sorted by name";

    auto* cell = cellOf<XTextEditorTableComponent> (table(), 1, Table::nameColumn);
    ASSERT_NE (cell, nullptr);
    boxes.shown.clear();
    // The same refusal through the real cell: the rejected text must not stay visible, since the
    // entry is still called Matinee.
    EXPECT_EQ (commitText (*cell, "Aperitif").getText(), "Matinee") << "a refused cell shows its old text";
    EXPECT_EQ (shownMessages(), juce::StringArray ("message row 279"));
}

TEST_F (SchedulerEditor, DeletingTheThirdRowAsksByRowNumber)
{
    for (int i = 1; i <= 4; ++i)
        add ("Entry " + juce::String (i), utcTime (2026, 1, i, 8, 0));

    auto& shown = open();

    // Answers the confirmation with no. The entry must survive, and the click reports false.
    boxes.answers = { false };
    EXPECT_FALSE (table().XcellButtonClicked (2, Table::deleteColumn, 0));
    // The 3 that ends the first part is row index 2 counted from 1, the number the user sees.
    EXPECT_EQ (shownMessages(), juce::StringArray ("message row 2773\n\nmessage row 36"));
    EXPECT_EQ (schedule().XgetChildCount(), 4);

    EXPECT_TRUE (table().XcellButtonClicked (2, Table::deleteColumn, 0));
    EXPECT_EQ (names(), juce::StringArray ({ "Entry 1", "Entry 2", "Entry 4" }));
    EXPECT_EQ (table().getBounds().getHeight(), 176);
    EXPECT_EQ (shown.getCanvasHeight(), 400);
}

TEST_F (SchedulerEditor, TheTableAndTheCanvasGrowWithTheEntriesButNotBelowTheMinimumHeight)
{
    add ("One", utcTime (2026, 1, 1, 8, 0));
    add ("Two", utcTime (2026, 1, 2, 8, 0));
    auto& shown = open();

    // Two entries need 110 + 2 * 22 = 154 pixels, yet the container is 400 high, the minimum
    // canvas height.
    EXPECT_EQ (table().getBounds(), juce::Rectangle<int> (0, 0, 1050, 154));
    EXPECT_EQ (schedule().XgetContainerWidth(), 1050);
    EXPECT_EQ (schedule().XgetContainerHeight(), 400);

    for (int i = 3; i <= 10; ++i)
        add ("Entry " + juce::String (i), utcTime (2026, 1, i, 8, 0));

    // The eight entries went into the container directly, so the table has to be told to read it
    // again. Ten entries give 110 + 220 = 330.
    table().XrefreshScheduleList();
    EXPECT_EQ (table().getBounds(), juce::Rectangle<int> (0, 0, 1050, 330));
    EXPECT_EQ (table().getTable().getBounds(), juce::Rectangle<int> (0, 80, 1050, 250));
    EXPECT_EQ (schedule().XgetContainerHeight(), 400);
    EXPECT_EQ (shown.getCanvasWidth(), 1050);

    // With the minimum at 100 the table's own height of 330 is the larger one and decides the
    // canvas height.
    shown.XsetMinimumHeight (100);
    EXPECT_EQ (schedule().XgetContainerHeight(), 330);
}

//==============================================================================
TEST (ScheduleCalendar, ReadsThePartsOfALocalTimeAsItemIDs)
{
    const XScopedTimeZone zone ("UTC0");
    // juce::Time counts months from 0, so 11 is December and the month item is 12. Hour 0 and
    // minute 59 become items 1 and 60, because an item ID of 0 would mean no selection.
    const auto time = juce::Time (2031, 11, 24, 0, 59, 30, 0, false).toMilliseconds();

    EXPECT_EQ (ScheduleCalendar::getItemId (time, ScheduleCalendar::Part::year), 2031);
    EXPECT_EQ (ScheduleCalendar::getItemId (time, ScheduleCalendar::Part::month), 12);
    EXPECT_EQ (ScheduleCalendar::getItemId (time, ScheduleCalendar::Part::day), 24);
    EXPECT_EQ (ScheduleCalendar::getItemId (time, ScheduleCalendar::Part::hour), 1);
    EXPECT_EQ (ScheduleCalendar::getItemId (time, ScheduleCalendar::Part::minute), 60);
    // One millisecond before the epoch is still 31 December 1969. Division that rounds towards
    // zero would turn it into second 0 and report 1970.
    EXPECT_EQ (ScheduleCalendar::getItemId (-1, ScheduleCalendar::Part::year), 1969) << "the last second before 1970";
}

TEST_F (SchedulerEditor, TheScheduleAsksTheFactoryForThisEditor)
{
    // The factory can only make editors whose classes are registered, so this precedes the
    // request.
    XregisterEditorClasses();
    int kind = -1;
    // Owns the editors it receives and deletes them at the end of the test, while the schedule
    // they show still exists.
    juce::OwnedArray<XBaseObject> editors;

    ASSERT_TRUE (schedule().XcreateObjectEditor (nullptr, kind, editors));
    ASSERT_EQ (editors.size(), 1);
    EXPECT_EQ (kind, XProjectScheduleContainer::editorKind);
    EXPECT_EQ (editors[0]->XgetObjectTypeID(), XProjectScheduleContainer::schedulerEditorTypeID);
    auto* made = dynamic_cast<XSchedulerEditor*> (editors[0]);
    ASSERT_NE (made, nullptr);
    EXPECT_TRUE (made->getTable().isVisible());
}
