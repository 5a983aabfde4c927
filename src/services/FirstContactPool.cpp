#include "services/FirstContactPool.h"

#include <algorithm>
#include <chrono>

FirstContactPool::~FirstContactPool()
{
    stop();
}

void FirstContactPool::start()
{
    const std::lock_guard<std::mutex> guard (mutex);
    running = true;
}

void FirstContactPool::stop()
{
    std::vector<std::thread> ending;

    {
        const std::lock_guard<std::mutex> guard (mutex);
        running = false;

        for (auto& [source, jobs] : waitingBySource)
            for (auto& job : jobs)
                finish (job);

        waitingBySource.clear();
        turns.clear();
        numWaiting = 0;
        ending.swap (workers);
        endedWorkers.clear();
    }

    changed.notify_all();

    for (auto& worker : ending)
        worker.join();
}

bool FirstContactPool::queue (const juce::String& endpoint, const juce::String& source, std::function<void()> job)
{
    {
        const std::lock_guard<std::mutex> guard (mutex);
        auto& pending = pendingBySource[source];

        if (! running || numWaiting >= maximumQueued || pending >= maximumPendingPerSource
             || ! busyEndpoints.insert (endpoint).second)
        {
            if (pending == 0)
                pendingBySource.erase (source);

            return false;
        }

        ++pending;
        ++numWaiting;
        auto& jobs = waitingBySource[source];

        if (jobs.empty() && runningSources.count (source) == 0)
            turns.push_back (source);

        jobs.push_back ({ endpoint, source, std::move (job) });
        addWorkerWhenNeeded();
    }

    changed.notify_one();
    return true;
}

void FirstContactPool::addWorkerWhenNeeded()
{
    joinEndedWorkers();

    // Only a source in turn has a job that can run now: the others wait behind their running one.
    if ((int) turns.size() <= idleWorkers + startingWorkers || (int) workers.size() >= numWorkers)
        return;

    ++startingWorkers;
    workers.emplace_back ([this]
                          {
                              juce::Thread::setCurrentThreadName ("First Contact");
                              work();
                          });
}

void FirstContactPool::joinEndedWorkers()
{
    for (const auto id : endedWorkers)
    {
        const auto ended = std::find_if (workers.begin(), workers.end(), [id] (const std::thread& t) { return t.get_id() == id; });

        // It has let go of the lock for good: the join waits only for its return.
        if (ended != workers.end())
        {
            ended->join();
            workers.erase (ended);
        }
    }

    endedWorkers.clear();
}

int FirstContactPool::getNumWorkers() const
{
    const std::lock_guard<std::mutex> guard (mutex);
    return (int) (workers.size() - endedWorkers.size());
}

int FirstContactPool::getNumPending() const
{
    const std::lock_guard<std::mutex> guard (mutex);
    return (int) busyEndpoints.size();
}

//==============================================================================
bool FirstContactPool::takeNext (Job& job)
{
    if (turns.empty())
        return false;

    const auto source = turns.front();
    turns.pop_front();

    auto found = waitingBySource.find (source);
    job = std::move (found->second.front());
    found->second.pop_front();
    --numWaiting;

    if (found->second.empty())
        waitingBySource.erase (found);

    // The source's next job waits for this one, behind the other sources.
    runningSources.insert (source);
    return true;
}

void FirstContactPool::finish (const Job& job)
{
    busyEndpoints.erase (job.endpoint);

    if (auto pending = pendingBySource.find (job.source); pending != pendingBySource.end() && --pending->second <= 0)
        pendingBySource.erase (pending);
}

void FirstContactPool::work()
{
    std::unique_lock<std::mutex> guard (mutex);
    --startingWorkers;

    for (;;)
    {
        Job job;
        ++idleWorkers;
        const bool woken = changed.wait_for (guard, std::chrono::milliseconds (workerIdleTime),
                                             [&] { return ! running || takeNext (job); });
        --idleWorkers;

        if (! running)
            return;

        // Idle too long: the next job that finds no worker makes one.
        if (! woken)
        {
            endedWorkers.push_back (std::this_thread::get_id());
            return;
        }

        guard.unlock();
        job.run();
        guard.lock();

        runningSources.erase (job.source);
        finish (job);

        if (waitingBySource.count (job.source) > 0)
        {
            turns.push_back (job.source);
            changed.notify_one();
        }
    }
}
