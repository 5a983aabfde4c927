/*
 * Turns each DXF group code or value into one line of text. All writers end in writeLine and
 * differ only in how they make the text; since the break comes first, the last line stays open
 * until another write follows.
 */
#include "foundation/XDXFGroupWriters.h"
#include "foundation/XGeneralNumberText.h"

namespace XUtility
{
namespace
{
    const char* const lineBreak = "\r\n";

    bool writeLine (juce::OutputStream& stream, const juce::String& text)
    {
        // A refused break skips the text, and either refusal gives false.
        return stream.write (lineBreak, 2) && stream.writeText (text, false, false, nullptr);
    }

    // A raw line break would end the value early and shift every later
    // code/value pair, so breaks and tabs go in the caret notation readers know.
    juce::String withControlCharactersEscaped (const juce::String& text)
    {
        // Text without these four characters goes through as it is, without a copy built character
        // by character.
        if (! text.containsAnyOf ("^\r\n\t"))
            return text;

        juce::String escaped;

        for (auto character : text)
        {
            switch (character)
            {
                // Escaped as well, since a plain "^M" in the text would otherwise read back as a
                // carriage return.
                case '^':  escaped << "^ "; break;
                case '\r': escaped << "^M"; break;
                case '\n': escaped << "^J"; break;
                case '\t': escaped << "^I"; break;
                default:   escaped << juce::String::charToString (character); break;
            }
        }

        return escaped;
    }

    constexpr juce::juce_wchar replacementCharacter = 0xFFFD;
}

bool XwriteDXFString (juce::OutputStream& stream, const juce::String& text)
{
    return writeLine (stream, withControlCharactersEscaped (text));
}

bool XwriteDXFInt (juce::OutputStream& stream, int value)
{
    return writeLine (stream, juce::String (value));
}

bool XwriteDXFFloat (juce::OutputStream& stream, float value)
{
    return writeLine (stream, XformatGeneralNumber (static_cast<double> (value)));
}

bool XwriteDXFUnicodeText (juce::OutputStream& stream, const juce::String& text)
{
    juce::String escaped;
    // Each character becomes seven: "\U+" and four digits.
    escaped.preallocateBytes (static_cast<size_t> (text.length()) * 7);

    for (auto character : text)
    {
        // Four digits hold no character beyond the first plane.
        const auto code = character > 0xFFFF ? replacementCharacter : character;
        // Padding comes last: "A" is 0x41, shown as "41" and filled to "0041".
        escaped << "\\U+" << juce::String::toHexString (static_cast<int> (code)).toUpperCase().paddedLeft ('0', 4);
    }

    return writeLine (stream, escaped);
}
}
