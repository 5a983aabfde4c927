#pragma once

#include <juce_core/juce_core.h>

class XGUIComponent;
class XGUIIO;

/**
    What a drag off the canvas carries: the process-wide list of dragged
    components and the flag that keeps a second drag from starting before the
    first one's button is released; for a pin drag, the dragged pins, the
    partner pins lit while the drag hovers over a target, and its own flag;
    the flags of a bend drag on a cable.
    One drag at a time; message thread only.
*/
namespace CanvasDragState
{
    /** The kind of drag payload that holds the dragged components. */
    constexpr int componentsDragKind = 7;

    /** The payload of a drag of canvas components (controls and drawing items
        dragged off a panel or display, to another panel, a control schematic
        or a control): an XDragAndDropData of componentsDragKind whose object
        is the list getDraggedComponents, the pressed component first. */
    juce::var describeDraggedComponents();

    /** The components such a payload carries; null for any other drag. The
        list stays valid while the drag lasts. */
    const juce::Array<XGUIComponent*>* findDraggedComponents (const juce::var& dragDescription);

    /** The kind of drag payload that holds the dragged pins. */
    constexpr int pinsDragKind = 8;

    juce::Array<XGUIComponent*>& getDraggedComponents();
    bool& componentDragInProgress();

    juce::Array<XGUIIO*>& getDraggedPins();
    juce::Array<XGUIIO*>& getHighlightedPins();
    bool& pinDragInProgress();

    /** A cable's bend is being dragged, resp. a press on a cable is held. */
    bool& bendDragInProgress();
    bool& cablePressInProgress();
}
