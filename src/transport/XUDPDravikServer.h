#pragma once

#include "transport/XUDPServer.h"

/**
    The rack-device family's UDP listener (port 19153): devices broadcast
    their heartbeats here.

    Messages are text frames from an ESC byte (0x1B) to the next CR byte
    (0x0D), both included. Received bytes are kept in a 2048-byte buffer from
    one frame to the next, so every frame of a datagram is delivered, in
    order, before the server waits on the network again. Bytes before an ESC
    are dropped with the frame; a buffer without ESC is kept while datagrams
    keep arriving within 20 ms of each other and dropped otherwise; an ESC
    without CR is dropped together with whatever arrives in the next 20 ms.
    A frame's source (DatagramSource) is the sender of the datagram it came in.

    Read on a poller (XstartServing), each datagram is cut on its own, to the
    same frames: bytes without an ESC are dropped at once rather than after
    20 ms, and an ESC without CR drops the next datagram when that one is
    read within 20 ms.

    Ownership, threads and failures as XUDPServer; the rack-device service
    owns the server.
*/
class XUDPDravikServer : public XUDPServer
{
public:
    /** The port rack devices broadcast to. */
    static constexpr int XdefaultPort = 19153;

    /** A server on the rack port (another port only where the caller must
        avoid it, as in tests). */
    explicit XUDPDravikServer (bool& outcome, int port = XdefaultPort);
    ~XUDPDravikServer() override;

    void run() override;

private:
    static constexpr int bufferSize = 2048;

    void xhandleNextFrame (juce::uint8* buffer, int& count);

    /** Cuts the frames of one datagram read on a poller. */
    void cutDatagram (const juce::uint8* datagram, int size);

    juce::IPAddress heldSource;   // the sender of the newest datagram in the buffer
    double dropNextUntil = 0.0;   // on a poller: an ESC without CR drops the next datagram until then
};
