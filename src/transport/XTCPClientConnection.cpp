/*
 * Exchanges one request and its reply on a plain TCP connection while holding the send lock
 * throughout. Both public request functions run through the same routine and differ only in the
 * function that tells, from the bytes so far, how long the whole reply is. The order is: drop old
 * bytes if asked, send, then read in short steps until the reply is whole, the buffer is full or
 * time runs out. Failed sends and incomplete replies make the connection inactive, so a late
 * remainder cannot be taken for the next reply.
 */
#include "transport/XTCPClientConnection.h"

#include "transport/XSocketWriting.h"
#include "transport/XThreadCancellation.h"

namespace
{
    constexpr int drainStepBytes = 100;
    // Both the wait of one step and the amount it counts: a reply timeout of 1000 allows 50 steps.
    constexpr int receiveStepMilliseconds = 20;
}

XTCPClientConnection::XTCPClientConnection (const juce::String& remoteAddress, int remotePort,
                                            const Timing& connectionTiming)
    : TCPClientConnectionCore ("XTCPClientConnection", remoteAddress, remotePort, connectionTiming)
{
}

int XTCPClientConnection::XsendMessageAndGetReply (const void* bytes, int length, juce::uint8* reply,
                                                   int replyCapacity, bool drainFirst, bool useEndByte,
                                                   juce::uint8 endByte)
{
    return request (bytes, length, reply, replyCapacity, drainFirst, [=] (int received)
    {
        // Only the last byte received is compared, so the end byte has to close what has arrived.
        // Without an end byte the length stays unknown (0) and reading goes on until the buffer is
        // full.
        return useEndByte && received > 0 && reply[received - 1] == endByte ? received : 0;
    });
}

int XTCPClientConnection::sendAndReadFrame (const void* bytes, int length, juce::uint8* reply, int replyCapacity,
                                            const FrameMeasure& measure)
{
    return request (bytes, length, reply, replyCapacity, false, [&] (int received)
    {
        // A negative measure is treated like 0: length not known yet, read on.
        return received > 0 && measure != nullptr ? juce::jmax (0, measure (reply, received)) : 0;
    });
}

int XTCPClientConnection::request (const void* bytes, int length, juce::uint8* reply, int replyCapacity,
                                   bool drainFirst, const std::function<int (int)>& wholeLength)
{
    const juce::ScopedLock sl (sendLock);

    if (! active)
    {
        logError ("XTCPClientConnection->XsendMessageAndGetReply: Connective already inactive. Waiting for cleanup");
        // 0 rather than -1: nothing was sent on this connection.
        return 0;
    }

    // Has to precede the send; afterwards the reply itself could be thrown away.
    if (drainFirst)
        drain();

    if (! XsendMessage (bytes, length))
    {
        XinactivateConnection();
        logError ("XTCPClientConnection->XsendMessageAndGetReply: Send Failure: Abort Read!");
        return -1;
    }

    const int capacity = reply != nullptr ? juce::jmax (0, replyCapacity) : 0;

    // Without room for a reply the exchange ends after the send.
    if (capacity == 0)
        return 0;

    try
    {
        int received = 0;
        int lastRead = 0;
        int whole = 0;

        const auto isComplete = [&]
        {
            // Also refreshes whole for the read below. If 4 bytes have come and the length proves
            // to be 12, the next read asks for 8; with a capacity of 10 it asks for 6 and the
            // reply is cut at 10.
            whole = wholeLength (received);
            return whole > 0 && received >= whole;
        };

        // A worker told to stop gives up between steps, as on a timeout.
        for (int elapsed = 0; lastRead >= 0 && ! isComplete()
                                && elapsed < timing.plainReplyTimeout && ! juce::Thread::currentThreadShouldExit();
             elapsed += receiveStepMilliseconds)
        {
            // Time is counted in steps, not measured: a step that gets bytes at once still costs
            // 20 ms of the timeout.
            if (socket != nullptr && socket->isConnected()
                 && socket->waitUntilReady (true, receiveStepMilliseconds) == 1)
            {
                // Once the reply's length is known, bytes behind it are left for the next reader.
                const int wanted = (whole > 0 ? juce::jmin (whole, capacity) : capacity) - received;
                lastRead = socket->isConnected() ? socket->read (reply + received, wanted, false) : -1;

                if (lastRead > 0)
                {
                    received += lastRead;
                }
                else if (lastRead == 0)
                {
                    // Readable yet empty: the peer has gone, and no more of the reply can come.
                    inactivateAfterPeerClose ("XTCPClientConnection->XsendMessageAndGetReply");

                    // Ends the loop through its lastRead test; the bytes received so far are still
                    // returned.
                    lastRead = -1;
                }
            }

            // Keeps the number wanted above 0 in the next step.
            if (received >= capacity)
                break;

            // Keeps a long wait for a reply from counting as idleness.
            idleTime = 0;
        }

        if (received == capacity || isComplete())
            return received;

        logError ("XTCPClientConnection->XsendMessageAndGetReply: Timeout on waiting for remote reply. Only "
                  + juce::String (received) + " bytes read");
        XinactivateConnection();
        // The caller gets the short count, not -1, and has to check it against the length it
        // expects.
        return received;
    }
    catch (...)
    {
        // Must stay first, or a cancellation would end as an ordinary -1.
        XUtility::rethrowThreadCancellation();
        XinactivateConnection();
        logError ("XTCPClientConnection->XsendMessageAndGetReply: Read Exception: Abort Read!");
        return -1;
    }
}

bool XTCPClientConnection::hasPeerGone() const
{
    // Holds the socket in place while it is peeked at.
    const juce::ScopedLock socketGuard (socketLock);
    return socket != nullptr && XUtility::hasPeerGone (*socket);
}

void XTCPClientConnection::drain()
{
    juce::uint8 scratch[drainStepBytes];

    while (socket != nullptr && socket->isConnected() && socket->waitUntilReady (true, 0) == 1)
    {
        const int got = socket->read (scratch, drainStepBytes, false);

        if (got <= 0)
        {
            // Readable yet empty: the peer has gone.
            inactivateAfterPeerClose ("XTCPClientConnection->XsendMessageAndGetReply");
            return;
        }

        // A short read means the queue was emptied: 230 bytes go as 100, 100 and 30. After exactly
        // 200 the zero wait ends the loop instead.
        if (got < drainStepBytes)
            return;
    }
}
