#include "gui/editors/XControlSchematicEditor.h"

#include "containers/XBaseContainer.h"
#include "controllogic/XCTLModuleComponent.h"
#include "foundation/XLog.h"
#include "model/XConnectivityObjectDefinition.h"
#include "model/XDSPModuleDefinition.h"

XControlSchematicEditor::XControlSchematicEditor (XBaseContainer* containerToEdit)
    : XDocumentEditor (containerToEdit)
{
    zoomable = true;
}

bool XControlSchematicEditor::XdropOrPasteComponentToContainer (std::unique_ptr<XBaseObject>& object)
{
    if (object == nullptr || getShownContainer() == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError,
                               "XControlSchematicEditor::XdropOrPasteComponentToContainer: Null object or container");
        return false;
    }

    if (auto* block = dynamic_cast<XCTLModuleComponent*> (object.get()))
        block->XreConstructIOPointsFromDefinition();

    if (auto* sizable = dynamic_cast<XSizableComponent*> (object.get()))
        placeWithinCanvas (*sizable);

    return XBaseEditor::XdropOrPasteComponentToContainer (object);
}

bool XControlSchematicEditor::isInterestedInDragSource (const SourceDetails& details)
{
    int kind = 0;
    draggedDefinition (details, kind);

    return isEditable() && isModifiable()
        && (kind == systemComponentKind || kind == blockKind || kind == presetDropKind);
}

void XControlSchematicEditor::itemDropped (const SourceDetails& details)
{
    auto* container = dynamic_cast<XBaseObject*> (getShownContainer());

    if (! isEditable() || ! isModifiable() || container == nullptr)
        return;

    int kind = 0;
    auto* definition = draggedDefinition (details, kind);
    std::unique_ptr<XBaseObject> object;

    // Control-logic blocks are described by the DSP module definition class too.
    if (kind == blockKind && dynamic_cast<XDSPModuleDefinition*> (definition) != nullptr)
        object = XBaseObject::XcreateObject (definition->XgetID(), container);
    else if (kind == systemComponentKind && dynamic_cast<XSystemComponentDefinition*> (definition) != nullptr)
        object = XBaseObject::XcreateObject (definition->XgetID(), container);

    if (object != nullptr)
        placeDroppedObject (std::move (object), *definition, details.localPosition);
}
