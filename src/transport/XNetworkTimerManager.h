#pragma once

#include "transport/XNetworkListeners.h"

#include <juce_events/juce_events.h>

#include <atomic>

/**
    The process-wide one-second network timer.

    Servers, clients, proxies and the DSP proxy manager register an
    XNetworkTimerListener for their periodic housekeeping (retiring idle
    processor threads, expiring connections, heartbeat deadlines). Ticks come
    from a juce::Timer on the message thread. A watchdog thread
    ("XNetworkTimerThrad") restarts the timer when no tick has arrived for
    about five seconds.

    Ownership: XgetInstance creates the one instance on first use;
    XshutdownInstance deletes it at application shut-down, after the services
    and proxy managers are gone. From then on XgetInstance returns null for the
    rest of the process: callers must accept null and skip registering.

    Thread: XaddListener and XremoveListener may be called from any thread.
    Ticks hold the listener lock for the whole pass, so a listener that has
    been removed is never called afterwards; a listener may remove itself from
    inside its own callback.
*/
class XNetworkTimerManager final : private juce::Timer,
                                   private juce::Thread
{
public:
    /** The instance, created (timer and watchdog started) on first use; null
        once the watchdog has ended or XshutdownInstance has run. Any thread. */
    static XNetworkTimerManager* XgetInstance();

    /** Stops the watchdog, deletes the instance and makes every later
        XgetInstance return null. Does nothing without an instance. Call on the
        message thread, never from a tick. */
    static void XshutdownInstance();

    /** Registers a listener; null and listeners already present are ignored. */
    void XaddListener (XNetworkTimerListener* listener);

    /** Removes the first equal entry; nothing happens when it is absent. Waits
        for a tick in progress on another thread. */
    void XremoveListener (XNetworkTimerListener* listener);

    /** The tick: resets the watchdog countdown and, unless the manager is
        starting or ending, calls every listener from the last registered to
        the first. The timer calls it every second on the message thread; a
        test may call it directly. */
    void timerCallback() override;

    /** One second of the watchdog: lowers the countdown by 1000 ms and
        restarts the timer, with an error line, once it has gone below 0. The
        watchdog thread calls it once a second; a test may call it in place of
        waiting. */
    void XwatchdogStep();

private:
    XNetworkTimerManager();
    ~XNetworkTimerManager() override;

    void run() override;
    void xrestartTimer();

    static constexpr int tickPeriodMilliseconds = 1000;
    static constexpr int countdownStartMilliseconds = 4000;

    juce::CriticalSection listenerLock;
    juce::Array<XNetworkTimerListener*> listeners;
    std::atomic<bool> exiting { true };
    std::atomic<int> countdown { countdownStartMilliseconds };

    JUCE_DECLARE_NON_COPYABLE (XNetworkTimerManager)
};
