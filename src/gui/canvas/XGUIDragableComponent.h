#pragma once

#include "gui/canvas/XGUIExpandableComponent.h"

/**
    A canvas object the user can also operate and drag away: the base of the
    control widgets and drawing items of the panels.

    The operating mode decides where gestures go. In design mode (0) they
    select, move and resize as on every sizable object. In operating mode (1)
    they go to the widget itself (the xcontrol hooks, empty here), and a press
    also tells the listeners; with Ctrl held they act as in design mode. The
    menu button never operates a widget: in every mode its press selects the
    component and opens its menu, and child widgets pass such a press on
    (isMenuClick, XhandleChildMouseEvent). In any other mode a drag takes this
    component and the rest of the selection off the canvas
    (XstartSelectionDrag), for another display to take.

    Message thread only.
*/
class XGUIDragableComponent : public XGUIExpandableComponent,
                              public juce::DragAndDropContainer
{
public:
    explicit XGUIDragableComponent (XComponent* dataModel) : XGUIExpandableComponent (dataModel) {}

    /** A child widget's mouse event, by kind: 0 up, 1 down, 2 double click,
        3 drag; handled as the component's own design gestures. */
    void XhandleChildMouseEvent (int kind, const juce::MouseEvent& event) override;

    // The widget's own handling of gestures in operating mode; nothing here.
    virtual void xcontrolMouseDown (const juce::MouseEvent& event);
    virtual void xcontrolMouseUp (const juce::MouseEvent& event);
    virtual void xcontrolMouseDoubleClick (const juce::MouseEvent& event);
    virtual void xcontrolMouseDrag (const juce::MouseEvent& event);

    /** A double click on a child in design mode (a label edits its text); nothing here. */
    virtual void XchildDoubleClickInDesign (const juce::MouseEvent& event);

    /** Whether a press asks for the component's menu (the right button). */
    static bool isMenuClick (const juce::MouseEvent& event) noexcept;

    /** Starts one drag (payload kind 7) of this component and every other
        selected one (the listeners add them). Does nothing while a drag
        started here has not been released. */
    void XstartSelectionDrag();

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;

protected:
    /** Whether a gesture operates the component: operating mode, no Ctrl, not the menu button. */
    bool operatesWith (const juce::MouseEvent& event) const;

    /** Tells the listeners that the user operates this component (its own press in
        operating mode, or what a subclass counts as operating it): the display ends a
        selection of other components. */
    void announceOperating();
};
