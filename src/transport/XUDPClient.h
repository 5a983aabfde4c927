#pragma once

#include "transport/XNetworkListeners.h"
#include "transport/XUDPClientConnection.h"

#include <atomic>
#include <map>
#include <memory>

/**
    Sends datagrams for a service: broadcasts, requests to single devices and
    datagrams that must leave through one chosen local interface. Sending
    never waits for a reply; replies arrive on the family's UDP server.

    The client lends one XUDPClientConnection per destination address, local
    interface, destination port and local port, reuses it while it is in use
    or recently used, and lets it go on the third network-timer tick after its
    last send (idle limit 2000 ms). A connection whose send failed is out of
    service until the next tick removes it; the send after that binds afresh.

    Life: the owner constructs the client (not running), calls XstartClient
    (registered with the network timer, running), XstopClient at the end, then
    deletes it. The plain constructor sends from a port the system chooses;
    the form taking an integer (the serial-bridge service's) from port 1500.

    Thread: senders on any thread share the client. The client lock covers the
    connection table, the running flag, the use-count releases, the tick and
    the stop's checks; the send itself runs under the connection's own lock,
    so a tick that meets a send in progress waits for it. A connection is
    never deleted while a sender holds it.

    Failures are returned as false with a log line (the "NOT running or
    exiting" line is a warning); nothing is thrown.
*/
class XUDPClient : public XNetworkTimerListener
{
public:
    /** The local port of the integer form. */
    static constexpr int XserialBridgeLocalPort = 1500;

    /** Milliseconds without a send after which a connection goes. */
    static constexpr int XidleLimit = 2000;

    /** A client that sends from a port the system chooses. */
    XUDPClient();

    /** A client that sends from port 1500; the integer is not used. */
    explicit XUDPClient (int ignored);

    /** Unregisters from the network timer when XstopClient has not, and
        deletes whatever connections are left. */
    ~XUDPClient() override;

    //==============================================================================
    /** Registers with the network timer (when there is one) and lets senders in. */
    void XstartClient();

    /** Unregisters from the network timer and turns new senders away, then
        takes every idle connection out of service and waits, in steps of one
        second, until no sender holds one; then deletes them all. */
    void XstopClient();

    //==============================================================================
    /** The connection for the four values, made and bound when there is none,
        with its use count raised; null when the client is not running (with a
        warning line) or the connection is not in service. Release a returned
        connection with XreleaseConnection. */
    XUDPClientConnection* xgetConnection (const juce::String& destinationAddress, const juce::String& localInterfaceAddress,
                                          int destinationPort, int localPort);

    /** Lowers a connection's use count under the client lock. */
    void XreleaseConnection (XUDPClientConnection* connection);

    /** Removes a connection from the table and deletes it; null ignored. The
        caller must hold no use of it. */
    void XremoveConnection (XUDPClientConnection* connection);

    //==============================================================================
    /** Sends through the connection for (address, every local address, port, local port). */
    bool XsendMessage (const juce::String& destinationAddress, int destinationPort, int localPort,
                       const void* bytes, int length);

    /** The same from the client's default local port. */
    bool XsendMessage (const juce::String& destinationAddress, int destinationPort, const void* bytes, int length);

    /** Sends through the connection bound to the local interface address, from
        the client's default local port. */
    bool XsendMessageToInterface (const juce::String& destinationAddress, const juce::String& localInterfaceAddress,
                                  int destinationPort, const void* bytes, int length);

    //==============================================================================
    /** Expiry, once a second on the message thread: connections that
        XisExpired reports as expired are removed and deleted. */
    void XnetworkTimerCallback() override;

    bool isRunning() const noexcept { return running; }
    int getDefaultLocalPort() const noexcept { return defaultLocalPort; }

    /** Connections in the table now, in service or not. */
    int getNumConnections() const;

private:
    /** Gets a connection, sends and releases it; origin names the caller in the log line. */
    bool sendThrough (const char* origin, const juce::String& destinationAddress, const juce::String& localInterfaceAddress,
                      int destinationPort, int localPort, const void* bytes, int length);

    /** Asks every connection XisExpired with the limit and returns the
        expired ones' keys. Called under the client lock. */
    juce::StringArray collectExpired (int limitMilliseconds);

    void leaveNetworkTimer();

    static juce::String connectionKey (const juce::String& destinationAddress, const juce::String& localInterfaceAddress,
                                       int destinationPort, int localPort);

    juce::CriticalSection lock;
    std::map<juce::String, std::unique_ptr<XUDPClientConnection>> connections;
    std::atomic<bool> running { false };
    std::atomic<bool> registeredWithTimer { false };
    const int defaultLocalPort;

    JUCE_DECLARE_NON_COPYABLE (XUDPClient)
};
