/*
 * Draws texts through TextFitting and keeps the whole text of those that were cut, one entry for
 * each box, so that painting a box again replaces its entry or drops it once the text fits.
 */
#include "gui/widgets/ShortenedTextTips.h"

bool ShortenedTextTips::draw (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> box,
                              juce::Justification justification, int maximumLines)
{
    // A box drawn again holds its new text only.
    shortened.erase (std::remove_if (shortened.begin(), shortened.end(),
                                     [box] (const Entry& entry) { return entry.box == box; }),
                     shortened.end());

    if (! TextFitting::draw (g, text, box, justification, maximumLines))
        return false;

    shortened.push_back ({ box, text });
    return true;
}

juce::String ShortenedTextTips::getTextAt (juce::Point<int> position) const
{
    // Where boxes overlap, the entry noted earliest answers.
    for (const auto& entry : shortened)
        if (entry.box.contains (position))
            return entry.text;

    return {};
}
