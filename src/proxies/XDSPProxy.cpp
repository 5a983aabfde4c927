/*
 * Holds one parameter's value and arbitrates between local writes and device reports through a
 * small state machine under one lock. A local write stores the value, marks it pending and starts
 * a worker; the derived class's send then takes it with xtakeValueForWrite and ends with
 * xfinishWrite or xabandonWrite. Reports enter through XupdateValueFromNetwork, which also records
 * the value to fall back on after a failed send. Write answers are moved out of the shared list
 * and called with the value lock released, so an answer may call back into the proxy.
 */
#include "proxies/XDSPProxy.h"

#include "foundation/XHexAndVariant.h"
#include "foundation/XLog.h"
#include "proxies/DSPProxyServices.h"
#include "proxies/XDSPProxyManager.h"
#include "proxies/XProxyProcessorPool.h"

namespace
{
    const char* const refusedCommand = "XDSPProxy->XprocessRemoteCommand: DSPProxy does not support this calling method!";

    // "Changed": forced, of another type, or of another value.
    bool differs (const juce::var& stored, const juce::var& incoming, bool force)
    {
        // The type codes are compared first, so a value of another type counts as changed even
        // where the contents would compare equal.
        if (force || XUtility::XgetVariantTypeCode (stored) != XUtility::XgetVariantTypeCode (incoming))
            return true;

        return ! XUtility::XvariantsEqual (stored, incoming);
    }
}

XDSPProxy::XDSPProxy() = default;

XDSPProxy::~XDSPProxy()
{
    // A value never sent was not confirmed.
    WriteAnswers unsent;
    // The local object's destructor calls each answer with false at the end of this body, while
    // the members still exist.
    unsent.answers = std::move (pendingAnswers);
}

void XDSPProxy::logError (const juce::String& text)
{
    XUtility::XlogMessageString (XUtility::XlogError, text);
}

void XDSPProxy::announceChange()
{
    DSPParameterProxy::sendChangeMessage();
}

void XDSPProxy::XobjectInitialize()
{
    // Declared outside the locked block, so the waiting writers hear false only after the lock is
    // free and the reset is done.
    WriteAnswers unsent;

    {
        const juce::ScopedLock sl (valueLock);
        unsent.answers = std::move (pendingAnswers);
        pendingAnswers.clear();
        valueState = stateIdle;
        currentValue = 0;
        valueBeingWritten = juce::var();
        // With no device value known, a failed first write has nothing to fall back on and leaves
        // the new value on show.
        deviceValue.reset();
    }

    valueReceived = false;
    parameterID.reset();
    XreleaseDeviceID();
    XBaseProxy::XobjectInitialize();
}

//==============================================================================
void XDSPProxy::XaddProxyReference()
{
    ++users;
}

void XDSPProxy::XreleaseProxyReference()
{
    if (--users <= 0)
    {
        // Keeps a surplus release from swallowing the next user: 0 goes to -1 and back to 0, so
        // the next add gives 1 rather than 0.
        users = 0;
        XDSPProxyManager::raiseReleaseFlag();
    }
}

int XDSPProxy::releaseUser()
{
    XreleaseProxyReference();
    return getUsers();
}

void XDSPProxy::addActionListenerLocked (juce::ActionListener* listener)
{
    const juce::ScopedLock sl (actionListenerLock);
    addActionListener (listener);
}

void XDSPProxy::removeActionListenerLocked (juce::ActionListener* listener)
{
    const juce::ScopedLock sl (actionListenerLock);
    removeActionListener (listener);
}

//==============================================================================
bool XDSPProxy::XprocessRemoteCommand (int, int, juce::var, juce::var, juce::var, juce::var, juce::var, juce::var, juce::var, juce::var) { logError (refusedCommand); return false; }
bool XDSPProxy::XprocessRemoteCommand (int, int, juce::var, juce::var, juce::var, juce::var, juce::var, juce::var, juce::var) { logError (refusedCommand); return false; }
bool XDSPProxy::XprocessRemoteCommand (int, int, juce::var, juce::var, juce::var, juce::var, juce::var, juce::var) { logError (refusedCommand); return false; }
bool XDSPProxy::XprocessRemoteCommand (int, int, juce::var, juce::var, juce::var, juce::var, juce::var) { logError (refusedCommand); return false; }
bool XDSPProxy::XprocessRemoteCommand (int, int, juce::var, juce::var, juce::var, juce::var) { logError (refusedCommand); return false; }
bool XDSPProxy::XprocessRemoteCommand (int, int, juce::var, juce::var, juce::var) { logError (refusedCommand); return false; }
bool XDSPProxy::XprocessRemoteCommand (int, int, juce::var, juce::var) { logError (refusedCommand); return false; }
bool XDSPProxy::XprocessRemoteCommand (int, int, juce::var) { logError (refusedCommand); return false; }
bool XDSPProxy::XprocessRemoteCommand (int, int) { logError (refusedCommand); return false; }

bool XDSPProxy::XperformRemoteCommand (int command)
{
    if (command == readCommand)
    {
        xDSPRead();
        return true;
    }

    if (command == writeCommand)
    {
        xDSPWrite();
        return true;
    }

    logError ("XDSPProxy->XperformRemoteCommand: DSPProxy does not support this calling method!");
    return false;
}

bool XDSPProxy::XsetOnlineFlag (bool online)
{
    const bool changed = XBaseProxy::XsetOnlineFlag (online);

    if (changed)
    {
        // Cleared before the change is announced, so a listener that asks isValueReady in response
        // gets false. Coming online does not set the flag; XsetValueReceived does.
        if (! online)
            valueReceived = false;

        announceChange();
    }

    return changed;
}

//==============================================================================
void XDSPProxy::XinitializeDSPProxyObject (XDSPParameterID*)
{
    users = 0;
}

void XDSPProxy::setParameterID (std::unique_ptr<XDSPParameterID> newIdentifier)
{
    parameterID = std::move (newIdentifier);
}

bool XDSPProxy::XupdateNetwork (const juce::var& newValue, bool force, int intervalMilliseconds)
{
    // Stored before the write starts, so that the worker's pacing already uses it.
    minimumWriteInterval = DSPParameterProxy::keptNetworkDelay (intervalMilliseconds);
    return writeValue (newValue, force);
}

void XDSPProxy::XupdateNetwork (const juce::var& newValue, bool force)
{
    writeValue (newValue, force);
}

bool XDSPProxy::writeValue (const juce::var& newValue, bool force)
{
    return storeWrite (newValue, force, nullptr);
}

void XDSPProxy::writeAnswered (const juce::var& newValue, WriteAnswer answer)
{
    // Forced, because storeWrite returns early on an unchanged value without keeping or calling
    // the answer.
    storeWrite (newValue, true, std::move (answer));
}

bool XDSPProxy::storeWrite (const juce::var& newValue, bool force, WriteAnswer answer)
{
    // Declared before either lock is taken, so it is destroyed, and its answers are called, after
    // they are released.
    WriteAnswers unsent;

    {
        const juce::ScopedLock sl (valueLock);

        if (! differs (currentValue, newValue, force))
            return true;

        switch (valueState)
        {
            case stateWritePending:
                // The worker already waiting sends the newest value, and gives its answers.
                currentValue = newValue;

                if (answer != nullptr)
                    pendingAnswers.push_back (std::move (answer));

                return true;

            // A report is being announced. The write is dropped and its answer gets false, so that
            // the reported value is not sent straight back to the device; the caller still sees
            // true.
            case stateApplyingDevice:
                if (answer != nullptr)
                    unsent.answers.push_back (std::move (answer));

                return true;

            // Idle, or a write in progress that this one overtakes. If 5 is being sent when 7
            // arrives, 7 becomes pending, the xfinishWrite for 5 returns false, and a second
            // worker sends 7.
            default:
                currentValue = newValue;
                valueState = stateWritePending;

                if (answer != nullptr)
                    pendingAnswers.push_back (std::move (answer));

                break;
        }
    }

    // Started with the lock released, because the worker needs it to take the value.
    if (! startWorker (writeCommand))
    {
        logError ("XDSPProxy->XupdateNetwork: Cannot get processor.");

        // No worker will send it: the next write starts afresh instead of waiting behind this one.
        const juce::ScopedLock sl (valueLock);
        valueState = stateIdle;
        unsent.answers = std::move (pendingAnswers);
        pendingAnswers.clear();
        return false;
    }

    return true;
}

bool XDSPProxy::XupdateValueFromNetwork (const juce::var& newValue)
{
    {
        const juce::ScopedLock sl (valueLock);
        // Recorded even when it is not shown. If 8 is being written and the device reports 4, the
        // shown value stays 8; should the send fail, xabandonWrite brings up 4.
        deviceValue = newValue;

        if (! differs (currentValue, newValue, false))
            return true;

        // Another thread is still announcing a report: only the value is replaced, and that thread
        // returns the state to idle.
        if (valueState == stateApplyingDevice)
        {
            currentValue = newValue;
            return true;
        }

        if (valueState != stateIdle)
            return true;

        currentValue = newValue;
        valueState = stateApplyingDevice;
    }

    announceChange();

    const juce::ScopedLock sl (valueLock);

    // Looked at again because the lock was free during the announcement, so the state may have
    // been reset meanwhile.
    if (valueState == stateApplyingDevice)
        valueState = stateIdle;

    return true;
}

void XDSPProxy::XobtainDSPWriteCommandString (const juce::var&, juce::String& text)
{
    logError ("XDSPProxy::XobtainDSPWriteCommandString: obtain string method not defined yet!");
    text.clear();
}

void XDSPProxy::XobtainDSPReadCommandString (juce::String& text)
{
    logError ("XDSPProxy::XobtainDSPReadCommandString: obtain string method not defined yet!");
    text.clear();
}

bool XDSPProxy::readFromNetwork()
{
    if (! startWorker (readCommand))
    {
        logError ("XDSPProxy->XreadProxyDSPValueFromNetwork: Cannot get processor.");
        return false;
    }

    return true;
}

void XDSPProxy::XreadProxyDSPValueFromNetwork()
{
    readFromNetwork();
}

// False covers a missing pool, no worker to be had and a failed start alike. The caller has to
// undo what it prepared, as storeWrite does with its pending state.
bool XDSPProxy::startWorker (int command)
{
    auto* pool = XProxyProcessorPool::XgetInstance();

    if (pool == nullptr)
        return false;

    auto* worker = pool->XacquireProcessor();

    if (worker == nullptr)
        return false;

    worker->setTarget (this, command, 0);
    return worker->startCommand();
}

bool XDSPProxy::xtakeValueForWrite (juce::var& valueToWrite, WriteAnswers& answers)
{
    const juce::ScopedLock sl (valueLock);

    // A pending value can be taken once. A second worker finds another state, and its write ends
    // without sending anything.
    if (valueState != stateWritePending)
        return false;

    valueToWrite = currentValue;
    // Kept apart because currentValue may be replaced during the send, while xfinishWrite must
    // record what was really sent.
    valueBeingWritten = currentValue;
    valueState = stateWriting;
    // Moved under the same lock as the value, so answers added later belong to the next write.
    answers.answers = std::move (pendingAnswers);
    pendingAnswers.clear();
    return true;
}

void XDSPProxy::WriteAnswers::give (bool confirmed)
{
    // Emptied before the calls, so the destructor's give (false) after a confirm finds nothing
    // left and no answer is called twice.
    auto given = std::move (answers);
    answers.clear();

    for (auto& answer : given)
        answer (confirmed);
}

bool XDSPProxy::xfinishWrite()
{
    const juce::ScopedLock sl (valueLock);

    // No write to end, so deviceValue is left alone. A read relies on this true to announce its
    // result.
    if (valueState == stateIdle)
        return true;

    // Pending means a newer value overtook this write, so its state must stay for the worker that
    // will send it.
    if (valueState != stateWriting)
        return false;

    valueState = stateIdle;
    deviceValue = valueBeingWritten;
    return true;
}

bool XDSPProxy::xabandonWrite()
{
    bool restored = false;

    {
        const juce::ScopedLock sl (valueLock);

        if (valueState != stateWriting)
            return false;

        valueState = stateIdle;

        // The device never took the value: the control shows what the device has.
        if (deviceValue.has_value() && differs (currentValue, *deviceValue, false))
        {
            currentValue = *deviceValue;
            restored = true;
        }
    }

    if (restored)
        announceChange();

    return true;
}

void XDSPProxy::XsetValueReceived()
{
    // The exchange tests and sets in one step, so when two threads arrive together only one
    // announces.
    if (! valueReceived.exchange (true))
        announceChange();
}

juce::var XDSPProxy::copyConfirmedValue() const
{
    const juce::ScopedLock sl (valueLock);
    // An empty value means that no device value is known yet.
    return deviceValue.value_or (juce::var());
}

juce::var XDSPProxy::XgetValue() const
{
    const juce::ScopedLock sl (valueLock);
    return currentValue;
}

int XDSPProxy::getValueState() const
{
    const juce::ScopedLock sl (valueLock);
    return valueState;
}

// Any interval up to 100, including the -1 for none, is treated as 100. When the last write is too
// recent the whole interval is waited, not just the rest: with interval 500, last write at 1000
// and now 1200, 1200 is below 1500, so it pauses 500 and stamps about 1700.
void XDSPProxy::paceWrite()
{
    auto& services = DSPProxyServices::get();
    const auto interval = minimumWriteInterval.load();
    const auto now = services.currentTimeMilliseconds();
    const auto last = lastWriteTime.load();

    if (interval <= defaultWriteSpacingMilliseconds)
    {
        if (now < last + defaultWriteSpacingMilliseconds)
            services.pause (defaultWriteSpacingMilliseconds);
    }
    else if (now < last + interval)
    {
        services.pause (interval);
    }

    // The clock is read again because the pause has moved it on. The stamp is set before the send,
    // so the time the send takes counts towards the next interval.
    lastWriteTime = services.currentTimeMilliseconds();
}
