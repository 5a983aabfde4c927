#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    The room each look of a dial (its DIAL_TYPE) needs to draw whole: shared
    by the dial, whose smallest size its items keep wherever they are drawn,
    and its widget, which lays the look out in that room. In pixels; the
    value row is as high as the widget's value label.
*/
namespace DialLookSizes
{
    /** The looks, as a dial's DIAL_TYPE stores them. */
    enum DialType
    {
        roundDial = 1, verticalSlider = 2, horizontalSlider = 3, textDial = 4, upDownDial = 5, upDownWithScale = 6,
        optionBoxDial = 7, compactDial = 8, customVerticalSlider = 9, customHorizontalSlider = 10,
        customRoundDial = 11
    };

    /** The smallest knob, rotary dial, arrow button and scale-button row that
        still show what they are. */
    constexpr int smallestKnob = 15;
    constexpr int smallestRotary = 24;
    constexpr int smallestArrowButton = 14;
    constexpr int smallestScaleRow = 14;

    /** The narrowest box a short value ("-12.5dB") reads in at the value row's
        font, shrunk as far as it goes, when the value shares its row. */
    int smallestValueWidth (int valueRowHeight);

    /** Whether a horizontal slider of this height has room for its knob above
        its value; a shorter one shows the value beside the track. */
    bool slidesAboveItsValue (int height, int valueRowHeight);

    /** The narrowest up/down dial with its value between the arrows; a
        narrower one puts the arrows above the value, and needs this height. */
    int sideBySideUpDownWidth (int valueRowHeight);
    int stackedUpDownHeight (int valueRowHeight);

    /** The smallest size a look draws whole at. A horizontal slider and an
        up/down dial have two arrangements: their smallest width depends on
        the height of the size given, and their smallest height on its width. */
    juce::Point<int> getSmallestSize (int dialType, int valueRowHeight, juce::Point<int> size);
}
