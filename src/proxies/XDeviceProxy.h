#pragma once

#include "proxies/DesignLoadTracker.h"
#include "proxies/OnlineCheckMark.h"
#include "proxies/XBaseProxy.h"
#include "identity/XDeviceID.h"
#include "transport/XNetworkListeners.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

/**
    The online representative of one discovered device, and the base of every
    device family's proxy.

    It owns the device's identity record, decides from the heartbeats its
    manager reports whether the device is online, and answers the common
    getters, progress and status operations the views and the physical-device
    layer read.

    Liveness: every report (XsetDeviceOnlineStatus (true)) reloads a countdown
    of the heartbeat grace plus the setting OFFLINE_TORANCE ticks; while the
    device is online the proxy listens to the network timer, which lowers the
    countdown once a second and takes the device offline when it has run out.

    Ownership: the factory makes it (type identifier 300000, context: an
    XDeviceID the proxy takes over, may be null); its proxy manager owns it.
    Operations that need the identity do nothing and answer false without one.

    Thread: reports arrive on a service thread, ticks on the message thread
    inside the network timer's lock; the countdown, the flags and the counts
    are atomic. The identity changes and is read under the identity lock:
    the operations here take it, and so does family code that reaches the
    record itself, and the known-device list's writer while it formats the
    record on its own thread. Remote commands run on pooled workers, which count
    themselves in and out (XaddProxyReference, XreleaseProxyReference); the
    owner calls waitForRunningCommands before deleting the proxy, and the
    destructor waits again.
*/
class XDeviceProxy : public XBaseProxy,
                     public XNetworkTimerListener
{
public:
    /** Network-view type identifier of the item that shows a device. */
    static constexpr int networkViewObjectID = 410000;

    /** Takes over the identity (may be null). */
    explicit XDeviceProxy (std::unique_ptr<XDeviceID> identity);

    /** Stops listening to the network timer and waits for the commands still
        running (logging a warning every second while it waits). */
    ~XDeviceProxy() override;

    //==============================================================================
    /** Countdown -1, load state 0, online flag false, then the base resets. */
    void XobjectInitialize() override;

    /** Counts a worker in: a command of this proxy is about to run. */
    void XaddProxyReference() override;

    /** Counts the worker out again. */
    void XreleaseProxyReference() override;

    //==============================================================================
    /** Merges a fresh identity report under the identity lock; true when the
        identity changed. Sends "a" when anything but the name differed (the
        ID, the address and network settings, the version, a family's own
        fields), then "d" when the name differed. */
    virtual bool XupdateDeviceID (const XDeviceID& other);

    virtual juce::String XgetDeviceModelName() const;
    virtual std::array<juce::uint8, 6> XgetDeviceMac() const;
    virtual juce::String XgetDeviceIPString() const;
    virtual std::array<juce::uint8, 4> XgetDeviceIP() const;
    virtual std::array<juce::uint8, 4> XgetDeviceSubnetMask() const;
    virtual std::array<juce::uint8, 4> XgetDeviceGateway() const;
    virtual bool XisDeviceDHCP() const;

    /** The type identifier of the network-view item that shows the device. */
    virtual int XgetNetworkViewObjectID() const;

    /** The name of the embedded image that shows the device. */
    virtual juce::String XgetDeviceTypeName() const;

    /** The identity's version text; empty without identity. */
    virtual juce::String XgetFirmwareVersion() const;

    /** The version text shown in full; families combine several versions. */
    virtual juce::String XgetFullVersionText() const;

    /** IO points of a kind and direction; 0 here, families answer from their definition. */
    virtual int XgetDeviceIOCount (int ioKind, int direction) const;

    /** The liveness rule. true: a report, which reloads the countdown (and
        brings the device online, listening to the network timer). false: the
        device goes offline and stops listening; nothing happens when it is
        offline already. Changes are logged at XlogDebug. */
    virtual void XsetDeviceOnlineStatus (bool online);

    /** Stores the load state; "b" only when it changed. Any thread. */
    void XsetDeviceLoadState (int state);

    /** Stores the identity's status word; true, with action "e", when it changed. */
    virtual bool XsetDeviceStatusFlags (juce::uint32 word);

    /** One network-timer tick: lowers the heartbeat countdown and takes the
        device offline when it had run out. Message thread. */
    void XnetworkTimerCallback() override;

    //==============================================================================
    /** Sets the identity's ID, with a warning when it replaces another non-zero one. */
    void XsetDeviceID (juce::uint64 identifier);

    /** Sets the identity's name and sends "d". */
    void XsetDeviceName (const juce::String& name);

    /** Progress of a stepped local operation, as reported by the service:
        stores (steps done + fraction) / step total, or counts a finished step,
        clearing the progress after the last one. Always sends "f". */
    void XupdateLocalProgress (bool stepFinished, const juce::String& text, double fraction);

    /** Sets the mask's bits of the local flags when none of them is set, or
        clears them when one is. Sends "f"; false only without identity. */
    bool XsetDeviceLocalFlags (juce::uint32 mask, bool set);

    /** True when the other record names the same model as the identity. */
    bool XisSameDeviceModel (const XDeviceID& other) const;

    /** Marks an online check as running; false, with a warning, when one runs already. */
    bool xstartOnlineCheckProcess();

    /** Waits for a running online check to end (up to the time-out, or until
        the proxy retires), then marks one as running; false when that did
        not happen. For a check that must not be skipped: a push reading back
        what it loaded. Never call it from inside a check. */
    bool startOnlineCheckWithin (int timeoutMilliseconds);

    /** True while a check waits in startOnlineCheckWithin for the running one to end. Any thread. */
    bool isOnlineCheckAwaited() const;

    /** Ends the online check. */
    void xstopOnlineCheckProcess();

    /**
        Holds the online check mark for as long as it lives, taken once a check
        still running (the device's own, when it has just appeared) has ended,
        waiting up to the setting LOAD_STEP_TIMEOUT. A design load holds it
        from its first request to its end, so that no online read runs beside
        it: both write the proxy's copies of the design, the identity's record
        of it and the design report, and a read that found the device empty
        before the load would judge it lost after it. Not taken in time, it
        holds nothing (isHeld false), and the holder fails.
    */
    class OnlineCheckHold
    {
    public:
        explicit OnlineCheckHold (XDeviceProxy& proxyToHold);
        ~OnlineCheckHold();

        bool isHeld() const noexcept                        { return held; }

    private:
        XDeviceProxy& proxy;
        bool held = false;

        JUCE_DECLARE_NON_COPYABLE (OnlineCheckHold)
    };

    /** The step a load fails at when the online check it waited for did not end in time. */
    static constexpr const char* onlineCheckStillRunning = "the device's own online check did not end in time";

    /** A read of the design outside any load (a write's admission, a read due
        since a new connection): runs check holding the online check mark
        (OnlineCheckHold). False, with the line of origin followed by
        onlineCheckStillRunning, when the mark was not taken in time. */
    bool readBackOnceOnlineCheckEnds (const juce::String& origin, const std::function<bool()>& check);

    //==============================================================================
    /** A design load is about to be queued on a worker as this remote command:
        until the worker has run it the device's design load is pending. */
    void beginDesignLoad (int command);

    /** The load begun with this command could not be queued: it ends as
        failed without touching the load state. */
    void abandonDesignLoad (int command)                    { designLoads.finish (command, false); }

    /** Why the design load under way fails (the family's push notes it as it
        fails). Any thread. */
    void noteDesignLoadFailure (const DesignLoadFailure& failure);

    /** How the last design load ended, or that it is still under way. Any thread. */
    DesignLoadOutcome getDesignLoadOutcome() const          { return designLoads.getOutcome(); }

    /** A begun design load whose command a worker ran ends: a failed one
        puts the device in load state 2 (out of step). Either way the views
        hear "f". */
    void commandPerformed (int command, bool succeeded) override;

    //==============================================================================
    /** NAME of the identity; empty without one. */
    juce::String XgetDeviceName() const;

    /** ID of the identity; 0 without one. */
    juce::uint64 XgetDeviceKey() const;

    /** The identity record, owned by the proxy; may be null. Off the thread
        that changes it, hold getIdentityLock while reading it. */
    XDeviceID* getDeviceIdentity() const noexcept           { return guarded->record.get(); }

    /** Guards the identity record; recursive. */
    juce::CriticalSection& getIdentityLock() const noexcept { return guarded->lock; }

    /** The identity record with the lock that guards it, shared so that a
        reader on a thread of its own (the known-device list's writer) may
        finish with it after the proxy is gone. */
    struct GuardedIdentity
    {
        explicit GuardedIdentity (std::unique_ptr<XDeviceID> recordToOwn) : record (std::move (recordToOwn)) {}

        mutable juce::CriticalSection lock;
        const std::unique_ptr<XDeviceID> record;

        /** Under the lock: the device is known only from reports anyone could
            have sent and has not answered yet (see UnconfirmedDevices). Transient. */
        bool unconfirmed = false;
    };

    std::shared_ptr<const GuardedIdentity> shareIdentity() const    { return guarded; }

    /** Whether the device has not answered yet since its manager made the
        proxy from reports anyone could have sent; such a proxy stays offline
        and out of the known-device list. Any thread. */
    bool isUnconfirmed() const;

    /** Marks the device as not answered yet, or as answered, and tells what
        it was. Its manager only. Any thread. */
    bool setUnconfirmed (bool waiting);

    /** Ticks left before the device is declared offline; -1 while it is offline. */
    int getHeartbeatCountdown() const noexcept              { return heartbeatCountdown.load(); }
    int getHeartbeatGrace() const noexcept                  { return heartbeatGrace.load(); }
    int getLoadState() const noexcept                       { return loadState.load(); }
    bool isLoading() const noexcept                         { return loading.load(); }
    int getStepTotal() const noexcept                       { return stepTotal.load(); }
    int getStepsDone() const noexcept                       { return stepsDone.load(); }
    bool isOnlineCheckInProgress() const;
    bool isListeningToNetworkTimer() const noexcept         { return listeningToTimer.load(); }

    /** Remote commands of this proxy that workers are running now. */
    int getNumRunningCommands() const;

    /** Waits until no worker runs a command of this proxy; false when some
        still do after the time-out. Never call it from one of those commands. */
    bool waitForRunningCommands (int timeoutMilliseconds);

    /** The proxy is about to go (its manager removes it or is deleted): the
        workers' pauses end at once and no new one starts, so that waiting for
        its running commands does not wait out retry pauses. Any thread. */
    void retire();
    bool isRetired() const;

    /** Pauses the calling worker; false, at once or as soon as it happens,
        when the proxy is retired. */
    bool pauseUnlessRetired (int milliseconds);

    /** pauseUnlessRetired, and false too when the calling thread is asked to
        exit, as the worker pool asks its workers at the application's end. */
    bool pauseUnlessEnding (int milliseconds);

    /** The network timer's ticks no longer reach the proxy (a report that
        brings it online again starts them anew). Any thread. */
    void stopListeningToTimer();

    /** A stepped local operation ended before its last step (it failed, or
        the one waiting for it gave up): its progress and step text go from
        the identity, sending "f", so that the device no longer shows a step
        under way; the step total stays as planned. Any thread. */
    void abandonLocalProgress();

protected:
    //==============================================================================
    /** Ticks added to OFFLINE_TORANCE at every report. */
    void setHeartbeatGrace (int ticks) noexcept             { heartbeatGrace = ticks; }

    /** Stores the load state; the family operations announce it ("b"). */
    void setLoadState (int state) noexcept                  { loadState = state; }

    /** Stores the load state and gives the one it replaced. */
    int exchangeLoadState (int state) noexcept              { return loadState.exchange (state); }

    void setLoading (bool isNowLoading) noexcept            { loading = isNowLoading; }

    /** Starts a stepped local operation of the given number of steps (0: no
        stepping); no step is done yet. */
    void setStepTotal (int total) noexcept                  { stepTotal = total; stepsDone = 0; }


private:
    void followOnlineFlag();
    void startListeningToTimer();

    const std::shared_ptr<GuardedIdentity> guarded;
    std::atomic<int> heartbeatCountdown { -1 };
    std::atomic<int> heartbeatGrace { 0 };
    std::atomic<int> loadState { 0 };
    std::atomic<bool> loading { false };
    std::atomic<int> stepTotal { 0 };
    std::atomic<int> stepsDone { 0 };
    std::atomic<bool> listeningToTimer { false };

    OnlineCheckMark onlineCheck;
    DesignLoadTracker designLoads;

    mutable std::mutex runningLock;
    std::condition_variable runningChanged;
    int runningCommands = 0;
    bool retired = false;           // under runningLock

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDeviceProxy)
};
