#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The look the text widgets give their value label and its editor: a
    transparent background, the widget's text colour, centred text, the
    font height F_SIZE limited to 0.1 .. 10000, and editing started only by
    a double click (losing focus keeps the typed text).

    Stateless; message thread only.
*/
struct ControlTextLabel
{
    /** Transparent, in the colour, centred, edited on double click only. */
    static void prepare (juce::Label& label, juce::Colour textColour);

    /** prepare, then the font height and whether a double click edits. */
    static void apply (juce::Label& label, juce::Colour textColour, int fontSize, bool editable);

    /** The editor takes the label's font, a transparent background and the
        text colour for its text and highlight. */
    static void styleEditor (juce::TextEditor& editor, const juce::Label& label, juce::Colour textColour);

    static float limitedFontHeight (int fontSize) noexcept;
};
