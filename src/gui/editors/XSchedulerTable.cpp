/*
 * Presents a project's schedule entries as rows whose name, start, type and end can be edited in
 * place. The container supplies the entries in name or date order, and the row number is the link
 * between a cell and its entry. Combo cells work with item ids: showEntryIn turns an entry's
 * values into ids, and XcellComboChanged turns a chosen id back into a value, so the two must
 * mirror each other. A change is written to the entry first and then shown in the row's cells,
 * with the list collected again where the order may have changed.
 */
#include "gui/editors/XSchedulerTable.h"

#include "containers/XProjectContainer.h"
#include "containers/XProjectPresetContainer.h"
#include "containers/XProjectScheduleComponent.h"
#include "containers/XProjectScheduleContainer.h"
#include "foundation/XLog.h"
#include "foundation/XTextLookup.h"
#include "gui/editors/ScheduleCalendar.h"
#include "gui/widgets/XButtonTableComponent.h"
#include "gui/widgets/XComboBoxTableComponent.h"
#include "gui/widgets/XTextEditorTableComponent.h"

namespace
{
    using Table = XSchedulerTable;
    using Part = ScheduleCalendar::Part;

    constexpr int helpMessageRow = 276;
    constexpr int sortByDateRow = 710;
    constexpr int deleteTextRow = 89;
    constexpr int removeQuestionRow = 277;
    constexpr int proceedQuestionRow = 36;

    constexpr int helpHeight = 60;
    constexpr int deleteTag = 0;
    // With 50 years from 2015 the list runs from 2015 to 2064.
    constexpr int firstYear = 2015;
    constexpr int yearCount = 50;

    // JUCE's sortable flag is left out, so a click on a heading does not sort. The order comes
    // from the table's own sort choice.
    constexpr int columnFlags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable
                              | juce::TableHeaderComponent::draggable
                              | juce::TableHeaderComponent::appearsOnColumnMenu;

    struct ColumnLayout
    {
        int id;
        // Zero selects the literal heading; another number is looked up in the GUI texts.
        int headingRow;         // 0: the heading below
        const char* heading;
        int width, minimum, maximum;
    };

    const ColumnLayout columns[]
    {
        { Table::itemColumn, 506, "", 40, 20, -1 },
        { Table::nameColumn, 708, "", 100, 50, -1 },
        { Table::presetIDColumn, 707, "", 40, 20, -1 },
        { Table::presetNameColumn, 304, "", 100, 40, -1 },
        { Table::yearColumn, 0, "Year", 60, 40, -1 },
        { Table::monthColumn, 0, "Month", 60, 40, -1 },
        { Table::dayColumn, 0, "Day", 60, 40, -1 },
        { Table::hourColumn, 0, "Hr", 60, 40, -1 },
        { Table::minuteColumn, 0, "Min", 60, 40, -1 },
        { Table::typeColumn, 154, "", 100, 40, -1 },
        { Table::endYearColumn, 0, "End Year", 60, 40, -1 },
        { Table::endMonthColumn, 0, "End Month", 60, 40, -1 },
        { Table::endDayColumn, 0, "End Day", 60, 40, -1 },
        { Table::endHourColumn, 0, "End Hr", 60, 40, -1 },
        { Table::endMinuteColumn, 0, "End Min", 60, 40, -1 },
        { Table::deleteColumn, 89, "", 40, 40, 40 }
    };

    juce::String guiText (int row)        { return XTextLookup::XgetInstance().XgetGUIText (row); }
    juce::String messageText (int row)    { return XTextLookup::XgetInstance().XgetMessageText (row); }

    // These range tests need the column ids of each group to stay consecutive, from year to
    // minute.
    bool isStartColumn (int column)   { return column >= Table::yearColumn && column <= Table::minuteColumn; }
    bool isEndColumn (int column)     { return column >= Table::endYearColumn && column <= Table::endMinuteColumn; }
    bool isComboColumn (int column)   { return isStartColumn (column) || column == Table::typeColumn || isEndColumn (column); }

    Part partOf (int column)
    {
        // The distance from the group's year column is the number of the part, so both year
        // columns give 0. This holds only while the columns follow the order of the parts. The
        // type column belongs to neither group and must be ruled out first.
        return (Part) (isEndColumn (column) ? column - Table::endYearColumn : column - Table::yearColumn);
    }

    bool isRecurring (const XProjectScheduleComponent& entry)
    {
        return entry.XgetScheduleType() != XProjectScheduleComponent::oneTime;
    }

    /** The items of a combo column, each but the type's ending with "N/A". */
    void fillItems (XComboBoxTableComponent& cell, int column)
    {
        juce::StringArray texts;
        juce::Array<int> ids;
        // Text and id are added together so that both arrays keep the same length and order, which
        // the hand-over at the end depends on.
        const auto add = [&] (const juce::String& text, int id) { texts.add (text); ids.add (id); };

        // Ids start at 1 because JUCE combo boxes use 0 for no selection. The five types get 1 to
        // 5, one more than the stored type.
        if (column == Table::typeColumn)
        {
            for (const char* type : { "One Time", "Daily", "Weekly", "Monthly", "Yearly" })
                add (type, ids.size() + 1);
        }
        else
        {
            switch (partOf (column))
            {
                case Part::year:
                    // A year is its own id, so 2020 has id 2020.
                    for (int year = firstYear; year < firstYear + yearCount; ++year)
                        add (juce::String (year), year);
                    break;

                case Part::month:
                    for (const char* month : { "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" })
                        add (month, ids.size() + 1);
                    break;

                case Part::day:
                    // The list does not depend on the month: days 1 to 31 are offered for February
                    // too.
                    for (int day = 1; day <= 31; ++day)
                        add (juce::String (day), day);
                    break;

                case Part::hour:
                    // Hour 0 would give the reserved id 0, so ids are one higher: "00" has id 1
                    // and "23" has id 24.
                    for (int hour = 0; hour < 24; ++hour)
                        add (juce::String (hour).paddedLeft ('0', 2), hour + 1);
                    break;

                case Part::minute:
                    // Shifted by one like the hours: "00" has id 1 and "59" has id 60.
                    for (int minute = 0; minute < 60; ++minute)
                        add (juce::String (minute).paddedLeft ('0', 2), minute + 1);
                    break;
            }

            add ("N/A", Table::notApplicableId);
        }

        // The count is passed along with two bare pointers, which stay valid only while the local
        // arrays exist.
        cell.XsetItems (texts.strings.getRawDataPointer(), ids.getRawDataPointer(), ids.size());
    }

    /** Selects the entry's value in the cell, without telling anybody; end cells only for recurring entries. */
    void showEntryIn (XComboBoxTableComponent& cell, int column, const XProjectScheduleComponent& entry)
    {
        // Adds the 1 that XcellComboChanged takes off again.
        if (column == Table::typeColumn)
            cell.XsetSelectedId (entry.XgetScheduleType() + 1);
        else if (isStartColumn (column))
            cell.XsetSelectedId (ScheduleCalendar::getItemId (entry.XgetStartDateTime(), partOf (column)));
        else
            cell.XsetSelectedId (isRecurring (entry) ? ScheduleCalendar::getItemId (entry.XgetEndDateTime(), partOf (column))
                                                     : Table::notApplicableId);

        // Set both ways, because a reused cell may come from an entry of the other sort and a type
        // change can switch the same entry over.
        if (isEndColumn (column))
            cell.setEnabled (isRecurring (entry));
    }
}

XSchedulerTable::XSchedulerTable()
    : ListTableScreen (width, helpHeight, helpMessageRow, sortByDateRow)
{
    // The help label takes no clicks, neither for itself nor for its children, so they reach what
    // lies behind it.
    getHelpLabel().setInterceptsMouseClicks (false, false);
    auto& header = getTable().getHeader();

    for (const auto& column : columns)
        header.addColumn (column.headingRow != 0 ? guiText (column.headingRow) : juce::String (column.heading),
                          column.id, column.width, column.minimum, column.maximum, columnFlags);
}

XSchedulerTable::~XSchedulerTable() = default;

void XSchedulerTable::XsetScheduleContainer (XProjectContainer* projectToUse, XProjectScheduleContainer* containerToShow)
{
    // Set before the refresh, which collects from the container.
    project = projectToUse;
    container = containerToShow;
    refreshList (true);
}

void XSchedulerTable::collectEntries()
{
    // Clears pointers, not entries, which the container keeps. The order is requested from the
    // container on each call, so a changed sort choice takes effect by collecting again.
    entries.clearQuick();

    if (container != nullptr)
        container->XcollectScheduleComponents (entries, isSortedByName());
}

void XSchedulerTable::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (screenColour));
}

//==============================================================================
juce::String XSchedulerTable::getCellText (int row, int column) const
{
    auto* entry = entries[row];
    auto* presets = project != nullptr ? project->XgetPresetContainer() : nullptr;

    // Without a project or its preset container every cell is empty, even the row number and the
    // name.
    if (entry == nullptr || presets == nullptr)
        return {};

    switch (column)
    {
        case itemColumn:        return juce::String (row + 1);
        case nameColumn:        return entry->XgetName();
        // Preset IDs count from 0 but are shown from 1, so ID 4 appears as 5. The name lookup
        // below takes the stored ID.
        case presetIDColumn:    return juce::String (entry->XgetPresetID() + 1);
        case presetNameColumn:  return presets->XgetPresetName (entry->XgetPresetID());
        default:                return {};
    }
}

void XSchedulerTable::paintCell (juce::Graphics& g, int row, int column, int cellWidth, int cellHeight, bool)
{
    paintGridLines (g, cellWidth, cellHeight);

    if (! juce::isPositiveAndBelow (row, entries.size()) || project == nullptr || project->XgetPresetContainer() == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XSchedulerTable::paintCell: Invalid row number");
        return;
    }

    // The columns after the preset name hold combo boxes or the delete button and have no text to
    // paint.
    if (column < itemColumn || column > presetNameColumn)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XSchedulerTable::paintCell: Invalid Column ID");
        return;
    }

    paintCellText (g, getCellText (row, column), cellWidth, cellHeight, column == itemColumn);
}

juce::Component* XSchedulerTable::refreshComponentForCell (int row, int column, bool, juce::Component* existing)
{
    // Takes over the old component as JUCE requires: it is deleted when null is returned and given
    // back by release otherwise.
    std::unique_ptr<juce::Component> component (existing);
    auto* entry = entries[row];

    if (entry == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "XSchedulerTable::refreshComponentForCell: Invalid row number");
        return nullptr;
    }

    if (column == nameColumn)
    {
        cellFor<XTextEditorTableComponent> (component, row, column).cell->XsetCellText (entry->XgetName());
        return component.release();
    }

    if (isComboColumn (column))
    {
        const auto made = cellFor<XComboBoxTableComponent> (component, row, column);

        // A reused cell keeps its items, which saves refilling up to 61 of them for a minute cell.
        // This relies on the cell having been made for the same column.
        if (made.isNew)
            fillItems (*made.cell, column);

        // Runs for reused cells as well, because the row may now stand for another entry.
        showEntryIn (*made.cell, column, *entry);
        return component.release();
    }

    if (column == deleteColumn)
    {
        cellFor<XButtonTableComponent> (component, row, column, guiText (deleteTextRow), deleteTag);
        return component.release();
    }

    return nullptr;
}

void XSchedulerTable::XupdateRowCells (int row, XProjectScheduleComponent* entry)
{
    if (entry == nullptr)
        return;

    // Includes the type column, which lies between the start and end groups. A row scrolled out of
    // view may have no cell components; the cast then gives null and the column is skipped.
    for (int column = yearColumn; column <= endMinuteColumn; ++column)
        if (auto* cell = dynamic_cast<XComboBoxTableComponent*> (getTable().getCellComponent (column, row)))
            showEntryIn (*cell, column, *entry);

    // In name order a date or type change cannot move the row, so repainting it is enough. In date
    // order it can, so the list is collected again, after which the row number may belong to
    // another entry.
    if (isSortedByName())
        getTable().repaintRow (row);
    else
        XrefreshScheduleList();
}

//==============================================================================
bool XSchedulerTable::XcellComboChanged (int row, int column, int itemId)
{
    auto* entry = entries[row];

    if (container == nullptr || entry == nullptr)
        return false;

    if (column == typeColumn)
    {
        // Item ids start at 1 and types at 0: "Weekly" has id 3 and is stored as 2.
        entry->XsetScheduleType (itemId - 1);
    }
    else if (isStartColumn (column) || isEndColumn (column))
    {
        const bool start = isStartColumn (column);
        // Replaces one part of the date and time and keeps the result apart until it is known to
        // exist.
        const auto changed = ScheduleCalendar::replacePart (start ? entry->XgetStartDateTime() : entry->XgetEndDateTime(),
                                                            partOf (column), itemId);

        // No result means the choice was not accepted, and the entry keeps its former time.
        if (! changed.has_value())
            return false;

        if (start)
            entry->XsetStartDateTime (*changed);
        else
            entry->XsetEndDateTime (*changed);
    }
    else
    {
        return false;
    }

    // The whole row is updated, not just the changed cell, because a new type also enables or
    // disables the five end cells and switches them between a time and "N/A".
    XupdateRowCells (row, entry);
    return true;
}

bool XSchedulerTable::XcellTextChanged (int row, int, const juce::String& text)
{
    auto* entry = entries[row];

    if (container == nullptr || entry == nullptr)
        return false;

    // A refused name ends here, and an unchanged one counts as success without asking the
    // container.
    switch (checkNewName (text, entry->XgetName()))
    {
        case NameCheck::refused:    return false;
        case NameCheck::unchanged:  return true;
        case NameCheck::passed:     break;
    }

    juce::String errorText;

    // The container has the last word on the name and supplies the text that refuse is given.
    if (! container->XrenameScheduleComponent (entry, text, errorText))
        return refuse (errorText);

    // A new name can move the row only in name order; in date order its place stays the same.
    if (isSortedByName())
        XrefreshScheduleList();

    return true;
}

bool XSchedulerTable::XcellButtonClicked (int row, int, int tag)
{
    auto* entry = entries[row];

    if (container == nullptr || entry == nullptr)
        return false;

    // Other tags are reported as handled without removing anything.
    if (tag != deleteTag)
        return true;

    // The question names the entry by its row number as shown, counted from 1, so row 0 is called
    // 1.
    const auto question = messageText (removeQuestionRow) + juce::String (row + 1) + "\n\n" + messageText (proceedQuestionRow);

    // The entry is captured instead of the row, so the removal does not depend on a row number
    // that a newly collected list could give to another entry.
    return confirmAndRemove (question, [this, entry] (juce::String& errorText)
    {
        return container->XremoveScheduleComponent (entry, errorText);
    });
}
