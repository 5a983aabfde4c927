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
