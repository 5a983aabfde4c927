#pragma once

#include <juce_core/juce_core.h>

namespace XUtility
{
    /** Names the calling thread in the system's lists of threads (what /proc,
        a debugger and the benchmarks' thread counts show).

        The system keeps 15 bytes of a thread's name and refuses a longer one
        whole, and a new thread starts under its creator's name: a thread
        named "UDP Processor Thread", started by a socket poller's pass,
        would go on showing as "Poller Pass". So a longer name is cut to 15
        bytes, between characters. Any thread; logs nothing. */
    void nameCurrentThread (const juce::String& name);

    /** The most bytes of a thread's name the system keeps. */
    constexpr size_t maxThreadNameBytes = 15;
}
