/*
 * Turns a panel name into the name of its page file, one output character for each input
 * character, and measures the result against the byte limit.
 */
#include "containers/XWebPageFileName.h"

juce::String XWebPageFileName::getPageFileName (const juce::String& panelName)
{
    juce::String safeName;
    safeName.preallocateBytes (panelName.getNumBytesAsUTF8() + 1);

    for (auto character : panelName)
    {
        // Decided on the code point alone: the locale must not change a page's name.
        const bool kept = (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z')
                       || (character >= '0' && character <= '9') || character == '-' || character == '_'
                       || character > 0x7F;
        safeName << juce::String::charToString (kept ? character : (juce::juce_wchar) '_');
    }

    return safeName + ".html";
}

bool XWebPageFileName::doesPageFileNameFit (const juce::String& panelName)
{
    // Bytes count, not characters: 60 two-byte letters make 120 bytes, and the five of ".html"
    // bring the name to 125, over the limit of 120.
    return getPageFileName (panelName).getNumBytesAsUTF8() <= (size_t) maxFileNameBytes;
}
