#include "transport/ThreadStopping.h"

#include "foundation/XLog.h"

#include "XLogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

namespace
{
    /** Loops until told to exit, or, when stubborn, until released. */
    class LoopingThread final : public juce::Thread
    {
    public:
        explicit LoopingThread (bool ignoreExit) : juce::Thread ("Stubborn Loop"), stubborn (ignoreExit) {}
        ~LoopingThread() override { stopThread (1000); }

        void run() override
        {
            running = true;

            while (stubborn ? ! released.load() : ! threadShouldExit())
                sleep (5);
        }

        const bool stubborn;
        std::atomic<bool> running { false }, released { false };
    };

    bool waitForStart (const LoopingThread& thread)
    {
        for (int i = 0; i < 200 && ! thread.running; ++i)
            juce::Thread::sleep (5);

        return thread.running;
    }
}

TEST (ThreadStopping, AThreadThatEndsInTimeIsStoppedWithoutALine)
{
    XLogCapture capture (XUtility::XlogDebug);
    LoopingThread thread (false);
    thread.startThread();
    ASSERT_TRUE (waitForStart (thread));

    EXPECT_TRUE (ThreadStopping::stopOrLogKill (thread, 2000));
    EXPECT_FALSE (thread.isThreadRunning());

    // Not running at all is no kill either.
    EXPECT_TRUE (ThreadStopping::stopOrLogKill (thread, 0));
    EXPECT_TRUE (capture.getMessages().isEmpty()) << capture.getMessages().joinIntoString ("\n");
}

TEST (ThreadStopping, AThreadKilledAtItsTimeOutIsLoggedByNameBeforeTheKill)
{
    // Here a kill ends the process (the unwind meets the thread entry's catch-all),
    // so it runs in a child, whatever its end; its line lands in the log file this capture reads.
    ::testing::FLAGS_gtest_death_test_style = "fast";
    XLogCapture capture (XUtility::XlogError);

    EXPECT_EXIT (
        {
            LoopingThread thread (true);
            thread.startThread();

            if (waitForStart (thread))
                ThreadStopping::stopOrLogKill (thread, 50);

            thread.released = true;
            thread.stopThread (1000);
            std::_Exit (0);
        },
        [] (int) { return true; }, "");

    EXPECT_TRUE (capture.hasMessage ("ThreadStopping::stopOrLogKill: Thread \"Stubborn Loop\" did not stop within 50 ms and is killed"))
        << capture.getMessages().joinIntoString ("\n");
}
