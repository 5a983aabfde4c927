#pragma once

#include "gui/views/ControlThumbDrag.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ControlGraphThumbOwner;

/**
    A draggable point of a graph widget (a band's gain and frequency, a
    crossover or filter frequency), of one of the thumb types 0 to 5 the
    graph widget gives meaning to. Types 3 to 5 carry two side handles that
    set the band's bandwidth (3, 5) or angle (4): the handle offset from the
    centre is (int) (value × 55 + 30) pixels.

    It never changes a value itself: a press on the point, its drags and
    the release become the owner's XgraphThumbAction (0 with the centre as
    drag origin, 2 with the distances from the press point divided by the
    drag scale, 1); a drag of a side handle becomes XgraphThumbValueChanged
    with the new value, 0 to 1. The drag scale follows the click count (1,
    8, 16); drags travel through the shared mouse filter (ControlThumbDrag).

    Not selected it is a 40 × 40 circle that draws nothing (the widget draws
    the point); selected (enlarged) it is 42 wide, or 200 with its handles,
    and draws its discs and the handles' caption. A read-only thumb shows
    the stop cursor and takes no action.

    A child of the graph widget, which places and deletes it, possibly while
    it is pressed. A type outside 0 to 5 is logged and the thumb ignores the
    mouse. Message thread only.
*/
class XControlGraphThumb final : public XMouseFilterEventListener,
                                 public juce::DrawableRectangle
{
public:
    XControlGraphThumb (int thumbType, ControlGraphThumbOwner* owner, bool readOnly, int item, juce::uint8 band);

    /** Centres the thumb on (x, y) of the owner. */
    void setCentre (int x, int y);

    /** Selected: wider, with its discs drawn. */
    void setEnlarged (bool shouldBeEnlarged);

    /** Types 3 to 5: the handle value, 0 to 1, which places the handles. */
    void setBandwidthValue (double value);

    int getThumbType() const noexcept           { return thumbType; }
    int getHandleOffset() const noexcept        { return handleOffset; }
    bool isEnlarged() const noexcept            { return enlarged; }
    bool isPressed() const noexcept             { return pressed; }
    int getDragScale() const noexcept           { return dragScale; }

    //==============================================================================
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

    /** A drag move (ControlThumbDrag::moveAction) for the owner. */
    void XfilteredMouseEvent (int eventKind, int dx, int dy, int unused1, int unused2) override;

private:
    bool isValidType() const noexcept            { return thumbType >= 0 && thumbType <= 5; }
    bool hasHandles() const noexcept             { return thumbType >= 3 && thumbType <= 5; }
    juce::Point<float> getLocalCentre() const;
    juce::Point<float> getHandleCentre (bool left) const;
    bool isNear (juce::Point<float> point, juce::Point<float> target) const;
    void updateBounds();
    void updateCursor();

    const int thumbType;
    const int item;
    const juce::uint8 band;
    const juce::String caption;
    ControlGraphThumbOwner* owner;
    int centreX = 0, centreY = 0;
    int width = 40, height = 40;
    bool pressed = false;
    bool enlarged = false;
    double bandwidthValue = 0.0;
    int handleOffset = 50;
    bool handleDrag = false;
    int handleStartOffset = 0;
    bool leftHandle = false;
    int dragScale = 1;
    bool readOnly;
    ControlThumbDrag drag { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XControlGraphThumb)
};
