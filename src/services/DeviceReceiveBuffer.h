#pragma once

class XUDPServer;

/**
    The receive buffer of the UDP ports devices send to. A whole site powering
    up at once sends thousands of heartbeats within a second; the system's
    default buffer holds a hundred or two of them, and the rest of such a
    burst would be dropped before the run loop could read it.

    Thread: any; the log line is written once per process for each size
    asked and what was granted.
*/
namespace DeviceReceiveBuffer
{
    /** Asks the server's socket for the size and logs what the system grants:
        a warning when it grants less (its limit, net.core.rmem_max, caps
        what an unprivileged process gets). */
    void request (XUDPServer& server, int bytes);
}
