#pragma once

#include "transport/XUDPServer.h"

/**
    The control-logic UDP IN block's listener, on the block's port: every
    datagram of 1 to 1024 bytes is one message, delivered whole.

    Ownership, threads and failures as XUDPServer; the block owns the server.
*/
class XUDPControllerServer : public XUDPServer
{
public:
    XUDPControllerServer (int port, bool& outcome);
    ~XUDPControllerServer() override;

    void run() override;
};
