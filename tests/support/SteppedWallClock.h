#pragma once

#include <juce_core/juce_core.h>

/**
    The process's wall clock, stepped as a time server's correction steps the
    system's: while one lives, every reading of the wall clock through the C
    library (gettimeofday, clock_gettime of a real-time clock, time: what JUCE
    and the C++ library read) is moved by the steps it was given; the
    monotonic clocks are left alone.

    It replaces those C library functions for the whole process, so its source
    goes into the few test executables that step the clock, never into the
    support library (which every test links).

    Thread: one object at a time; readings on any thread.
*/
class SteppedWallClock
{
public:
    SteppedWallClock() = default;

    /** The wall clock reads true again. */
    ~SteppedWallClock();

    /** Moves the wall clock by the milliseconds (back when negative), on top of the steps before. */
    void step (juce::int64 milliseconds);

    JUCE_DECLARE_NON_COPYABLE (SteppedWallClock)
};
