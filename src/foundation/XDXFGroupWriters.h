#pragma once

#include <juce_core/juce_core.h>

/**
    The value writers of DXF drawings: every group code and every value is one
    line, and each line is written as CR LF followed by the text (the break
    stands before the line, not after it). Group codes are written with
    XwriteDXFInt, so they come out as bare decimal text ("0", "100", "420").

    The stream belongs to the caller, who opens, positions and closes it.
    Each writer returns false when the stream refuses a write, true otherwise.
    Stateless; the thread of the export that owns the stream.
*/
namespace XUtility
{
    /** The colour value that means "no colour of its own": entities given it
        write no true-colour group. */
    constexpr juce::uint32 XdxfNoColour = 0xFF000000;

    /** CR LF, then the text as UTF-8 on one line: carriage return, line
        feed and tab inside it are written as "^M", "^J" and "^I", and "^"
        itself as "^ ", the caret notation DXF readers turn back. */
    bool XwriteDXFString (juce::OutputStream& stream, const juce::String& text);

    /** CR LF, then the value in decimal ("-" in front of negatives). */
    bool XwriteDXFInt (juce::OutputStream& stream, int value);

    /** CR LF, then the value in general notation with at most six significant
        digits and no trailing zeros (100 gives "100", 1/3 "0.333333",
        1234567 "1.23457e+06"). */
    bool XwriteDXFFloat (juce::OutputStream& stream, float value);

    /** CR LF, then for every character "\U+" and the low 16 bits of its code as
        four upper-case hexadecimal digits ("Ab" gives "\U+0041\U+0062"); a
        character beyond U+FFFF, which four digits cannot hold, is written as
        U+FFFD, the replacement character. Used
        for the text of MTEXT entities, which never carries a raw character. */
    bool XwriteDXFUnicodeText (juce::OutputStream& stream, const juce::String& text);
}
