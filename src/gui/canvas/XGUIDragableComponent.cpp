/*
 * Sorts each mouse gesture on a canvas object into one of three paths: the widget's own hooks, the
 * base class's select, move and resize handling, or a drag of the whole selection. The object's
 * own gestures are sorted by operatesWith; those passed on from child widgets go by mode alone and
 * do not reach the xcontrol hooks. A selection drag sets a flag in CanvasDragState that a release,
 * direct or from a child, must clear before another can start.
 */
#include "gui/canvas/XGUIDragableComponent.h"

#include "gui/canvas/CanvasDragState.h"

namespace
{
    constexpr int designModeValue = 0;
    constexpr int operatingModeValue = 1;

    enum ChildMouseEvent { childUp = 0, childDown = 1, childDoubleClick = 2, childDrag = 3 };
}

bool XGUIDragableComponent::isMenuClick (const juce::MouseEvent& event) noexcept
{
    return event.mods.isPopupMenu();
}

// The menu button never operates: it selects and opens the menu in every mode.
bool XGUIDragableComponent::operatesWith (const juce::MouseEvent& event) const
{
    // Mode, Ctrl and button are read afresh from each event; nothing is remembered from the press.
    // This works on release too, as JUCE still reports the button that was held.
    return XgetOperatingMode() == operatingModeValue && ! event.mods.isCtrlDown() && ! isMenuClick (event);
}

void XGUIDragableComponent::announceOperating()
{
    callListeners ([this] (XGUIComponentListener& l) { l.XguiOperateModePressHandler (this); });
}

//==============================================================================
void XGUIDragableComponent::mouseDown (const juce::MouseEvent& event)
{
    if (XisSelected() && XgetOperatingMode() != operatingModeValue)
    {
        XGUISizableComponent::mouseDown (event);
    }
    else if (operatesWith (event))
    {
        // The widget handles the press first; the listeners hear of it afterwards.
        xcontrolMouseDown (event);
        announceOperating();
    }
    else
    {
        XGUISizableComponent::mouseDown (event);
    }
}

void XGUIDragableComponent::mouseUp (const juce::MouseEvent& event)
{
    // Cleared before the release is routed, so the next selection drag can start whichever path
    // takes this event.
    CanvasDragState::componentDragInProgress() = false;

    // The press has opened the menu already.
    if (operatesWith (event))
        xcontrolMouseUp (event);
    else
        XGUISizableComponent::mouseUp (event);
}

void XGUIDragableComponent::mouseDrag (const juce::MouseEvent& event)
{
    // In operating mode the base gets the drag only when Ctrl or the menu button kept it from the
    // widget. In a mode such as 2, repeated drag events all land in XstartSelectionDrag, which
    // acts on the first.
    if (operatesWith (event))
        xcontrolMouseDrag (event);
    else if (XgetOperatingMode() == designModeValue || XgetOperatingMode() == operatingModeValue)
        XGUISizableComponent::mouseDrag (event);
    else
        XstartSelectionDrag();
}

void XGUIDragableComponent::mouseDoubleClick (const juce::MouseEvent& event)
{
    // A double click with the menu button is dropped: neither the widget nor the base sees it.
    if (operatesWith (event))
        xcontrolMouseDoubleClick (event);
    else if (! isMenuClick (event))
        XGUISizableComponent::mouseDoubleClick (event);
}

void XGUIDragableComponent::XhandleChildMouseEvent (int kind, const juce::MouseEvent& event)
{
    const bool inDesign = XgetOperatingMode() == designModeValue;

    switch (kind)
    {
        case childUp:
            CanvasDragState::componentDragInProgress() = false;
            XGUISizableComponent::mouseUp (event);
            break;

        case childDown:
            XGUISizableComponent::mouseDown (event);
            break;

        case childDoubleClick:
            if (inDesign)
                XchildDoubleClickInDesign (event);
            else
                XGUISizableComponent::mouseDoubleClick (event);
            break;

        // Operating mode counts as "not design" here, so dragging a child then starts a selection
        // drag.
        case childDrag:
            if (inDesign)
                XGUISizableComponent::mouseDrag (event);
            else
                XstartSelectionDrag();
            break;

        default:
            break;
    }
}

void XGUIDragableComponent::xcontrolMouseDown (const juce::MouseEvent&) {}
void XGUIDragableComponent::xcontrolMouseUp (const juce::MouseEvent&) {}
void XGUIDragableComponent::xcontrolMouseDoubleClick (const juce::MouseEvent&) {}
void XGUIDragableComponent::xcontrolMouseDrag (const juce::MouseEvent&) {}
void XGUIDragableComponent::XchildDoubleClickInDesign (const juce::MouseEvent&) {}

//==============================================================================
void XGUIDragableComponent::XstartSelectionDrag()
{
    // Held by reference: setting it below changes the shared state, not a local copy.
    auto& inProgress = CanvasDragState::componentDragInProgress();

    if (inProgress)
        return;

    inProgress = true;

    auto& dragged = CanvasDragState::getDraggedComponents();
    // The list is shared and may still hold the last drag's components. This one goes in first,
    // then the listeners add the others.
    dragged.clear();
    dragged.add (this);
    callListeners ([&dragged] (XGUIComponentListener& l) { l.XguiCollectSelectedComponentsHandler (dragged); });

    // JUCE now repeats drag events every 50 ms even while the mouse rests, until the button is
    // released.
    juce::Desktop::getInstance().beginDragAutoRepeat (50);

    // The list must be complete before it is described. The empty image makes JUCE draw a snapshot
    // of this component, and the last argument lets the drag leave the window.
    startDragging (CanvasDragState::describeDraggedComponents(), this, juce::ScaledImage(), true);
}
