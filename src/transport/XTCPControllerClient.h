#pragma once

#include "transport/TCPClientTable.h"
#include "transport/XTCPControllerClientConnection.h"

/**
    The TCP client of one control-logic TCP output block: at most one
    connection per endpoint (address and port), formed on demand and lent out
    with a use count. Whatever any connection reads is forwarded to the
    client's own listeners, one read per message.

    Upkeep runs on the one-second network timer tick; see TCPClientTable for
    lending, blocking, idle retirement and the stop.

    Life: constructed stopped, idle time-out 2000 ms; XstartClient joins the
    network timer; XdeactivateAllConnections and XstopClient at the block's
    release; the owner deletes the client afterwards. Listeners are added
    before the start and removed after the stop.

    Thread: every function may be called from any thread; sends block their
    caller. Forwarding runs on the delivering connection's reader thread and
    takes no lock of the client. Failures are returned (false, null) with a
    log line.
*/
class XTCPControllerClient final : public XGenericProtocolListener,
                                   public XNetworkTimerListener
{
public:
    using Timing = TCPClientConnectionTiming;

    XTCPControllerClient();

    /** Frees what is left; call XstopClient first. Must not be called from
        inside a forwarding. */
    ~XTCPControllerClient() override;

    //==============================================================================
    /** Joins the network timer (when there still is one) and lets lending succeed. */
    void XstartClient();

    /** Leaves the network timer, refuses further lending, then stops and
        deletes every connection (see TCPClientTable::stop). */
    void XstopClient();

    /** The waits given to connections formed from now on. The system never
        changes them; tests shorten them. */
    void setConnectionTiming (const Timing& timing);

    /** Client-level listeners of every message (null and duplicates ignored). */
    void XaddListener (XGenericProtocolListener* listener);
    void XremoveListener (XGenericProtocolListener* listener);

    //==============================================================================
    /** The endpoint's connection, formed when absent and create is set, with
        its use count raised, close-when-idle set to the caller's wish and its
        reader thread running: give it back with XreleaseConnection. Null when
        the client is not running, the endpoint is blocked, the connect failed
        (the endpoint is then blocked for 30 ticks) or the connection is
        inactive. created tells whether this call formed a connection (also a
        failed one). */
    XTCPControllerClientConnection* xgetConnection (const juce::String& address, int port, bool closeWhenIdle,
                                                    bool create, bool& created);

    /** Gives back a connection lent by xgetConnection (null ignored). */
    void XreleaseConnection (XTCPControllerClientConnection* connection);

    /** Takes the connection out of the table and retires it, whether or not
        it is lent out: nobody may touch it afterwards. */
    void XremoveConnection (XTCPControllerClientConnection* connection);

    /** Sends bytes, forming the connection when needed; created tells whether
        this call formed one. */
    bool XsendMessage (const juce::String& address, int port, bool closeWhenIdle, const void* bytes, int length,
                       bool& created);

    /** True when the endpoint has a connection whose socket is connected.
        Never forms one; lending still sets close-when-idle. */
    bool XisConnected (const juce::String& address, int port, bool closeWhenIdle);

    /** Marks every connection inactive; the next tick retires those nobody uses. */
    void XdeactivateAllConnections();

    //==============================================================================
    /** Forwards a message to the client-level listeners, last registered first.
        Called on the delivering connection's reader thread. */
    void XprotocolMessageHandler (int transport, const juce::String& address, int port,
                                  const juce::uint8* message, int length) override;

    /** Idle retirement and blocked-endpoint countdown. Called once a second by
        the network timer; tests call it directly. */
    void XnetworkTimerCallback() override;

private:
    GenericProtocolListenerList listeners;
    TCPClientTable<XTCPControllerClientConnection> table { "XTCPControllerClient", *this,
                                                          std::make_shared<GenericProtocolForwardingLink> (*this) };

    JUCE_DECLARE_NON_COPYABLE (XTCPControllerClient)
};
