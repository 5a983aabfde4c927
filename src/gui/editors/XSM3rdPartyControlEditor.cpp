/*
 * Shows a project's third-party control list as a table and turns controls dropped from a device
 * panel into its entries. A drop enters through itemDropped, which passes the model behind each
 * dragged component to addEntryFor. That method inserts an entry, adds a reason to the report
 * shared by the whole drop, or skips the control without a word. The report is shown after the
 * last control has been handled, and the work on the controls lies between beginDrop and endDrop.
 */
#include "gui/editors/XSM3rdPartyControlEditor.h"

#include "containers/XProjectContainer.h"
#include "containers/XProjectThirdPartyControlComponent.h"
#include "containers/XProjectThirdPartyControlContainer.h"
#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XTextLookup.h"
#include "gui/canvas/CanvasDragState.h"
#include "gui/canvas/XGUIDragableComponent.h"
#include "gui/editors/ControlPublishing.h"
#include "gui/editors/ThirdPartyEntryTexts.h"
#include "model/XObjectDefinition.h"
#include "panels/XControlBaseComponent.h"

namespace
{
    constexpr int entryTypeID = 78105;
    constexpr int unsupportedObjectsRow = 226;
    constexpr int notAddedRow = 227;

    juce::String messageText (int row)  { return XTextLookup::XgetInstance().XgetMessageText (row); }
}

// The new table is handed to the base class, and the member is just a typed reference to it. The
// cast is unchecked, so its type must stay the one given to make_unique.
XSM3rdPartyControlEditor::XSM3rdPartyControlEditor (XBaseContainer* containerToEdit)
    : ListTableEditor (containerToEdit, std::make_unique<XSM3rdPartyControlTable>(), CanvasDragState::componentsDragKind,
                       "XSM3rdPartyControlEditor"),
      table (static_cast<XSM3rdPartyControlTable&> (getListTable()))
{
    // With another container, or without a project, the table gets no container and therefore
    // lists nothing.
    if (auto* list = dynamic_cast<XProjectThirdPartyControlContainer*> (containerToEdit); list != nullptr && getProject() != nullptr)
    {
        showTable();
        table.XsetControlContainer (getProject(), list);
    }

    XupdateEditorSize();
}

XSM3rdPartyControlEditor::~XSM3rdPartyControlEditor() = default;

bool XSM3rdPartyControlEditor::isListContainer() const
{
    return dynamic_cast<XProjectThirdPartyControlContainer*> (getShownContainer()) != nullptr;
}

//==============================================================================
void XSM3rdPartyControlEditor::itemDropped (const SourceDetails& details)
{
    // The drag description is searched for components only after acceptedDrop has taken the drop.
    const auto* dragged = acceptedDrop (details) != nullptr ? CanvasDragState::findDraggedComponents (details.description)
                                                            : nullptr;

    if (dragged == nullptr)
        return;

    beginDrop();
    juce::String report;

    // A copy: the deselect requests reach the panel the controls came from.
    for (auto* object : juce::Array<XGUIComponent*> (*dragged))
    {
        auto* dragable = dynamic_cast<XGUIDragableComponent*> (object);

        if (dragable == nullptr)
            continue;

        // A component without a data model adds nothing to the list or the report, but is still
        // deselected below.
        if (auto* model = dragable->XgetDataModel())
            addEntryFor (*model, report);

        dragable->XtriggerDeSelectRequest();
    }

    if (report.isNotEmpty())
        XshowWarningOkCancelBox (report + "\n" + messageText (notAddedRow));

    endDrop();
}

void XSM3rdPartyControlEditor::addEntryFor (XComponent& model, juce::String& report)
{
    auto* control = dynamic_cast<XControlBaseComponent*> (&model);
    // A control whose first parameter ID is of another type, or that has none, is left out without
    // a line in the report.
    auto* identity = control != nullptr ? dynamic_cast<XDSPTavrinParameterID*> (control->XgetFirstParameterID()) : nullptr;

    if (identity == nullptr)
        return;

    if (ControlPublishing::isUnpublishable (*control))
    {
        const auto* definition = control->XgetDefinition();

        // The heading goes in while the report is still empty, so a second unpublishable control
        // adds just its own line.
        if (report.isEmpty())
            report = messageText (unsupportedObjectsRow);

        report << "\n\n    - " << (definition != nullptr ? definition->XgetDescription() : juce::String()) << "\n";
        return;
    }

    auto* list = dynamic_cast<XProjectThirdPartyControlContainer*> (getShownContainer());

    // The container receives the report itself and can add its reason there. Asking before the
    // entry is created means a refusal leaves nothing to undo.
    if (! list->XcanAddControl (identity, report))
        return;

    auto created = XBaseObject::XcreateObject (entryTypeID, dynamic_cast<XBaseObject*> (list));
    auto* entry = dynamic_cast<XProjectThirdPartyControlComponent*> (created.get());

    if (entry == nullptr)
        return;

    const auto device = identity->XgetDevicePermID();
    const auto module = identity->XgetComponentID();
    auto* shownProject = getProject();

    entry->XsetComponentID (0);
    entry->XsetDisplayOrder (-1);
    entry->XsetParameterID (*identity);
    entry->XsetPrecision (control->XgetPrecision());
    // The name is built to the same length limit that the table applies to a rename.
    entry->XsetName (ThirdPartyEntryTexts::makeEntryName (shownProject->XgetDSPDeviceModuleName (device, module),
                                                          shownProject->XgetDSPDeviceParameterName (device, module,
                                                                                               identity->XgetParamID()),
                                                          ThirdPartyEntryTexts::getInputChannel (*identity),
                                                          XSM3rdPartyControlTable::maximumNameLength));

    // A refused entry stays in created and goes with it.
    XdropOrPasteComponentToContainer (created);
}
