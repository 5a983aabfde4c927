/*
 * Turns what is dropped or pasted on the schematic into placed blocks. Library items go through
 * the shared schematic drop of the base editor, while a single dragged panel control takes its own
 * path, which picks a block type from the control's range and binds the new block to the control's
 * parameter. The control path and every paste end in XdropOrPasteComponentToContainer, which
 * prepares the object before the base stores it.
 */
#include "gui/editors/XControlSchematicEditor.h"

#include "containers/XBaseContainer.h"
#include "controllogic/XCTLIOModuleComponent.h"
#include "controllogic/XCTLModuleComponent.h"
#include "foundation/XGridSnapping.h"
#include "foundation/XLog.h"
#include "foundation/XTextLookup.h"
#include "gui/canvas/CanvasDragState.h"
#include "gui/views/XGUIControlComponent.h"
#include "gui/widgets/XDragAndDropData.h"
#include "model/XConnectivityObjectDefinition.h"
#include "model/XDSPModuleDefinition.h"
#include "model/XDSPParameterID.h"
#include "panels/XControlBaseComponent.h"

namespace
{
    constexpr int deviceElementRow = 132;

    /** The panel control a drag carries when it carries exactly one; null otherwise. */
    XControlBaseComponent* findSingleDraggedControl (const juce::var& description)
    {
        // The drag carries the widget, but range and binding belong to its data model, hence the
        // two casts further down. A drag of two or more controls yields null, since one block
        // stands for one parameter.
        auto* dragged = CanvasDragState::findDraggedComponents (description);

        if (dragged == nullptr || dragged->size() != 1)
            return nullptr;

        auto* widget = dynamic_cast<XGUIControlComponent*> (dragged->getFirst());
        return widget != nullptr ? dynamic_cast<XControlBaseComponent*> (widget->XgetDataModel()) : nullptr;
    }
}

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

    // The points are rebuilt before placeWithinCanvas, so the block is complete when it is
    // positioned and handed to the base.
    if (auto* block = dynamic_cast<XCTLModuleComponent*> (object.get()))
        block->XreConstructIOPointsFromDefinition();

    if (auto* sizable = dynamic_cast<XSizableComponent*> (object.get()))
        placeWithinCanvas (*sizable);

    return XBaseEditor::XdropOrPasteComponentToContainer (object);
}

bool XControlSchematicEditor::isInterestedInDragSource (const SourceDetails& details)
{
    if (acceptsSchematicDrop (details, blockKind))
        return true;

    // Only the number of components is checked here. Whether the one component is a control bound
    // to a single parameter is tested by dropControl, which ignores the drop otherwise.
    auto* dragged = CanvasDragState::findDraggedComponents (details.description);
    return isEditable() && isModifiable() && dragged != nullptr && dragged->size() == 1;
}

void XControlSchematicEditor::itemDropped (const SourceDetails& details)
{
    auto* data = XDragAndDropData::fromDescription (details.description);

    if (data != nullptr && data->XgetKind() == controlsKind)
        dropControl (details);
    else
        dropSchematicObject (details, blockKind);
}

void XControlSchematicEditor::dropControl (const SourceDetails& details)
{
    auto* shownContainer = dynamic_cast<XBaseObject*> (getShownContainer());
    auto* control = findSingleDraggedControl (details.description);

    // The test for exactly one bound parameter also covers the dereference of XgetFirstParameterID
    // below.
    if (! isEditable() || ! isModifiable() || shownContainer == nullptr || control == nullptr
        || control->getBoundParameterCount() != 1)
        return;

    // The binary test comes first, so a binary parameter never reaches the range test. A control
    // from 0 to 1, or from 3 to 4, spans 1 and gives a logic block; one from 0 to 100 gives a
    // numeric block. The maximum is widened before the subtraction, so that a very wide range does
    // not overflow.
    const int type = control->XisBinaryParameter() ? binaryIOBlock
                   : ((juce::int64) control->XgetMaximumValue() - control->XgetMinimumValue() == 1 ? logicIOBlock
                                                                                                  : numericIOBlock);

    XnotifySelectionChanged();
    XclearSelection();
    // Switched on only while the new block is placed. There must be no return before it is
    // switched off again below, even when no block could be made.
    XguiAutoSelectNewComponentRequestHandler (true);

    std::unique_ptr<XBaseObject> object = XBaseObject::XcreateObject (type, shownContainer);

    if (auto* block = dynamic_cast<XCTLIOModuleComponent*> (object.get()))
    {
        // The chain stops at the first failure, so XgetBinding is used only once the binding has
        // been set.
        if (block->XsetRangeFromControl (control) && block->XsetBindingFromParameterID (*control->XgetFirstParameterID())
            && control->getControlDescription().isNotEmpty())
            block->XgetBinding()->setDescriptionName (control->getControlDescription());

        block->XsetName (XTextLookup::XgetInstance().XgetGUIText (deviceElementRow));

        int x = details.localPosition.x, y = details.localPosition.y;
        XUtility::XsnapPointToGrid (x, y);
        // The position is set before the hand-over, because block points into object and the call
        // below may take that object away.
        block->setPosition (x, y);

        // A refused block goes with the pointer.
        XdropOrPasteComponentToContainer (object);
    }

    XguiAutoSelectNewComponentRequestHandler (false);
    XrefreshPropertySheet (isEditable());

    if (isShowing())
        grabKeyboardFocus();
}
