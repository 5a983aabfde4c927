#pragma once

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

/**
    A few worker threads for the requests a device's report starts (fetching
    a new device's identity, asking a known device at its old address): such
    a request may wait for a silent peer, and must never hold up the threads
    that receive the reports.

    Anyone on the network can start them, so they are bounded, and counted
    by the source that started them (the address a report came from):
      - one job per endpoint at a time (a job for an endpoint already queued
        or running is dropped);
      - at most maximumPendingPerSource jobs of one source queued or running,
        at most maximumQueued waiting in all;
      - one job of a source runs at a time;
      - a source in good standing goes first: its standing is the number of
        its jobs waiting plus the number of its recent jobs whose peer never
        answered (remembered for up to maximumRememberedSources sources, and
        forgotten once one of its peers answers). A genuine device reports
        once from an address of its own and answers; a host forging reports
        keeps jobs waiting, and its peers do not answer;
      - the sources of one standing take turns;
      - jobs of sources in poor standing (above 1) hold at most all workers
        but one, so that a device in good standing is asked at once even
        while forged reports keep the other workers waiting for silent peers.
    Each job bounds its own time (the services give their requests a total
    deadline) and says whether its peer answered. Workers are made as jobs
    that can run find none idle, up to numWorkers, and a worker idle for
    workerIdleMilliseconds ends: a quiet network costs no thread, and a site
    reporting from one host one thread.

    Life: start lets jobs in; stop drops the jobs still waiting and waits for
    the running ones, which end within their own time-outs (sooner once the
    clients they use are stopped). A pool may be started again after a stop.
    Thread: every function from any thread; jobs run on the workers.
*/
class FirstContactPool
{
public:
    static constexpr int numWorkers = 3;
    static constexpr int workerIdleMilliseconds = 10000;
    static constexpr int maximumQueued = 256;
    static constexpr int maximumPendingPerSource = 16;
    static constexpr int maximumRememberedSources = 1024;

    /** A job: true when its peer answered. */
    using Job = std::function<bool()>;

    /** A worker idle for the time given ends (tests shorten it). */
    explicit FirstContactPool (int idleMilliseconds = workerIdleMilliseconds) : workerIdleTime (idleMilliseconds) {}
    ~FirstContactPool();

    void start();
    void stop();

    /** Queues the job of the source (empty: unknown, which counts as one
        source) unless the endpoint has one already, the source or the queue
        is full, or the pool is not running; false when it was dropped. */
    bool queue (const juce::String& endpoint, const juce::String& source, Job job);

    /** Jobs waiting or running. */
    int getNumPending() const;

    /** Workers there are now. */
    int getNumWorkers() const;

private:
    struct Queued
    {
        juce::String endpoint, source;
        Job run;
    };

    void work();

    /** The standing of a source: lower goes first. Under the lock. */
    int getStanding (const juce::String& source) const;

    /** The next job of the source that goes first among those that run
        none and may run now; false when there is none. Under the lock. */
    bool takeNext (Queued& job);

    /** Where in turns the source that may run next stands; turns.end() for none. Under the lock. */
    std::deque<juce::String>::iterator findNextTurn();

    void finish (const Queued& job);

    /** Remembers whether a job's peer answered, for its source's standing. Under the lock. */
    void noteOutcome (const juce::String& source, bool answered);

    /** Makes a worker when more jobs could run now than workers are idle. Under the lock. */
    void addWorkerWhenNeeded();

    /** Joins the workers that ended by themselves. Under the lock. */
    void joinEndedWorkers();

    const int workerIdleTime;

    mutable std::mutex mutex;
    std::condition_variable changed;
    std::map<juce::String, std::deque<Queued>> waitingBySource;
    std::deque<juce::String> turns;                 // sources with jobs waiting and none running, in the order they came
    std::map<juce::String, bool> runningSources;    // and whether the source was in poor standing when its job started
    std::map<juce::String, int> unansweredBySource;
    int runningInPoorStanding = 0;
    std::map<juce::String, int> pendingBySource;
    std::set<juce::String> busyEndpoints;
    int numWaiting = 0;
    std::vector<std::thread> workers;
    std::vector<std::thread::id> endedWorkers;
    int idleWorkers = 0;
    int startingWorkers = 0;    // made, not yet waiting for a job
    bool running = false;

    JUCE_DECLARE_NON_COPYABLE (FirstContactPool)
};
