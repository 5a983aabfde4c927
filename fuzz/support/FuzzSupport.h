#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

/**
    What the fuzz targets share: a quiet process set up once, a scratch folder
    of the process for parsers that read files, and a safe way to turn raw
    input into text.

    Thread: the fuzzer calls targets on one thread.
*/
namespace FuzzSupport
{
    /** Keeps the log off and makes the scratch folder; call once per process. */
    void prepareQuietProcess();

    /** A folder of this process, deleted when it ends. */
    const juce::File& getScratchFolder();

    /** Writes the bytes to the named file in the scratch folder and returns it. */
    juce::File writeScratchFile (const juce::String& name, const uint8_t* data, size_t size);

    /** The input as text the way the system reads outside bytes. */
    juce::String toText (const uint8_t* data, size_t size);

    /** Splits the input at its first zero byte: the part before it, and the rest. */
    struct Split
    {
        const uint8_t* first;
        size_t firstSize;
        const uint8_t* rest;
        size_t restSize;
    };

    Split splitAtZero (const uint8_t* data, size_t size);

    /** Reads the input front to back, for targets that take their settings and
        the sizes of the pieces they cut the rest into from the input itself. */
    class InputReader
    {
    public:
        InputReader (const uint8_t* data, size_t size) : next (data), end (data + size) {}

        bool isEmpty() const  { return next == end; }

        /** The next byte; 0 once the input is used up. */
        uint8_t takeByte();

        /** A size from the next byte: 0 to 127 as they stand, the values above
            in steps of largeStep, so that one byte gives small and large pieces. */
        size_t takeSize (size_t largeStep);

        /** Up to numBytes of the input; how many it gave goes to numTaken. */
        const uint8_t* take (size_t numBytes, size_t& numTaken);

    private:
        const uint8_t* next;
        const uint8_t* const end;
    };
}
