#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Where a paste goes: the shift of every pasted entry, and the canvas size
    the paste needs.

    The entries are surveyed first: they stand in one column when each has
    the x of the one before (an x of 0 or less matches any x), in one row
    likewise with y. A column is pasted to its right (its widest entry + 70
    per paste), a row below it (its tallest entry + 10 per paste), anything
    else 20 down and right per paste; the paste number multiplies the step.
    The shift is then cut back so the paste ends at the canvas' right and
    bottom edges, but never below 0: a paste wider than the canvas starts at
    shift 0 and, when the canvas may grow, makes it as wide as the paste
    (the same for the height). Stateless.
*/
struct PasteOffset
{
    int dx = 0, dy = 0;
    int canvasWidth = 0, canvasHeight = 0;

    static PasteOffset compute (const juce::Array<juce::Rectangle<int>>& entries, int pasteNumber,
                                int canvasWidth, int canvasHeight, bool canvasMayGrow);
};
