#pragma once

#include <juce_core/juce_core.h>

class XGUIComponent;

/**
    How a canvas object reports what the user wants to the display or editor
    that shows it. The canvas object never changes the selection, the model
    structure or the undo stack itself; the listener carries its requests out.

    An argument called object is the canvas object that raises the call. Pins
    and cables wrap their select requests between XguiSelectionChangeBeginHandler
    and XguiSelectionChangeEndHandler; components send bare requests.

    Implemented by the displays and editors, which register with every canvas
    object they show. Called on the message thread, last registered listener
    first; a listener may remove itself while it is called.
*/
class XGUIComponentListener
{
public:
    virtual ~XGUIComponentListener() = default;

    /** Whether the next object added to the display becomes selected. */
    virtual void XguiAutoSelectNewComponentRequestHandler (bool shouldSelect) = 0;

    /** True opens one undo step that collects every following change; false closes it. */
    virtual void XguiMultiObjectUndoRequestHandler (bool shouldOpen) = 0;

    //==============================================================================
    virtual void XguiSelectionChangeBeginHandler() = 0;

    /** Editors refresh the property display with the selection. */
    virtual void XguiSelectionChangeEndHandler() = 0;

    //==============================================================================
    // Component selection: remove, make the single selection, add, toggle.
    virtual void XguiComponentDeSelectRequestHandler (XGUIComponent* object) = 0;
    virtual void XguiComponentSelectRequestHandler (XGUIComponent* object) = 0;
    virtual void XguiComponentMultipleSelectRequestHandler (XGUIComponent* object) = 0;
    virtual void XguiComponentToggleSelectRequestHandler (XGUIComponent* object) = 0;

    // The same for the pin selection.
    virtual void XguiIODeSelectRequestHandler (XGUIComponent* object) = 0;
    virtual void XguiIOSelectRequestHandler (XGUIComponent* object) = 0;
    virtual void XguiIOMultipleSelectRequestHandler (XGUIComponent* object) = 0;
    virtual void XguiIOToggleSelectRequestHandler (XGUIComponent* object) = 0;

    // The same for the cable selection.
    virtual void XguiLinkDeSelectRequestHandler (XGUIComponent* object) = 0;
    virtual void XguiLinkSelectRequestHandler (XGUIComponent* object) = 0;
    virtual void XguiLinkMultipleSelectRequestHandler (XGUIComponent* object) = 0;
    virtual void XguiLinkToggleSelectRequestHandler (XGUIComponent* object) = 0;

    /** A cable end became selected: the cable's ends follow the next move. */
    virtual void XguiLinkStartEndSelectRequestHandler (XGUIComponent* object) = 0;

    /** Both ends of the cable are unselected again. */
    virtual void XguiLinkStartEndDeSelectRequestHandler (XGUIComponent* object) = 0;

    //==============================================================================
    /** A double click: opens what the component stands for. */
    virtual void XguiComponentOpenRequestHandler (XGUIComponent* object) = 0;

    /** Opens a page of the device's project: 0 web interface, 1 scheduler,
        2 universal controller, 3 and 4 an attached touch panel's design (4
        the built-in one; the asking block names the panel while the request
        is handled), 5 the CAN bus controller. */
    virtual void XguiComponentPageRequestHandler (XGUIComponent* object, int kind) = 0;

    virtual void XguiComponentEditRequestHandler (XGUIComponent* object) = 0;

    // The object is leaving the canvas: drop it from the selection lists.
    virtual void XguiComponentRemovedHandler (XGUIComponent* object) = 0;
    virtual void XguiIORemovedHandler (XGUIComponent* object) = 0;
    virtual void XguiLinkRemovedHandler (XGUIComponent* object) = 0;

    /** A route request from a matrix point, in matrix coordinates. */
    virtual void XguiComponentDanteConnectionRequestHandler (XGUIComponent* pin, int x, int y) = 0;

    /** Finds the counterpart pin of a matrix point; null when there is none. */
    virtual void XguiComponentDanteLocateIOObjectRequestHandler (XGUIComponent* pin, int x, int y,
                                                                 XGUIComponent*& counterpart) = 0;

    virtual void XguiRepaintRequestHandler() = 0;

    /** At the start of a component drag: appends every selected component
        that the list does not hold yet. */
    virtual void XguiCollectSelectedComponentsHandler (juce::Array<XGUIComponent*>& components) = 0;

    /** A press on a component in operating mode. */
    virtual void XguiOperateModePressHandler (XGUIComponent* object) = 0;

    //==============================================================================
    // Moving the selection: begin, end and apply, move (and resize) by the
    // distance from the press point.
    virtual void XguiMoveBeginHandler() = 0;
    virtual void XguiMoveEndHandler() = 0;
    virtual void XguiMoveByHandler (int dx, int dy, int dw, int dh) = 0;

    //==============================================================================
    // Popup requests on the selection.
    virtual void XguiDeleteSelectionRequestHandler() = 0;
    virtual void XguiCopySelectionRequestHandler() = 0;
    virtual void XguiPasteRequestHandler() = 0;
    virtual void XguiBringToFrontRequestHandler() = 0;
    virtual void XguiSendToBackRequestHandler() = 0;
    virtual void XguiCopyValueToPresetRequestHandler (int presetIndex) = 0;
    virtual void XguiRemovePresetRequestHandler (int presetIndex) = 0;
};
