#pragma once

#include "transport/TCPClientTable.h"
#include "transport/XTCPClientConnection.h"

/**
    The plain TCP client of the compact-device and the third-party control
    services: at most one plain connection per endpoint (address and port),
    formed on demand and lent out with a use count; requests read their reply
    by a byte count or an end byte.

    Upkeep runs on the one-second network timer tick; a connection it retires
    is deleted at once, which closes its socket. The tick also retires a
    connection nobody uses whose peer has closed or reset it, and tells the
    peer-close listener: a device that drops a connection the client held
    is heard of at once, not at the next request. See TCPClientTable for
    lending, blocking, idle retirement and the stop.

    Life: constructed stopped, idle time-out 2000 ms; XstartClient joins the
    network timer; XstopClient leaves it, waits until no connection is lent
    out and deletes them all; the owner deletes the client afterwards.

    Thread: every function may be called from any thread; requests block their
    caller. Failures are returned (false, -1, null) with a log line.
*/
class XTCPClient final : public XNetworkTimerListener
{
public:
    using Timing = TCPClientConnectionTiming;

    /** The wait of XcanConnect's connect. */
    static constexpr int canConnectTimeoutMilliseconds = 3000;

    XTCPClient();

    /** Frees what is left; call XstopClient first. */
    ~XTCPClient() override;

    //==============================================================================
    /** Joins the network timer (when there still is one) and lets lending succeed. */
    void XstartClient();

    /** Leaves the network timer, refuses further lending, waits until no
        connection is lent out, then deletes every connection (see
        TCPClientTable::stop). */
    void XstopClient();

    /** Milliseconds of idleness after which a close-when-idle connection is
        closed; -1 retires every connection nobody uses at each tick. */
    void XsetIdleTimeout (int milliseconds);

    /** Told of a connection nobody used that its peer closed or reset: the
        tick has retired it (a later request forms a new one). Called on the
        network timer's thread (the message thread), so it must not wait. */
    using PeerCloseListener = std::function<void (const juce::String& address, int port)>;

    /** Sets whom the tick tells of peer closes (none: nobody). Any thread. */
    void setPeerCloseListener (PeerCloseListener listener);

    /** The waits given to connections formed from now on. The system never
        changes them; tests shorten them. */
    void setConnectionTiming (const Timing& timing);

    //==============================================================================
    /** The endpoint's connection, formed when absent, with its use count raised
        and close-when-idle set to the caller's wish: give it back with
        XreleaseConnection. Null when the client is not running, the endpoint
        is blocked, the connect failed (the endpoint is then blocked for 30
        ticks) or the connection is inactive. */
    XTCPClientConnection* xgetConnection (const juce::String& address, int port, bool closeWhenIdle);

    /** Gives back a connection lent by xgetConnection (null ignored). */
    void XreleaseConnection (XTCPClientConnection* connection);

    /** Takes the connection out of the table and deletes it, whether or not it
        is lent out: nobody may touch it afterwards. */
    void XremoveConnection (XTCPClientConnection* connection);

    /** Sends bytes without waiting for a reply. */
    bool XsendMessage (const juce::String& address, int port, bool closeWhenIdle, const void* bytes, int length);

    /** The plain connection's request with reply (see
        XTCPClientConnection::XsendMessageAndGetReply), or -1 without a connection. */
    int XsendMessageAndGetReply (const juce::String& address, int port, bool closeWhenIdle, const void* bytes,
                                 int length, juce::uint8* reply, int replyCapacity, bool drainFirst,
                                 bool useEndByte, juce::uint8 endByte);

    /** The plain connection's framed request (see
        XTCPClientConnection::sendAndReadFrame), or -1 without a connection.
        With onlyOnConnection (a serial, see getConnectionSerial) the request
        goes only on that connection: none is formed, and it fails at once when
        the endpoint's active connection is another one or there is none.
        formedConnection, when given, tells whether the request formed the
        connection it went on. */
    int sendAndReadFrame (const juce::String& address, int port, bool closeWhenIdle, const void* bytes, int length,
                          juce::uint8* reply, int replyCapacity, const XTCPClientConnection::FrameMeasure& measure,
                          juce::uint64 onlyOnConnection = 0, bool* formedConnection = nullptr);

    /** The serial of the endpoint's active connection: the client numbers the
        connections it forms from 1 on, so an endpoint connected to again (a
        connection closed when idle, or by the device) has another one. 0 when
        the endpoint has no active connection. */
    juce::uint64 getConnectionSerial (const juce::String& address, int port);

    /** Marks every connection inactive; the next tick retires those nobody uses. */
    void XdeactivateAllConnections();

    /** Whether a connect to address:port succeeds now (the socket is closed
        again at once). Needs no client; blocks for up to
        canConnectTimeoutMilliseconds. */
    static bool XcanConnect (const juce::String& address, int port);

    //==============================================================================
    /** Peer-close and idle retirement and the blocked-endpoint countdown.
        Called once a second by the network timer; tests call it directly. */
    void XnetworkTimerCallback() override;

private:
    /** The endpoint's connection, formed when absent (created tells), as xgetConnection. */
    XTCPClientConnection* lend (const juce::String& address, int port, bool closeWhenIdle, bool& created);

    TCPClientTable<XTCPClientConnection> table { "XTCPClient", *this, nullptr };
    PeerCloseListener peerCloseListener;
    juce::CriticalSection listenerLock;

    JUCE_DECLARE_NON_COPYABLE (XTCPClient)
};
