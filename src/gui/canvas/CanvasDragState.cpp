/*
 * Keeps the state of a drag in function-local statics, handed out by reference so that callers
 * read and write the same lists and flags. For a component drag the payload carries the address of
 * the shared list, and the drop side gets that list back from it. Nothing here empties a list or
 * resets a flag; callers do that.
 */
#include "gui/canvas/CanvasDragState.h"

#include "gui/widgets/XDragAndDropData.h"

juce::Array<XGUIComponent*>& CanvasDragState::getDraggedComponents()
{
    static juce::Array<XGUIComponent*> components;
    return components;
}

juce::var CanvasDragState::describeDraggedComponents()
{
    auto* payload = new XDragAndDropData (componentsDragKind);
    payload->XsetObject (&getDraggedComponents());
    return juce::var (payload);
}

const juce::Array<XGUIComponent*>* CanvasDragState::findDraggedComponents (const juce::var& dragDescription)
{
    auto* data = XDragAndDropData::fromDescription (dragDescription);

    // The kind must be tested first, since the static_cast below checks nothing at run time.
    if (data == nullptr || data->XgetKind() != componentsDragKind)
        return nullptr;

    return static_cast<const juce::Array<XGUIComponent*>*> (data->XgetObject());
}

bool& CanvasDragState::componentDragInProgress()
{
    static bool inProgress = false;
    return inProgress;
}

juce::Array<XGUIIO*>& CanvasDragState::getDraggedPins()
{
    static juce::Array<XGUIIO*> pins;
    return pins;
}

juce::Array<XGUIIO*>& CanvasDragState::getHighlightedPins()
{
    static juce::Array<XGUIIO*> pins;
    return pins;
}

bool& CanvasDragState::pinDragInProgress()
{
    static bool inProgress = false;
    return inProgress;
}

bool& CanvasDragState::bendDragInProgress()
{
    static bool inProgress = false;
    return inProgress;
}

bool& CanvasDragState::cablePressInProgress()
{
    static bool inProgress = false;
    return inProgress;
}
