#pragma once

#include <juce_core/juce_core.h>

#include <initializer_list>

/** A memory block holding exactly the given bytes, for writing byte fixtures inline. */
inline juce::MemoryBlock XblockOf (std::initializer_list<juce::uint8> bytes)
{
    return juce::MemoryBlock (bytes.begin(), bytes.size());
}
