#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

/**
    The thread of a service whose thread has no work of its own: its messages
    are handled on the threads that deliver them and its requests on their
    callers' threads, so its run loop would only wait for the stop. It is
    started, stopped and asked about through the calls of a juce::Thread,
    under the same name, and counts as running from its start until it is
    stopped or the service's stop request is set, but it costs the process
    no thread.

    Thread: every function from any thread.
*/
class IdleServiceThread
{
public:
    explicit IdleServiceThread (const juce::String& name) : threadName (name) {}
    virtual ~IdleServiceThread() = default;

    const juce::String& getThreadName() const noexcept  { return threadName; }

    /** Starts a run, which ends at once when the service's stop request is
        already set; true. */
    bool startThread()
    {
        running = ! isStopRequested();
        return true;
    }

    /** Ends the run at once: there is never anything to finish or wait for. */
    void stopThread() noexcept                                   { running = false; }

    bool isThreadRunning() const noexcept                        { return running; }

protected:
    /** The service's stop request, which ends a run as it ended the loop. */
    virtual bool isStopRequested() const noexcept = 0;

    /** For the service, as it sets its stop request. */
    void endRun() noexcept                                       { running = false; }

private:
    const juce::String threadName;
    std::atomic<bool> running { false };

    JUCE_DECLARE_NON_COPYABLE (IdleServiceThread)
};
