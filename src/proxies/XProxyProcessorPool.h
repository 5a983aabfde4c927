#pragma once

#include "proxies/XProxyProcessor.h"
#include "transport/XNetworkListeners.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

/**
    The process-wide pool of remote-command workers (XProxyProcessor).

    XacquireProcessor hands out an idle worker, or a new one when none is
    idle. On every network-timer tick the pool moves the workers that have
    finished to the idle list and deletes those that have been idle for 30
    ticks, so bursts of commands (a dial being turned) reuse threads instead
    of creating one per value.

    The threads follow the work, not the number of devices: at most
    runningLimit commands run at once, and a worker started beyond that
    waits, holding its command, until a running one finishes, whose thread
    then runs it (in the order they came) instead of ending. A thousand
    devices coming online together thus queue their online reads on a few
    threads instead of starting and ending a thread each. Should every
    running command stay stuck (a silent device) while others wait, each
    tick that finds commands waiting since the tick before, and none
    finished meanwhile, lets one more run, up to maximumRunning; the extra
    room goes again as the queue empties.

    Ownership: XgetInstance creates the one pool on first use and registers it
    with the network timer; XdeleteInstance deletes it at shut-down, waiting
    for every command still running. The pool owns its workers. Nothing may
    use a pointer from XgetInstance after XdeleteInstance has begun.

    Thread: XacquireProcessor may be called from any thread; the tick runs on
    the message thread inside the network timer's lock. The pool lock guards
    both lists and is never held while a command runs.
*/
class XProxyProcessorPool final : public XNetworkTimerListener
{
public:
    /** The pool, created and registered with the network timer when there is none. Any thread. */
    static XProxyProcessorPool* XgetInstance();

    /** Deletes the pool: unregisters it, asks the workers still running to
        exit (commands that wait on a device end their wait; others run to
        their end), waits for them (checking every 10 ms) and for every proxy
        handed to the retirement thread (ProxyRetirement), then stops and
        deletes every worker. Without a pool it only deletes those proxies.
        Never call it from a worker. */
    static void XdeleteInstance();

    /** Commands that run at once, and the most they may grow to while all of them are stuck. */
    static constexpr int runningLimit = 4;
    static constexpr int maximumRunning = 64;

    /** A worker marked busy and placed on the busy list; the caller stores
        the command and starts it. Never null. Any thread. */
    XProxyProcessor* XacquireProcessor();

    /** Starts the worker's thread now when fewer than the limit run, else
        queues it to be started when a running command finishes; false, with
        the worker no longer busy, when its thread does not start. For
        XProxyProcessor::startCommand. */
    bool startOrQueue (XProxyProcessor& worker);

    /** A worker's command has finished: starts the next one waiting in its
        place. Called by the worker's thread as it ends. */
    void commandFinished();

    /** A worker's command has finished and its thread carries on: the next
        worker waiting for room, whose command that thread runs now in its
        place. When none waits, the thread waits up to lingerMilliseconds for
        a command started meanwhile, and null means none came (the thread then
        ends). The worker returned stays busy until its command has finished.
        Called by the worker's thread. */
    XProxyProcessor* takeOverNextCommand();

    /** How long a thread that has finished waits for the next command. */
    static constexpr int lingerMilliseconds = 50;

    /** The tick: retires finished workers and deletes those idle for 30 s.
        The network timer calls it on the message thread, where a tick that
        finds the lock taken passes its turn; the pool's deletion calls it on
        the deleting thread. */
    void XnetworkTimerCallback() override;

    //==============================================================================
    /** Workers handed out and not yet retired. */
    int getNumBusyProcessors() const;

    /** Finished workers waiting for reuse or deletion. */
    int getNumIdleProcessors() const;

    /** Commands running, and commands waiting for room to run. */
    int getNumRunningCommands() const;
    int getNumQueuedCommands() const;

private:
    XProxyProcessorPool();
    ~XProxyProcessorPool() override;

    void registerWithTimer();
    void deleteIdleProcessors();

    /** Starts the thread of a worker that has room to run; false (its
        command dropped) when it does not start. Without the lock. */
    bool launch (XProxyProcessor& worker);

    using ProcessorList = std::vector<std::unique_ptr<XProxyProcessor>>;

    /** Drops the commands still waiting to run: their proxies are released. */
    void dropQueuedCommands();

    /** The tick's part, under the lock: one more may run when the running
        commands are stuck (the worker to start, or null), and finished
        workers turn idle while long idle ones are taken out into expired. */
    XProxyProcessor* takeRoomForStuckCommands();
    void retireFinishedWorkers (ProcessorList& expired);

    /** A command has finished: the next worker waiting, which takes its room,
        or null (one fewer runs). */
    XProxyProcessor* passRoomOn();

    // Every command started takes it: under a burst from many threads a
    // lock that hands itself to the next waiter (priority inheritance)
    // makes each of them wait for the one before to be scheduled.
    mutable std::recursive_mutex lock;
    ProcessorList busyList;
    ProcessorList idleList;
    std::atomic<bool> registeredWithTimer { false };

    // Guarded by the lock: commands running, the room they have, the workers
    // waiting for it in order, whether some waited at the last tick and
    // whether one finished since.
    int running = 0;
    int room = runningLimit;
    std::deque<XProxyProcessor*> queued;

    // Threads waiting for a next command after theirs, and the commands
    // handed to them (each already counted as running).
    int lingering = 0;
    std::deque<XProxyProcessor*> handedOver;

    std::condition_variable_any handOverReady;
    bool waitedAtLastTick = false;
    bool finishedSinceTick = false;
    bool closing = false;       // being deleted: nothing starts any more

    JUCE_DECLARE_NON_COPYABLE (XProxyProcessorPool)
};
