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
    return acceptsSchematicDrop (details, blockKind);
}

void XControlSchematicEditor::itemDropped (const SourceDetails& details)
{
    dropSchematicObject (details, blockKind);
}
