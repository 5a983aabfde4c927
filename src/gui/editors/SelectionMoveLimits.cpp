/*
 * Holds a selection's bounds and trims requested moves and resizes to the canvas. The bounds must
 * be reset and then widened by the selected objects before clamp or allowsStep gives a meaningful
 * answer. In clamp the moves are settled first, because the later resize rules look at the trimmed
 * shift, and snapping comes last.
 */
#include "gui/editors/SelectionMoveLimits.h"

#include "foundation/XGridSnapping.h"

#include <juce_core/juce_core.h>

void SelectionMoveLimits::reset (int width, int height) noexcept
{
    canvasWidth = width;
    canvasHeight = height;
    left = width;
    top = height;
    right = 0;
    bottom = 0;
    largestWidthChange = 0;
    largestHeightChange = 0;
    smallestWidthChange = -width;
    smallestHeightChange = -height;
}

void SelectionMoveLimits::clamp (int& dx, int& dy, int& dw, int& dh) const noexcept
{
    const auto keepOnCanvas = [] (int& shift, int low, int high, int extent)
    {
        if (shift < 0 && low + shift < 0)
            shift = -low;
        else if (shift > 0 && high + shift > extent)
            shift = extent - high;
    };

    keepOnCanvas (dx, left, right, canvasWidth);
    keepOnCanvas (dy, top, bottom, canvasHeight);

    // The selection may not outgrow the canvas: with a canvas of 500 and edges at 100 and 400, a
    // change of 300 is cut to 500 - 400 + 100 = 200.
    if (dw > 0 && (right - left) + dw > canvasWidth)
        dw = canvasWidth - right + left;

    if (dh > 0 && (bottom - top) + dh > canvasHeight)
        dh = canvasHeight - bottom + top;

    // Without a move the left edge stays put, so only the room to the right is left: in the same
    // case 200 is cut further to 100.
    if (dw > 0 && right + dw > canvasWidth && dx == 0)
        dw = canvasWidth - right;

    if (dh > 0 && bottom + dh > canvasHeight && dy == 0)
        dh = canvasHeight - bottom;

    // The inner maximum keeps the upper limit from falling below the lower one, which jlimit
    // requires.
    dw = juce::jlimit (smallestWidthChange, juce::jmax (smallestWidthChange, largestWidthChange), dw);
    dh = juce::jlimit (smallestHeightChange, juce::jmax (smallestHeightChange, largestHeightChange), dh);

    XUtility::XsnapRectangleToGrid (dx, dy, dw, dh);
}

bool SelectionMoveLimits::allowsStep (int dx, int dy) const noexcept
{
    // One axis is judged per step: dy counts only when dx is 0.
    if (dx < 0)
        return left + dx >= 0;

    if (dx > 0)
        return right + dx <= canvasWidth;

    if (dy < 0)
        return top + dy >= 0;

    return bottom + dy <= canvasHeight;
}
