#pragma once

#include <juce_core/juce_core.h>

namespace XUtility
{
    /** A text from outside (a device's name) made safe to put inside a log
        line: a backslash is doubled, tab, line feed and carriage return become
        \t, \n and \r, every other control character (C0, DEL and C1, the
        introducers of terminal escape sequences among them) becomes \x and two
        hex digits, and the line and paragraph separators \u2028 and \u2029.
        So the text can neither end its line, forge another one nor drive a
        terminal that shows the log; printable text is unchanged. Any thread. */
    juce::String escapeForLog (const juce::String& text);
}
