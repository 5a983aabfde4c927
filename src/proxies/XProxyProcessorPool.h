#pragma once

#include "proxies/XProxyProcessor.h"
#include "transport/XNetworkListeners.h"

#include <atomic>
#include <memory>
#include <vector>

/**
    The process-wide pool of remote-command workers (XProxyProcessor).

    XacquireProcessor hands out an idle worker, or a new one when none is
    idle; there is no upper limit. On every network-timer tick the pool moves
    the workers that have finished to the idle list and deletes those that
    have been idle for 30 ticks, so bursts of commands (a dial being turned)
    reuse threads instead of creating one per value.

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
        deletes every worker. Does nothing without a pool. Never call it from
        a worker. */
    static void XdeleteInstance();

    /** A worker marked busy and placed on the busy list; the caller stores
        the command and starts it. Never null. Any thread. */
    XProxyProcessor* XacquireProcessor();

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

private:
    XProxyProcessorPool();
    ~XProxyProcessorPool() override;

    void registerWithTimer();
    void deleteIdleProcessors();

    juce::CriticalSection lock;
    std::vector<std::unique_ptr<XProxyProcessor>> busyList;
    std::vector<std::unique_ptr<XProxyProcessor>> idleList;
    std::atomic<bool> registeredWithTimer { false };

    JUCE_DECLARE_NON_COPYABLE (XProxyProcessorPool)
};
