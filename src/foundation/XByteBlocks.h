#pragma once

#include <juce_core/juce_core.h>

/**
    Copying and comparing memory blocks that may be empty.

    The framework's MemoryBlock copy assignment, operator==, operator!= and
    matches() hand an empty block's data, a null pointer, to memcpy or
    memcmp. That is undefined behaviour even for zero bytes, and the sanitizer
    build ends there. Its copy constructor, move assignment, append, insert,
    replaceAll and copyFrom check the size first and are safe. Blocks that may
    be empty are copied and compared through these calls instead.

    Stateless; any thread, for blocks the caller owns.
*/
namespace XUtility
{
    /** Makes the target hold the source's bytes, as the framework's copy
        assignment does; an empty source empties the target. */
    void XcopyBytes (juce::MemoryBlock& target, const juce::MemoryBlock& source);

    /** Whether two blocks hold the same bytes; two empty blocks do. */
    bool XsameBytes (const juce::MemoryBlock& first, const juce::MemoryBlock& second) noexcept;
}
