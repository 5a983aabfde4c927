/*
 * Checks that XNetworkThreadCleanupManager stops the threads it is handed, deletes them, and loses
 * none when it is shut down. Each StoppingThread writes "stopped" at the end of its run and
 * "deleted" from its destructor into a MessageLog, and the tests judge the manager by the order
 * and number of these entries. Threads go in through XaddThread on an instance or through the
 * static handOver, which the shutdown tests use. The threads hold a reference to the log, so a
 * test has to see them deleted before its log goes out of scope.
 */
#include "transport/XNetworkThreadCleanupManager.h"

#include "XLogCapture.h"
#include "XTransportTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace
{
    using XTransportTest::MessageLog;

    // The measured milliseconds follow this text directly, which is how slowStopTimes finds them.
    const juce::String slowStopPrefix = "XNetworkThreadCleanupManager::run: **** Thread stopped using more than 200ms : ";

    /** Idles until asked to exit, then takes stopDelay milliseconds to finish,
        running onStop (on its own thread) first when one is given. */
    class StoppingThread final : public juce::Thread
    {
    public:
        StoppingThread (const std::string& label, int stopDelay, MessageLog& eventLog)
            : juce::Thread (label), name (label), delay (stopDelay), events (eventLog) {}

        std::function<void()> onStop;

        ~StoppingThread() override
        {
            // The manager stops every thread before it deletes it.
            const bool neverStopped = isThreadRunning();
            // The running state is read before this line, because afterwards it would be false in
            // either case. The stop itself keeps run() from using members that are being
            // destroyed.
            stopThread (10000);
            events.add ((neverStopped ? "deleted running " : "deleted ") + name);
        }

        void run() override
        {
            // stopThread() also wakes a waiting thread, so the exit request is normally noticed
            // before the 10 ms are over.
            while (! threadShouldExit())
                wait (10);

            if (onStop)
                onStop();

            // A sleep cannot be cut short by the notification that ends wait(), so the stop really
            // takes the delay. The entry comes last, after onStop and the delay.
            juce::Thread::sleep (delay);
            events.add ("stopped " + name);
        }

    private:
        std::string name;
        int delay;
        MessageLog& events;
    };

    std::unique_ptr<juce::Thread> startedThread (const std::string& name, int stopDelay, MessageLog& events,
                                                 std::function<void()> onStop = {})
    {
        auto thread = std::make_unique<StoppingThread> (name, stopDelay, events);
        // Has to be set before the thread starts, since run() reads it on the new thread without a
        // lock.
        thread->onStop = std::move (onStop);
        thread->startThread();
        return thread;
    }

    long countStartingWith (const std::vector<std::string>& events, const std::string& prefix)
    {
        // rfind with position 0 can match only at the start of the string. The prefix "deleted "
        // therefore also counts the "deleted running " entries.
        return std::count_if (events.begin(), events.end(), [&] (const std::string& e) { return e.rfind (prefix, 0) == 0; });
    }

    std::vector<int> slowStopTimes (const juce::StringArray& messages)
    {
        std::vector<int> times;

        for (const auto& message : messages)
            if (message.startsWith (slowStopPrefix))
                times.push_back (message.fromFirstOccurrenceOf (slowStopPrefix, false, false).getIntValue());

        // A message ending in "253" yields 253. Other log lines are passed over, so an empty
        // result means that no slow stop was logged.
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
    // A null must be ignored: it adds no entry and must not hold up the queue.
    cleanup->XaddThread (nullptr);

    // Two entries for each of the three threads. If B were stopped while A is still in its 100 ms,
    // "stopped B" would come ahead of "stopped A".
    ASSERT_TRUE (events.waitForCount (6));
    const std::vector<std::string> expected { "stopped A", "deleted A", "stopped B", "deleted B", "stopped C", "deleted C" };
    EXPECT_EQ (events.get(), expected);
}

TEST (NetworkThreadCleanup, LogsEveryStopThatTakesMoreThan200Milliseconds)
{
    struct Case { int stopDelay; bool logged; };
    // One delay on each side of the 200 ms limit, with room for the few milliseconds a thread may
    // take to notice the request.
    const Case cases[] = { { 250, true }, { 100, false } };

    for (const auto& c : cases)
    {
        XLogCapture capture (1);
        MessageLog events;
        XNetworkThreadCleanupManager::XgetInstance()->XaddThread (startedThread ("slow", c.stopDelay, events));
        // The second entry is the deletion, and the log is read straight after it, so the line
        // about a slow stop has to be written before the thread is deleted.
        ASSERT_TRUE (events.waitForCount (2)) << "stop taking " << c.stopDelay << " ms";

        const auto times = slowStopTimes (capture.getMessages());

        if (c.logged)
        {
            ASSERT_EQ (times.size(), 1u) << "stop taking " << c.stopDelay << " ms";
            EXPECT_GE (times[0], c.stopDelay) << "the line must give the measured milliseconds";
            // The upper bound is loose to allow for a busy machine: for 250 ms, 250 to 2249
            // passes.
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

    // With 50 ms for each stop, threads are still queued when the shutdown begins.
    for (const auto* name : { "A", "B", "C" })
        cleanup->XaddThread (startedThread (name, 50, events));

    XNetworkThreadCleanupManager::XshutdownInstance();

    const auto seen = events.get();
    EXPECT_EQ (countStartingWith (seen, "deleted "), 3) << "threads left running after shutdown";

    // A later hand-over starts a new manager.
    auto* again = XNetworkThreadCleanupManager::XgetInstance();
    ASSERT_NE (again, nullptr);
    again->XaddThread (startedThread ("D", 0, events));
    // Six entries from A, B and C plus two from D. The manager is fetched again because the
    // earlier pointer belongs to the instance that was shut down.
    EXPECT_TRUE (events.waitForCount (8));
}

TEST (NetworkThreadCleanup, AThreadHandedOverByOneBeingStoppedAtShutdownIsStoppedBeforeTheShutdownReturns)
{
    MessageLog events;

    // The parent hands over the child from its own thread, while the manager is waiting for the
    // parent to stop.
    XNetworkThreadCleanupManager::handOver (startedThread ("parent", 0, events, [&events]
    {
        XNetworkThreadCleanupManager::handOver (startedThread ("child", 50, events));
    }));

    XNetworkThreadCleanupManager::XshutdownInstance();

    const std::vector<std::string> expected { "stopped parent", "deleted parent", "stopped child", "deleted child" };
    // Read without waiting: the child's deletion must already be recorded when the shutdown
    // returns.
    EXPECT_EQ (events.get(), expected);
}

TEST (NetworkThreadCleanup, ThreadsHandedOverWhileTheManagerShutsDownAreAllStoppedAndDeleted)
{
    // Hand-overs race repeated shut-downs; some threads hand over another while
    // they are being stopped. A thread lost, or handed to a deleted manager,
    // shows as a missing deletion (or as a use after free under the sanitizer).
    MessageLog events;
    std::atomic<int> handedOver { 0 };
    std::atomic<bool> handing { true };
    std::vector<std::thread> handers;

    for (int h = 0; h < 4; ++h)
    {
        // h is captured by value, since the loop changes it while the thread runs.
        handers.emplace_back ([&, h]
        {
            for (int i = 0; handing && i < 80; ++i)
            {
                const auto name = std::to_string (h) + "." + std::to_string (i);
                std::function<void()> onStop;

                if (i % 3 == 0)
                {
                    // The child is counted as soon as its parent is given the hook, because each
                    // parent that is stopped runs it. A handler that gets through all 80 rounds
                    // makes 27 children, for i = 0, 3, up to 78, so 107 threads in total.
                    ++handedOver;
                    onStop = [&events, name] { XNetworkThreadCleanupManager::handOver (startedThread (name + " child", 0, events)); };
                }

                ++handedOver;
                XNetworkThreadCleanupManager::handOver (startedThread (name, 0, events, std::move (onStop)));
                juce::Thread::sleep (1);
            }
        });
    }

    for (int round = 0; round < 20; ++round)
    {
        juce::Thread::sleep (3);
        XNetworkThreadCleanupManager::XshutdownInstance();
    }

    handing = false;

    for (auto& hander : handers)
        hander.join();

    // Takes in whatever was handed over after the last round. It comes after the joins, so no
    // handler can add another thread behind it.
    XNetworkThreadCleanupManager::XshutdownInstance();

    const auto seen = events.get();
    EXPECT_EQ (countStartingWith (seen, "deleted "), handedOver.load());
    EXPECT_EQ (countStartingWith (seen, "deleted running "), 0) << "deleted without being stopped first";
}
