#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    How every widget puts a text into a box that may be too small for it.

    The screens are laid out for narrower faces than many machines have, so a
    text is drawn at its font while it fits; otherwise at a smaller font, down
    to a floor that stays readable; and only when it does not fit even there
    is it cut, visibly, with an ellipsis (the widget then offers the whole text
    as its tooltip, see FittedTextTooltipWindow). Lines break only between
    words or at line feeds; a word is never split over two lines, and nothing
    is squeezed sideways.

    The look-and-feel draws labels and buttons through it, and paint code
    calls draw() where it would call Graphics::drawText or drawFittedText, so
    every screen follows one rule. Stateless; any thread that may draw.
*/
class TextFitting
{
public:
    /** Where and how a text is drawn. */
    struct Layout
    {
        juce::String text;              ///< the whole text
        juce::Font font;                ///< the font the lines are drawn in
        juce::StringArray lines;        ///< the lines as drawn, the last one ending in an ellipsis when cut
        juce::Rectangle<float> area;    ///< the rows the lines take, as wide as the given box
        juce::Justification justification { juce::Justification::centred };
        bool shortened = false;         ///< true when the text had to be cut

        /** Where line i is drawn. */
        juce::Rectangle<float> getLineBounds (int index) const;

        /** The smallest rectangle holding the drawn lines. */
        juce::Rectangle<float> getTextBounds() const;
    };

    /** The ellipsis a cut text ends with. */
    static const juce::String ellipsis;

    /** A label's property (set to true) by which the look-and-feel cuts its text at the
        start instead of the end: for labels whose end tells them from their neighbours,
        as the numbers of a list's rows do. */
    static const juce::Identifier keepEndWhenCut;

    /** The smallest height a font of this height is shrunk to: seven tenths
        of it, but never below 9 pixels unless the font itself is smaller. */
    static float getFloorHeight (float fontHeight);

    /** Breaks the text into lines no wider than the width: at line feeds and
        between words. A word wider than the width takes a line of its own. */
    static juce::StringArray breakIntoLines (const juce::String& text, const juce::Font& font, float width);

    /** Lays the text out in the box: at most maximumLines lines (fewer when
        the box is not high enough for them; always at least one). */
    static Layout layOut (const juce::String& text, const juce::Font& font,
                          juce::Rectangle<float> box, juce::Justification justification,
                          int maximumLines);

    /** One line, as layOut lays it out; but a text that is cut even at the floor
        font keeps its end, led by the ellipsis. */
    static Layout layOutKeepingEnd (const juce::String& text, const juce::Font& font,
                                    juce::Rectangle<float> box, juce::Justification justification);

    /** Draws a layout in the graphics context's current colour. */
    static void draw (juce::Graphics& g, const Layout& layout);

    /** Lays out and draws the text in the context's current font and colour;
        returns true when the text was cut. */
    static bool draw (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> box,
                      juce::Justification justification, int maximumLines = 1)
    {
        return draw (g, text, g.getCurrentFont(), box.toFloat(), justification, maximumLines);
    }

    /** The same in a box of any number type. */
    template <typename ValueType>
    static bool draw (juce::Graphics& g, const juce::String& text, juce::Rectangle<ValueType> box,
                      juce::Justification justification, int maximumLines = 1)
    {
        return draw (g, text, g.getCurrentFont(), box.toFloat(), justification, maximumLines);
    }

    /** The same in a given font. */
    static bool draw (juce::Graphics& g, const juce::String& text, const juce::Font& font,
                      juce::Rectangle<float> box, juce::Justification justification, int maximumLines = 1);
};
