#pragma once

#include "transport/TCPClientConnectionCore.h"

#include <functional>

/**
    One plain outgoing TCP connection, with no thread and no listeners: it
    sends, and its request reads the reply itself, until the caller's buffer
    is full or a given end byte has arrived.

    The receive waits in steps of up to 20 ms and gives up after 2750 steps
    (timing.plainReplyTimeout of 55000 ms), counted whether bytes arrive or
    not, and sooner when the calling thread is told to exit (a framework
    thread's exit flag, checked between steps). A readable socket that reads nothing means that the peer has closed
    the connection: it is inactivated. A reply whose own first bytes tell its
    length (a framed reply, sendAndReadFrame) ends as soon as that many bytes
    are in, however large the caller's buffer.

    See TCPClientConnectionCore for sending, the idle rule and failures.

    Ownership: created, lent out, retired and deleted by XTCPClient; the
    compact-device service also makes requests on a connection it has
    borrowed from its client.
    Thread: any; the send lock is held for a whole send or request.
*/
class XTCPClientConnection final : public TCPClientConnectionCore
{
public:
    /** Connects to address:port. A failed connect leaves the connection
        inactive with an error line. */
    XTCPClientConnection (const juce::String& address, int port, const Timing& timing = {});

    /** Sends the bytes, having first dropped whatever the peer sent unasked
        (drainFirst), and reads the reply into reply. Returns the bytes
        received: replyCapacity of them, or up to and including the end byte
        (useEndByte); fewer after the receive gave up, with the connection
        inactivated. 0 on an inactive connection and, after the send, with a
        capacity of 0; -1, with the connection inactivated, when the send or
        the read fails. */
    int XsendMessageAndGetReply (const void* bytes, int length, juce::uint8* reply, int replyCapacity,
                                 bool drainFirst, bool useEndByte, juce::uint8 endByte);

    /** Tells the whole length of a reply from its first count bytes, or 0
        while too few have come to tell. */
    using FrameMeasure = std::function<int (const juce::uint8* received, int count)>;

    /** Sends the bytes and reads one framed reply into reply: complete once
        the bytes received reach the length measure gives (or replyCapacity,
        whichever comes first). Results and failures as XsendMessageAndGetReply
        without draining or end byte. */
    int sendAndReadFrame (const void* bytes, int length, juce::uint8* reply, int replyCapacity,
                          const FrameMeasure& measure);

    /** Whether the peer has closed or reset the connection, for one nobody
        uses (the client's tick asks). Takes no bytes and never waits. */
    bool hasPeerGone() const;

private:
    /** The request of both forms; wholeLength tells from the bytes received
        so far how long the whole reply is, or 0 while that is not known. */
    int request (const void* bytes, int length, juce::uint8* reply, int replyCapacity, bool drainFirst,
                 const std::function<int (int received)>& wholeLength);

    void drain();
};
