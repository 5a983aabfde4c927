/*
 * Passes moves on to a thumb between begin and end and ignores moves outside that span. The
 * waiting flag and its coordinates copy the last move posted to the filter; delivered clears the
 * flag, so end can tell whether that move is still owed.
 */
#include "gui/views/ControlThumbDrag.h"

#include <utility>

ControlThumbDrag::~ControlThumbDrag()
{
    if (! active)
        return;

    // The thumb is being destroyed, so a waiting move is dropped here and not handed over as in
    // end.
    auto* filter = XMouseMoveEventFilter::XgetInstance();
    filter->XcancelPendingEvent();
    filter->XremoveListener (&thumb);
}

void ControlThumbDrag::begin()
{
    XMouseMoveEventFilter::XgetInstance()->XaddListener (&thumb);
    active = true;
    firstMove = true;
    waiting = false;
}

void ControlThumbDrag::move (int dx, int dy)
{
    if (! active)
        return;

    // The flag is cleared before the call, and no member is touched after it.
    if (std::exchange (firstMove, false))
    {
        thumb.XfilteredMouseEvent (moveAction, dx, dy, 0, 0);
        return;
    }

    waiting = true;
    waitingX = dx;
    waitingY = dy;
    XMouseMoveEventFilter::XgetInstance()->XpostMouseEvent (moveAction, dx, dy, 0, 0);
}

void ControlThumbDrag::end()
{
    if (! active)
        return;

    auto* filter = XMouseMoveEventFilter::XgetInstance();
    // Without this the filter could deliver the same move again after the direct call below.
    filter->XcancelPendingEvent();
    filter->XremoveListener (&thumb);
    active = false;

    // Last: the thumb's owner may delete the thumb, and this with it.
    if (std::exchange (waiting, false))
        thumb.XfilteredMouseEvent (moveAction, waitingX, waitingY, 0, 0);
}

//==============================================================================
int ControlThumbDrag::getScaleForClicks (int numberOfClicks) noexcept
{
    // Two clicks give 8 and three give 16.
    return numberOfClicks >= 2 ? 8 * numberOfClicks - 8 : 1;
}

juce::Colour ControlThumbDrag::getPressedColour (int dragScale) noexcept
{
    if (dragScale <= 1)
        return juce::Colour (0xFFFFC0CB).withAlpha (0.4f);

    return juce::Colours::red.withAlpha (dragScale <= 8 ? 0.3f : 0.5f);
}
