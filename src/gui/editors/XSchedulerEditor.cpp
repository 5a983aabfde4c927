/*
 * Shows a project's schedule as a table and creates a new entry when a project preset is dropped
 * on it. The constructor connects the table to the container and its project; itemDropped then
 * builds the entry and offers it to the container.
 */
#include "gui/editors/XSchedulerEditor.h"

#include "containers/XProjectContainer.h"
#include "containers/XProjectPreset.h"
#include "containers/XProjectScheduleComponent.h"
#include "containers/XProjectScheduleContainer.h"
#include "gui/widgets/XDragAndDropData.h"

namespace
{
    constexpr int presetDragKind = 13;
    constexpr int entryTypeID = 78103;
}

XSchedulerEditor::XSchedulerEditor (XBaseContainer* containerToEdit)
    : ListTableEditor (containerToEdit, std::make_unique<XSchedulerTable>(), presetDragKind, "XSchedulerEditor"),
      table (static_cast<XSchedulerTable&> (getListTable()))
{
    if (auto* schedule = dynamic_cast<XProjectScheduleContainer*> (containerToEdit); schedule != nullptr && getProject() != nullptr)
    {
        showTable();
        // Clicks on the table's own surface pass through to what lies behind it, while its child
        // components still receive theirs.
        table.setInterceptsMouseClicks (false, true);
        table.XsetScheduleContainer (getProject(), schedule);
    }

    XupdateEditorSize();
}

XSchedulerEditor::~XSchedulerEditor() = default;

bool XSchedulerEditor::isListContainer() const
{
    return dynamic_cast<XProjectScheduleContainer*> (getShownContainer()) != nullptr;
}

void XSchedulerEditor::itemDropped (const SourceDetails& details)
{
    const auto* data = acceptedDrop (details);
    // The cast is unchecked and relies on the drag kind given to the base class carrying a preset.
    auto* preset = data != nullptr ? static_cast<XProjectPreset*> (data->XgetObject()) : nullptr;

    if (preset == nullptr)
        return;

    beginDrop();

    auto created = XBaseObject::XcreateObject (entryTypeID, dynamic_cast<XBaseObject*> (getShownContainer()));

    // If creation yields no schedule entry, nothing is inserted, but endDrop below still closes
    // the drop.
    if (auto* entry = dynamic_cast<XProjectScheduleComponent*> (created.get()))
    {
        entry->XsetComponentID (0);
        entry->XsetDisplayOrder (-1);
        entry->XsetPresetID (preset->XgetPresetID());
        entry->XsetName (newEntryName);

        // A refused entry stays in created and goes with it.
        XdropOrPasteComponentToContainer (created);
    }

    endDrop();
}
