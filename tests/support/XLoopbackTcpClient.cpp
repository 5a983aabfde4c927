/*
 * Drives one TCP client connection through two flags: connected is set by the constructor and
 * cleared by close, while peerClosed is set once receive meets the end of the stream or an error.
 * The other reading methods are built on receive, so they share its deadline handling and its view
 * of the peer.
 */
#include "XLoopbackTcpClient.h"
#include "XTestSocketWriting.h"

#include <cerrno>
#include <limits>

#include <sys/socket.h>

namespace
{
    constexpr int connectTimeoutMilliseconds = 2000;
    constexpr int sendTimeoutMilliseconds = 5000;
    constexpr int stepMilliseconds = 10;

    double now()
    {
        return juce::Time::getMillisecondCounterHiRes();
    }
}

XLoopbackTcpClient::XLoopbackTcpClient (int port)
{
    if (port > 0 && port < 65536)
        connected = socket.connect ("127.0.0.1", port, connectTimeoutMilliseconds);
}

bool XLoopbackTcpClient::send (const Bytes& bytes)
{
    return connected && XwriteAllToSocket (socket, bytes, sendTimeoutMilliseconds);
}

XLoopbackTcpClient::Bytes XLoopbackTcpClient::receive (size_t count, int timeoutMilliseconds)
{
    const auto deadline = now() + timeoutMilliseconds;
    Bytes received;
    juce::uint8 buffer[4096];

    // Waiting in 10 ms steps lets the deadline be checked again between them.
    while (connected && ! peerClosed && received.size() < count && now() < deadline)
    {
        if (socket.waitUntilReady (true, stepMilliseconds) != 1)
            continue;

        // Never asks for more than is still missing, so later bytes stay in the socket for the
        // next call.
        const int wanted = (int) juce::jmin (sizeof (buffer), count - received.size());
        // MSG_DONTWAIT keeps a false readiness signal from blocking past the deadline; 0 means the
        // peer closed in order.
        const auto got = ::recv (socket.getRawSocketHandle(), buffer, (size_t) wanted, MSG_DONTWAIT);

        if (got > 0)
            received.insert (received.end(), buffer, buffer + got);
        else if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            peerClosed = true;
    }

    return received;
}

XLoopbackTcpClient::Bytes XLoopbackTcpClient::receiveFor (int milliseconds)
{
    return receive (std::numeric_limits<size_t>::max(), milliseconds);
}

bool XLoopbackTcpClient::waitForClose (int timeoutMilliseconds)
{
    const auto deadline = now() + timeoutMilliseconds;

    // At least 1 ms is passed, since a remainder such as 0.3 ms would round to 0.
    while (connected && ! peerClosed && now() < deadline)
        receive (65536, juce::jmax (1, juce::roundToInt (deadline - now())));

    return peerClosed;
}

void XLoopbackTcpClient::close (bool reset)
{
    if (! connected)
        return;

    if (reset)
    {
        // Lingering on with zero seconds makes close drop unsent data and send a reset.
        const linger abortive { 1, 0 };
        ::setsockopt (socket.getRawSocketHandle(), SOL_SOCKET, SO_LINGER, &abortive, (socklen_t) sizeof (abortive));
    }

    socket.close();
    connected = false;
}
