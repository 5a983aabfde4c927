/*
 * Escapes text in one pass, character by character, straight into a stream; the string form wraps
 * the same routine around a temporary stream.
 */
#include "model/XWebScriptText.h"

void XWebScriptText::writeScriptStringText (juce::MemoryOutputStream& out, const juce::String& text)
{
    juce::juce_wchar previous = 0;

    for (auto character : text)
    {
        switch (character)
        {
            case '\\':    out << "\\\\"; break;
            case '"':     out << "\\\""; break;
            case '\'':    out << "\\'"; break;
            case '\n':    out << "\\n"; break;
            case '\r':    out << "\\r"; break;
            case 0x2028:  out << "\\u2028"; break;
            case 0x2029:  out << "\\u2029"; break;
            // Only a slash right after "<" is escaped, which breaks up "</script>"; JavaScript
            // reads "\/" as a plain slash, so the string's value is unchanged.
            case '/':     out << (previous == '<' ? "\\/" : "/"); break;
            default:      out.appendUTF8Char (character); break;
        }

        previous = character;
    }
}

juce::String XWebScriptText::escapeForScriptString (const juce::String& text)
{
    juce::MemoryOutputStream out (text.getNumBytesAsUTF8() + 8);
    writeScriptStringText (out, text);
    return out.toUTF8();
}
