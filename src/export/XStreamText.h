#pragma once

#include <juce_core/juce_core.h>

/** Writes the text's UTF-8 bytes, nothing added; false when the stream refuses them. */
inline bool writeUTF8 (juce::OutputStream& out, const juce::String& text)
{
    return out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
}
