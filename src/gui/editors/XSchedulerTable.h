#pragma once

#include "gui/editors/ListTableScreen.h"

class XProjectContainer;
class XProjectScheduleComponent;
class XProjectScheduleContainer;

/**
    The project schedule as a table: per entry its number, its name (edited
    in place), the preset it recalls (number and name), the start date and
    time, the recurring type and the end date and time, each part a combo
    box, and a "Delete" button. Sorted by name, or by start with "Sort by
    Date".

    The end cells of a one-time entry show "N/A" and are disabled; choosing
    a recurring type gives the entry an end one day after its start. A
    changed date part is applied in local time: parts past their range carry
    over (day 31 of a 30-day month is the 1st of the next), and "N/A" is
    never taken. A rename passes the shared name checks before the container
    is asked; a refused change is told (names) and the cell shows its old
    value again. A delete asks first.

    The container and the project are not owned and must outlive the table
    (or be replaced first); the entries are pointers into the container,
    collected again after every change that may alter the list or its
    order. Message thread only.
*/
class XSchedulerTable : public ListTableScreen
{
public:
    enum Column
    {
        itemColumn = 1,
        nameColumn,
        presetIDColumn,
        presetNameColumn,
        yearColumn,
        monthColumn,
        dayColumn,
        hourColumn,
        minuteColumn,
        typeColumn,
        endYearColumn,
        endMonthColumn,
        endDayColumn,
        endHourColumn,
        endMinuteColumn,
        deleteColumn
    };

    static constexpr int width = 1050;
    static constexpr juce::uint32 screenColour = 0xFF555555;

    /** The item id of "N/A" in the date cells. */
    static constexpr int notApplicableId = 9999;

    XSchedulerTable();
    ~XSchedulerTable() override;

    /** Takes the container and its project and lists the entries, without
        repainting or telling the listeners. */
    void XsetScheduleContainer (XProjectContainer* project, XProjectScheduleContainer* container);

    /** Lists the entries again in the chosen order, sizes the table to them
        and tells the listeners. */
    void XrefreshScheduleList()                                     { refreshList(); }

    /** Puts the entry's values into the row's combo cells; then repaints the
        row (sorted by name) or lists again (sorted by date: the row may move). */
    void XupdateRowCells (int row, XProjectScheduleComponent* entry);

    const juce::Array<XProjectScheduleComponent*>& getEntries() const noexcept   { return entries; }

    /** The text of a cell of the first four columns of a listed row (the
        name cell's is its name); empty for the others, for rows that are not
        listed and without a project or its presets. */
    juce::String getCellText (int row, int column) const;

    //==============================================================================
    /** Renames the row's entry (the name cell). */
    bool XcellTextChanged (int row, int column, const juce::String& text) override;

    /** Changes the row's start, type or end. */
    bool XcellComboChanged (int row, int column, int itemId) override;

    /** Removes the row's entry after the user agreed (the delete cell, tag 0). */
    bool XcellButtonClicked (int row, int column, int tag) override;

    int getNumRows() override                                       { return entries.size(); }
    void paintCell (juce::Graphics&, int row, int column, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForCell (int row, int column, bool isRowSelected, juce::Component* existing) override;

    void paint (juce::Graphics&) override;

private:
    void collectEntries() override;

    XProjectScheduleContainer* container = nullptr;
    XProjectContainer* project = nullptr;
    juce::Array<XProjectScheduleComponent*> entries;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XSchedulerTable)
};
