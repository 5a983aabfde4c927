#pragma once

#include "gui/widgets/TextFitting.h"

#include <vector>

/**
    Remembers the whole texts that a component's own painting had to cut
    (TextFitting), by the box each was drawn in, so that its tooltip can show
    the one under the mouse. Labels and buttons get this from the tooltip
    window; a component that paints its texts itself draws them through
    draw() and answers getTooltip() with getTextAt().

    Held by the component; message thread only.
*/
class ShortenedTextTips
{
public:
    /** Draws the text as TextFitting does and notes it when it was cut;
        returns true then. */
    bool draw (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> box,
               juce::Justification justification, int maximumLines = 1);

    /** The whole text of the cut text drawn at the position; empty when none. */
    juce::String getTextAt (juce::Point<int> position) const;

    /** Forgets every text, for a component about to paint different ones. */
    void clear() noexcept     { shortened.clear(); }

private:
    struct Entry
    {
        juce::Rectangle<int> box;
        juce::String text;
    };

    std::vector<Entry> shortened;
};
