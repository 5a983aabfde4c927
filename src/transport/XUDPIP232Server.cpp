/*
 * Hands each datagram of exactly XmessageSize bytes to the processor pool, through a handler that
 * the base class's receive loop calls.
 */
#include "transport/XUDPIP232Server.h"

namespace
{
    constexpr int bufferSize = 100;
    constexpr const char* className = "XUDPIP232Server";
}

XUDPIP232Server::XUDPIP232Server (bool& outcome, int port)
    : XUDPServer (port, outcome, true)
{
    xsetDatagramHandling (className, bufferSize, [this] (const juce::uint8* datagram, int size)
    {
        if (size == XmessageSize && ! xassignProcessor (datagram, size, xgetLastSource()))
            xlogSkipped (className);
    });
}

XUDPIP232Server::~XUDPIP232Server()
{
    // Stopped here, before the base class's members that run() uses are destroyed.
    xstopServerThread();
}

void XUDPIP232Server::run()
{
    xrunDatagramLoop();
}
