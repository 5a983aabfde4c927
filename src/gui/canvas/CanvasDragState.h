#pragma once

#include <juce_core/juce_core.h>

class XGUIComponent;

/**
    What a drag off the canvas carries: the process-wide list of dragged
    components and the flag that keeps a second drag from starting before the
    first one's button is released. One drag at a time; message thread only.
*/
namespace CanvasDragState
{
    /** The kind of drag payload that holds the dragged components. */
    constexpr int componentsDragKind = 7;

    juce::Array<XGUIComponent*>& getDraggedComponents();
    bool& componentDragInProgress();
}
