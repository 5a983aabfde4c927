#pragma once

#include "gui/canvas/XGUIComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The small square handle a selected object shows: at the corners of a
    selected component (resize) and on the selected bends of a cable (move).
    It does nothing by itself: left-button presses, drags and releases become
    calls of its owner's XperformThumbAction with action 0 (start), 2 (moved
    by the distance from the press point, each rounded to a whole pixel) and
    1 (end), each with the thumb's type and tag. Other buttons are ignored.

    The thumb is a child of the editor's canvas, not of its owner; the owner
    makes it, places it and deletes it. The owner is held weakly: a thumb
    whose owner has gone ignores every gesture. Message thread only.
*/
class XGUIThumb final : public juce::DrawableRectangle
{
public:
    /** The roles, each with its mouse cursor. */
    enum ThumbType
    {
        topLeft = 0, topRight = 1, bottomLeft = 2, bottomRight = 3,
        leftRight = 4, upDown = 5, move = 6, pointingHand = 17
    };

    enum Action { start = 0, end = 1, moveBy = 2 };

    /** A thumb at (0, 0) of the given size and fill, with the cursor of its
        type (the default cursor for a type without one); the tag is -1. */
    XGUIThumb (int thumbType, juce::Colour fillColour, int width, int height, XGUIComponent* owner);

    /** Moves the square's top left corner to (x, y) of the parent. */
    void XsetThumbPosition (int x, int y);

    /** A number handed back unchanged with every action (a cable's bend index). */
    void setTag (int newTag) noexcept           { tag = newTag; }
    int getTag() const noexcept                 { return tag; }
    int getThumbType() const noexcept           { return thumbType; }

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    void tellOwner (int action, double dx, double dy);

    const int thumbType;
    juce::WeakReference<XGUIComponent> owner;
    const int thumbWidth;
    const int thumbHeight;
    int tag = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XGUIThumb)
};
