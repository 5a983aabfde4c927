#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

/**
    A run of IO-buffer numbers handed out lowest first, each at most once until
    it is released.

    Bounds are 32-bit: a run computed from definition values may reach past
    the 16-bit numbers, and whatever lies at or above 0xFFF4 is simply not part
    of it (0xFFF4 to 0xFFFF are never handed out; 0xFFFF means "no buffer"), so
    a run never wraps round to small numbers. Plain value; caller's thread.
*/
class IOBufferNumberPool
{
public:
    /** The first number never handed out. */
    static constexpr juce::uint32 limit = 0xFFF4;

    /** An empty run. */
    IOBufferNumberPool() = default;

    /** The numbers first … first + count − 1, less those at or above the limit. */
    IOBufferNumberPool (juce::uint32 first, juce::uint32 count);

    /** Takes the lowest number not in use; none when every one is. */
    std::optional<juce::uint16> take();

    /** Gives a number back; numbers outside the run are ignored. */
    void release (juce::uint16 number);

    /** The lowest number not in use; none when every one is (or the run is empty). */
    std::optional<juce::uint16> findLowestFree() const;

private:
    juce::uint32 first = 0;
    std::vector<bool> used;
    size_t lowestMaybeFree = 0;   // every number below it is in use
};

//==============================================================================
/**
    What the audio and the logic IO-buffer allocators share: one run per kind
    of physical input or output, the numbers of the empty input and output
    buffers, and the general pool from its first number up to 0xFFF3.

    Numbers that do not fit in 16 bits stand as 0xFFFF. Exhaustion is logged at
    XlogError and answered with 0xFFFF. Owned by its allocator; used on the
    compile's thread.
*/
class IOBufferNumbering
{
public:
    /** The answer that means "no buffer". */
    static constexpr juce::uint16 none = 0xFFFF;

    /** baseClassName names the allocator family in the general pool's log lines
        ("XUniqueAudioIOBufferID" or "XUniqueLogicIOBufferID"). The empty output
        buffer follows the empty input buffer. */
    IOBufferNumbering (const char* baseClassName, std::vector<IOBufferNumberPool> kindRuns,
                       juce::uint32 emptyInput, juce::uint32 generalFirst);

    /** The lowest free number of a kind's run, or none with the line
        "<origin>: Object ID exceed maximum count". */
    juce::uint16 takeFromKind (size_t kind, const juce::String& origin);

    /** The lowest free number of the general pool, or none with a log line. */
    juce::uint16 takeGeneral();

    /** Gives a general number back; other numbers are ignored. */
    void releaseGeneral (juce::uint16 number);

    /** The number below the lowest free general number, or none with a log line
        when the pool has no free number. */
    juce::uint16 getLargest() const;

    juce::uint16 getEmptyInput() const noexcept     { return emptyInput; }
    juce::uint16 getEmptyOutput() const noexcept    { return emptyOutput; }

private:
    void logExhausted (const juce::String& origin) const;

    juce::String baseClassName;
    std::vector<IOBufferNumberPool> kinds;
    juce::uint16 emptyInput, emptyOutput;
    IOBufferNumberPool general;
};
