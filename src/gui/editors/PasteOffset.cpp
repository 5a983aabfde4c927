/*
 * Computes how far pasted entries shift and how large the canvas must become. One pass over the
 * entries tests both axes for alignment and finds the far edges; the alignment picks the direction
 * of the shift, and each axis is then fitted to the canvas on its own.
 */
#include "gui/editors/PasteOffset.h"

namespace
{
    constexpr int diagonalStep = 20;
    constexpr int columnGap = 70;
    constexpr int rowGap = 10;

    /** One coordinate's test: every entry at the reference, which an entry at 0 or less resets. */
    struct LineTest
    {
        int reference = -1;
        int extent = 0;
        bool holds = true;

        // An entry at 0 or less becomes the reference and so lets the next one pass: x values 40,
        // 0, 60 still count as a column. After a mismatch the extent is no longer complete, but it
        // is used only while the test holds.
        void take (int position, int size)
        {
            if (reference > 0 && reference != position)
            {
                holds = false;
                return;
            }

            reference = position;
            extent = juce::jmax (extent, size);
        }
    };

    /** The shift along one axis cut back to the canvas; the canvas extent the paste needs. */
    void keepInside (int& shift, int& canvasExtent, int farEdge, bool canvasMayGrow)
    {
        // With a far edge of 300 and a canvas of 350, a shift of 90 becomes 50. With a far edge of
        // 400 it becomes -50, then 0 below, and the canvas grows to 400 if it may.
        if (farEdge + shift > canvasExtent)
            shift = canvasExtent - farEdge;

        if (shift >= 0)
            return;

        shift = 0;

        if (farEdge > canvasExtent && canvasMayGrow)
            canvasExtent = farEdge;
    }
}

PasteOffset PasteOffset::compute (const juce::Array<juce::Rectangle<int>>& entries, int pasteNumber,
                                  int canvasWidth, int canvasHeight, bool canvasMayGrow)
{
    LineTest column, row;
    int right = 0, bottom = 0;

    for (const auto& entry : entries)
    {
        if (column.holds)
            column.take (entry.getX(), entry.getWidth());

        if (row.holds)
            row.take (entry.getY(), entry.getHeight());

        right = juce::jmax (right, entry.getRight());
        bottom = juce::jmax (bottom, entry.getBottom());
    }

    PasteOffset offset;
    offset.canvasWidth = canvasWidth;
    offset.canvasHeight = canvasHeight;

    // A single entry passes both tests and so takes the diagonal step, as do scattered ones. A
    // column whose widest entry is 100 moves (100 + 70) * 2 = 340 on paste number 2.
    if (column.holds && ! row.holds)
        offset.dx = (column.extent + columnGap) * pasteNumber;
    else if (row.holds && ! column.holds)
        offset.dy = (row.extent + rowGap) * pasteNumber;
    else
        offset.dx = offset.dy = diagonalStep * pasteNumber;

    keepInside (offset.dx, offset.canvasWidth, right, canvasMayGrow);
    keepInside (offset.dy, offset.canvasHeight, bottom, canvasMayGrow);
    return offset;
}
