#pragma once

#include "model/XBaseObject.h"
#include "proxies/ProxyActionRelay.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

/**
    The root of every online representative: the device proxies of every
    family and the DSP parameter proxies.

    A proxy takes numbered remote commands with up to eight arguments. Mode 0
    queues the command on a pooled worker thread (XProxyProcessorPool) and
    returns at once; mode 1 runs it on the caller's thread. Command numbers
    belong to each family: a family overrides the XperformRemoteCommand
    overloads it uses and passes unknown numbers on to this base, which logs
    them and answers false. A family that overrides some overloads brings the
    others into scope with a using-declaration.

    A proxy announces changes of its device in two ways: change messages
    (coalesced) and action messages, a code letter from a table of 40 ("a" to
    "z", then "A" to "N"), optionally followed by "@" and a number. Both are
    delivered later on the message thread; both may be sent from any thread
    (action messages from other threads travel through ProxyActionRelay).

    Ownership: proxies are made by the object factory and owned by their
    manager; they are never cloned. A proxy must not be deleted while a worker
    runs one of its commands (see XDeviceProxy::waitForRunningCommands).

    Thread: remote commands may be started from any thread. The online flag is
    atomic. Failures are answered false with a log line.
*/
class XBaseProxy : public XBaseObject,
                   public juce::ChangeBroadcaster,
                   private juce::ActionBroadcaster   // its listeners are the relay's, registered below
{
public:
    /** Mode of XprocessRemoteCommand: queue on a pooled worker. */
    static constexpr int asynchronousMode = 0;

    /** Mode of XprocessRemoteCommand: run on the caller's thread. */
    static constexpr int synchronousMode = 1;

    /** The most arguments a remote command carries. */
    static constexpr int maximumArguments = 8;

    /** The number of action letters. */
    static constexpr int numActionCodes = 40;

    XBaseProxy();
    ~XBaseProxy() override;

    //==============================================================================
    /** Clears the online flag, then runs the object resets of XBaseObject. */
    void XobjectInitialize() override;

    /** Proxies cannot be copied: logs an error and leaves the target untouched. */
    void XobjectClone (XBaseObject& target, bool complete) const override;

    //==============================================================================
    /** Called when a worker is started on one of this proxy's commands, on
        the thread that queues it, before the command runs. Empty here. */
    virtual void XaddProxyReference();

    /** Called by the worker right after the command, on the worker's thread,
        also when the command did not run; on the queuing thread when the
        worker could not be started. Empty here. */
    virtual void XreleaseProxyReference();

    /** Called by the worker once a queued command has run, on the worker's
        thread, with the command's answer (false when it ended with an
        exception); not called when it could not be queued. Empty here. */
    virtual void commandPerformed (int command, bool succeeded);

    /** Called on the thread about to run one of the proxy's remote commands
        (in either mode), before it runs: a proxy whose state is still being
        made ready on another thread waits for it here. Empty here. */
    virtual void waitUntilReadyForCommands();

    //==============================================================================
    /** Queues (mode 0) or runs (mode 1) a remote command. Mode 0 answers true
        once a worker has taken the command, whatever the command later does;
        mode 1 answers the command's own result. Any other mode, or no worker,
        is logged and answered false. Any thread. */
    virtual bool XprocessRemoteCommand (int mode, int command, juce::var a1, juce::var a2, juce::var a3, juce::var a4,
                                        juce::var a5, juce::var a6, juce::var a7, juce::var a8);
    virtual bool XprocessRemoteCommand (int mode, int command, juce::var a1, juce::var a2, juce::var a3, juce::var a4,
                                        juce::var a5, juce::var a6, juce::var a7);
    virtual bool XprocessRemoteCommand (int mode, int command, juce::var a1, juce::var a2, juce::var a3, juce::var a4,
                                        juce::var a5, juce::var a6);
    virtual bool XprocessRemoteCommand (int mode, int command, juce::var a1, juce::var a2, juce::var a3, juce::var a4,
                                        juce::var a5);
    virtual bool XprocessRemoteCommand (int mode, int command, juce::var a1, juce::var a2, juce::var a3, juce::var a4);
    virtual bool XprocessRemoteCommand (int mode, int command, juce::var a1, juce::var a2, juce::var a3);
    virtual bool XprocessRemoteCommand (int mode, int command, juce::var a1, juce::var a2);
    virtual bool XprocessRemoteCommand (int mode, int command, juce::var a1);
    virtual bool XprocessRemoteCommand (int mode, int command);

    /** Carries out a remote command on the calling thread and answers its
        success. This base knows no command: it logs the argument count and the
        command number and answers false. */
    virtual bool XperformRemoteCommand (int command, juce::var a1, juce::var a2, juce::var a3, juce::var a4,
                                        juce::var a5, juce::var a6, juce::var a7, juce::var a8);
    virtual bool XperformRemoteCommand (int command, juce::var a1, juce::var a2, juce::var a3, juce::var a4,
                                        juce::var a5, juce::var a6, juce::var a7);
    virtual bool XperformRemoteCommand (int command, juce::var a1, juce::var a2, juce::var a3, juce::var a4,
                                        juce::var a5, juce::var a6);
    virtual bool XperformRemoteCommand (int command, juce::var a1, juce::var a2, juce::var a3, juce::var a4,
                                        juce::var a5);
    virtual bool XperformRemoteCommand (int command, juce::var a1, juce::var a2, juce::var a3, juce::var a4);
    virtual bool XperformRemoteCommand (int command, juce::var a1, juce::var a2, juce::var a3);
    virtual bool XperformRemoteCommand (int command, juce::var a1, juce::var a2);
    virtual bool XperformRemoteCommand (int command, juce::var a1);
    virtual bool XperformRemoteCommand (int command);

    /** Stores the online flag; true when it changed. Overrides add their
        announcements. Any thread. */
    virtual bool XsetOnlineFlag (bool online);

    bool XgetOnlineFlag() const noexcept                     { return onlineFlag.load(); }

    //==============================================================================
    /** Registers a listener of the proxy's action messages, which it hears on
        the message thread some time after each was sent. The relay delivers
        them (see ProxyActionRelay), not juce::ActionBroadcaster's own list,
        which is why that base is private. Any thread. */
    void addActionListener (juce::ActionListener* listener);
    void removeActionListener (juce::ActionListener* listener);
    void removeAllActionListeners();

    /** Sends the action letter of index 0-39 alone. Any thread. */
    void XsendProxyActionCode (int index);

    /** Sends the action letter of index 0-39, "@" and the value in decimal. Any thread. */
    void XsendProxyActionMessage (int index, int value);

    /** The letter of an action index 0-39; empty for any other index. */
    static juce::String getActionCode (int index);

    //==============================================================================
    /** Runs the XperformRemoteCommand overload that takes count (0-8) of the
        given arguments. False, with nothing run, for any other count. */
    bool performWithArguments (int command, const juce::var* arguments, int count);

private:
    bool processCommand (int mode, int command, const juce::var* arguments, int count);
    bool refuseUnknownCommand (int command, int count);

    std::atomic<bool> onlineFlag { false };
    const std::shared_ptr<ProxyActionRelay::Sender> actionSender { std::make_shared<ProxyActionRelay::Sender>() };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XBaseProxy)
};

//==============================================================================
/** The action indices whose meaning this base and the device proxies share;
    the Dante indices 14-38 belong to the Dante device proxy. */
namespace XProxyAction
{
    enum : int
    {
        identityChanged        = 0,   ///< "a": the identity but its name (ID, address, network settings...)
        loadStateChanged       = 1,   ///< "b"
        onlineChanged          = 2,   ///< "c": rack and compact proxies
        nameChanged            = 3,   ///< "d"
        statusWordChanged      = 4,   ///< "e"
        localStateChanged      = 5,   ///< "f": local flags or progress
        requestFinished        = 6,   ///< "g"
        networkTestChanged     = 7,   ///< "h"
        onlineCheckChanged     = 8,   ///< "i"
        firmwareLoadChanged    = 9,   ///< "j"
        settingsReread         = 10,  ///< "k"
        upgradeProgress        = 11,  ///< "l"
        upgradeSucceeded       = 12,  ///< "m"
        upgradeFailed          = 13,  ///< "n"
        serialBridgeOnline     = 39   ///< "N"
    };
}
