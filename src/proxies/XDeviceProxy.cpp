/*
 * Keeps the state of one network device (identity record, online flag, load state, progress,
 * running commands) and reports changes to it as action codes. The record is reached under
 * guarded->lock and may be null, which the getters answer with an empty, zero or false result.
 * Online reports reload a countdown that network timer ticks take down until the device goes
 * offline. Commands count themselves in and out, and the destructor waits for that count to reach
 * zero. Online checks take turns through one shared slot, and a design load runs from
 * beginDesignLoad through noted failures to commandPerformed.
 */
#include "proxies/XDeviceProxy.h"

#include "foundation/LogEscaping.h"
#include "foundation/XLog.h"
#include "foundation/XSystemSettings.h"
#include "transport/XNetworkTimerManager.h"

namespace
{
    constexpr const char* defaultDeviceImage = "device_default_png";

    // A device whose design load failed is out of step with the project.
    constexpr int loadStateOutOfStep = 2;

    // How often the destructor says that it still waits for a running command.
    constexpr int runningCommandWarningMilliseconds = 1000;

    // The source has to offer at least size readable bytes. The result is a copy, so it stays
    // usable after the caller has left the record's lock.
    template <size_t size>
    std::array<juce::uint8, size> bytesOf (const juce::uint8* source)
    {
        std::array<juce::uint8, size> bytes {};
        std::copy (source, source + size, bytes.begin());
        return bytes;
    }
}

// Takes over the identity. A null one is accepted, which is why the methods below test the record
// before they use it.
XDeviceProxy::XDeviceProxy (std::unique_ptr<XDeviceID> identityToOwn)
    : guarded (std::make_shared<GuardedIdentity> (std::move (identityToOwn)))
{
}

XDeviceProxy::~XDeviceProxy()
{
    // Leaves the timer before the wait, so that the proxy is not registered for ticks while it
    // waits for its commands.
    stopListeningToTimer();

    // The wait has no upper limit; the timeout only paces the warnings. A command that runs
    // another 3.5 seconds causes three of them.
    while (! waitForRunningCommands (runningCommandWarningMilliseconds))
        XUtility::XlogMessageString (XUtility::XlogWarning,
                                     "XDeviceProxy->~XDeviceProxy: waiting for " + juce::String (getNumRunningCommands())
                                         + " running command(s)");
}

//==============================================================================
void XDeviceProxy::XobjectInitialize()
{
    heartbeatCountdown = -1;
    loadState = 0;
    XBaseProxy::XobjectInitialize();
}

// Each call needs a matching XreleaseProxyReference; a missing one keeps the destructor waiting
// for ever.
void XDeviceProxy::XaddProxyReference()
{
    const std::lock_guard<std::mutex> guard (runningLock);
    ++runningCommands;
}

void XDeviceProxy::XreleaseProxyReference()
{
    // Notified under the lock: a waiter may delete the proxy as soon as it
    // sees no command, and must not find this thread still inside it.
    const std::lock_guard<std::mutex> guard (runningLock);
    jassert (runningCommands > 0);
    // Held at 0 after a surplus release: a count of -1 would become 0 with the next command and
    // hide that it is running.
    runningCommands = juce::jmax (0, runningCommands - 1);
    // Waiters for commands and pausing threads share this condition variable, so all are woken and
    // each tests its own condition.
    runningChanged.notify_all();
}

int XDeviceProxy::getNumRunningCommands() const
{
    const std::lock_guard<std::mutex> guard (runningLock);
    return runningCommands;
}

// True as soon as no command runs, at once if none does; false when the time runs out first. A
// negative timeout counts as 0 and so only tests.
bool XDeviceProxy::waitForRunningCommands (int timeoutMilliseconds)
{
    std::unique_lock<std::mutex> guard (runningLock);
    return runningChanged.wait_for (guard, std::chrono::milliseconds (juce::jmax (0, timeoutMilliseconds)),
                                    [this] { return runningCommands == 0; });
}

// Cuts short the pauses in pauseUnlessRetired. Threads in waitForRunningCommands wake too, but go
// on waiting while commands still run.
void XDeviceProxy::retire()
{
    const std::lock_guard<std::mutex> guard (runningLock);
    retired = true;
    runningChanged.notify_all();
}

bool XDeviceProxy::isRetired() const
{
    const std::lock_guard<std::mutex> guard (runningLock);
    return retired;
}

bool XDeviceProxy::pauseUnlessRetired (int milliseconds)
{
    std::unique_lock<std::mutex> guard (runningLock);
    // wait_for returns the condition's value, so the negation gives true only for a pause that ran
    // its full time. A 500 ms pause with a retire after 200 ms returns false at about 200 ms, and
    // a proxy already retired returns false at once.
    return ! runningChanged.wait_for (guard, std::chrono::milliseconds (juce::jmax (0, milliseconds)),
                                      [this] { return retired; });
}

bool XDeviceProxy::pauseUnlessEnding (int milliseconds)
{
    // The wait wakes for a retirement but not for the thread's exit request, so that is tested on
    // both sides; a request made during the pause is noticed when the pause ends.
    return ! juce::Thread::currentThreadShouldExit() && pauseUnlessRetired (milliseconds)
           && ! juce::Thread::currentThreadShouldExit();
}

//==============================================================================
bool XDeviceProxy::XupdateDeviceID (const XDeviceID& other)
{
    bool othersChanged = false, nameChanged = false;

    {
        const juce::ScopedLock sl (guarded->lock);
        auto& record = guarded->record;

        // With no record or an equal one nothing is written and no action code goes out.
        if (record == nullptr || record->XisEqual (other))
            return false;

        // The name goes first, so that what still differs is everything else
        // (a confirmed move changes the address alone, and the list must hear it).
        nameChanged = record->XgetName() != other.XgetName();
        record->XsetName (other.XgetName());
        // With the name already taken over, a change of name alone compares equal here and sends
        // only nameChanged, while a new address sends identityChanged.
        othersChanged = ! record->XisEqual (other);
        record->XcopyFrom (other, true);
    }

    // Told after the lock is left: listeners may read the record at once.
    if (othersChanged)
        XsendProxyActionCode (XProxyAction::identityChanged);

    if (nameChanged)
        XsendProxyActionCode (XProxyAction::nameChanged);

    return true;
}

juce::String XDeviceProxy::XgetDeviceModelName() const
{
    const juce::ScopedLock sl (guarded->lock);
    return guarded->record != nullptr ? guarded->record->XgetModelName() : juce::String();
}

std::array<juce::uint8, 6> XDeviceProxy::XgetDeviceMac() const
{
    const juce::ScopedLock sl (guarded->lock);
    // Copied while the lock is held, so the caller keeps no pointer into a record that
    // XupdateDeviceID may rewrite. Without a record the result is six zeros.
    return guarded->record != nullptr ? bytesOf<6> (guarded->record->XgetMACAddress()) : std::array<juce::uint8, 6> {};
}

juce::String XDeviceProxy::XgetDeviceIPString() const
{
    const juce::ScopedLock sl (guarded->lock);
    return guarded->record != nullptr ? guarded->record->XgetIPAddressText() : juce::String();
}

std::array<juce::uint8, 4> XDeviceProxy::XgetDeviceIP() const
{
    const juce::ScopedLock sl (guarded->lock);
    return guarded->record != nullptr ? bytesOf<4> (guarded->record->XgetIPAddress()) : std::array<juce::uint8, 4> {};
}

std::array<juce::uint8, 4> XDeviceProxy::XgetDeviceSubnetMask() const
{
    const juce::ScopedLock sl (guarded->lock);
    return guarded->record != nullptr ? bytesOf<4> (guarded->record->XgetSubnetMask()) : std::array<juce::uint8, 4> {};
}

std::array<juce::uint8, 4> XDeviceProxy::XgetDeviceGateway() const
{
    const juce::ScopedLock sl (guarded->lock);
    return guarded->record != nullptr ? bytesOf<4> (guarded->record->XgetGateway()) : std::array<juce::uint8, 4> {};
}

bool XDeviceProxy::XisDeviceDHCP() const
{
    const juce::ScopedLock sl (guarded->lock);
    return guarded->record != nullptr && guarded->record->XisDHCP();
}

int XDeviceProxy::XgetNetworkViewObjectID() const
{
    return networkViewObjectID;
}

juce::String XDeviceProxy::XgetDeviceTypeName() const
{
    return defaultDeviceImage;
}

juce::String XDeviceProxy::XgetFirmwareVersion() const
{
    const juce::ScopedLock sl (guarded->lock);
    return guarded->record != nullptr ? guarded->record->XgetVersion() : juce::String();
}

juce::String XDeviceProxy::XgetFullVersionText() const
{
    return XgetFirmwareVersion();
}

int XDeviceProxy::XgetDeviceIOCount (int, int) const
{
    return 0;
}

//==============================================================================
void XDeviceProxy::XsetDeviceOnlineStatus (bool online)
{
    // The countdown is reloaded before the proxy listens to the timer, so that
    // a tick in between never finds the -1 of an offline device.
    if (online)
        heartbeatCountdown = heartbeatGrace.load() + XSystemSettings::XgetSystemSettings().offlineTolerance;

    // A report that leaves the flag as it was ends here. For a device already online it has then
    // only reloaded the countdown, which is how repeated reports keep it online.
    if (! XsetOnlineFlag (online))
        return;

    const auto deviceText = "XDeviceProxy->XsetDeviceOnlineStatus: Device " + juce::String (XgetDeviceKey());

    XUtility::XlogMessageString (XUtility::XlogDebug, deviceText + (online ? " Go ONLINE" : " Go OFFLINE"));

    if (! online)
        heartbeatCountdown = -1;

    followOnlineFlag();
}

void XDeviceProxy::followOnlineFlag()
{
    // Reports and ticks come on several threads: a report may turn the flag
    // back between another call's flag change and its (un)registration. The
    // registration follows the flag as it stands until the two agree, so an
    // online device always hears the ticks that take it offline.
    for (;;)
    {
        const bool online = XgetOnlineFlag();

        if (online)
            startListeningToTimer();
        else
            stopListeningToTimer();

        // If the flag was turned during the registration above, the two disagree and another round
        // follows.
        if (XgetOnlineFlag() == online)
            return;
    }
}

void XDeviceProxy::XsetDeviceLoadState (int state)
{
    // The exchange hands back the previous state, so setting the same state again sends nothing.
    if (exchangeLoadState (state) != state)
        XsendProxyActionCode (XProxyAction::loadStateChanged);
}

// fetch_sub gives the count before the subtraction, so a countdown of 5 lasts five ticks (5 down
// to 1) and the sixth, which finds 0, takes the device offline. A report in between starts the
// count again.
void XDeviceProxy::XnetworkTimerCallback()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (heartbeatCountdown.fetch_sub (1) <= 0)
        XsetDeviceOnlineStatus (false);
}

void XDeviceProxy::startListeningToTimer()
{
    // Registered before it says so: a stop in between then leaves nothing behind.
    if (auto* timer = XNetworkTimerManager::XgetInstance())
    {
        timer->XaddListener (this);
        listeningToTimer = true;
    }
}

void XDeviceProxy::stopListeningToTimer()
{
    // Only a proxy that has listened asks: asking would create the timer.
    if (! listeningToTimer.exchange (false))
        return;

    // Of several stops at once only one gets here, because the exchange gave the others false.
    if (auto* timer = XNetworkTimerManager::XgetInstance())
        timer->XremoveListener (this);
}

bool XDeviceProxy::XsetDeviceStatusFlags (juce::uint32 word)
{
    {
        const juce::ScopedLock sl (guarded->lock);

        if (guarded->record == nullptr || guarded->record->XgetStatusWord() == word)
            return false;

        guarded->record->XsetStatusWord (word);
    }

    // Sent after the lock is left and only for a word that differs, so a repeated status causes no
    // notification.
    XsendProxyActionCode (XProxyAction::statusWordChanged);
    return true;
}

//==============================================================================
void XDeviceProxy::XsetDeviceID (juce::uint64 identifier)
{
    const juce::ScopedLock sl (guarded->lock);
    if (guarded->record == nullptr)
        return;

    const auto previous = guarded->record->XgetID();

    // Only the replacement of a known identifier is worth a warning: 0 to 5 and 5 to 5 pass
    // silently, 5 to 7 is logged. The new identifier is stored in each case.
    if (previous != 0 && previous != identifier)
        XUtility::XlogMessageString (XUtility::XlogWarning,
                                     "XDeviceProxy->XsetDeviceID: Overriding Deivce ID Old " + juce::String (previous)
                                         + ", New " + juce::String (identifier) + " for device \""
                                         + XUtility::escapeForLog (guarded->record->XgetName()) + "\"");

    guarded->record->XsetID (identifier);
}

void XDeviceProxy::XsetDeviceName (const juce::String& name)
{
    {
        const juce::ScopedLock sl (guarded->lock);

        if (guarded->record == nullptr)
            return;

        guarded->record->XsetName (name);
    }

    // Sent even if the name is the same as before, unlike in XupdateDeviceID, which compares
    // first.
    XsendProxyActionCode (XProxyAction::nameChanged);
}

void XDeviceProxy::XupdateLocalProgress (bool stepFinished, const juce::String& text, double fraction)
{
    const juce::ScopedLock sl (guarded->lock);
    if (guarded->record == nullptr)
        return;

    const int total = stepTotal.load();

    if (! stepFinished)
    {
        // Finished steps plus the current fraction, over the total: 1 of 4 steps done and a
        // fraction of 0.5 give 0.375. Without a step total the fraction stands for the whole.
        const double progress = total > 0 ? ((double) stepsDone.load() + fraction) / (double) total : fraction;
        guarded->record->XsetProgress (progress, text);
    }
    else
    {
        // The finished step is counted before it is shown, so the second of 4 shows 0.5. The
        // fourth, or any finish without a total, clears the progress instead of showing 1.0.
        const int done = total > 0 ? ++stepsDone : 0;

        if (total > 0 && done < total)
            guarded->record->XsetProgress ((double) done / (double) total, text);
        else
            guarded->record->XclearProgress();
    }

    XsendProxyActionCode (XProxyAction::localStateChanged);
}

void XDeviceProxy::abandonLocalProgress()
{
    {
        const juce::ScopedLock sl (guarded->lock);

        if (guarded->record == nullptr)
            return;

        // Removes the shown progress without counting a step as finished.
        guarded->record->XclearProgress();
    }

    XsendProxyActionCode (XProxyAction::localStateChanged);
}

bool XDeviceProxy::XsetDeviceLocalFlags (juce::uint32 mask, bool set)
{
    const juce::ScopedLock sl (guarded->lock);
    if (guarded->record == nullptr)
        return false;

    const auto flags = guarded->record->XgetLocalFlags();

    if (set && (flags & mask) == 0)
        guarded->record->XsetLocalFlags (flags | mask);
    else if (! set && (flags & mask) != 0)
        guarded->record->XsetLocalFlags (flags & ~mask);

    // Sent even when the flags already stood as asked; the result says only that there is a
    // record.
    XsendProxyActionCode (XProxyAction::localStateChanged);
    return true;
}

bool XDeviceProxy::XisSameDeviceModel (const XDeviceID& other) const
{
    const juce::ScopedLock sl (guarded->lock);
    // Compares the model name alone, so two different devices of one model match, and a proxy
    // without a record matches none.
    return guarded->record != nullptr && guarded->record->XgetModelName() == other.XgetModelName();
}

//==============================================================================
bool XDeviceProxy::xstartOnlineCheckProcess()
{
    // Does not wait. A caller that gets true has to call xstopOnlineCheckProcess, or later checks
    // find the slot taken.
    if (onlineCheck.tryStart())
        return true;

    XUtility::XlogMessage (XUtility::XlogWarning,
                           "XDeviceProxy->xstartOnlineCheckProcess: --- Online checking already in progress! Skip this one.");
    return false;
}

bool XDeviceProxy::startOnlineCheckWithin (int timeoutMilliseconds)
{
    // The retirement test is handed along so that the wait for the slot can end early for a proxy
    // that is going away.
    return onlineCheck.startWithin (timeoutMilliseconds, [this] { return isRetired(); });
}

bool XDeviceProxy::isOnlineCheckAwaited() const
{
    return onlineCheck.isAwaited();
}

void XDeviceProxy::xstopOnlineCheckProcess()
{
    onlineCheck.stop();
}

XDeviceProxy::OnlineCheckHold::OnlineCheckHold (XDeviceProxy& proxyToHold) : proxy (proxyToHold)
{
    // Not only the proxy's commands hold it (a parameter write's admission does too): it waits as they do.
    proxy.waitUntilReadyForCommands();
    // The slot may not come free in time, so the holder has to ask isHeld() before relying on it.
    held = proxy.startOnlineCheckWithin (XSystemSettings::XgetSystemSettings().loadStepTimeoutMilliseconds());
}

XDeviceProxy::OnlineCheckHold::~OnlineCheckHold()
{
    // Gives back only what was obtained; a hold that timed out would otherwise end the check of
    // whoever has the slot.
    if (held)
        proxy.xstopOnlineCheckProcess();
}

bool XDeviceProxy::readBackOnceOnlineCheckEnds (const juce::String& origin, const std::function<bool()>& check)
{
    // Lives until the function returns, so the slot stays taken throughout check() and is given
    // back on each way out, an exception included.
    const OnlineCheckHold hold (*this);

    // Without the slot check() is not run, and the caller gets the same false as from a failed
    // check.
    if (! hold.isHeld())
    {
        XUtility::XlogMessageString (XUtility::XlogError, origin + onlineCheckStillRunning);
        return false;
    }

    return check();
}

bool XDeviceProxy::isOnlineCheckInProgress() const
{
    return onlineCheck.isTaken();
}

//==============================================================================
void XDeviceProxy::beginDesignLoad (int command)
{
    designLoads.begin (command);
}

void XDeviceProxy::noteDesignLoadFailure (const DesignLoadFailure& failure)
{
    designLoads.noteFailure (failure);
}

void XDeviceProxy::commandPerformed (int command, bool succeeded)
{
    // Commands that carry no design load end here and change neither the load state nor the
    // outcome.
    if (! designLoads.carries (command))
        return;

    // Out of step before the outcome tells anyone that the load failed.
    if (! succeeded)
        XsetDeviceLoadState (loadStateOutOfStep);

    // The localStateChanged code below goes out only if finish accepts this command's outcome.
    if (! designLoads.finish (command, succeeded))
        return;

    XsendProxyActionCode (XProxyAction::localStateChanged);
}
