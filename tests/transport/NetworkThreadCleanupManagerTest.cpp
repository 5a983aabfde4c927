#include "transport/XNetworkThreadCleanupManager.h"

#include "XLogCapture.h"
#include "XTransportTestHelpers.h"

#include <gtest/gtest.h>

namespace
{
    using XTransportTest::MessageLog;

    const juce::String slowStopPrefix = "XNetworkThreadCleanupManager::run: **** Thread stopped using more than 200ms : ";

    /** Idles until asked to exit, then takes stopDelay milliseconds to finish. */
    class StoppingThread final : public juce::Thread
    {
    public:
        StoppingThread (const std::string& label, int stopDelay, MessageLog& eventLog)
            : juce::Thread (label), name (label), delay (stopDelay), events (eventLog) {}

        ~StoppingThread() override
        {
            stopThread (10000);
            events.add ("deleted " + name);
        }

        void run() override
        {
            while (! threadShouldExit())
                wait (10);

            juce::Thread::sleep (delay);
            events.add ("stopped " + name);
        }

    private:
        std::string name;
        int delay;
        MessageLog& events;
    };

    std::unique_ptr<juce::Thread> startedThread (const std::string& name, int stopDelay, MessageLog& events)
    {
        auto thread = std::make_unique<StoppingThread> (name, stopDelay, events);
        thread->startThread();
        return thread;
    }

    std::vector<int> slowStopTimes (const juce::StringArray& messages)
    {
        std::vector<int> times;

        for (const auto& message : messages)
            if (message.startsWith (slowStopPrefix))
                times.push_back (message.fromFirstOccurrenceOf (slowStopPrefix, false, false).getIntValue());

        return times;
    }
}

TEST (NetworkThreadCleanup, StopsAndDeletesThreadsOneAtATimeInTheOrderHandedOver)
{
    MessageLog events;
    auto* cleanup = XNetworkThreadCleanupManager::XgetInstance();
    ASSERT_NE (cleanup, nullptr);

    // A is slow to stop: B and C must still wait for it.
    cleanup->XaddThread (startedThread ("A", 100, events));
    cleanup->XaddThread (startedThread ("B", 0, events));
    cleanup->XaddThread (startedThread ("C", 0, events));
    cleanup->XaddThread (nullptr);

    ASSERT_TRUE (events.waitForCount (6));
    const std::vector<std::string> expected { "stopped A", "deleted A", "stopped B", "deleted B", "stopped C", "deleted C" };
    EXPECT_EQ (events.get(), expected);
}

TEST (NetworkThreadCleanup, LogsEveryStopThatTakesMoreThan200Milliseconds)
{
    struct Case { int stopDelay; bool logged; };
    const Case cases[] = { { 250, true }, { 100, false } };

    for (const auto& c : cases)
    {
        XLogCapture capture (1);
        MessageLog events;
        XNetworkThreadCleanupManager::XgetInstance()->XaddThread (startedThread ("slow", c.stopDelay, events));
        ASSERT_TRUE (events.waitForCount (2)) << "stop taking " << c.stopDelay << " ms";

        const auto times = slowStopTimes (capture.getMessages());

        if (c.logged)
        {
            ASSERT_EQ (times.size(), 1u) << "stop taking " << c.stopDelay << " ms";
            EXPECT_GE (times[0], c.stopDelay) << "the line must give the measured milliseconds";
            EXPECT_LT (times[0], c.stopDelay + 2000);
        }
        else
        {
            EXPECT_TRUE (times.empty()) << "stop taking " << c.stopDelay << " ms was logged";
        }
    }
}

TEST (NetworkThreadCleanup, ShutdownStopsAndDeletesEveryQueuedThread)
{
    MessageLog events;
    auto* cleanup = XNetworkThreadCleanupManager::XgetInstance();

    for (const auto* name : { "A", "B", "C" })
        cleanup->XaddThread (startedThread (name, 50, events));

    XNetworkThreadCleanupManager::XshutdownInstance();

    const auto seen = events.get();
    EXPECT_EQ (std::count_if (seen.begin(), seen.end(), [] (const std::string& e) { return e.rfind ("deleted ", 0) == 0; }), 3)
        << "threads left running after shutdown";

    // A later hand-over starts a new manager.
    auto* again = XNetworkThreadCleanupManager::XgetInstance();
    ASSERT_NE (again, nullptr);
    again->XaddThread (startedThread ("D", 0, events));
    EXPECT_TRUE (events.waitForCount (8));
}
