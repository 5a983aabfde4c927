#pragma once

#include <exception>

namespace XUtility
{
    /**
        Call first in every catch (...) block that a thread may run through, and
        only there.

        When juce::Thread::stopThread kills a thread at its time-out, the C
        library unwinds the thread's stack with an exception that is no C++
        exception, and a catch (...) that swallows it aborts the whole process.
        This rethrows that unwind and returns for every other exception.
    */
    inline void rethrowThreadCancellation()
    {
        // Only an exception from outside C++, such as that unwind, leaves nothing to capture.
        if (std::current_exception() == nullptr)
            throw;
    }
}
