#pragma once

/**
    The extent of a selection that is being moved or resized, with how far
    its sizes may change, and the rules that keep a requested move on the
    canvas.

    reset starts empty bounds (left at the canvas width, right at 0) and
    neutral limits; every selected object then widens them (the canvas
    objects' XcollectGroupBounds). clamp cuts a move to the canvas edges,
    a resize to the canvas and to the limits, and snaps all four values
    toward zero to the 10-pixel grid. Plain data; no state of its own
    beyond the numbers.
*/
struct SelectionMoveLimits
{
    int left = 0, top = 0, right = 0, bottom = 0;
    int largestWidthChange = 0, largestHeightChange = 0;
    int smallestWidthChange = 0, smallestHeightChange = 0;
    int canvasWidth = 0, canvasHeight = 0;

    void reset (int width, int height) noexcept;

    /** Keeps the move (dx, dy) and resize (dw, dh) inside the canvas and the
        limits, then snaps them to the grid. */
    void clamp (int& dx, int& dy, int& dw, int& dh) const noexcept;

    /** Whether a step of (dx, dy) keeps the selection on the canvas. */
    bool allowsStep (int dx, int dy) const noexcept;
};
