#pragma once

#include "transport/TCPClientTable.h"
#include "transport/XTCPGenericClientConnection.h"

/**
    The TCP client of the generic DSP protocol service: at most one connection
    per endpoint (address and port), each bound to one protocol description,
    formed on demand and lent out with a use count. Every message any
    connection frames is forwarded to the client's own listeners.

    A lending that finds the endpoint connected under another description (by
    identity, not contents) fails. The protocol's start-up messages go out
    only on a connection that the call forms. Upkeep runs on the one-second
    network timer tick; see TCPClientTable for lending, blocking, idle
    retirement and the stop.

    Life: constructed stopped, idle time-out 2000 ms; XstartClient joins the
    network timer; XstopClient leaves it and stops and deletes every
    connection within its deadline; the owner deletes the client afterwards.
    Listeners are added before the start and removed after the stop.

    Thread: every function may be called from any thread; requests block their
    caller. Forwarding runs on the delivering connection's reader thread and
    takes no lock of the client. Failures are returned (false, -1, null) with
    a log line.
*/
class XTCPGenericClient final : public XGenericProtocolListener,
                                public XNetworkTimerListener
{
public:
    using Timing = TCPClientConnectionTiming;

    XTCPGenericClient();

    /** Frees what is left; call XstopClient first. Must not be called from
        inside a forwarding. */
    ~XTCPGenericClient() override;

    //==============================================================================
    /** Joins the network timer (when there still is one) and lets lending succeed. */
    void XstartClient();

    /** Leaves the network timer, refuses further lending, then stops and
        deletes every connection (see TCPClientTable::stop). */
    void XstopClient();

    /** Milliseconds of idleness after which a close-when-idle connection is
        closed; -1 retires every connection nobody uses at each tick. */
    void XsetIdleTimeout (int milliseconds);

    /** The waits given to connections formed from now on. The system never
        changes them; tests shorten them. */
    void setConnectionTiming (const Timing& timing);

    /** Client-level listeners of every framed message (null and duplicates ignored). */
    void XaddListener (XGenericProtocolListener* listener);
    void XremoveListener (XGenericProtocolListener* listener);

    //==============================================================================
    /** The endpoint's connection, formed when absent and create is set, with
        its use count raised, close-when-idle set to the caller's wish and its
        reader thread running: give it back with XreleaseConnection. Null when
        the client is not running, the endpoint's connection has another
        description, the endpoint is blocked, the connect failed (the endpoint
        is then blocked for 30 ticks) or the connection is inactive. created
        tells whether this call formed a connection (also a failed one). */
    XTCPGenericClientConnection* xgetConnection (const juce::String& address, int port,
                                                 const XGenericProtocolFraming* description, bool closeWhenIdle,
                                                 bool create, bool& created);

    /** Gives back a connection lent by xgetConnection (null ignored). */
    void XreleaseConnection (XTCPGenericClientConnection* connection);

    /** Takes the connection out of the table and retires it, whether or not
        it is lent out: nobody may touch it afterwards. */
    void XremoveConnection (XTCPGenericClientConnection* connection);

    /** Sends bytes without waiting for a reply. */
    bool XsendMessage (const juce::String& address, int port, const XGenericProtocolFraming* description,
                       bool closeWhenIdle, const void* bytes, int length);

    /** Sends bytes and reads the next framed message into reply: its length,
        or -1 (also when the message does not fit replyCapacity). */
    int XsendMessageAndGetReply (const juce::String& address, int port, const XGenericProtocolFraming* description,
                                 bool closeWhenIdle, const void* bytes, int length, juce::uint8* reply,
                                 int replyCapacity);

    /** Sends the messages in order on a connection this call forms, pausing
        after each for its delay except after the last (a stop cuts a pause
        short); true without sending when the endpoint has a connection
        already. A message's length is the same position of lengths, 0 when
        lengths is shorter, and never more than the message has; a missing
        delay is 0. A failed send does not end the sequence; true only when
        every send succeeded. */
    bool XsendStartupMessage (const juce::String& address, int port, const XGenericProtocolFraming* description,
                              bool closeWhenIdle, const juce::Array<juce::MemoryBlock>& messages,
                              const juce::Array<int>& lengths, const juce::Array<int>& delays);

    /** Marks every connection inactive; the next tick retires those nobody uses. */
    void XdeactivateAllConnections();

    /** Marks the endpoint's connection inactive (when it has this description). */
    void XdeactivateConnection (const juce::String& address, int port, const XGenericProtocolFraming* description);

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
    TCPClientTable<XTCPGenericClientConnection> table { "XTCPGenericClient", *this,
                                                       std::make_shared<GenericProtocolForwardingLink> (*this) };

    JUCE_DECLARE_NON_COPYABLE (XTCPGenericClient)
};
