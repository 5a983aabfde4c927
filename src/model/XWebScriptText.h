#pragma once

#include <juce_core/juce_core.h>

/**
    Texts that go into the generated web-panel scripts. Everything that the
    user can type (names, colours, value texts) ends up inside a double-quoted
    JavaScript string within an HTML page, and must neither close that string
    nor the script element.

    Stateless; any thread.
*/
namespace XWebScriptText
{
    /** The text escaped for a double-quoted JavaScript string: backslash, both
        quotes, line feed, carriage return and the two Unicode line separators
        become escapes, and "</" becomes "<\/". */
    juce::String escapeForScriptString (const juce::String& text);

    /** Appends the text escaped the same way; long lists are built on one
        stream rather than by joining escaped texts. */
    void writeScriptStringText (juce::MemoryOutputStream& out, const juce::String& text);
}
