/*
 * Takes a TCP socket from a non-blocking connect to a blocking, configured connection.
 * beginConnect opens the handle, finishConnect judges the outcome, and both pass through
 * takeConnected on success; connect puts a bounded wait between them. Failures on the way end in
 * close, which resets the state so that beginConnect can be called again.
 */
#include "transport/TCPClientSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
    // As a juce::StreamingSocket sets them on its connections.
    constexpr int bufferBytes = 65536;

    /** poll for one socket, going on after a signal; the poll's result. */
    int pollFor (int handle, short events, int timeoutMilliseconds, short& revents)
    {
        pollfd descriptor { handle, events, 0 };
        // The deadline is fixed once, so signals do not lengthen the wait: interrupted after 1200
        // of 3000 ms, the next poll gets 1800. A negative time-out ignores it and waits without
        // limit.
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + juce::jmax (0, timeoutMilliseconds);

        for (;;)
        {
            const int remaining = juce::jmax (0, juce::roundToInt (deadline - juce::Time::getMillisecondCounterHiRes()));
            const int result = ::poll (&descriptor, 1, timeoutMilliseconds < 0 ? -1 : remaining);

            if (result >= 0 || errno != EINTR)
            {
                revents = descriptor.revents;
                return result;
            }
        }
    }

    // Reading SO_ERROR also clears it, so a pending error shows up in one call; a failed query
    // counts as an error too.
    bool hasPendingError (int handle)
    {
        int error = 0;
        socklen_t length = sizeof (error);
        return ::getsockopt (handle, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0;
    }

    bool setOption (int handle, int level, int option, int value)
    {
        return ::setsockopt (handle, level, option, &value, sizeof (value)) == 0;
    }
}

TCPClientSocket::~TCPClientSocket()
{
    close();
}

TCPClientSocket::Connect TCPClientSocket::beginConnect (const juce::String& dottedAddress, int port)
{
    close();

    sockaddr_in peer {};
    peer.sin_family = AF_INET;
    peer.sin_port = htons ((uint16_t) port);

    // The range test matters because the cast above wraps: port 65537 would become 1.
    if (port < 1 || port > 65535 || ::inet_pton (AF_INET, dottedAddress.toRawUTF8(), &peer.sin_addr) != 1)
        return Connect::failed;

    const int opened = ::socket (AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);

    if (opened < 0)
        return Connect::failed;

    // Stored before connecting, so that close can release it on failure and finishConnect can find
    // it.
    handle = opened;

    if (::connect (opened, reinterpret_cast<const sockaddr*> (&peer), sizeof (peer)) == 0)
        return takeConnected();

    if (errno == EINPROGRESS)
        return Connect::underWay;

    close();
    return Connect::failed;
}

TCPClientSocket::Connect TCPClientSocket::finishConnect()
{
    if (connected)
        return Connect::connected;

    if (handle < 0)
        return Connect::failed;

    short events = 0;
    const int result = pollFor (handle, POLLOUT, 0, events);

    if (result == 0)
        return Connect::underWay;

    // Writable alone does not mean connected: a refused connect also ends the wait, and the
    // socket's error tells the two apart.
    if (result < 0 || (events & (POLLERR | POLLHUP | POLLNVAL)) != 0 || hasPendingError (handle))
    {
        close();
        return Connect::failed;
    }

    return takeConnected();
}

bool TCPClientSocket::connect (const juce::String& dottedAddress, int port, int timeoutMilliseconds)
{
    auto progress = beginConnect (dottedAddress, port);

    if (progress == Connect::underWay)
    {
        short events = 0;

        // A negative time-out becomes 0 here, since pollFor would wait for ever on it.
        if (pollFor (handle, POLLOUT, juce::jmax (0, timeoutMilliseconds), events) > 0)
            progress = finishConnect();
        else
            close();
    }

    return progress == Connect::connected;
}

TCPClientSocket::Connect TCPClientSocket::takeConnected()
{
    const int connectedHandle = handle;
    const int flags = ::fcntl (connectedHandle, F_GETFL);

    if (flags < 0 || ::fcntl (connectedHandle, F_SETFL, flags & ~O_NONBLOCK) != 0
         || ! setOption (connectedHandle, SOL_SOCKET, SO_RCVBUF, bufferBytes)
         || ! setOption (connectedHandle, SOL_SOCKET, SO_SNDBUF, bufferBytes)
         || ! setOption (connectedHandle, IPPROTO_TCP, TCP_NODELAY, 1))
    {
        close();
        return Connect::failed;
    }

    // Set last, so isConnected does not report a socket that is still non-blocking or lacks its
    // options.
    connected = true;
    return Connect::connected;
}

int TCPClientSocket::waitUntilReady (bool forReading, int timeoutMilliseconds)
{
    const int current = handle;

    if (! connected || current < 0)
        return -1;

    short events = 0;
    const int result = pollFor (current, forReading ? POLLIN : POLLOUT, timeoutMilliseconds, events);

    // A hang-up without an error is not a failure here: it counts as ready, so the caller's read
    // meets the end of the stream.
    if (result < 0 || (events & POLLNVAL) != 0 || hasPendingError (current))
        return -1;

    return result > 0 ? 1 : 0;
}

void TCPClientSocket::close()
{
    connected = false;
    // The exchange gives the handle to one caller, so repeated or simultaneous calls close it
    // once.
    const int closing = handle.exchange (-1);

    if (closing >= 0)
    {
        // Ends a wait or read on another thread before the handle goes.
        ::shutdown (closing, SHUT_RDWR);
        ::close (closing);
    }
}
