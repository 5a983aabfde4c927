#pragma once

#include "transport/XUDPServer.h"

/**
    A compact-device family UDP listener; the compact-device service runs
    three, on ports 10002, 10006 and 10003.

    Each datagram (at most 2048 bytes) must begin with one compact frame:
    start byte 0x04, a big-endian 16-bit length L, the end byte 0x05 at index
    L+1. The first L+2 bytes are the message; bytes after the end byte are
    ignored. A datagram with another start byte, one shorter than L+2 or one
    without the end byte in its place is dropped with a debug line. With the
    filter flag set, the message filters may drop a frame before any
    processor sees it.

    Ownership, threads and failures as XUDPServer.
*/
class XUDPHalvoranServer : public XUDPServer
{
public:
    XUDPHalvoranServer (int port, bool& outcome);
    ~XUDPHalvoranServer() override;

    void run() override;

private:
    void xhandleDatagram (const juce::uint8* datagram, int size);
};
