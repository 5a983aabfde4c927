#pragma once

#include "transport/ThreadedTCPClientConnection.h"

/**
    One outgoing TCP connection of a control-logic TCP output block, with a
    reader thread ("TCP_Controller_") that hands every read to its listeners
    as one message (transport 0, the connection's address and port): what one
    read returns, whatever the sender's packet boundaries were.

    See ThreadedTCPClientConnection for reading, delivery and threads, and
    TCPClientConnectionCore for sending, the idle rule and failures.

    Ownership: created, lent out, retired and deleted by XTCPControllerClient.
*/
class XTCPControllerClientConnection final : public ThreadedTCPClientConnection
{
public:
    /** Connects to address:port without starting the thread. A failed connect
        leaves the connection inactive with an error line. */
    XTCPControllerClientConnection (const juce::String& address, int port, const Timing& timing = {});

    /** Leaves the poller before anything of the connection is destroyed. */
    ~XTCPControllerClientConnection() override;

    using ThreadedTCPClientConnection::xreadNextIPFramingMessage;

    /** True when the socket exists and is connected. */
    bool XisConnected() const  { return hasConnectedSocket(); }
};
