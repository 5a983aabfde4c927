#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

class XBaseProxy;
class XProxyProcessorPool;

/**
    One pooled worker thread ("Proxy_Processor") that runs one remote command
    of a proxy at a time: the proxy, the command number and up to eight
    arguments.

    The pool (XProxyProcessorPool) hands a worker out busy; the caller stores
    the command (XsetCommand or setTarget) and starts it (startCommand), which
    takes the proxy's reference (XaddProxyReference) on the caller's thread,
    so that a command queued but not yet running already holds the proxy, and
    lets the pool start the thread, at once or when there is room (see the
    pool). The thread calls the XperformRemoteCommand overload for the
    argument count, then XreleaseProxyReference, tells the pool that it has
    finished, and clears the busy flag; the pool retires the worker at its
    next tick and keeps it idle for 30 s for the next command. Before it
    ends, the thread runs the commands of the workers queued for room, one
    after another, each worker staying busy until its own command is done.

    An argument slot keeps its value until a later command overwrites it or
    the worker is deleted.

    Ownership: the pool owns every worker; the worker does not own its proxy,
    which must outlive the command.

    Thread: the command is stored and started by one caller; run is the
    worker's own thread, or the thread of a worker that took the command over. The busy flag and the idle countdown are atomic.
    Failures (an argument count outside 0-8, a command that throws) are logged
    and the proxy's reference is still released.
*/
class XProxyProcessor final : public juce::Thread
{
public:
    /** How long an idle worker stays before the pool deletes it. */
    static constexpr int idleMilliseconds = 30000;

    /** A worker of the pool (null: one that starts its thread itself). */
    explicit XProxyProcessor (XProxyProcessorPool* owner = nullptr);

    /** Stops the thread (up to 10 s). The pool deletes only workers that are
        not busy, whose thread has ended or is about to. */
    ~XProxyProcessor() override;

    //==============================================================================
    /** Stores the proxy, the command and the arguments given (0 to 8), releases
        the previous values of those slots and sets the argument count. */
    void XsetCommand (XBaseProxy* proxy, int command, const juce::var& a1, const juce::var& a2, const juce::var& a3,
                      const juce::var& a4, const juce::var& a5, const juce::var& a6, const juce::var& a7,
                      const juce::var& a8);
    void XsetCommand (XBaseProxy* proxy, int command, const juce::var& a1, const juce::var& a2, const juce::var& a3,
                      const juce::var& a4, const juce::var& a5, const juce::var& a6, const juce::var& a7);
    void XsetCommand (XBaseProxy* proxy, int command, const juce::var& a1, const juce::var& a2, const juce::var& a3,
                      const juce::var& a4, const juce::var& a5, const juce::var& a6);
    void XsetCommand (XBaseProxy* proxy, int command, const juce::var& a1, const juce::var& a2, const juce::var& a3,
                      const juce::var& a4, const juce::var& a5);
    void XsetCommand (XBaseProxy* proxy, int command, const juce::var& a1, const juce::var& a2, const juce::var& a3,
                      const juce::var& a4);
    void XsetCommand (XBaseProxy* proxy, int command, const juce::var& a1, const juce::var& a2, const juce::var& a3);
    void XsetCommand (XBaseProxy* proxy, int command, const juce::var& a1, const juce::var& a2);
    void XsetCommand (XBaseProxy* proxy, int command, const juce::var& a1);
    void XsetCommand (XBaseProxy* proxy, int command);

    /** The same over an array of count arguments (count 0-8). */
    void setCommand (XBaseProxy* proxy, int command, const juce::var* arguments, int count);

    /** Stores proxy, command and argument count and leaves the argument slots
        as they are (the DSP proxies fill the slots they use themselves). */
    void setTarget (XBaseProxy* proxy, int command, int argumentCount) noexcept;

    /** Takes the proxy's reference and has the stored command run: the
        pool starts the thread now or once there is room. False, with the
        worker no longer busy, when the thread does not start. */
    bool startCommand();

    /** Starts the thread on the stored command. A worker handed out right
        after its previous run may still be ending, so this waits (bounded) for
        that run to end first. For the pool. */
    bool launchThread();

    /** Gives up the stored command before it ran: releases the proxy's
        reference and clears the busy flag. For the pool. */
    void abandonCommand();

    //==============================================================================
    bool isBusy() const noexcept                         { return busy.load(); }
    void setBusy (bool isBusy) noexcept                  { busy = isBusy; }

    /** Takes 1000 ms from the idle countdown; true once it is 0 or less. */
    bool stepIdleCountdown() noexcept                    { return (idleCountdown -= 1000) <= 0; }

    void resetIdleCountdown() noexcept                   { idleCountdown = idleMilliseconds; }
    int getIdleCountdown() const noexcept                 { return idleCountdown.load(); }

private:
    void run() override;
    void runCommand();

    XProxyProcessorPool* const pool;
    XBaseProxy* proxy = nullptr;
    int command = 0;
    int argumentCount = 0;
    juce::var arguments[8];
    std::atomic<int> idleCountdown { -1 };
    std::atomic<bool> busy { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XProxyProcessor)
};
