/*
 * Binds a datagram socket at construction and then takes the connection one way, from in service
 * to out of service. Sending, the expiry check and deactivation share the socket lock, so the
 * socket is not deleted in the middle of a write. A send sets the idle time back to zero and the
 * expiry check adds to it. A failed send deletes the socket at once, and a later check reports the
 * connection as expired when no sender holds a use of it.
 */
#include "transport/XUDPClientConnection.h"

#include "transport/XThreadCancellation.h"

#include "foundation/XLog.h"

namespace
{
    constexpr int sendReadyMilliseconds = 3000;
    constexpr int tickMilliseconds = 1000;

    void logError (const juce::String& text)
    {
        XUtility::XlogMessageString (XUtility::XlogError, text);
    }

    juce::String quoted (int value)
    {
        return "\"" + juce::String (value) + "\"";
    }
}

XUDPClientConnection::XUDPClientConnection (const juce::String& destination, const juce::String& localInterface,
                                            int port, int localPort)
    : destinationAddress (destination),
      localInterfaceAddress (localInterface),
      destinationPort (port),
      socket (std::make_unique<juce::DatagramSocket> (true))
{
    bool bound = false;

    // Port 0 passes this test and 65536 does not. A refused port skips the bind, so the connection
    // starts out inactive.
    if (socket->getRawSocketHandle() >= 0 && juce::isPositiveAndBelow (localPort, 65536))
    {
        // Reuse has to be set before the bind to have an effect on it. Connections to different
        // destinations can then share one local port.
        socket->setEnablePortReuse (true);
        bound = socket->bindToPort (localPort, localInterfaceAddress);
    }

    if (! bound)
        logError ("XUDPClientConnection::XUDPClientConnection: Error binding to local port : " + juce::String (localPort));

    active = bound;
}

XUDPClientConnection::~XUDPClientConnection() = default;

//==============================================================================
bool XUDPClientConnection::XsendMessage (const void* bytes, int length)
{
    if (length > XmaximumDatagramSize)
    {
        logError ("XUDPClientConnection->XsendMessage: Message size " + quoted (length) + " exceed system maximum of "
                  + quoted (XmaximumDatagramSize));
        return false;
    }

    // A caller's mistake, not a fault of the connection: it stays in service.
    if (length < 0 || (bytes == nullptr && length > 0))
    {
        jassertfalse;
        return false;
    }

    // Held through the wait for writability as well as the write, so another sender or an expiry
    // check may be blocked for 3000 ms or longer.
    const juce::ScopedLock sl (socketLock);

    if (! active)
    {
        logError ("XUDPClientConnection->XsendMessage: Connective already inactive. Waiting for cleanup");
        return false;
    }

    idleTime = 0;
    int result = 0;

    try
    {
        result = writeDatagram (bytes, length);

        if (result == length)
            return true;

        logError ("XUDPClientConnection->XsendMessage: Error writing UDP message to " + describeRoute()
                  + " : error=" + juce::String (result));
    }
    catch (...)
    {
        // The catch-all would also swallow a thread cancellation; passing it on first keeps it
        // from being handled as a failed send.
        XUtility::rethrowThreadCancellation();
        logError ("XUDPClientConnection->XsendMessage: Exception writing UDP message to " + describeRoute()
                  + " : error=" + juce::String (result));
    }

    // This takes the socket lock a second time on the same thread, which works because
    // juce::CriticalSection is re-entrant.
    Xdeactivate();
    logError ("XUDPClientConnection->XsendMessage: Error sending to UDP port " + describeRoute()
              + "!! Inactivating the connection.");
    return false;
}

int XUDPClientConnection::writeDatagram (const void* bytes, int length)
{
    // XcloseSocket deletes the socket without clearing the active flag, so an active connection
    // may still have no socket here.
    if (socket == nullptr || socket->getRawSocketHandle() < 0)
        return -1;

    // Only a time-out stops the write; an error or a busy read lock does not.
    if (socket->waitUntilReady (false, sendReadyMilliseconds) == 0)
        return 0;

    return socket->write (destinationAddress, destinationPort, bytes, length);
}

juce::String XUDPClientConnection::describeRoute() const
{
    return destinationAddress + ":" + juce::String (destinationPort) + " to interface : " + localInterfaceAddress;
}

//==============================================================================
bool XUDPClientConnection::XisExpired (int limitMilliseconds)
{
    {
        // The use-count lock is released before the socket lock is taken. Only the client's lock,
        // held by the caller, keeps a new use from starting between the two.
        const juce::ScopedLock sl (useCountLock);

        if (useCount > 0)
            return false;
    }

    const juce::ScopedLock sl (socketLock);

    if (! active)
        return true;

    // With a limit of 2000 the checks after a send give 1000, 2000 and 3000, and the third one
    // expires the connection. With a limit of 0 the first check does.
    idleTime += tickMilliseconds;

    if (idleTime <= limitMilliseconds)
        return false;

    Xdeactivate();
    return true;
}

void XUDPClientConnection::Xdeactivate()
{
    const juce::ScopedLock sl (socketLock);
    socket.reset();
    active = false;
}

void XUDPClientConnection::XcloseSocket()
{
    const juce::ScopedLock sl (socketLock);
    socket.reset();
}

void XUDPClientConnection::XacquireUse()
{
    const juce::ScopedLock sl (useCountLock);
    ++useCount;
}

void XUDPClientConnection::XreleaseUse()
{
    const juce::ScopedLock sl (useCountLock);
    jassert (useCount > 0);
    // The floor of 0 matters: after a drop to -1 the next acquire would give 0, and a connection
    // in use could expire.
    useCount = juce::jmax (0, useCount - 1);
}

int XUDPClientConnection::getBoundPort() const
{
    const juce::ScopedLock sl (socketLock);
    return socket != nullptr ? socket->getBoundPort() : -1;
}
