#include "foundation/XByteBlocks.h"

#include <cstring>

namespace XUtility
{
void XcopyBytes (juce::MemoryBlock& target, const juce::MemoryBlock& source)
{
    // replaceAll empties the target for no bytes instead of copying from null.
    if (&target != &source)
        target.replaceAll (source.getData(), source.getSize());
}

bool XsameBytes (const juce::MemoryBlock& first, const juce::MemoryBlock& second) noexcept
{
    const auto size = first.getSize();
    return size == second.getSize() && (size == 0 || std::memcmp (first.getData(), second.getData(), size) == 0);
}
}
