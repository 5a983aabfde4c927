#pragma once

#include <juce_core/juce_core.h>

/** Elements of one tag nested depth deep, the innermost holding the given text:
    "<a><a>inner</a></a>" for depth 2. The deep documents that once crashed the
    parser, and the ones just inside its bound. */
inline juce::String makeNestedElements (const juce::String& tag, int depth, const juce::String& innermost = {})
{
    juce::MemoryOutputStream text;

    for (int i = 0; i < depth; ++i)
        text << "<" << tag << ">";

    text << innermost;

    for (int i = 0; i < depth; ++i)
        text << "</" << tag << ">";

    return text.toString();
}
