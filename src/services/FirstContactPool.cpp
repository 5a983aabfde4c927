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

bool FirstContactPool::queue (const juce::String& endpoint, const juce::String& source, Job job)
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

    changed.notify_all();
    return true;
}

void FirstContactPool::addWorkerWhenNeeded()
{
    joinEndedWorkers();

    // Only a source in turn has a job that can run now (the others wait behind
    // their running one), and of those in poor standing only as many as their
    // share of the workers leaves.
    int runnable = 0, poorRunnable = 0;

    for (const auto& source : turns)
        (getStanding (source) > 1 ? poorRunnable : runnable)++;

    runnable += juce::jmin (poorRunnable, juce::jmax (0, numWorkers - 1 - runningInPoorStanding));

    if (runnable <= idleWorkers + startingWorkers || (int) workers.size() >= numWorkers)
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
int FirstContactPool::getStanding (const juce::String& source) const
{
    const auto waiting = waitingBySource.find (source);
    const auto unanswered = unansweredBySource.find (source);
    return (waiting != waitingBySource.end() ? (int) waiting->second.size() : 0)
         + (unanswered != unansweredBySource.end() ? unanswered->second : 0);
}

std::deque<juce::String>::iterator FirstContactPool::findNextTurn()
{
    const bool poorMayRun = runningInPoorStanding < numWorkers - 1;
    auto next = turns.end();
    int nextStanding = 0;

    // The lowest standing goes first; of equal ones, the first in turn.
    for (auto turn = turns.begin(); turn != turns.end(); ++turn)
    {
        const auto standing = getStanding (*turn);

        if ((standing <= 1 || poorMayRun) && (next == turns.end() || standing < nextStanding))
        {
            next = turn;
            nextStanding = standing;
        }
    }

    return next;
}

bool FirstContactPool::takeNext (Queued& job)
{
    const auto turn = findNextTurn();

    if (turn == turns.end())
        return false;

    const auto source = *turn;
    const bool poorStanding = getStanding (source) > 1;
    turns.erase (turn);

    auto found = waitingBySource.find (source);
    job = std::move (found->second.front());
    found->second.pop_front();
    --numWaiting;

    if (found->second.empty())
        waitingBySource.erase (found);

    // The source's next job waits for this one.
    runningSources[source] = poorStanding;
    runningInPoorStanding += poorStanding ? 1 : 0;
    return true;
}

void FirstContactPool::finish (const Queued& job)
{
    busyEndpoints.erase (job.endpoint);

    if (auto pending = pendingBySource.find (job.source); pending != pendingBySource.end() && --pending->second <= 0)
        pendingBySource.erase (pending);
}

void FirstContactPool::noteOutcome (const juce::String& source, bool answered)
{
    if (answered)
    {
        unansweredBySource.erase (source);
        return;
    }

    // Bounded: past the bound the memory starts afresh, as after a quiet time.
    if ((int) unansweredBySource.size() >= maximumRememberedSources && unansweredBySource.count (source) == 0)
        unansweredBySource.clear();

    auto& unanswered = unansweredBySource[source];
    unanswered = juce::jmin (unanswered + 1, maximumPendingPerSource);
}

void FirstContactPool::work()
{
    std::unique_lock<std::mutex> guard (mutex);
    --startingWorkers;

    for (;;)
    {
        Queued job;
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
        const bool answered = job.run();
        guard.lock();

        const auto ran = runningSources.find (job.source);
        runningInPoorStanding -= ran->second ? 1 : 0;
        runningSources.erase (ran);
        finish (job);
        noteOutcome (job.source, answered);

        if (waitingBySource.count (job.source) > 0)
            turns.push_back (job.source);

        // A job in poor standing may have been held back for this one.
        changed.notify_all();
    }
}
