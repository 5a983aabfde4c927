#pragma once

#include "transport/LockedListenerList.h"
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
    about five seconds: it logs the failure at once and posts the restart to
    the message thread, as JUCE's timers may only be started and stopped
    there. Restarts asked for while one still waits make no second one.

    Ownership: XgetInstance creates the one instance on first use;
    XshutdownInstance deletes it at application shut-down, after the services
    and proxy managers are gone. From then on XgetInstance returns null for the
    rest of the process: callers must accept null and skip registering.

    Thread: XaddListener and XremoveListener may be called from any thread.
    Ticks hold the listeners' lock for the whole pass
    (LockedListenerList::call), so a listener that has been removed is never
    called afterwards; a listener may remove itself from inside its own
    callback.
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

    /** One second of the watchdog: lowers the countdown by 1000 ms and, once
        it has gone below 0, logs the error line, sets the countdown back to
        4000 and posts the timer's restart to the message thread. The
        watchdog thread calls it once a second; a test may call it in place of
        waiting. */
    void XwatchdogStep();

    /** Whether a restart has been posted and the message thread has not made it yet. */
    bool XisRestartPending() const      { return restart.isUpdatePending(); }

private:
    XNetworkTimerManager();
    ~XNetworkTimerManager() override;

    void run() override;
    void xrestartTimer();

    /** Restarts the timer when the message thread handles the posted request. */
    struct TimerRestart final : public juce::AsyncUpdater
    {
        explicit TimerRestart (XNetworkTimerManager& managerToRestart) : manager (managerToRestart) {}
        ~TimerRestart() override { cancelPendingUpdate(); }

        void handleAsyncUpdate() override;

        XNetworkTimerManager& manager;
    };

    static constexpr int tickPeriodMilliseconds = 1000;
    static constexpr int countdownStartMilliseconds = 4000;

    LockedListenerList<XNetworkTimerListener> listeners;
    std::atomic<bool> exiting { true };
    std::atomic<int> countdown { countdownStartMilliseconds };
    TimerRestart restart { *this };

    JUCE_DECLARE_NON_COPYABLE (XNetworkTimerManager)
};
