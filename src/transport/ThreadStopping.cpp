#include "transport/ThreadStopping.h"

#include "foundation/XLog.h"

namespace ThreadStopping
{
    bool stopOrLogKill (juce::Thread& thread, int timeoutMilliseconds)
    {
        thread.signalThreadShouldExit();
        thread.notify();

        if (thread.waitForThreadToExit (timeoutMilliseconds))
            return true;

        // Written before the kill: a killed thread can take the whole process with it.
        XUtility::XlogMessageString (XUtility::XlogError,
                                     "ThreadStopping::stopOrLogKill: Thread \"" + thread.getThreadName()
                                         + "\" did not stop within " + juce::String (timeoutMilliseconds)
                                         + " ms and is killed");
        return thread.stopThread (0);
    }
}
