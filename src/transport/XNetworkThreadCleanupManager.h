#pragma once

#include <juce_core/juce_core.h>

#include <deque>
#include <memory>

/**
    Stops and deletes network threads whose owners have let go of them (idle
    or surplus UDP processors, finished TCP processors, closed client
    connections), one at a time, oldest first, on its own thread
    ("XNetworkCleanupThrad"). Owners hand a thread over and carry on at once;
    they never wait for a slow stop.

    Ownership: XgetInstance creates the one instance on first use;
    XshutdownInstance, at application shut-down right after the network
    timer's, stops and deletes it together with every thread still queued. A
    hand-over after that starts a new instance. The manager owns every thread
    handed to it.

    Thread: XaddThread and handOver may be called from any thread; the queue
    lock is held only to append or take one entry. A stop that takes more than
    200 ms is logged as an error; a thread that does not stop within 10 s is
    killed by juce::Thread::stopThread and then deleted like the others.

    Shut-down: a thread handed over while the manager exits is never lost. Up
    to the manager's last look at its queue it is queued and stopped there;
    after it, XaddThread stops and deletes it on the caller's thread, and
    handOver gives it to a new instance. A pointer from XgetInstance dies with
    the instance, so code that may run while the application shuts down hands
    over through handOver, which looks the instance up and hands over in one
    step under the creation lock.
*/
class XNetworkThreadCleanupManager final : private juce::Thread
{
public:
    /** The instance, created with its thread running on first use. Any thread. */
    static XNetworkThreadCleanupManager* XgetInstance();

    /** Stops the clean-up thread, then stops and deletes every thread still
        queued, then deletes the manager. Does nothing without an instance. */
    static void XshutdownInstance();

    /** Hands a thread to the instance (created when there is none) without
        letting a shut-down delete the instance in between. Null is ignored. */
    static void handOver (std::unique_ptr<juce::Thread> thread);

    /** Takes ownership of a thread and queues it to be stopped and deleted.
        The caller has normally asked it to stop already but need not have.
        Null is ignored. */
    void XaddThread (std::unique_ptr<juce::Thread> thread);

private:
    XNetworkThreadCleanupManager();
    ~XNetworkThreadCleanupManager() override;

    void run() override;
    std::unique_ptr<juce::Thread> xtakeFirst();
    static void xstopAndDelete (std::unique_ptr<juce::Thread> thread);

    juce::CriticalSection queueLock;
    std::deque<std::unique_ptr<juce::Thread>> queue;

    // Set, under the creation lock, once the shut-down has emptied the queue for the last time.
    bool exited = false;

    JUCE_DECLARE_NON_COPYABLE (XNetworkThreadCleanupManager)
};
