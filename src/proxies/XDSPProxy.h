#pragma once

#include "model/DSPProxyRoles.h"
#include "model/XDSPParameterID.h"
#include "proxies/XBaseProxy.h"

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

class XDeviceID;

/**
    The live value of one parameter of one device while the project is
    online: the base of the DSP parameter proxies of the maker's own devices
    (XDSPTavrinProxy), of generic-protocol devices (XDSPGenericProxy) and of
    third-party devices (XDSP3rdPartyProxy).

    It keeps the value, the write pacing and a small state machine that keeps
    local writes and device reports from overwriting each other: a write
    pending (1) or in progress (3) ignores device reports, and a report being
    applied (2) ignores nothing but is never written back. A write or read
    runs on a pooled worker (command 100 writes, 101 reads), which calls the
    family's xDSPWrite or xDSPRead. It also remembers the value the device
    last had (reported, or written to it), so that a write that could not be
    made shows that value again rather than one the device never took. The
    answers of a write (writeAnswered) travel with its value to the worker
    that sends it, which gives them once the device confirmed it or the send
    failed (WriteAnswers).

    Ownership: made by the DSP proxy manager through the factory and owned by
    it; users (bound controls, running workers) are counted, and the manager
    deletes a proxy at its next tick once the count is 0. A proxy sends
    change messages only.

    Thread: writes start on the message thread, reports arrive on service
    threads and workers. The value lock guards the value and its state and is
    never held while a request is sent or a message is posted. Failures are
    level-1 log lines and false results.
*/
class XDSPProxy : public XBaseProxy,
                  public DSPParameterProxy
{
public:
    /** Value states. */
    enum ValueState
    {
        stateIdle           = 0,
        stateWritePending   = 1,
        stateApplyingDevice = 2,
        stateWriting        = 3
    };

    static constexpr int writeCommand = 100;
    static constexpr int readCommand = 101;

    /** The shortest time between two writes, and how long a write keeps its worker. */
    static constexpr int defaultWriteSpacingMilliseconds = 100;
    static constexpr int writeHoldMilliseconds = 200;

    XDSPProxy();
    ~XDSPProxy() override;

    //==============================================================================
    /** Value state 0, integer 0, nothing received, no identifier, identity
        forgotten, then the base resets. */
    void XobjectInitialize() override;

    /** Users + 1. Any thread. */
    void XaddProxyReference() override;

    /** Users - 1; at 0 or less users are 0 and the manager's release flag is raised. */
    void XreleaseProxyReference() override;

    using XBaseProxy::XprocessRemoteCommand;
    using XBaseProxy::XperformRemoteCommand;

    /** Refused: DSP proxies start their workers themselves. */
    bool XprocessRemoteCommand (int, int, juce::var, juce::var, juce::var, juce::var, juce::var, juce::var, juce::var, juce::var) override;
    bool XprocessRemoteCommand (int, int, juce::var, juce::var, juce::var, juce::var, juce::var, juce::var, juce::var) override;
    bool XprocessRemoteCommand (int, int, juce::var, juce::var, juce::var, juce::var, juce::var, juce::var) override;
    bool XprocessRemoteCommand (int, int, juce::var, juce::var, juce::var, juce::var, juce::var) override;
    bool XprocessRemoteCommand (int, int, juce::var, juce::var, juce::var, juce::var) override;
    bool XprocessRemoteCommand (int, int, juce::var, juce::var, juce::var) override;
    bool XprocessRemoteCommand (int, int, juce::var, juce::var) override;
    bool XprocessRemoteCommand (int, int, juce::var) override;
    bool XprocessRemoteCommand (int, int) override;

    /** 101 reads and 100 writes (both answer true whatever the outcome); any
        other command is logged and answered false. */
    bool XperformRemoteCommand (int command) override;

    /** The base rule; going offline forgets the received value; a change
        sends a change message. */
    bool XsetOnlineFlag (bool online) override;

    //==============================================================================
    /** Users 0; the families take their copy of the identifier. */
    virtual void XinitializeDSPProxyObject (XDSPParameterID* identifier);

    /** The owning device's identity, found on demand; null when there is none. */
    virtual XDeviceID* XobtainDeviceID() = 0;
    virtual void XreleaseDeviceID() = 0;

    /** Keeps the interval when it lies in 100..2000 (else -1), then writes. */
    bool XupdateNetwork (const juce::var& value, bool force, int intervalMilliseconds);

    /** A local write: stores a changed value and starts a write worker.
        False when no worker could be had. Message thread. */
    bool writeValue (const juce::var& value, bool force);

    /** The answers that travel with a value from xtakeValueForWrite to the
        end of its send: given once, confirmed after the device took the
        value (confirm), and not confirmed when they go before that. */
    class WriteAnswers
    {
    public:
        WriteAnswers() = default;
        ~WriteAnswers()                                     { give (false); }

        void confirm()                                      { give (true); }

    private:
        friend class XDSPProxy;
        void give (bool confirmed);

        std::vector<WriteAnswer> answers;

        JUCE_DECLARE_NON_COPYABLE (WriteAnswers)
    };

    /** A device report: applied unless a write is pending or running. Always true. */
    virtual bool XupdateValueFromNetwork (const juce::var& value);

    /** The request texts a write of the value, or a read, would send; empty
        (and logged) here. */
    virtual void XobtainDSPWriteCommandString (const juce::var& value, juce::String& text);
    virtual void XobtainDSPReadCommandString (juce::String& text);

    /** Starts a read worker; false, logged, without one. */
    bool readFromNetwork();

    /** Moves a pending write to "in progress" and copies its value out, with
        the answers it carries; false when nothing is pending. */
    bool xtakeValueForWrite (juce::var& value, WriteAnswers& answers);

    /** Ends a write in progress (true) or confirms idle (true); false in the
        other states. */
    bool xfinishWrite();

    /** After a failed send: a write in progress goes back to idle, so that
        device values are applied again, and the value becomes the one the
        device last had (when one is known), with a change message. False in
        the other states; a newer value waiting to be written stays. */
    bool xabandonWrite();

    /** Marks a value received since going online (change message the first time). */
    void XsetValueReceived();
    bool XisValueReceived() const noexcept                  { return valueReceived.load(); }

    juce::var XgetValue() const;
    XDSPParameterID* XgetParameterID() const noexcept       { return parameterID.get(); }
    int getValueState() const;
    int getMinimumWriteInterval() const noexcept            { return minimumWriteInterval.load(); }
    int getUsers() const noexcept                           { return users.load(); }

    //==============================================================================
    // DSPParameterProxy
    bool isOnline() const override                          { return XgetOnlineFlag(); }
    bool isValueReady() const override                      { return XisValueReceived(); }
    juce::var copyValue() const override                    { return XgetValue(); }
    juce::var copyConfirmedValue() const override;
    void writeAnswered (const juce::var& value, WriteAnswer answer) override;
    XDSPParameterID* getParameterID() const override        { return XgetParameterID(); }
    void XupdateNetwork (const juce::var& value, bool force) override;
    void XreadProxyDSPValueFromNetwork() override;
    bool isSubscribable() const override                    { return false; }
    void XsetSubscription (bool) override                   {}
    int getUsageCount() const override                      { return getUsers(); }
    void addUser() override                                 { XaddProxyReference(); }
    int releaseUser() override;
    void addActionListenerLocked (juce::ActionListener* listener) override;
    void removeActionListenerLocked (juce::ActionListener* listener) override;

protected:
    void setNetworkDelay (int delay) override               { minimumWriteInterval = delay; }

    /** Sends the pending value / reads the value, on a worker. */
    virtual bool xDSPWrite() = 0;
    virtual bool xDSPRead() = 0;

    /** The pacing before a write: waits out the minimum interval since the
        last write, then stamps the new write. */
    void paceWrite();

    /** The identifier the family keeps (a copy of the one it was given). */
    void setParameterID (std::unique_ptr<XDSPParameterID> newIdentifier);

    /** A change message to the proxy's users (the DSPParameterProxy broadcaster). */
    void announceChange();

    /** Logs an error line. */
    static void logError (const juce::String& text);

private:
    bool startWorker (int command);
    bool storeWrite (const juce::var& value, bool force, WriteAnswer answer);

    std::unique_ptr<XDSPParameterID> parameterID;
    int valueState = stateIdle;
    juce::var currentValue;
    juce::var valueBeingWritten;
    std::optional<juce::var> deviceValue;
    std::vector<WriteAnswer> pendingAnswers;
    std::atomic<int> users { 0 };
    std::atomic<juce::int64> lastWriteTime { 0 };
    std::atomic<int> minimumWriteInterval { DSPParameterProxy::noNetworkDelay };
    juce::CriticalSection valueLock, actionListenerLock;
    std::atomic<bool> valueReceived { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDSPProxy)
};
