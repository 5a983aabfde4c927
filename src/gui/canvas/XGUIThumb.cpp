/*
 * Draws a filled rectangle of fixed size and reports left-button gestures on it to its owner. The
 * three mouse handlers all end in tellOwner, which adds the thumb's type and tag. No handler moves
 * the rectangle: it changes place only through XsetThumbPosition, so the response to a drag is up
 * to the owner.
 */
#include "gui/canvas/XGUIThumb.h"

namespace
{
    juce::MouseCursor::StandardCursorType cursorFor (int thumbType)
    {
        using C = juce::MouseCursor;

        switch (thumbType)
        {
            case XGUIThumb::topLeft:        return C::TopLeftCornerResizeCursor;
            case XGUIThumb::topRight:       return C::TopRightCornerResizeCursor;
            case XGUIThumb::bottomLeft:     return C::BottomLeftCornerResizeCursor;
            case XGUIThumb::bottomRight:    return C::BottomRightCornerResizeCursor;
            case XGUIThumb::leftRight:      return C::LeftRightResizeCursor;
            case XGUIThumb::upDown:         return C::UpDownResizeCursor;
            case XGUIThumb::move:           return C::UpDownLeftRightResizeCursor;
            case XGUIThumb::pointingHand:   return C::PointingHandCursor;
            default:                        return C::ParentCursor;
        }
    }
}

XGUIThumb::XGUIThumb (int type, juce::Colour fillColour, int width, int height, XGUIComponent* ownerToTell)
    : thumbType (type), owner (ownerToTell), thumbWidth (width), thumbHeight (height)
{
    setFill (fillColour);
    // A JUCE drawable lets mouse clicks through by default; without this the handlers below would
    // not be called.
    setInterceptsMouseClicks (true, true);
    setRectangle (juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height));
    setMouseCursor (cursorFor (type));
}

void XGUIThumb::XsetThumbPosition (int x, int y)
{
    const juce::Parallelogram<float> wanted (juce::Rectangle<int> (x, y, thumbWidth, thumbHeight).toFloat());

    if (getRectangle() != wanted)
        setRectangle (wanted);
}

void XGUIThumb::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isLeftButtonDown())
        tellOwner (start, 0.0, 0.0);
}

void XGUIThumb::mouseDrag (const juce::MouseEvent& event)
{
    if (event.mods.isLeftButtonDown())
    {
        // Both points are in the thumb's current coordinates, so the difference is the whole
        // distance since the press, not a step since the last drag, even if the thumb has moved
        // meanwhile; 10.6 across is reported as 11.
        const auto offset = event.position - event.mouseDownPosition;
        tellOwner (moveBy, (double) juce::roundToInt (offset.x), (double) juce::roundToInt (offset.y));
    }
}

void XGUIThumb::mouseUp (const juce::MouseEvent& event)
{
    // JUCE still reports the released button in mouseUp, so this holds at the end of a left drag.
    if (event.mods.isLeftButtonDown())
        tellOwner (end, 0.0, 0.0);
}

// The owner may delete this thumb while it handles the action: nothing of
// the thumb is touched after the call.
void XGUIThumb::tellOwner (int action, double dx, double dy)
{
    if (auto* target = owner.get())
        target->XperformThumbAction (thumbType, action, dx, dy, tag);
}
