#pragma once

#include <juce_core/juce_core.h>

/**
    The two text hashes under which the model keys names and parameter paths:
    0, then hash * multiplier + code point for every code point of the text, in
    unsigned arithmetic (so the result wraps, never overflows). The 32-bit hash
    multiplies by 31, the 64-bit one by 101.

    The values are part of what the system stores and compares (parameter keys,
    name registries): they must never change. Stateless; any thread.
*/
namespace XTextHashes
{
    inline juce::uint32 hash32 (const juce::String& text) noexcept
    {
        juce::uint32 hash = 0;

        for (auto character : text)
            hash = hash * 31u + (juce::uint32) character;

        return hash;
    }

    inline juce::uint64 hash64 (const juce::String& text) noexcept
    {
        juce::uint64 hash = 0;

        for (auto character : text)
            hash = hash * 101u + (juce::uint64) character;

        return hash;
    }
}
