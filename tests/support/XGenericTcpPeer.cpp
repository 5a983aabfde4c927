/*
 * Plays the far end of a TCP connection for tests. The constructor opens the listener and starts a
 * thread, which in each round accepts at most one connection and then, while reading is on, reads
 * once from every open one that has data. Each read is recorded and uses up the next queued reply.
 * Connections, replies and records are shared with the calling threads under one lock, and the
 * waiting functions poll the locked getters. Closed connections stay in the list, marked as not
 * open.
 */
#include "XGenericTcpPeer.h"
#include "XTestSocketWriting.h"

#include <algorithm>
#include <cerrno>
#include <functional>

#include <sys/socket.h>

namespace
{
    constexpr int readBufferBytes = 65536;
    constexpr int sendTimeoutMilliseconds = 5000;
    constexpr int stopTimeoutMilliseconds = 5000;

    // Tests the condition before the first look at the clock and once more after the time is up,
    // so a timeout of 0 still gives a true answer its chance. The caller must not hold the lock,
    // which the peer's thread needs to make progress.
    bool waitFor (const std::function<bool()>& condition, int timeoutMilliseconds)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMilliseconds;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounterHiRes() > end)
                return condition();

            juce::Thread::sleep (1);
        }

        return true;
    }
}

//==============================================================================
XGenericTcpPeer::XGenericTcpPeer (int requestedPort, int receiveBufferBytes)
    : juce::Thread ("Generic TCP peer")
{
    listening = listener.createListener (requestedPort, "127.0.0.1");

    if (! listening)
        return;

    // With port 0 the system chooses, so the number is read back. It is set before the thread
    // starts and not changed afterwards, so its getter needs no lock.
    port = listener.getBoundPort();

    // Accepted connections take their buffer sizes from the listening socket.
    if (receiveBufferBytes > 0)
        ::setsockopt (listener.getRawSocketHandle(), SOL_SOCKET, SO_RCVBUF,
                      &receiveBufferBytes, (socklen_t) sizeof (receiveBufferBytes));

    startThread();
}

XGenericTcpPeer::~XGenericTcpPeer()
{
    // Comes before the lock is taken: the thread needs the lock in each round and could not finish
    // while this one held it.
    stopThread (stopTimeoutMilliseconds);

    const juce::ScopedLock sl (lock);

    for (auto& connection : connections)
        close (*connection, false);

    listener.close();
}

//==============================================================================
void XGenericTcpPeer::queueReply (Bytes reply)
{
    const juce::ScopedLock sl (lock);
    queuedReplies.push_back (std::move (reply));
}

void XGenericTcpPeer::setReading (bool shouldRead)
{
    const juce::ScopedLock sl (lock);
    reading = shouldRead;
}

bool XGenericTcpPeer::sendToAll (const Bytes& bytes)
{
    const juce::ScopedLock sl (lock);
    bool allSent = true;

    // One failure does not keep the bytes from the remaining connections; with none open the
    // answer is true.
    for (auto& connection : connections)
        if (connection->open && ! XwriteAllToSocket (*connection->socket, bytes, sendTimeoutMilliseconds))
            allSent = false;

    return allSent;
}

void XGenericTcpPeer::closeConnections (bool reset)
{
    const juce::ScopedLock sl (lock);

    for (auto& connection : connections)
        close (*connection, reset);
}

//==============================================================================
std::vector<XGenericTcpPeer::Read> XGenericTcpPeer::getReads() const
{
    const juce::ScopedLock sl (lock);
    return reads;
}

XGenericTcpPeer::Bytes XGenericTcpPeer::getReceivedBytes() const
{
    const juce::ScopedLock sl (lock);
    return receivedBytes;
}

int XGenericTcpPeer::getAcceptedCount() const
{
    const juce::ScopedLock sl (lock);
    return acceptedCount;
}

int XGenericTcpPeer::getOpenCount() const
{
    const juce::ScopedLock sl (lock);
    return (int) std::count_if (connections.begin(), connections.end(),
                                [] (const auto& connection) { return connection->open; });
}

bool XGenericTcpPeer::waitForReceivedBytes (size_t count, int timeoutMilliseconds) const
{
    return waitFor ([&] { return getReceivedBytes().size() >= count; }, timeoutMilliseconds);
}

bool XGenericTcpPeer::waitForAccepted (int count, int timeoutMilliseconds) const
{
    return waitFor ([&] { return getAcceptedCount() >= count; }, timeoutMilliseconds);
}

bool XGenericTcpPeer::waitForOpenCount (int count, int timeoutMilliseconds) const
{
    // Equality, as this count can fall as well as rise; a value that lasts less than a poll may be
    // missed.
    return waitFor ([&] { return getOpenCount() == count; }, timeoutMilliseconds);
}

//==============================================================================
void XGenericTcpPeer::run()
{
    juce::HeapBlock<juce::uint8> buffer (readBufferBytes);

    while (! threadShouldExit())
    {
        // Waits up to 2 ms without the lock, which paces the loop and lets the test's calls in.
        if (listener.waitUntilReady (true, 2) == 1)
        {
            if (auto* accepted = listener.waitForNextConnection())
            {
                auto connection = std::make_unique<Connection>();
                connection->socket.reset (accepted);

                const juce::ScopedLock sl (lock);
                connections.push_back (std::move (connection));
                ++acceptedCount;
            }
        }

        const juce::ScopedLock sl (lock);

        // The lock is held for the whole pass, so no read follows once setReading (false) has
        // returned. Until reading resumes, a close by the other end goes unnoticed too.
        if (reading)
            for (auto& connection : connections)
                if (connection->open)
                    readFrom (*connection, buffer.get());
    }
}

void XGenericTcpPeer::readFrom (Connection& connection, juce::uint8* buffer)
{
    const int ready = connection.socket->waitUntilReady (true, 0);

    if (ready == 0)
        return;

    const int got = ready == 1 ? connection.socket->read (buffer, readBufferBytes, false) : -1;

    // Readable but nothing to read: the other end has closed its side.
    if (got <= 0)
    {
        close (connection, false);
        return;
    }

    reads.push_back ({ Bytes (buffer, buffer + got), juce::Time::getMillisecondCounterHiRes() });
    receivedBytes.insert (receivedBytes.end(), buffer, buffer + got);

    if (queuedReplies.empty())
        return;

    // One queue serves all connections: with A, empty, B queued, the first read gets A, the second
    // silence and the third B, whichever connections they came from.
    const auto reply = std::move (queuedReplies.front());
    queuedReplies.pop_front();

    if (! reply.empty())
        XwriteAllToSocket (*connection.socket, reply, sendTimeoutMilliseconds);
}

void XGenericTcpPeer::close (Connection& connection, bool reset)
{
    if (! connection.open)
        return;

    if (reset)
    {
        // Has to precede the close, which gives up the handle; linger on with 0 s asks for an
        // abortive close.
        const linger abortive { 1, 0 };
        ::setsockopt (connection.socket->getRawSocketHandle(), SOL_SOCKET, SO_LINGER,
                      &abortive, (socklen_t) sizeof (abortive));
    }

    connection.socket->close();
    connection.open = false;
}

