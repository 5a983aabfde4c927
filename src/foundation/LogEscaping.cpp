/*
 * Builds a copy of the text character by character, putting a printable escape in place of what
 * could break or steer a log line.
 */
#include "foundation/LogEscaping.h"

namespace XUtility
{
juce::String escapeForLog (const juce::String& text)
{
    juce::String escaped;
    escaped.preallocateBytes (text.getNumBytesAsUTF8());

    for (auto c : text)
    {
        // Doubled so that a backslash and n already in the text cannot be taken for an escaped
        // line feed.
        if (c == '\\')                      escaped << "\\\\";
        else if (c == '\t')                 escaped << "\\t";
        else if (c == '\n')                 escaped << "\\n";
        else if (c == '\r')                 escaped << "\\r";
        else if (c < 0x20 || (c >= 0x7F && c < 0xA0))
            escaped << "\\x" << juce::String::toHexString ((int) c).paddedLeft ('0', 2);
        else if (c == 0x2028 || c == 0x2029)
            escaped << "\\u" << juce::String::toHexString ((int) c);
        else
            escaped << juce::String::charToString (c);
    }

    return escaped;
}

}
