/*
 * Fits a text into a box by wrapping it anew at smaller and smaller font heights, and cuts it with
 * an ellipsis when no height was accepted. layOut does this and returns a Layout; draw then puts
 * its lines on the context, asking getLineBounds for the place of each. The vertical place is
 * settled once, in the layout's area, while the horizontal one is worked out line by line. Nothing
 * is kept between calls, so every draw measures the text again.
 */
#include "gui/widgets/TextFitting.h"

namespace
{
    constexpr float floorShare = 0.7f;
    constexpr float readableHeight = 9.0f;
    constexpr float heightStep = 0.5f;
    // The lines may reach a little below the box: the last line's height
    // includes room under the descenders that no glyph fills.
    constexpr float emptyBelowShare = 0.1f;
    // Absorbs rounding in sums of float widths; layOut uses it for the font height as well, where
    // repeated steps meet a computed floor.
    constexpr float widthTolerance = 0.01f;

    bool fitsWidth (const juce::Font& font, const juce::String& text, float width)
    {
        return font.getStringWidthFloat (text) <= width + widthTolerance;
    }

    /** One line always; more only while they fit the box's height. */
    int linesThatFit (float boxHeight, float fontHeight, int maximumLines)
    {
        // A box 27 high with a font 14 high gives (27 + 1.4) / 14 = 2.03, so two lines, where the
        // bare height would give only one. The limit below keeps one line even in a box lower than
        // the font.
        const auto room = (int) std::floor ((boxHeight + fontHeight * emptyBelowShare) / fontHeight);
        return juce::jlimit (1, juce::jmax (1, maximumLines), room);
    }

    juce::StringArray paragraphsOf (const juce::String& text)
    {
        // Trailing line feeds are dropped so that they take up no lines; blank lines inside the
        // text stay as empty paragraphs.
        auto paragraphs = juce::StringArray::fromLines (text.trimEnd());

        for (auto& paragraph : paragraphs)
            paragraph = paragraph.trimEnd();

        return paragraphs;
    }

    /** Breaks the paragraphs into lines no wider than the width, between words.
        A word wider than the width gets a line of its own; overlong is then set. */
    juce::StringArray wrap (const juce::StringArray& paragraphs, const juce::Font& font, float width, bool& overlong)
    {
        juce::StringArray lines;
        overlong = false;

        for (const auto& paragraph : paragraphs)
        {
            // Only the plain space separates words, so words joined by no-break spaces stay
            // together. A run of spaces yields empty tokens, which are skipped, and so shrinks to
            // one space.
            const auto words = juce::StringArray::fromTokens (paragraph, " ", {});
            juce::String line;

            for (const auto& word : words)
            {
                if (word.isEmpty())
                    continue;

                const auto joined = line.isEmpty() ? word : line + " " + word;

                // The first word of a line is taken whatever its width, since it would fit no
                // better on the next line.
                if (line.isEmpty() || fitsWidth (font, joined, width))
                {
                    line = joined;
                }
                else
                {
                    lines.add (line);
                    line = word;
                }

                // Once set, the flag stays set for the whole text: one word that is too wide is
                // enough for layOut to reject the font height.
                overlong = overlong || ! fitsWidth (font, word, width);
            }

            // Added for an empty paragraph too, which keeps the blank line between two paragraphs.
            lines.add (line);
        }

        return lines;
    }

    // Drops characters from the end until the rest and the ellipsis fit together, trimming each
    // time so that no space stands before the ellipsis. If nothing fits, the ellipsis alone is
    // returned.
    juce::String withEllipsis (juce::String text, const juce::Font& font, float width)
    {
        text = text.trimEnd();

        while (text.isNotEmpty() && ! fitsWidth (font, text + TextFitting::ellipsis, width))
            text = text.dropLastCharacters (1).trimEnd();

        return text + TextFitting::ellipsis;
    }

    /** The lines at the floor font, cut to the lines and the width there is room for. */
    juce::StringArray shortened (const juce::StringArray& paragraphs, const juce::Font& font, float width, int lineCount)
    {
        bool overlong = false;
        auto lines = wrap (paragraphs, font, width, overlong);

        if (lines.size() > lineCount)
        {
            // Everything from the last permitted line on is joined again before the cut, so that
            // this line is filled up to the ellipsis instead of ending at its old word break. With
            // five lines and room for two, the first stays and the other four become one cut line.
            const auto rest = lines.joinIntoString (" ", lineCount - 1);
            lines.removeRange (lineCount - 1, lines.size());
            lines.add (withEllipsis (rest, font, width));
        }

        // A single word wider than the box can stand on any line, so each line is checked, not
        // just the last.
        for (auto& line : lines)
            if (! fitsWidth (font, line, width))
                line = withEllipsis (line, font, width);

        return lines;
    }

    // Applies only the vertical part of the justification and keeps the box's full width. Two
    // lines of 14 centred in a box 40 high take 28, starting 6 below its top.
    juce::Rectangle<float> placed (const juce::Font& font, int lineCount, juce::Rectangle<float> box,
                                   juce::Justification justification)
    {
        const auto height = font.getHeight() * (float) lineCount;
        return justification.appliedToRectangle (juce::Rectangle<float> (box.getWidth(), height), box)
                            .withX (box.getX()).withWidth (box.getWidth());
    }
}

const juce::String TextFitting::ellipsis { juce::CharPointer_UTF8 ("\xe2\x80\xa6") };
const juce::Identifier TextFitting::keepEndWhenCut { "keepEndWhenCut" };

float TextFitting::getFloorHeight (float fontHeight)
{
    // A height of 20 may shrink to 14; one of 10 stops at 9, since 7 would be too small; one of 8
    // stays at 8, because the floor never exceeds the font itself.
    return juce::jmin (fontHeight, juce::jmax (readableHeight, fontHeight * floorShare));
}

juce::Rectangle<float> TextFitting::Layout::getLineBounds (int index) const
{
    const auto lineHeight = font.getHeight();
    const auto row = juce::Rectangle<float> (area.getX(), area.getY() + lineHeight * (float) index,
                                             area.getWidth(), lineHeight);
    const auto width = font.getStringWidthFloat (lines[index]);
    // Only the horizontal flags are used here, as the area already stands at its vertical place.
    return juce::Justification (justification.getOnlyHorizontalFlags())
               .appliedToRectangle (juce::Rectangle<float> (width, lineHeight), row);
}

juce::Rectangle<float> TextFitting::Layout::getTextBounds() const
{
    juce::Rectangle<float> bounds;

    for (int i = 0; i < lines.size(); ++i)
        bounds = i == 0 ? getLineBounds (i) : bounds.getUnion (getLineBounds (i));

    return bounds;
}

juce::StringArray TextFitting::breakIntoLines (const juce::String& text, const juce::Font& font, float width)
{
    bool overlong = false;
    return wrap (paragraphsOf (text), font, width, overlong);
}

TextFitting::Layout TextFitting::layOut (const juce::String& text, const juce::Font& font,
                                         juce::Rectangle<float> box, juce::Justification justification,
                                         int maximumLines)
{
    Layout layout;
    layout.text = text;
    layout.justification = justification;
    const auto paragraphs = paragraphsOf (text);
    const auto fullHeight = font.getHeight();
    const auto floorHeight = getFloorHeight (fullHeight);

    // From a height of 20 with a floor of 14 this tries 20, 19.5 and so on down to 14, and the
    // first height that fits wins, so the text stays as large as it can.
    for (auto height = fullHeight; height >= floorHeight - widthTolerance; height -= heightStep)
    {
        const auto tried = font.withHeight (juce::jmax (height, floorHeight));
        // Counted anew for each height, because a smaller font may open another line: in a box 30
        // high with two lines allowed, a height of 20 has room for one line and 15.5 for two.
        const auto room = linesThatFit (box.getHeight(), tried.getHeight(), maximumLines);
        bool overlong = false;
        const auto lines = wrap (paragraphs, tried, box.getWidth(), overlong);

        if (! overlong && lines.size() <= room)
        {
            layout.font = tried;
            layout.lines = lines;
            break;
        }
    }

    if (layout.lines.isEmpty())
    {
        layout.font = font.withHeight (floorHeight);
        layout.lines = shortened (paragraphs, layout.font, box.getWidth(),
                                  linesThatFit (box.getHeight(), floorHeight, maximumLines));
        layout.shortened = true;
    }

    layout.area = placed (layout.font, layout.lines.size(), box, justification);
    return layout;
}

TextFitting::Layout TextFitting::layOutKeepingEnd (const juce::String& text, const juce::Font& font,
                                                   juce::Rectangle<float> box, juce::Justification justification)
{
    auto layout = layOut (text, font, box, justification, 1);

    if (! layout.shortened)
        return layout;

    // Starts from the whole text, because the lines in the layout have already lost their end.
    auto end = text.trim();

    while (end.isNotEmpty() && ! fitsWidth (layout.font, ellipsis + end, box.getWidth()))
        end = end.substring (1).trimStart();

    // The area stays valid, since one cut line takes the place of another in the same font.
    layout.lines = juce::StringArray (ellipsis + end);
    return layout;
}

void TextFitting::draw (juce::Graphics& g, const Layout& layout)
{
    juce::GlyphArrangement glyphs;

    for (int i = 0; i < layout.lines.size(); ++i)
    {
        const auto line = layout.getLineBounds (i);
        // The glyphs are placed by their baseline, which lies one ascent below the top of the
        // line.
        glyphs.addLineOfText (layout.font, layout.lines[i], line.getX(), line.getY() + layout.font.getAscent());
    }

    glyphs.draw (g);
}

bool TextFitting::draw (juce::Graphics& g, const juce::String& text, const juce::Font& font,
                        juce::Rectangle<float> box, juce::Justification justification, int maximumLines)
{
    // An empty text or box draws nothing and counts as not cut, so ShortenedTextTips notes no
    // entry for it.
    if (text.isEmpty() || box.isEmpty())
        return false;

    const auto layout = layOut (text, font, box, justification, maximumLines);
    draw (g, layout);
    return layout.shortened;
}
