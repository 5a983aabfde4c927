#pragma once

#include <juce_core/juce_core.h>

#include <netinet/in.h>

/**
    Plain non-blocking sockets on loopback addresses, for the fakes that
    serve many of them from one thread (the device farm, the device hosts).
    Loopback addresses only are meant; nothing here checks it.
*/
namespace XLoopbackSockets
{
    /** The IPv4 socket address of the dotted address and port. */
    sockaddr_in addressOf (const juce::String& dotted, int port);

    /** A non-blocking socket of the type, closed on exec, bound to the
        address and port (0: a free one) with the address reusable, so that
        a listener closed a moment ago may listen there again; -1 when it
        could not be bound. Nothing listens yet. */
    int openBound (int type, const juce::String& dotted, int port = 0);

    /** The port the socket is bound to; 0 when it cannot be told. */
    int boundPort (int handle);
}
