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

    /** Jobs that record that they started and wait until they are let go;
        their peers answer unless a job is made silent. */
    class HeldJobs
    {
    public:
        FirstContactPool::Job job (const std::string& name, bool answers = true)
        {
            return [this, name, answers]
            {
                {
                    const std::lock_guard<std::mutex> guard (lock);
                    started.push_back (name);
                }

                std::unique_lock<std::mutex> guard (lock);
                released.wait (guard, [this] { return letGo; });
                return answers;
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
    EXPECT_TRUE (pool.queue ("10.0.0.1:999", "192.168.1.9", [] { return true; }));
    pool.stop();
    EXPECT_FALSE (pool.queue ("10.0.0.1:1000", "192.168.1.9", [] { return true; })) << "a stopped pool takes nothing";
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
    ASSERT_TRUE (pool.queue ("10.0.0.1:1", "10.0.0.1", [&] { ran = true; return true; }));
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

TEST (FirstContactPool, HostsInPoorStandingNeverHoldTheLastWorkerFromADeviceReportingFromItsOwnAddress)
{
    // Forging hosts whose peers have not answered before keep several reports waiting each.
    HeldJobs forged, genuine;
    FirstContactPool pool;
    const juce::ScopeGuard letGoFirst { [&] { forged.release(); genuine.release(); } };
    pool.start();

    for (int host = 0; host < 8; ++host)
        ASSERT_TRUE (pool.queue ("10.9.1." + juce::String (host) + ":1", "10.8.0." + juce::String (host), [] { return false; }));

    ASSERT_TRUE (waitUntil ([&] { return pool.getNumPending() == 0; }));

    for (int host = 0; host < 8; ++host)
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE (pool.queue ("10.9.0." + juce::String (host) + ":" + juce::String (i), "10.8.0." + juce::String (host),
                                     forged.job ("forged", false)));

    ASSERT_TRUE (waitUntil ([&] { return forged.getStarted().size() == (size_t) FirstContactPool::numWorkers - 1; }));
    juce::Thread::sleep (50);
    EXPECT_EQ (forged.getStarted().size(), (size_t) FirstContactPool::numWorkers - 1) << "the last worker was taken";

    // A device that reports from its own address is asked at once, while the forged ones still wait.
    ASSERT_TRUE (pool.queue ("192.168.1.20:4000", "192.168.1.20", genuine.job ("genuine")));
    EXPECT_TRUE (waitUntil ([&] { return genuine.getStarted().size() == 1; }, 2000));
    EXPECT_EQ (forged.getStarted().size(), (size_t) FirstContactPool::numWorkers - 1);

    genuine.release();
    forged.release();
    EXPECT_TRUE (waitUntil ([&] { return pool.getNumPending() == 0; }));
    pool.stop();
}

TEST (FirstContactPool, ASourceWhosePeersNeverAnsweredGoesBehindOthersUntilOneAnswers)
{
    HeldJobs kept, freed, once;
    FirstContactPool pool;
    const juce::ScopeGuard letGoFirst { [&] { kept.release(); freed.release(); once.release(); } };
    pool.start();
    std::mutex lock;
    std::vector<std::string> order;

    const auto job = [&] (const std::string& name, bool answers) -> FirstContactPool::Job
    {
        return [&, name, answers]
        {
            const std::lock_guard<std::mutex> guard (lock);
            order.push_back (name);
            return answers;
        };
    };

    const auto ran = [&]
    {
        const std::lock_guard<std::mutex> guard (lock);
        return order;
    };

    // Two silent peers named by one host leave it in poor standing.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE (pool.queue ("10.9.0.1:" + juce::String (i), "10.8.0.1", job ("silent", false)));

    ASSERT_TRUE (waitUntil ([&] { return pool.getNumPending() == 0; }));

    // One worker free, each host with one report waiting: the other host's goes first.

    for (int i = 0; i < FirstContactPool::numWorkers; ++i)
        ASSERT_TRUE (pool.queue ("10.7.0." + juce::String (i) + ":1", "10.7.0." + juce::String (i),
                                 i == 0 ? freed.job ("freed") : kept.job ("kept")));

    ASSERT_TRUE (waitUntil ([&] { return kept.getStarted().size() + freed.getStarted().size() == (size_t) FirstContactPool::numWorkers; }));
    ASSERT_TRUE (pool.queue ("10.9.0.1:7", "10.8.0.1", job ("from the silent host", true)));
    ASSERT_TRUE (pool.queue ("192.168.1.20:4000", "192.168.1.20", job ("from another host", true)));
    freed.release();

    ASSERT_TRUE (waitUntil ([&] { return ran().size() == 4; }));
    EXPECT_EQ (ran()[2], "from another host");
    EXPECT_EQ (ran()[3], "from the silent host");

    // Its peer answered: the host is in good standing again and takes its turn as others do.
    ASSERT_TRUE (pool.queue ("10.7.0.9:1", "10.7.0.9", once.job ("once")));
    ASSERT_TRUE (waitUntil ([&] { return once.getStarted().size() == 1; }));
    ASSERT_TRUE (pool.queue ("10.9.0.1:8", "10.8.0.1", job ("answered host", true)));
    ASSERT_TRUE (pool.queue ("192.168.1.21:4000", "192.168.1.21", job ("later host", true)));
    once.release();

    ASSERT_TRUE (waitUntil ([&] { return ran().size() == 6; }));
    EXPECT_EQ (ran()[4], "answered host");
    EXPECT_EQ (ran()[5], "later host");
    kept.release();
    pool.stop();
}
