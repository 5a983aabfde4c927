/*
 * Turns raw netlist memory into readable text, appended to a stream the caller owns. The hex
 * functions walk their section in steps of 16 or 4 bytes and write whole steps only. Formatted
 * pieces pass through one small stack buffer, while fixed texts and raw bytes go straight to the
 * stream. Nothing is kept between calls, so the caller alone decides the order of the sections.
 */
#include "model/XNetlistDebugText.h"

#include <cstdio>

namespace NetlistDebugText
{
namespace
{
    constexpr size_t bytesPerLine = 16;
    constexpr const char* lineEnd = "\r\n";

    // Formats into a fixed buffer and appends what snprintf wrote, zero bytes
    // of %c included; lines here are far below the buffer size.
    template <typename... Args>
    void appendFormatted (juce::MemoryOutputStream& out, const char* format, Args... args)
    {
        char text[256];
        const auto length = std::snprintf (text, sizeof (text), format, args...);

        // snprintf returns the length the full text would have had, so the count is capped at the
        // 255 characters that fit before the terminator. A negative result means a formatting
        // failure and writes nothing.
        if (length > 0)
            out.write (text, juce::jmin ((size_t) length, sizeof (text) - 1));
    }

    void appendSixteenBytes (juce::MemoryOutputStream& out, const juce::uint8* b)
    {
        appendFormatted (out, "%02x %02x %02x %02x  %02x %02x %02x %02x    %02x %02x %02x %02x  %02x %02x %02x %02x",
                         b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7],
                         b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    }

    // Reads the most significant byte first on any host and reinterprets the value as signed: ff
    // ff ff fe gives -2.
    int signedWordAt (const juce::uint8* b) noexcept
    {
        return (int) juce::ByteOrder::bigEndianInt (b);
    }
}

void appendText (juce::MemoryOutputStream& out, const char* text)
{
    for (auto* c = text; *c != 0; ++c)
    {
        if (*c == '\n')
            out.write (lineEnd, 2);
        else
            out.writeByte (*c);
    }
}

void appendLine (juce::MemoryOutputStream& out, const void* bytes, size_t length)
{
    // With length 0 the pointer is not touched, so an empty line may be asked for with null.
    if (length > 0)
        out.write (bytes, length);

    out.write (lineEnd, 2);
}

void appendGroupedHexLines (juce::MemoryOutputStream& out, const juce::uint8* section, size_t size, LineTail tail)
{
    // With 40 bytes the lines start at 0 and 16; at 32 the test fails, as 48 exceeds 40, and the
    // last 8 bytes are not read.
    for (size_t offset = 0; offset + bytesPerLine <= size; offset += bytesPerLine)
    {
        const auto* b = section + offset;
        appendFormatted (out, "%06d: ", (int) offset);
        appendSixteenBytes (out, b);

        switch (tail)
        {
            case LineTail::none:
                out.writeByte (' ');
                break;

            case LineTail::signedWords:
                appendFormatted (out, "     (%10d, %10d, %10d, %10d)",
                                 signedWordAt (b), signedWordAt (b + 4), signedWordAt (b + 8), signedWordAt (b + 12));
                break;

            case LineTail::characters:
                // Unprintable bytes are not replaced: a 0a byte in a name breaks the line in the
                // dump.
                appendFormatted (out, "     (%c%c%c%c%c%c%c%c %c%c%c%c%c%c%c%c)",
                                 b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7],
                                 b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
                break;
        }

        out.write (lineEnd, 2);
    }
}

void appendIndentedHexLines (juce::MemoryOutputStream& out, const juce::uint8* section, size_t size)
{
    for (size_t offset = 0; offset + bytesPerLine <= size; offset += bytesPerLine)
    {
        out.write ("        ", 8);
        appendSixteenBytes (out, section + offset);
        out.write (lineEnd, 2);
    }
}

void appendWordLines (juce::MemoryOutputStream& out, const juce::uint8* area, size_t size)
{
    for (size_t offset = 0; offset + 4 <= size; offset += 4)
    {
        const auto* b = area + offset;
        appendFormatted (out, "0x%02x%02x%02x%02x,", b[0], b[1], b[2], b[3]);
        out.write (lineEnd, 2);
    }
}
}
