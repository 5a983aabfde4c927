#include "model/XWebScriptText.h"

juce::String XWebScriptText::escapeForScriptString (const juce::String& text)
{
    juce::String escaped;
    escaped.preallocateBytes (text.getNumBytesAsUTF8() + 8);

    for (auto character : text)
    {
        switch (character)
        {
            case '\\':    escaped << "\\\\"; break;
            case '"':     escaped << "\\\""; break;
            case '\'':    escaped << "\\'"; break;
            case '\n':    escaped << "\\n"; break;
            case '\r':    escaped << "\\r"; break;
            case 0x2028:  escaped << "\\u2028"; break;
            case 0x2029:  escaped << "\\u2029"; break;
            default:      escaped << juce::String::charToString (character); break;
        }
    }

    return escaped.replace ("</", "<\\/");
}
