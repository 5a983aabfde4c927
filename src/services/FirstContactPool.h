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
      - one job of a source runs at a time, and the sources take turns, so
        that a source naming many peers that answer slowly holds one worker,
        while the reports of other hosts are served by the others.
    Each job bounds its own time (the services give their requests a total
    deadline). Workers are made as jobs that can run (their source runs none)
    find none idle, up to numWorkers, and a worker idle for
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

    /** A worker idle for the time given ends (tests shorten it). */
    explicit FirstContactPool (int idleMilliseconds = workerIdleMilliseconds) : workerIdleTime (idleMilliseconds) {}
    ~FirstContactPool();

    void start();
    void stop();

    /** Queues the job of the source (empty: unknown, which counts as one
        source) unless the endpoint has one already, the source or the queue
        is full, or the pool is not running; false when it was dropped. */
    bool queue (const juce::String& endpoint, const juce::String& source, std::function<void()> job);

    /** Jobs waiting or running. */
    int getNumPending() const;

    /** Workers there are now. */
    int getNumWorkers() const;

private:
    struct Job
    {
        juce::String endpoint, source;
        std::function<void()> run;
    };

    void work();

    /** The next job of the first source in turn that runs none; false when
        there is none. Under the lock. */
    bool takeNext (Job& job);

    void finish (const Job& job);

    /** Makes a worker when more jobs could run now than workers are idle. Under the lock. */
    void addWorkerWhenNeeded();

    /** Joins the workers that ended by themselves. Under the lock. */
    void joinEndedWorkers();

    const int workerIdleTime;

    mutable std::mutex mutex;
    std::condition_variable changed;
    std::map<juce::String, std::deque<Job>> waitingBySource;
    std::deque<juce::String> turns;                 // sources with jobs waiting, in the order they are served
    std::set<juce::String> runningSources;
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
