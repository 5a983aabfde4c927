#pragma once

#include "transport/SocketPoller.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <mutex>

/**
    The thread of a service whose loop does a short piece of work now and then
    (a probe, the periodic sends) and waits in between: the work runs as timed
    steps on the process's socket poller instead of on a thread the service
    keeps only for it. It is started, stopped and asked about through the
    calls of a juce::Thread, under the same name, and counts as running from
    its start until it is stopped or a step ends the run.

    Steps keep their beat: the next one is due its interval after the last
    one was due, whatever the poller's wake-ups add. Steps never overlap. A
    step may block for a while (a send to a slow peer); it then holds one of
    the poller's threads, and the poller's other work goes on with the rest.

    Life: the service stops the run in its own destructor, before the members
    its steps use are gone.

    Thread: every function from any thread; steps run on the poller's threads.
*/
class PeriodicServiceThread : private SocketPoller::Connection
{
public:
    explicit PeriodicServiceThread (const juce::String& name) : threadName (name) {}

    /** The run must have been stopped by the service's destructor. */
    ~PeriodicServiceThread() override;

    const juce::String& getThreadName() const noexcept  { return threadName; }

    /** Starts a run, whose first step comes after getFirstStepDelay; true.
        Nothing happens while a run goes on. */
    bool startThread();

    /** Ends the run: no step starts after it returns, and one under way on
        another thread has ended. From a step, it ends the run after it. */
    void stopThread();

    bool isThreadRunning() const noexcept                { return running; }

protected:
    /** One step; returns the milliseconds until the next, or a negative
        number to end the run. */
    virtual int runStep() = 0;

    /** The milliseconds from a start to the first step. */
    virtual int getFirstStepDelay() const = 0;

    /** Asks for the next step now instead of at its time; nothing happens
        outside a run. */
    void stepSoon();

private:
    SocketPoller::Next servePass (bool readable) override;

    const juce::String threadName;
    std::mutex runLock;                         // start, stop and the poller pointer
    std::shared_ptr<SocketPoller> poller;       // while a run goes on
    std::atomic<bool> running { false };
    double nextDue = 0.0;                       // when the next step is due; the steps' own

    JUCE_DECLARE_NON_COPYABLE (PeriodicServiceThread)
};
