/*
 * Sends a byte block through a socket in as many pieces as the peer takes, under one deadline for
 * the whole block. A false result can follow a partial write, so the peer may already hold the
 * first part.
 */
#include "XTestSocketWriting.h"

#include <cerrno>

#include <sys/socket.h>

bool XwriteAllToSocket (juce::StreamingSocket& socket, const std::vector<juce::uint8>& bytes, int timeoutMilliseconds)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMilliseconds;
    size_t done = 0;

    while (done < bytes.size())
    {
        if (juce::Time::getMillisecondCounterHiRes() > deadline)
            return false;

        // Waits for write room in slices of at most 50 ms, so the deadline is checked again
        // between slices.
        const int ready = socket.waitUntilReady (false, 50);

        if (ready < 0)
            return false;

        if (ready == 0)
            continue;

        // Never blocks, and a vanished peer gives an error instead of SIGPIPE.
        const auto sent = ::send (socket.getRawSocketHandle(), bytes.data() + done, bytes.size() - done,
                                  MSG_DONTWAIT | MSG_NOSIGNAL);

        if (sent < 0)
        {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                continue;

            return false;
        }

        done += (size_t) sent;
    }

    return true;
}
