/*
 * Turns mouse gestures on a point of a graph into calls on the owner. setCentre and setEnlarged
 * fix the geometry through updateBounds, while hitTest, paint and mouseDown measure from the same
 * local centre and handle offset. A press records which part was hit; mouseDrag gives pixel
 * distances to the drag helper, and they come back through XfilteredMouseEvent, which scales them
 * and calls the owner. A release ends the drag, clears the press state and then tells the owner.
 */
#include "gui/views/XControlGraphThumb.h"
#include "gui/widgets/TextFitting.h"

#include "foundation/XLog.h"
#include "gui/canvas/XGUIStyle.h"
#include "gui/views/ControlGraphThumbOwner.h"

#include <utility>

namespace
{
    enum ThumbAction { pressAction = 0, releaseAction = 1, dragAction = 2 };

    constexpr int plainWidth = 40;
    constexpr int enlargedWidth = 42;
    // Half of this is 100; a handle at the largest offset, 85, with its radius of 10 ends at 95,
    // so its disc still fits.
    constexpr int enlargedWidthWithHandles = 200;
    // The grab radius of the point and of each handle. A handle is drawn with a radius of 10, so
    // it can be caught well outside its disc.
    constexpr float reach = 20.0f;
    constexpr float pointDiameter = 40.0f;
    constexpr float handleDiameter = 20.0f;

    const juce::Colour pointColour = juce::Colour (0xFFFFA500).withAlpha (0.7f);

    juce::String captionFor (int thumbType)
    {
        if (thumbType == 4)
            return "Angle";

        return thumbType == 3 || thumbType == 5 ? "Bandwidth" : juce::String();
    }

    int handleOffsetFor (double value)
    {
        // The cast drops the fraction: 0 gives 30, 0.5 gives 57 (from 57.5) and 1 gives 85.
        // XfilteredMouseEvent uses the same 30 and 55 to get back to a value, so change them
        // together.
        return (int) (value * 55.0 + 30.0);
    }
}

XControlGraphThumb::XControlGraphThumb (int type, ControlGraphThumbOwner* ownerToUse, bool isReadOnly,
                                        int itemIndex, juce::uint8 bandIndex)
    : thumbType (type), item (itemIndex), band (bandIndex), caption (captionFor (type)),
      owner (ownerToUse), readOnly (isReadOnly)
{
    // A JUCE drawable ignores the mouse and paints unclipped by default; both are switched here.
    setInterceptsMouseClicks (true, false);
    setPaintingIsUnclipped (false);

    updateBounds();

    if (! isValidType())
    {
        XUtility::XlogMessage (XUtility::XlogError, "XControlGraphThumb->XControlGraphThumb: Invalid thumb type!");
        return;
    }

    updateCursor();
}

void XControlGraphThumb::updateCursor()
{
    using C = juce::MouseCursor;

    if (readOnly)
    {
        auto* stop = XGUIStyle::getStopCursor();
        setMouseCursor (stop != nullptr ? *stop : C (C::NormalCursor));
    }
    else if (thumbType == 0)
    {
        setMouseCursor (C::UpDownResizeCursor);
    }
    else if (thumbType == 2 || thumbType == 3)
    {
        setMouseCursor (C::UpDownLeftRightResizeCursor);
    }
    else
    {
        setMouseCursor (C::LeftRightResizeCursor);
    }
}

//==============================================================================
void XControlGraphThumb::setCentre (int x, int y)
{
    centreX = x;
    centreY = y;
    updateBounds();
}

void XControlGraphThumb::setEnlarged (bool shouldBeEnlarged)
{
    enlarged = shouldBeEnlarged;
    width = enlarged ? (hasHandles() ? enlargedWidthWithHandles : enlargedWidth) : plainWidth;
    updateBounds();
    repaint();
}

void XControlGraphThumb::setBandwidthValue (double value)
{
    if (! hasHandles())
        return;

    bandwidthValue = value;

    if (std::exchange (handleOffset, handleOffsetFor (value)) != handleOffset)
        repaint();
}

void XControlGraphThumb::updateBounds()
{
    // Centre (100, 50) at the plain size gives the rectangle (80, 30, 40, 40). The halves are
    // whole numbers here and in getLocalCentre, which keeps the local centre on (centreX,
    // centreY).
    const juce::Parallelogram<float> wanted (
        juce::Rectangle<int> (centreX - width / 2, centreY - height / 2, width, height).toFloat());

    if (getRectangle() != wanted)
        setRectangle (wanted);
}

juce::Point<float> XControlGraphThumb::getLocalCentre() const
{
    return { (float) (width / 2), (float) (height / 2) };
}

juce::Point<float> XControlGraphThumb::getHandleCentre (bool left) const
{
    return getLocalCentre() + juce::Point<float> ((float) (left ? -handleOffset : handleOffset), 0.0f);
}

bool XControlGraphThumb::isNear (juce::Point<float> point, juce::Point<float> target) const
{
    return point.getDistanceFrom (target) <= reach;
}

//==============================================================================
bool XControlGraphThumb::hitTest (int x, int y)
{
    const juce::Point<float> point ((float) x, (float) y);

    if (! enlarged)
        return point.getDistanceFrom (getLocalCentre()) <= (float) height / 2.0f;

    // The gaps between the point and its handles do not count as hits, so a click there reaches
    // what lies beneath this wide component.
    return isNear (point, getLocalCentre())
        || (hasHandles() && (isNear (point, getHandleCentre (true)) || isNear (point, getHandleCentre (false))));
}

void XControlGraphThumb::paint (juce::Graphics& g)
{
    if (! enlarged)
        return;

    const auto centre = getLocalCentre();
    // While a handle is dragged the point keeps its normal colour; the pressed colour is for a
    // press on the point itself.
    g.setColour (pressed && ! handleDrag ? ControlThumbDrag::getPressedColour (dragScale) : pointColour);
    g.fillEllipse (juce::Rectangle<float> (pointDiameter, pointDiameter).withCentre (centre));

    if (! hasHandles())
        return;

    g.setColour (pointColour);

    for (bool left : { true, false })
        g.fillEllipse (juce::Rectangle<float> (handleDiameter, handleDiameter).withCentre (getHandleCentre (left)));

    // The caption sits under the right-hand handle, on a plate of its own: the
    // graph's lines and curves do not run through it.
    const auto right = getHandleCentre (false);
    // With a height of 40 the plate covers y 30 to 40, just below the handle disc, which ends at
    // 30.
    const auto captionArea = juce::Rectangle<float> (60.0f, 10.0f).withCentre ({ right.x, (float) height - 5.0f });
    g.setColour (juce::Colours::black);
    g.fillRect (captionArea);
    g.setColour (juce::Colours::white);
    g.setFont (10.0f);
    TextFitting::draw (g, caption, captionArea, juce::Justification::centred);
}

//==============================================================================
void XControlGraphThumb::mouseDown (const juce::MouseEvent& event)
{
    if (owner == nullptr || readOnly || ! isValidType())
        return;

    dragScale = ControlThumbDrag::getScaleForClicks (event.getNumberOfClicks());

    if (! event.mods.isLeftButtonDown())
        return;

    // The reach areas can overlap, and the point wins. At offset 30 a press 15 pixels right of the
    // centre is 15 from both the point and the handle, and takes the point.
    const bool pointPressed = ! hasHandles() || isNear (event.position, getLocalCentre());
    const bool onLeftHandle = ! pointPressed && isNear (event.position, getHandleCentre (true));
    const bool onRightHandle = ! pointPressed && ! onLeftHandle && isNear (event.position, getHandleCentre (false));

    if (! (pointPressed || onLeftHandle || onRightHandle))
        return;

    drag.begin();
    handleDrag = ! pointPressed;
    leftHandle = onLeftHandle;
    // The offset is kept as it was at the press, because the drag distances count from there while
    // handleOffset may change during the drag.
    handleStartOffset = handleOffset;

    pressed = true;
    // Raised over its siblings without taking the keyboard focus.
    toFront (false);
    repaint();

    // Last: the owner may rebuild its thumbs, this one among them.
    if (pointPressed)
        owner->XgraphThumbAction (pressAction, thumbType, item, band, centreX, centreY);
}

void XControlGraphThumb::mouseDrag (const juce::MouseEvent& event)
{
    if (owner == nullptr || readOnly || ! event.mods.isLeftButtonDown() || ! pressed)
        return;

    // The distance from the press point, not from the previous event.
    const auto offset = event.position - event.mouseDownPosition;
    drag.move (juce::roundToInt (offset.x), juce::roundToInt (offset.y));
}

void XControlGraphThumb::XfilteredMouseEvent (int eventKind, int dx, int dy, int, int)
{
    // Comes before the early returns, so a delivery is acknowledged even when it is then ignored.
    drag.delivered();

    if (owner == nullptr || readOnly || eventKind != ControlThumbDrag::moveAction)
        return;

    // A drag of 40 pixels at scale 8 reaches the owner as 5.
    const double scaledX = (double) dx / dragScale, scaledY = (double) dy / dragScale;

    if (handleDrag)
    {
        const auto value = (scaledX * (leftHandle ? 1.0 : -1.0) + handleStartOffset - 30.0) / 55.0;
        // The pointer can travel beyond the offsets that stand for 0 and 1, hence the limit.
        owner->XgraphThumbValueChanged (thumbType, item, band, juce::jlimit (0.0, 1.0, value));
    }
    else
    {
        owner->XgraphThumbAction (dragAction, thumbType, item, band, scaledX, scaledY);
    }
}

void XControlGraphThumb::mouseUp (const juce::MouseEvent& event)
{
    if (owner == nullptr || ! pressed || ! event.mods.isLeftButtonDown())
        return;

    // Taken before drag.end(), since the thumb may be deleted during that call; no member may be
    // touched after it until this is checked.
    const SafePointer<XControlGraphThumb> self (this);
    drag.end();

    if (self == nullptr)
        return;

    pressed = false;
    handleDrag = false;
    dragScale = 1;
    repaint();
    // Comes last, after the state is reset. A handle drag is also closed with this action,
    // although its press was not reported.
    owner->XgraphThumbAction (releaseAction, thumbType, item, band, 0.0, 0.0);
}
