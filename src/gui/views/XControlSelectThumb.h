#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class XGUIDragableComponent;

/**
    A full-size overlay over a panel widget that takes every mouse event over
    it away from the widget's own controls. Three kinds:

    - blocking (white veil): the control cannot be operated; it swallows
      every click;
    - selection (orange wash): the widget is selected; presses, drags,
      releases and double clicks go to the owner's design gestures
      (XhandleChildMouseEvent kinds 1, 3, 0 and 2), so it is moved and opens
      its menu as in design mode. On an operating widget it takes only a
      press with Ctrl held (to toggle the selection or drag it away): any
      other press goes to the control beneath, which stays operable while
      selected;
    - design (transparent): the panel is being designed; it passes the mouse
      on as the selection overlay does and is where widgets are dropped to
      bind them: while an acceptable drop hovers it turns green.

    The owner makes, sizes (XsetOverlaySize) and deletes it; it is a child of
    the owner at (0, 0). Only control widgets accept drops: over another
    owner the design overlay refuses them. Message thread only.
*/
class XControlSelectThumb final : public juce::DrawableRectangle,
                                  public juce::DragAndDropTarget
{
public:
    enum Kind
    {
        blocking = 0,
        selection = 1,
        design = 2
    };

    XControlSelectThumb (int kind, XGUIDragableComponent& owner);

    /** Covers (0, 0, width, height) of the owner; the rectangle is replaced
        only when the size changed. */
    void XsetOverlaySize (int width, int height);

    int getKind() const noexcept                    { return kind; }
    bool isDropHighlighted() const noexcept         { return dropHighlight; }

    /** True for every point: a shown overlay receives the events over the
        widget; the selection wash of an operating widget only while Ctrl is
        held, as it is when a press arrives. */
    bool hitTest (int x, int y) override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;

    /** The design overlay of a control widget asks the widget whether it
        takes the drag, and turns green while it would. */
    bool isInterestedInDragSource (const SourceDetails& details) override;

    /** Binds the dropped widgets through the owner; the green goes. */
    void itemDropped (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;

private:
    void passToOwner (int childEventKind, const juce::MouseEvent& event);
    void setDropHighlight (bool shouldHighlight);
    juce::Colour getOverlayColour() const;

    const int kind;
    XGUIDragableComponent& owner;
    int width = 0, height = 0;
    bool dropHighlight = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XControlSelectThumb)
};
