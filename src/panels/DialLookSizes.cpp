#include "panels/DialLookSizes.h"

namespace
{
    /** A value that spans the dial's width needs this much. */
    constexpr int smallestWholeWidth = 40;

    /** What an option box keeps beside its text for its arrow. */
    constexpr int optionArrowWidth = 30;

    /** The smallest size in the arrangement that the other side of the size allows: a short dial
        needs the width of its side-by-side arrangement, a narrow one the height of its stacked one. */
    juce::Point<int> smallestOfTwo (juce::Point<int> size, juce::Point<int> sideBySide, juce::Point<int> stacked)
    {
        const int width = size.y >= stacked.y ? stacked.x : sideBySide.x;
        const int height = juce::jmax (size.x, width) >= sideBySide.x ? sideBySide.y : stacked.y;
        return { width, height };
    }
}

namespace DialLookSizes
{
    int smallestValueWidth (int valueRowHeight)
    {
        return juce::jmax (smallestWholeWidth, 2 * valueRowHeight);
    }

    bool slidesAboveItsValue (int height, int valueRowHeight)
    {
        return height - valueRowHeight - 3 - 6 >= smallestKnob;
    }

    int sideBySideUpDownWidth (int valueRowHeight)
    {
        return 6 + 2 * smallestArrowButton + smallestValueWidth (valueRowHeight);
    }

    int stackedUpDownHeight (int valueRowHeight)
    {
        return 3 + 2 * smallestArrowButton + valueRowHeight + 3;
    }

    juce::Point<int> getSmallestSize (int dialType, int valueRowHeight, juce::Point<int> size)
    {
        const int l = juce::jmax (0, valueRowHeight);
        const int value = smallestValueWidth (l);

        switch (dialType)
        {
            case roundDial:
            case customRoundDial:         return { smallestWholeWidth, l + 3 + smallestRotary };
            case verticalSlider:
            case customVerticalSlider:    return { smallestWholeWidth, l + 3 + 2 * smallestKnob + 6 };

            case horizontalSlider:
            case customHorizontalSlider:  return smallestOfTwo (size, { 6 + 3 * smallestKnob + 3 + value, 30 },
                                                                { smallestWholeWidth, l + 3 + 6 + smallestKnob });

            case upDownDial:              return smallestOfTwo (size, { sideBySideUpDownWidth (l), 30 },
                                                                { smallestWholeWidth, stackedUpDownHeight (l) });

            case upDownWithScale:         return { sideBySideUpDownWidth (l), 6 + smallestArrowButton + smallestScaleRow };
            case textDial:                return { 16 + value, 30 };
            case optionBoxDial:           return { 6 + value + optionArrowWidth, 30 };
            case compactDial:             return { 6 + value, 30 };
            default:                      return { smallestWholeWidth, 30 };
        }
    }
}
