#pragma once

#if defined (__GLIBCXX__)
 #include <cxxabi.h>
#endif

namespace XUtility
{
   #if defined (__GLIBCXX__)
    /**
        What unwinds a thread that juce::Thread::stopThread kills at its time-out
        (glibc cancels the thread by unwinding its stack). A catch (...) that
        swallows it aborts the whole process, so every catch (...) that a thread
        body may run through first catches this and rethrows it:

            catch (const XUtility::ThreadCancellation&) { throw; }
            catch (...) { ... }
    */
    using ThreadCancellation = abi::__forced_unwind;
   #else
    /** Never thrown: other runtimes do not unwind a killed thread with an exception. */
    struct ThreadCancellation {};
   #endif
}
