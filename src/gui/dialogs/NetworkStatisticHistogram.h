#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <optional>

/**
    The response-time histogram of the network screen's UDP statistic: a
    white frame under the statistic line, a bar per bin (light blue for the
    ten timed bins, red for the two slowest and the failed one) with its
    share of the total above it, and the bins' labels below.

    The bars divide by the total of sent messages: with a total of 0, or no
    counts, only the frame and the labels are drawn. Message thread only,
    like every paint.
*/
namespace NetworkStatisticHistogram
{
    constexpr int numBins = 13;
    using Bins = std::array<int, numBins>;

    /** Draws the histogram of a connectivity section starting at sectionTop
        on a screen of the given width. */
    void paint (juce::Graphics& g, int screenWidth, int sectionTop, const std::optional<Bins>& bins, int total);

    /** A bin's share of the total as the screen shows it: whole percent with
        one decimal ("33.0%"). The total must not be 0. */
    juce::String percentageText (int count, int total);
}
