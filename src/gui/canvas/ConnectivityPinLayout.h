#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Where a connectivity component's pins stand and how small the component
    may become with them. Pins run along one edge per direction (the side:
    0 none, 1 top, 2 bottom, 3 left, 4 right, 5 the routing matrix), starting
    at the margins and 10 pixels apart (13 for any pin style but 0). A
    missing pin takes no place: the next one stands where it would have.
*/
class ConnectivityPinLayout
{
public:
    enum Side { none = 0, top = 1, bottom = 2, left = 3, right = 4, matrix = 5 };

    /** Geometry shared by both directions. */
    struct Frame
    {
        int pinStyle = 0;
        int horizontalMargin = 3;
        int verticalMargin = 35;
    };

    static int getPitch (int pinStyle) noexcept               { return pinStyle != 0 ? 13 : 10; }

    /** The smallest size that holds both rows of pins: each edge's extent,
        pitch x (count + 1) + the margin along it, rounded up to 10, at least
        the base minimum; the extra height is added to the height. */
    static juce::Point<int> getMinimumSize (const Frame& frame, int inputSide, int inputCount,
                                            int outputSide, int outputCount,
                                            juce::Point<int> baseMinimum, int extraHeight) noexcept;

    /** The bounds of each pin of one direction inside a component of the
        given size; an absent pin (false in present) gets an empty rectangle.
        Matrix inputs become rows (size - 10) x 12, matrix outputs columns
        12 x (size - 10). */
    static juce::Array<juce::Rectangle<int>> layOutPins (const Frame& frame, int side, bool inputs,
                                                         juce::Point<int> componentSize, juce::Point<int> pinSize,
                                                         const juce::Array<bool>& present);

    /** In the matrix: the index of the 13-pixel column (or row) holding the
        position, counted from the margin; -1 before the margin or past the
        last of count pins. */
    static int getMatrixIndexAt (int position, int margin, int count) noexcept;
};
