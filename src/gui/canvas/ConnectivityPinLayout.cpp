/*
 * Computes pin rectangles and the least component size from the same pitch and margins, so both
 * must change together. The pitch follows the pin style, while the matrix hit test uses a fixed
 * one. Nothing is stored: results depend on the arguments alone.
 */
#include "gui/canvas/ConnectivityPinLayout.h"

namespace
{
    // 125 becomes 130, and 130 stays.
    int roundUpToTen (int value) noexcept       { return (value + 9) / 10 * 10; }

    constexpr int matrixPitch = 13;
}

juce::Point<int> ConnectivityPinLayout::getMinimumSize (const Frame& frame, int inputSide, int inputCount,
                                                        int outputSide, int outputCount,
                                                        juce::Point<int> baseMinimum, int extraHeight) noexcept
{
    const int pitch = getPitch (frame.pinStyle);

    const auto verticalExtent = [&] (int side, int count)
    {
        // Eight pins at pitch 10 with margin 35 need 10 x 9 + 35 = 125, rounded to 130. Pins on
        // another edge or in the matrix add nothing to this direction.
        return side == left || side == right ? roundUpToTen (pitch * (count + 1) + frame.verticalMargin) : 0;
    };

    const auto horizontalExtent = [&] (int side, int count)
    {
        return side == top || side == bottom ? roundUpToTen (pitch * (count + 1) + frame.horizontalMargin) : 0;
    };

    const int width = juce::jmax (baseMinimum.x, horizontalExtent (inputSide, inputCount),
                                  horizontalExtent (outputSide, outputCount));
    // The extra height is added after the rounding, so the sum need not be a multiple of ten.
    const int height = extraHeight + juce::jmax (baseMinimum.y, verticalExtent (inputSide, inputCount),
                                                 verticalExtent (outputSide, outputCount));
    return { width, height };
}

juce::Array<juce::Rectangle<int>> ConnectivityPinLayout::layOutPins (const Frame& frame, int side, bool inputs,
                                                                     juce::Point<int> componentSize,
                                                                     juce::Point<int> pinSize,
                                                                     const juce::Array<bool>& present)
{
    const int pitch = getPitch (frame.pinStyle);
    const int hm = frame.horizontalMargin, vm = frame.verticalMargin;
    juce::Point<int> position, step;
    auto size = pinSize;

    switch (side)
    {
        case top:       position = { hm, vm };                                          step = { pitch, 0 }; break;
        case bottom:    position = { hm, componentSize.y - vm - pinSize.y };            step = { pitch, 0 }; break;
        case left:      position = { hm, vm };                                          step = { 0, pitch }; break;
        case right:     position = { componentSize.x - hm - pinSize.x, vm };            step = { 0, pitch }; break;
        case matrix:
            if (inputs)
            {
                position = { 0, vm };
                step = { 0, pitch };
                size = { componentSize.x - 10, 12 };
            }
            else
            {
                position = { hm, 0 };
                step = { pitch, 0 };
                size = { 12, componentSize.y - 10 };
            }
            break;
        default:
            break;
    }

    juce::Array<juce::Rectangle<int>> bounds;

    for (const bool isPresent : present)
    {
        if (! isPresent || side == none)
        {
            // The empty rectangle keeps result indices equal to those in present, while position
            // stays put. At the top with pitch 10 and margin 3, present {true, false, true} gives
            // x = 3, an empty rectangle, then x = 13.
            bounds.add ({});
            continue;
        }

        bounds.add ({ position.x, position.y, size.x, size.y });
        position += step;
    }

    return bounds;
}

int ConnectivityPinLayout::getMatrixIndexAt (int position, int margin, int count) noexcept
{
    // With margin 35 and count 4, positions 35 to 86 are valid: 47 gives 0, 48 gives 1, 87 gives
    // -1. Without the lower test, position 30 would give 0, as integer division truncates toward
    // zero.
    if (position < margin || position >= margin + count * matrixPitch)
        return -1;

    return (position - margin) / matrixPitch;
}
