/*
 * Sets colours, font and editing on a label and hands the label's font on to its editor, so that
 * typed and shown text match.
 */
#include "gui/views/ControlTextLabel.h"

void ControlTextLabel::prepare (juce::Label& label, juce::Colour textColour)
{
    label.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label.setColour (juce::Label::textColourId, textColour);
    label.setJustificationType (juce::Justification::centred);
    label.setEditable (false, true, false);
}

void ControlTextLabel::apply (juce::Label& label, juce::Colour textColour, int fontSize, bool editable)
{
    prepare (label, textColour);
    label.setFont (juce::Font (limitedFontHeight (fontSize)));
    // Overrides the double-click editing that prepare has just switched on, so it has to come
    // after that call.
    label.setEditable (false, editable, false);
}

void ControlTextLabel::styleEditor (juce::TextEditor& editor, const juce::Label& label, juce::Colour textColour)
{
    editor.setFont (label.getFont());
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::textColourId, textColour);
    editor.setColour (juce::TextEditor::highlightColourId, textColour);
}

float ControlTextLabel::limitedFontHeight (int fontSize) noexcept
{
    // Keeps a zero or negative size away from the font: 0 becomes 0.1 and 20000 becomes 10000.
    return juce::jlimit (0.1f, 10000.0f, (float) fontSize);
}
