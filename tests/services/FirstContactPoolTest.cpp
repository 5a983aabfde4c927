#include "services/FirstContactPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace
{
    bool waitUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 5000)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMilliseconds;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounterHiRes() > end)
                return condition();

            juce::Thread::sleep (1);
        }

        return true;
    }

    /** Jobs that record that they started and wait until they are let go. */
    class HeldJobs
    {
    public:
        std::function<void()> job (const std::string& name)
        {
            return [this, name]
            {
                {
                    const std::lock_guard<std::mutex> guard (lock);
                    started.push_back (name);
                }

                std::unique_lock<std::mutex> guard (lock);
                released.wait (guard, [this] { return letGo; });
            };
        }

        std::vector<std::string> getStarted() const
        {
            const std::lock_guard<std::mutex> guard (lock);
            return started;
        }

        void release()
        {
            {
                const std::lock_guard<std::mutex> guard (lock);
                letGo = true;
            }

            released.notify_all();
        }

    private:
        mutable std::mutex lock;
        std::condition_variable released;
        std::vector<std::string> started;
        bool letGo = false;
    };
}

TEST (FirstContactPool, OneSourcesJobsRunOneAtATimeWhileOtherSourcesTakeTheirTurn)
{
    FirstContactPool pool;
    HeldJobs held;
    pool.start();

    // A host naming many endpoints, then two other hosts.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE (pool.queue ("10.0.0.1:" + juce::String (i), "192.168.1.9", held.job ("forged " + std::to_string (i))));

    ASSERT_TRUE (pool.queue ("192.168.1.20:4000", "192.168.1.20", held.job ("genuine a")));
    ASSERT_TRUE (pool.queue ("192.168.1.21:4000", "192.168.1.21", held.job ("genuine b")));

    ASSERT_TRUE (waitUntil ([&] { return held.getStarted().size() == 3; }));
    juce::Thread::sleep (50);

    const auto started = held.getStarted();
    EXPECT_EQ (started.size(), 3u) << "one job of the host at a time, a worker idle";
    EXPECT_EQ (std::count (started.begin(), started.end(), "genuine a"), 1);
    EXPECT_EQ (std::count (started.begin(), started.end(), "genuine b"), 1);
    EXPECT_EQ (pool.getNumPending(), 7);

    held.release();
    EXPECT_TRUE (waitUntil ([&] { return pool.getNumPending() == 0; }));
    EXPECT_EQ (held.getStarted().size(), 7u);
    pool.stop();
}

TEST (FirstContactPool, ASourceHoldsAFewPendingJobsAndAnEndpointOne)
{
    FirstContactPool pool;
    HeldJobs held;
    pool.start();

    for (int i = 0; i < FirstContactPool::maximumPendingPerSource; ++i)
        ASSERT_TRUE (pool.queue ("10.0.0.1:" + juce::String (i), "192.168.1.9", held.job ("x"))) << i;

    EXPECT_FALSE (pool.queue ("10.0.0.1:999", "192.168.1.9", held.job ("x"))) << "the source is full";
    EXPECT_TRUE (pool.queue ("10.0.0.2:1", "192.168.1.10", held.job ("y"))) << "another source is not";
    EXPECT_FALSE (pool.queue ("10.0.0.2:1", "192.168.1.11", held.job ("z"))) << "the endpoint has a job";

    held.release();
    EXPECT_TRUE (waitUntil ([&] { return pool.getNumPending() == 0; }));

    // Its jobs done, the source may queue again.
    EXPECT_TRUE (pool.queue ("10.0.0.1:999", "192.168.1.9", [] {}));
    pool.stop();
    EXPECT_FALSE (pool.queue ("10.0.0.1:1000", "192.168.1.9", [] {})) << "a stopped pool takes nothing";
}

TEST (FirstContactPool, WorkersAreMadeForTheWorkAndEndWhenIdle)
{
    FirstContactPool pool (100);
    HeldJobs held;
    pool.start();
    EXPECT_EQ (pool.getNumWorkers(), 0);

    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE (pool.queue ("10.0.0." + juce::String (i) + ":1", "10.0.0." + juce::String (i), held.job ("j")));

    ASSERT_TRUE (waitUntil ([&] { return held.getStarted().size() == (size_t) FirstContactPool::numWorkers; }));
    EXPECT_EQ (pool.getNumWorkers(), FirstContactPool::numWorkers);

    held.release();
    ASSERT_TRUE (waitUntil ([&] { return pool.getNumPending() == 0; }));
    EXPECT_TRUE (waitUntil ([&] { return pool.getNumWorkers() == 0; }, 3000)) << "idle workers end";

    // A new job finds none and gets one.
    std::atomic<bool> ran { false };
    ASSERT_TRUE (pool.queue ("10.0.0.1:1", "10.0.0.1", [&] { ran = true; }));
    EXPECT_TRUE (waitUntil ([&] { return ran.load(); }));
    pool.stop();
}

TEST (FirstContactPool, OneSourcesJobsWaitingBehindItsRunningOneMakeNoWorkers)
{
    // A site's reports all come from one host, whose jobs run one at a time.
    FirstContactPool pool;
    HeldJobs held;
    pool.start();

    for (int i = 0; i < FirstContactPool::maximumPendingPerSource; ++i)
        ASSERT_TRUE (pool.queue ("10.0.0.1:" + juce::String (i), "192.168.1.9", held.job ("j")));

    ASSERT_TRUE (waitUntil ([&] { return held.getStarted().size() == 1; }));
    juce::Thread::sleep (50);
    EXPECT_EQ (pool.getNumWorkers(), 1) << "workers were made for jobs that could not run";

    // Another host's job can run now: it gets a worker of its own.
    ASSERT_TRUE (pool.queue ("10.0.0.2:1", "192.168.1.7", held.job ("other")));
    EXPECT_TRUE (waitUntil ([&] { return held.getStarted().size() == 2; }));
    EXPECT_EQ (pool.getNumWorkers(), 2);

    held.release();
    pool.stop();
}
