#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Where the prompts put their prompt line and input row in a dialog of width x height. */
namespace XPromptLayout
{
    inline void place (juce::Component& prompt, juce::Component& input, int width, int height, int rowHeight)
    {
        const auto w = juce::jmin (width - 60, 400);
        const auto x = (width - w) / 2;
        const auto y = (height - 3 * rowHeight - 40) / 2;

        prompt.setBounds (x, y, w, rowHeight);
        input.setBounds (x, y + rowHeight * 3 / 2, w, rowHeight);
    }
}
