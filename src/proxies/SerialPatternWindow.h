#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/**
    A fixed window over what a device sends on a serial line, where a firmware
    upgrade looks for the device's short answers (power-up, acknowledge).

    poll moves waiting bytes in, never more than fill the window, so a chatty
    device cannot grow it; drain reads and drops everything waiting. A full
    window takes nothing more until it is cleared. Nothing is allocated after
    construction.

    Owned by the one upgrade that uses it, on that upgrade's thread. Never fails.
*/
class SerialPatternWindow final
{
public:
    /** The size of a window made without one. */
    static constexpr int capacity = 512;

    /** A window of the given size in bytes (at least 1). */
    explicit SerialPatternWindow (int sizeInBytes = capacity);

    /** Moves the waiting bytes (up to the free room) in; the number moved. */
    int poll (juce::InputStream& input);

    /** Reads and drops every byte waiting on the input; the window stays as it is. */
    static void drain (juce::InputStream& input);

    /** True when the pattern occurs anywhere in the window. */
    bool contains (const juce::uint8* pattern, int patternLength) const noexcept;

    /** Removes everything up to and including the first occurrence of the
        pattern; false, changing nothing, when it is absent. */
    bool removeThrough (const juce::uint8* pattern, int patternLength) noexcept;

    void clear() noexcept                           { length = 0; }
    int getLength() const noexcept                  { return length; }
    const juce::uint8* getData() const noexcept     { return bytes.data(); }

private:
    std::vector<juce::uint8> bytes;
    int length = 0;
};
