#include "gui/canvas/CanvasDragState.h"

juce::Array<XGUIComponent*>& CanvasDragState::getDraggedComponents()
{
    static juce::Array<XGUIComponent*> components;
    return components;
}

bool& CanvasDragState::componentDragInProgress()
{
    static bool inProgress = false;
    return inProgress;
}
