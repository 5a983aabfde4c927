#pragma once

#include "gui/editors/ListTableEditor.h"
#include "gui/editors/XSchedulerTable.h"

/**
    The editor of a project schedule (XProjectScheduleContainer): the
    schedule's table in place of a canvas. A project preset dragged from the
    component library (drag kind 13) becomes a new one-time entry named
    "Schedule_1" (the container makes the name unique) that recalls it.

    Opened from the project's scheduler item and on the site manager's
    scheduler tab; the container is not owned. Message thread only.
*/
class XSchedulerEditor : public ListTableEditor
{
public:
    static constexpr const char* newEntryName = "Schedule_1";

    /** Shows the table when the container is a schedule with a project above it. */
    explicit XSchedulerEditor (XBaseContainer* containerToEdit);
    ~XSchedulerEditor() override;

    XSchedulerTable& getTable() noexcept                 { return table; }

    /** Adds an entry for the dropped preset. */
    void itemDropped (const SourceDetails& details) override;

private:
    bool isListContainer() const override;
    void refreshTable() override                        { table.XrefreshScheduleList(); }

    XSchedulerTable& table;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XSchedulerEditor)
};
