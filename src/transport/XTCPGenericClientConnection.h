#pragma once

#include "transport/ThreadedTCPClientConnection.h"

/**
    One outgoing TCP connection for a user-described protocol, with a reader
    thread ("TCP_Generic_<port>") that cuts the received bytes into messages by
    the protocol description's framing and hands each to its listeners
    (transport 0, the connection's address and port).

    Framing (FRAME_TYPE): 1 from a start sequence to the first byte of a stop
    sequence, 2 up to the first byte of a stop sequence, 4 one read per
    message; any other value never reads from the socket. A request takes the
    next framed message as its reply, whatever it is, within 10000 ms of
    silence (timing.genericReplyTimeout).

    See ThreadedTCPClientConnection for reading, delivery and threads, and
    TCPClientConnectionCore for sending, the idle rule and failures.

    Ownership: created, lent out, retired and deleted by XTCPGenericClient,
    which compares descriptions by identity. The description is not owned and
    must outlive the connection.
*/
class XTCPGenericClientConnection final : public ThreadedTCPClientConnection
{
public:
    /** Connects to address:port without starting the thread. A failed connect,
        or a null description, leaves the connection inactive with an error line. */
    XTCPGenericClientConnection (const juce::String& address, int port, const XGenericProtocolFraming* description,
                                 const Timing& timing = {});

    /** Leaves the poller before anything of the connection is destroyed. */
    ~XTCPGenericClientConnection() override;

    using ThreadedTCPClientConnection::XreadNextMessage;
    using ThreadedTCPClientConnection::xreadNextIPFramingMessage;
    using ThreadedTCPClientConnection::xreadNextStopFramingMessage;
    using ThreadedTCPClientConnection::xreadNextStartStopFramingMessage;
    using ThreadedTCPClientConnection::XsendMessageAndGetReply;

    /** Whether this is the connection's description: the same object, not an equal one. */
    bool XisSameProtocol (const XGenericProtocolFraming* description) const noexcept  { return framing == description; }
};
