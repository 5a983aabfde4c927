#pragma once

#include "transport/LockedListenerList.h"
#include "transport/TCPClientTable.h"
#include "transport/XNetworkListeners.h"
#include "transport/XTCPDravikClientConnection.h"
#include "transport/rack/XDravikProtocolListener.h"

#include <atomic>
#include <functional>
#include <memory>

/**
    A pool of rack-device TCP connections, at most one per endpoint (device ID,
    address, port), formed on demand and lent to callers with a use count.

    The rack-device service owns its clients: a synchronous one for requests
    with reply, an asynchronous one for subscriptions and pushed updates. Every
    frame a connection receives is forwarded to the client's listeners, and
    they hear of every connection formed before anyone uses it. Connections
    are numbered as they are formed (getConnectionSerial), so that a caller
    can tell the connection it knows from one formed since.

    The connections' work between requests (pushed frames, keep-alives) runs
    on the process's SocketPoller, which the client holds while it runs, so
    the threads do not grow with the number of devices.

    Upkeep runs on the one-second network timer tick: a connection nobody uses
    is retired when it is inactive, when the idle time-out is -1, or, when it
    was last lent with close-when-idle, once it has been idle longer than the
    idle time-out (2000 ms: on the third tick after its last send). An endpoint
    whose connect failed is not tried again for 30 ticks: requests to it fail
    at once meanwhile. Retired connections go to the thread clean-up manager.

    A request whose reply is the device's busy error ("Error" with
    "/Int/Error:10" first) is sent once more after 5000 ms.

    Life: constructed stopped; XstartClient joins the network timer; XstopClient
    leaves it and stops and deletes every connection within its deadline; the
    owner deletes the client afterwards.

    Thread: every function may be called from any thread; requests block their
    caller. The table (see TCPClientTable) guards the connections, so that
    neither a connect nor the tick waits for a device; the settings lock
    guards the mode and the periodic message. Forwarding runs on the
    delivering connection's thread. Failures are returned (false, -1) with a
    log line.
*/
class XTCPDravikClient final : public XDravikProtocolListener,
                               public XNetworkTimerListener
{
    class ForwardingLink;
    struct PendingRequest;
    using Table = TCPClientTable<XTCPDravikClientConnection, ForwardingLink>;

public:
    /** The silence a request waits for its reply; the whole reply must be
        there within twice this time. */
    static constexpr int XreplyTimeoutMilliseconds = 55000;

    /** How long XstopClient lets requests and threads finish before it shuts
        the sockets down, and how long it waits in all. */
    static constexpr int stopGraceMilliseconds = Table::stopGraceMilliseconds;
    static constexpr int stopDeadlineMilliseconds = Table::stopDeadlineMilliseconds;

    XTCPDravikClient();

    /** Frees the tables; call XstopClient first. Waits for a forwarding in
        progress on another thread, so it must not be called from inside one. */
    ~XTCPDravikClient() override;

    //==============================================================================
    /** Joins the network timer (when there still is one), stores the mode and
        a copy of the periodic message given to every new connection, and lets
        lookups succeed. */
    void XstartClient (bool asynchronous, const void* periodicMessage, int periodicLength);

    /** Leaves the network timer, refuses further lookups, waits for connects
        under way and until no caller uses a connection, then stops and deletes
        every connection. Sockets are shut down after stopGraceMilliseconds to
        end blocked sends and requests; after stopDeadlineMilliseconds it gives
        up waiting: a thread still running goes to the thread clean-up manager,
        and a connection still lent out is left undeleted (deleting it would
        pull it from under its user), each with an error line. Blocked
        endpoints stay blocked. */
    void XstopClient();

    /** Milliseconds of idleness after which a close-when-idle connection is
        closed; -1 retires every connection nobody uses at the next tick. */
    void XsetIdleTimeout (int milliseconds);

    /** The pause before a request is sent again after a busy reply (5000 ms);
        a stop cuts it short. The system never changes it; tests shorten it. */
    void setBusyRetryDelay (int milliseconds);

    /** The timing given to connections formed from now on. The system never
        changes it; tests shorten it. */
    void setConnectionTiming (const XTCPDravikClientConnection::Timing& timing);

    /** Listeners of every frame any connection receives and of every
        connection formed (null and duplicates ignored). */
    void XaddListener (XDravikProtocolListener* listener);
    void XremoveListener (XDravikProtocolListener* listener);

    //==============================================================================
    /** The endpoint's active connection, formed when absent and create is set,
        with its use count raised: give it back with XreleaseConnection. Null
        when the client is not running, the endpoint is blocked, the connect
        failed (the endpoint is then blocked) or the connection is inactive.
        created tells whether this call formed a connection (also a failed one);
        it is left alone when the client is not running. */
    XTCPDravikClientConnection* xgetConnection (juce::uint64 deviceId, const juce::String& address, int port,
                                                bool closeWhenIdle, bool create, bool& created);

    /** Gives back a connection lent by xgetConnection (null ignored). */
    void XreleaseConnection (XTCPDravikClientConnection* connection);

    /** Sends a request and returns the reply's length (the reply is in reply
        from offset 0), or -1; a busy reply makes one more exchange after the
        busy retry delay. The device may stay silent for up to
        replyTimeoutMilliseconds before its reply is given up. With
        totalMilliseconds above 0 the exchange, busy retry included, ends
        within that time after the connection is there (a connect has its own
        limit): a peer answering a byte now and then cannot hold it longer.
        When it fails and closedByPeer is given, that tells whether the
        device closed the connection (or it broke) instead of staying silent.
        With onlyOnConnection (a serial, see getConnectionSerial) the request
        goes only on that connection: it forms none, and fails at once when
        the endpoint's active connection is another one or there is none. */
    int XsendMessageAndGetReply (juce::uint64 deviceId, const juce::String& address, int port,
                                 const void* bytes, int length, juce::MemoryBlock& reply, int& replyLength,
                                 int replyTimeoutMilliseconds = XreplyTimeoutMilliseconds, int totalMilliseconds = 0,
                                 bool* closedByPeer = nullptr, juce::uint64 onlyOnConnection = 0);

    /** What a request started with startRequest is told, once: the reply's
        length and the reply, or -1, an empty block and whether the device
        closed the connection (or it broke) instead of staying silent. */
    using ReplyHandler = std::function<void (int length, const juce::MemoryBlock& reply, bool closedByPeer)>;

    /** XsendMessageAndGetReply without a thread waiting for the device: a
        connection the endpoint lacks is formed on the socket poller
        (XTCPDravikClientConnection::beginConnecting), and the request and its
        reply go on the connection's passes there (see
        XTCPDravikClientConnection::startRequest), so a peer that never answers,
        or never takes the connection, holds no thread. A busy reply is asked
        once more after the busy retry delay when that can still end within
        totalMilliseconds. The handler is called once: on a pass, on the
        thread that stops the client, or at once on the caller's thread when
        no connection could be had or it has a request of this kind under way.
        It must not wait for the client's connections. */
    void startRequest (juce::uint64 deviceId, const juce::String& address, int port, const void* bytes, int length,
                       int replyTimeoutMilliseconds, int totalMilliseconds, ReplyHandler handler);

    /** Sends bytes without waiting for a reply. */
    bool XsendMessage (juce::uint64 deviceId, const juce::String& address, int port, bool closeWhenIdle,
                       const void* bytes, int length);

    /** Sends the bytes only on a connection this call forms; true without
        sending when the endpoint has a connection already. */
    bool XsendStartupMessage (juce::uint64 deviceId, const juce::String& address, int port,
                              const void* bytes, int length);

    /** XsendStartupMessage without waiting for a connect: a connection the
        endpoint lacks is formed on the socket poller, and the bytes go on it
        once it has connected, before anyone else may use it. Nothing is sent
        when the endpoint has a connection or a connect under way already. A
        connection that cannot be had, or a send that fails, is logged as
        there, and then with the caller's failure line (both one line per
        peer now and then: anyone answering as a device can name an endpoint
        that never takes a connection). */
    void startStartupMessage (juce::uint64 deviceId, const juce::String& address, int port, const void* bytes,
                              int length, const juce::String& failureLine);

    /** True when the client runs and the endpoint has a connection (in
        whatever state, connecting on the poller included). */
    bool XhasConnection (juce::uint64 deviceId, const juce::String& address, int port);

    /** The serial of the endpoint's active connection: the client numbers the
        connections it forms from 1 on, so a device that dropped the
        connection and was connected to again has another one. 0 when the
        endpoint has no active connection. */
    juce::uint64 getConnectionSerial (juce::uint64 deviceId, const juce::String& address, int port);

    /** Marks the endpoint's connection inactive; the next tick retires it. */
    void XdeactivateConnection (juce::uint64 deviceId, const juce::String& address, int port);

    /** Marks every connection inactive. */
    void XdeactivateAllConnections();

    //==============================================================================
    /** Forwards a frame to the client's listeners, last registered first.
        Called on the delivering connection's thread. */
    void XdravikMessageHandler (juce::uint64 deviceId, const juce::String& address, int port,
                                const juce::MemoryBlock& message, int length) override;

    /** Idle retirement and blocked-endpoint countdown. Called once a second by
        the network timer; tests call it directly. */
    void XnetworkTimerCallback() override;

private:
    static juce::String endpointKey (juce::uint64 deviceId, const juce::String& address, int port);
    static bool xisBusyReply (const juce::MemoryBlock& reply, int length);

    /** The connection a request goes on: the endpoint's, formed when absent;
        with onlyOnConnection, that connection alone (null when it is not the
        endpoint's active one). Give it back with XreleaseConnection. */
    XTCPDravikClientConnection* lendForRequest (juce::uint64 deviceId, const juce::String& address, int port,
                                                juce::uint64 onlyOnConnection);

    /** A new connection with the mode and periodic message of the last start;
        the listeners hear of one that connected (the table numbers it). */
    std::unique_ptr<XTCPDravikClientConnection> connect (juce::uint64 deviceId, const juce::String& address, int port,
                                                         const XTCPDravikClientConnection::Timing& timing);

    /** A new connection with the mode and periodic message of the last start, connecting as given. */
    std::unique_ptr<XTCPDravikClientConnection> makeConnection (juce::uint64 deviceId, const juce::String& address,
                                                                int port, const XTCPDravikClientConnection::Timing& timing,
                                                                XTCPDravikClientConnection::Connect how);

    /** The listeners hear of a connection that connected, before it is entered (the table numbers it then). */
    void announceFormed (juce::uint64 deviceId, const juce::String& address, int port);

    juce::CriticalSection settingsLock;
    bool asynchronous = false;
    juce::MemoryBlock periodicMessage;

    std::atomic<int> busyRetryDelay { 5000 };

    LockedListenerList<XDravikProtocolListener> listeners;

    Table table;

    JUCE_DECLARE_NON_COPYABLE (XTCPDravikClient)
};
