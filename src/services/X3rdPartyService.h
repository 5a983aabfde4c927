#pragma once

#include "services/IdleServiceThread.h"
#include "services/ThirdPartyParameter.h"
#include "services/X3rdPartyDSPServiceListener.h"

#include "transport/LockedListenerList.h"
#include "transport/XTCPClient.h"
#include "transport/XUDPClient.h"

#include <atomic>
#include <memory>

/**
    Sends the raw commands a user configured for third-party parameters
    (ThirdPartyParameter): writes over TCP or UDP, reads over TCP only, with
    the value read out of the reply by the parameter and completed reads
    reported to the X3rdPartyDSPServiceListeners. The test forms serve the
    third-party test screen and keep the last command and reply in the
    parameter; the connection test tells whether a target accepts TCP at all.

    Life: one object per process, created by the first getInstance and
    deleted by deleteInstance at the very end. The start-up creates the
    clients (createClients) and starts the service (startService); the
    shut-down calls stopService. Stopped clients refuse every request; they
    are deleted only with the service, so that a late caller never meets a
    deleted client.

    Thread: the service's own thread would only idle, so it is one that
    costs no thread (IdleServiceThread). Every operation runs on its
    caller's thread and blocks it (a proxy's remote-command thread, the test
    thread); the clients lock themselves. Listeners are called under a read
    lock, from the last registered to the first; once a removal has
    returned, the listener is not called again.

    Failures are returned as false with an error line; command and reply
    bytes are never logged.
*/
class X3rdPartyService final : public IdleServiceThread
{
public:
    /** The TCP client's idle time-out. */
    static constexpr int tcpIdleTimeoutMilliseconds = 100;

    /** The reply block of a test write that expects an end byte. */
    static constexpr int testReplyBytes = 100;

    //==============================================================================
    /** The one service, created (not running, no clients) on first use. Any thread. */
    static X3rdPartyService& getInstance();

    /** Stops whatever still runs and deletes the service; the next
        getInstance creates a fresh one. Message thread, at the very end. */
    static void deleteInstance();

    //==============================================================================
    /** Creates and starts the TCP client (idle time-out 100 ms) and the UDP
        client, when there are none. Message thread. */
    void createClients();

    /** Clears the stop request and starts the thread. Message thread. */
    void startService();

    /** Sets the stop request, stops the thread (up to 10 s), then stops the
        TCP client and the UDP client. Message thread. */
    void stopService();

    /** The TCP client, for deactivating its connections when a project goes
        online; null before createClients. */
    XTCPClient* getTCPClient() const noexcept   { return tcpClient.get(); }
    XUDPClient* getUDPClient() const noexcept   { return udpClient.get(); }

    //==============================================================================
    /** Sends a write command to the parameter's device by its transport; over
        TCP it reads nothing back. */
    bool XsendDSPWriteCommand (ThirdPartyParameter* parameterId, const juce::MemoryBlock& command);

    /** Sends a read command over TCP, reads the reply the parameter expects and
        extracts the value; on success tells every listener. */
    bool XsendDSPReadCommand (ThirdPartyParameter* parameterId, const juce::MemoryBlock& command, int& value);

    /** The write of the test screen: keeps the command, and over TCP the reply
        (at most 100 bytes up to the end byte, nothing without one), in the
        parameter. A transport other than TCP and UDP sends nothing and
        succeeds. */
    bool XsendDSPTestWriteCommand (ThirdPartyParameter* parameterId, const juce::MemoryBlock& command);

    /** The read of the test screen: keeps the command and the reply in the
        parameter and extracts the value, but succeeds once the exchange has,
        whether or not the reply held a value; no listener is told. */
    bool XsendDSPTestReadCommand (ThirdPartyParameter* parameterId, const juce::MemoryBlock& command, int& value);

    /** Whether the parameter's device accepts a TCP connection (up to 3000 ms).
        False without touching the network for a null parameter, an address
        that is not a dotted IPv4 address or is 0.0.0.0, a port outside 1 to
        65535, or without a TCP client. */
    bool XtestTCPConnection (ThirdPartyParameter* parameterId);

    //==============================================================================
    /** Sends the command and reads the reply into reply, whose size on entry
        is the most that is read (0: nothing) and on return what came. False,
        with reply emptied, when there is no TCP client or the exchange
        failed. */
    bool xtcpSendCommandAndGetReply (const juce::String& address, int port, bool keepConnection,
                                     const juce::MemoryBlock& command, juce::MemoryBlock& reply,
                                     bool useEndByte, juce::uint8 endByte);

    /** Sends the command as one datagram from the UDP client's default local port. */
    bool xudpSendCommand (const juce::String& address, int port, const juce::MemoryBlock& command);

    /** Registers a listener; null and listeners already present are ignored. */
    void XaddListener (X3rdPartyDSPServiceListener* listener);

    /** Removes the first equal entry, waiting for calls in progress. */
    void XremoveListener (X3rdPartyDSPServiceListener* listener);

    /** The stop request, which ends the service thread's run. */
    bool isStopRequested() const noexcept override  { return stopFlag; }

private:
    X3rdPartyService();
    ~X3rdPartyService() override;

    void notifyListeners (ThirdPartyParameter& parameterId, const juce::MemoryBlock& reply);

    std::atomic<bool> stopFlag { false };
    std::unique_ptr<XTCPClient> tcpClient;
    std::unique_ptr<XUDPClient> udpClient;

    LockedListenerList<X3rdPartyDSPServiceListener> listeners;

    JUCE_DECLARE_NON_COPYABLE (X3rdPartyService)
};
