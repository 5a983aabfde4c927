#pragma once

#include <juce_core/juce_core.h>

/**
    The line formats of the netlist debug files: the readable dumps engineers
    compare with what a device received. Every line ends in a carriage return
    and a line feed.

    Stateless helpers that append to a caller's stream; any thread.
*/
namespace NetlistDebugText
{
    /** What a grouped hex line shows after its 16 bytes. */
    enum class LineTail
    {
        none,           ///< nothing more
        signedWords,    ///< the four big-endian 32-bit values as signed decimal
        characters      ///< the 16 bytes again as characters, two names of 8
    };

    /** Appends a fixed text, each line feed in it written as CR LF. */
    void appendText (juce::MemoryOutputStream& out, const char* text);

    /** Appends bytes as they are, then CR LF. */
    void appendLine (juce::MemoryOutputStream& out, const void* bytes, size_t length);

    /** One line "%06d: " and 16 bytes in four groups per 16 bytes of the
        section, the offset counted from the section start; a trailing part
        shorter than 16 bytes is left out. */
    void appendGroupedHexLines (juce::MemoryOutputStream& out, const juce::uint8* section,
                                size_t size, LineTail tail = LineTail::none);

    /** One line of eight blanks and 16 bytes in four groups per 16 bytes, no
        offset. */
    void appendIndentedHexLines (juce::MemoryOutputStream& out, const juce::uint8* section, size_t size);

    /** One line "0x%02x%02x%02x%02x," per 4 bytes, in memory order, so that a
        big-endian word reads as its value. */
    void appendWordLines (juce::MemoryOutputStream& out, const juce::uint8* area, size_t size);
}
