#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The look the content screens of the device and project dialogs share:
    a grey background, sections stacked from the top, each a rounded frame
    with a small title, rows of a label on the left and a value widget on
    the right, 25 pixels apart.

    A screen W wide frames its sections from x = 50 to W - 50, labels its
    rows at x = 75 (120 wide) and puts the value widgets at x = 195, W - 265
    wide. Fonts are the look-and-feel's shared heights, so they follow the
    user's font size. Message thread only, like every paint.
*/
struct XDialogScreenLook
{
    static inline const juce::Colour background { 0xffbfc6cd };
    static inline const juce::Colour sectionFrame { 0xffdddddd };
    static inline const juce::Colour sectionTitle { 0xff5d5d5d };
    static inline const juce::Colour labelText { 0xff323232 };
    static inline const juce::Colour warningText { 0xffff0000 };
    static inline const juce::Colour lockedField { 0xffaaaaaa };
    static inline const juce::Colour editableField { 0xffededed };
    static inline const juce::Colour secondaryText { 0xff6e6e6e };

    static constexpr int sectionX = 50;
    static constexpr int rowPitch = 25;
    static constexpr int rowHeight = 20;
    static constexpr int labelX = 75;
    static constexpr int labelWidth = 120;
    static constexpr int valueX = 195;

    /** The frame of a section from top, height pixels high, with its title. */
    static void paintSection (juce::Graphics& g, int screenWidth, int top, int height, const juce::String& title);

    /** A row label whose box starts at y. */
    static void paintRowLabel (juce::Graphics& g, const juce::String& text, int y,
                               juce::Colour colour = labelText);

    /** A row label squeezed, not cut, when it is wider than its box. */
    static void paintFittedRowLabel (juce::Graphics& g, const juce::String& text, int y);

    /** A text in the label font and colour in any box (column headers). */
    static void paintText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> box,
                           juce::Colour colour = labelText);

    /** Where a row's value widget goes on a screen of this width. */
    static juce::Rectangle<int> valueBounds (int screenWidth, int y);

    /** A text field's look: the editable or the locked background, and whether it takes input. */
    static void setFieldEditable (juce::TextEditor& field, bool editable);

    /** A description label: the normal font, black, centred at the top. */
    static void styleDescription (juce::Label& label, const juce::String& text);
};
