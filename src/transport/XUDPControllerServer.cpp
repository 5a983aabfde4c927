/*
 * Hands each datagram whole, with its sender, to xassignProcessor and logs a skip when that
 * returns false.
 */
#include "transport/XUDPControllerServer.h"

namespace
{
    constexpr int bufferSize = 1024;
    constexpr const char* className = "XUDPControllerServer";
}

XUDPControllerServer::XUDPControllerServer (int port, bool& outcome)
    : XUDPServer (port, outcome)
{
    xsetDatagramHandling (className, bufferSize, [this] (const juce::uint8* datagram, int size)
    {
        if (! xassignProcessor (datagram, size, xgetLastSource()))
            xlogSkipped (className);
    });
}

XUDPControllerServer::~XUDPControllerServer()
{
    // Stopped here because the thread executes this class's run(), and this part of the object is
    // gone once the base destructor starts.
    xstopServerThread();
}

void XUDPControllerServer::run()
{
    xrunDatagramLoop();
}
