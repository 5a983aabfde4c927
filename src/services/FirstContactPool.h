#pragma once

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

/**
    A few worker threads for the requests a device's report starts (fetching
    a new device's identity, asking a known device at its old address): such
    a request may wait for a silent peer, and must never hold up the threads
    that receive the reports. Anyone on the network can start them, so they
    are bounded: one job per endpoint at a time (a job for an endpoint already
    queued or running is dropped), at most maximumQueued jobs waiting, and a
    fixed number of workers.

    Life: start makes the workers; stop drops the jobs still waiting and waits
    for the running ones, which end within their own time-outs (sooner once
    the clients they use are stopped). A pool may be started again after a
    stop. Thread: every function from any thread; jobs run on the workers.
*/
class FirstContactPool
{
public:
    static constexpr int numWorkers = 4;
    static constexpr int maximumQueued = 256;

    FirstContactPool() = default;
    ~FirstContactPool();

    void start();
    void stop();

    /** Queues the job unless the endpoint has one already, the queue is full
        or the pool is not running; false when it was dropped. */
    bool queue (const juce::String& endpoint, std::function<void()> job);

    /** Jobs waiting or running. */
    int getNumPending() const;

private:
    void work();

    struct Job
    {
        juce::String endpoint;
        std::function<void()> run;
    };

    mutable std::mutex mutex;
    std::condition_variable changed;
    std::deque<Job> waiting;
    std::set<juce::String> busyEndpoints;
    std::vector<std::thread> workers;
    bool running = false;

    JUCE_DECLARE_NON_COPYABLE (FirstContactPool)
};
