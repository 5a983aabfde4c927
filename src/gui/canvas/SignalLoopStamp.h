#pragma once

#include <juce_core/juce_core.h>

/**
    The visit marks of the signal-loop walks: one process-wide counter, so
    that two walks never share a mark, however close together they run (a
    clock would give two walks within one millisecond the same mark, and the
    second would stop at components the first had visited). Message thread
    only.
*/
namespace SignalLoopStamp
{
    /** A mark no walk has used before. */
    juce::int64 next() noexcept;
}
