/*
 * Draws the histogram in two passes over the bins: the frame and labels first, which need no data,
 * then a bar and percentage for each bin with a positive count. Both passes use the same left edge
 * and bin width, so bars stand over their labels.
 */
#include "gui/dialogs/NetworkStatisticHistogram.h"
#include "gui/widgets/TextFitting.h"
#include "foundation/XTextLookup.h"
#include "gui/widgets/XLookAndFeel.h"

namespace
{
    constexpr int captionRow = 769, failedRow = 768;
    constexpr int firstSlowBin = 10;
    // A full bar starts at sectionTop + 111 and its text at sectionTop + 96, just inside the
    // frame's top edge.
    constexpr int barRoom = 98;

    constexpr const char* timedLabels[] { "1", "2", "3", "5", "10", "20", "30", "50", "100", "500", "1000", "2000" };

    const juce::Colour timedBar { 0xffadd8e6 };
    const juce::Colour slowBar { 0xffff0000 };

    juce::String labelOf (int bin)
    {
        // Bins 0 to 11 have a fixed label; bin 12 takes the looked-up text.
        return bin < (int) std::size (timedLabels) ? juce::String (timedLabels[bin])
                                                   : XTextLookup::XgetInstance().XgetGUIText (failedRow);
    }
}

namespace NetworkStatisticHistogram
{
juce::String percentageText (int count, int total)
{
    // The share is cut to whole percent first, so its decimal is always 0.
    return juce::String::formatted ("%.1f", (double) (count * 100 / total)) + "%";
}

void paint (juce::Graphics& g, int screenWidth, int sectionTop, const std::optional<Bins>& bins, int total)
{
    const int width = screenWidth - 265;
    const juce::Rectangle<int> frame (195, sectionTop + 95, width, 115);
    g.setColour (juce::Colours::white);
    g.fillRect (frame);
    g.setColour (juce::Colours::black);
    g.drawRect (frame, 1);

    g.setFont (XLookAndFeel::fontHeightSmaller);
    const int labelY = sectionTop + 210;
    TextFitting::draw (g, XTextLookup::XgetInstance().XgetGUIText (captionRow), { 75, labelY, 120, 20 }, juce::Justification::centredRight);

    // Whole pixels only: a screen width of 600 gives 335 / 13 = 25, leaving 10 pixels free at the
    // right.
    const int binWidth = width / numBins;

    for (int bin = 0; bin < numBins; ++bin)
    {
        g.setColour (bin < numBins - 1 ? juce::Colours::black : slowBar);
        TextFitting::draw (g, labelOf (bin), { 195 + bin * binWidth, labelY, binWidth, 20 }, juce::Justification::centred, 1);
    }

    if (! bins.has_value() || total <= 0)
        return;

    for (int bin = 0; bin < numBins; ++bin)
    {
        const int count = (*bins)[(size_t) bin];

        if (count <= 0)
            continue;

        // One of three messages gives 98 / 3 = 32 pixels. The cap keeps a count above the total
        // inside the frame.
        const int height = juce::jmin (barRoom, count * barRoom / total);
        // Bars end one pixel above the frame's bottom edge, leaving its border visible.
        const int barTop = sectionTop + 209 - height;
        g.setColour (bin < firstSlowBin ? timedBar : slowBar);
        g.fillRect (195 + bin * binWidth + 1, barTop, binWidth - 2, height);
        TextFitting::draw (g, percentageText (count, total), { bin * binWidth + 196, barTop - 15, binWidth, 20 }, juce::Justification::centred, 1);
    }
}
}
