#pragma once

#include "transport/XUDPServer.h"

/**
    The serial-bridge UDP listener (port 1500). A message is a datagram of
    exactly 35 bytes, a serial bridge's reply to the discovery probe;
    datagrams of any other length are ignored without a log line.

    Its socket may broadcast: the serial-bridge service sends its probe and
    configuration datagrams from it, so that a bridge's reply to their source
    comes back to this socket.

    Ownership, threads and failures as XUDPServer; the serial-bridge service
    owns the server.
*/
class XUDPIP232Server : public XUDPServer
{
public:
    /** The port serial bridges answer on. */
    static constexpr int XdefaultPort = 1500;

    /** The length of a serial bridge's reply. */
    static constexpr int XmessageSize = 35;

    /** A server on the serial-bridge port (another port only where the caller
        must avoid it, as in tests). */
    explicit XUDPIP232Server (bool& outcome, int port = XdefaultPort);
    ~XUDPIP232Server() override;

    void run() override;
};
