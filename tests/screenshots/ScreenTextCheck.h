#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/**
    Looks at a component tree the way a reader of the screen would and lists
    every text that does not read well:

    - shortened: a label's or button's text that had to be cut to fit its box
      at the fonts the look uses (the fitting rule shrinks the font first, so
      a cut means a box too small for its text);
    - hidden: a label's or button's text that reaches out of the part of the
      screen its parents show, or lies under a control drawn after it;
    - outside: glyphs a component paints beyond its own bounds, where they do
      not show;
    - overlapping: glyphs drawn over other glyphs, by the same component or by
      another one (text written over text);
    - crossing: glyphs and an edge of a drawing of their own component (or of
      one around or inside it) crossing: a line through the text, drawn before
      or after it, or a shape (a tile's body, an icon) the text reaches out of.

    Painted texts count as hidden, too, where a control drawn after them covers
    part of them, or where two or more of their lines run past the side of the
    view that shows a page or canvas.

    Message thread.
*/
class ScreenTextCheck
{
public:
    struct Problem
    {
        enum Kind { shortened, hidden, outside, overlapping, crossing };

        Kind kind;
        juce::String text;      ///< the text concerned, when the check knows it
        juce::String where;     ///< the component and its bounds in the tree
        juce::Component* component = nullptr;

        juce::String describe() const;
    };

    /** Everything wrong with the texts of the tree under root. */
    static std::vector<Problem> findProblems (juce::Component& root);
};
