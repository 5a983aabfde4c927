/*
 * Turns the datagrams of one device into messages by a configurable framing and calls the protocol
 * listeners with them. On each round run() checks the frame type, asks XreadNextMessage for one
 * message and delivers it. The readers poll the socket and then cut from the held bytes, which
 * they share and which outlast a call, so a second message in a datagram is there for the next
 * round. They take no lock on those bytes, so only one thread may read at a time.
 */
#include "transport/XUDPGenericServer.h"

#include "foundation/XAddressConversions.h"
#include "foundation/XLog.h"
#include "transport/PeerFaultLog.h"
#include "transport/XThreadCancellation.h"

namespace
{
    constexpr int udpTransport = 1;
    constexpr int idleMilliseconds = 20;

    void logReaderException (const char* reader)
    {
        XUtility::XlogMessageString (XUtility::XlogError,
                                     "XUDPGenericServer::" + juce::String (reader) + ": Exception detected! Skipping message...");
    }
}

XUDPGenericServer::XUDPGenericServer (const juce::String& deviceAddress, int port,
                                      const XGenericProtocolFraming& framing, bool& outcome)
    : XUDPServer (port, outcome),
      address (deviceAddress),
      description (framing)
{
}

XUDPGenericServer::~XUDPGenericServer()
{
    // The thread uses the listener list and the held bytes, so it has to end before these members
    // are destroyed, right after this body.
    xstopServerThread();
}

void XUDPGenericServer::XaddGenericProtocolListener (XGenericProtocolListener* listener)
{
    protocolListeners.add (listener);
}

int XUDPGenericServer::XreadNextMessage (juce::uint8* destination)
{
    switch (description.XgetFrameType())
    {
        case XGenericProtocolFraming::XframeByStartAndStopBytes:  return xreadNextStartStopFramingMessage (destination);
        case XGenericProtocolFraming::XframeByStopBytes:          return xreadNextStopFramingMessage (destination);
        case XGenericProtocolFraming::XframeByDatagram:           return xreadNextIPFramingMessage (destination);
        default:                                                  return -1;
    }
}

void XUDPGenericServer::run()
{
    if (! xhasSocket())
    {
        XUtility::XlogMessageString (XUtility::XlogError,
                                     "XUDPGenericServer->run: Not able to run UDP Server Thread on port " + juce::String (XgetPort()));
        return;
    }

    xclearStopFlag();
    // Allocated once and reused for each message. The readers are not told its size, so it must
    // take as much as the held buffer can contain.
    juce::HeapBlock<juce::uint8> message ((size_t) GenericFrameBuffer::capacity);

    while (! threadShouldExit() && ! xisStopping())
    {
        try
        {
            // Checked before reading because XreadNextMessage returns -1 for other kinds without
            // polling, so no network wait would slow the loop.
            const int frameType = description.XgetFrameType();

            if (frameType != XGenericProtocolFraming::XframeByStartAndStopBytes
                && frameType != XGenericProtocolFraming::XframeByStopBytes
                && frameType != XGenericProtocolFraming::XframeByDatagram)
            {
                // Nothing can be framed: idle instead of spinning.
                wait (idleMilliseconds);
                continue;
            }

            const int length = XreadNextMessage (message);

            // Leaves out a length of 0 as well as -1, so a listener gets at least one byte.
            if (length >= 1)
                deliver (message, length);
        }
        catch (...)
        {
            XUtility::rethrowThreadCancellation();
            PeerFaultLog::logError ("XUDPGenericServer->run: Exception detected! Skipping message...");
        }
    }
}

//==============================================================================
int XUDPGenericServer::xreadNextIPFramingMessage (juce::uint8* destination)
{
    if (xisStopping())
    {
        held.clear();
        return -1;
    }

    try
    {
        // Nothing is ever left over in this framing; drop what another framing may have kept.
        held.clear();

        // The buffer was emptied just before, so after this poll it holds exactly one datagram and
        // takeAll returns that datagram alone.
        if (pollOnce() <= 0)
            return -1;

        return held.takeAll (destination);
    }
    catch (...)
    {
        XUtility::rethrowThreadCancellation();
        logReaderException ("xreadNextIPFramingMessage");
        return -1;
    }
}

int XUDPGenericServer::xreadNextStopFramingMessage (juce::uint8* destination)
{
    if (xisStopping())
    {
        held.clear();
        return -1;
    }

    try
    {
        // The result is ignored on purpose: bytes kept from an earlier datagram may already
        // contain a complete message, even when this poll brings nothing.
        pollOnce();
        const int length = held.takeThroughStop (destination, description.XgetStopBytes());

        // Bytes that yield no message are not kept for the next call, so the beginning of a
        // message whose stop comes in a later datagram is lost.
        if (length < 0)
            held.clear();

        return length;
    }
    catch (...)
    {
        XUtility::rethrowThreadCancellation();
        logReaderException ("xreadNextStopFramingMessage");
        return -1;
    }
}

int XUDPGenericServer::xreadNextStartStopFramingMessage (juce::uint8* destination)
{
    if (xisStopping())
    {
        held.clear();
        return -1;
    }

    try
    {
        // Bytes left over from the previous message are scanned too, even when nothing new arrives.
        pollOnce();

        int length = -1;

        // The first two outcomes return before the clear below, so the bytes behind the message or
        // the stray stop stay held. The other two reach the clear and lose everything.
        switch (held.takeBetween (destination, length, description.XgetStartBytes(), description.XgetStopBytes()))
        {
            case GenericFrameBuffer::Between::message:
                return length;

            case GenericFrameBuffer::Between::stopBeforeStart:
                // The bytes through the stop are gone; what follows waits for the next call.
                return -1;

            case GenericFrameBuffer::Between::noStop:
                // The rest may arrive now, but it is dropped with the start.
                if (! xisStopping())
                    pollOnce();

                break;

            case GenericFrameBuffer::Between::noStart:
                break;
        }

        held.clear();
        return -1;
    }
    catch (...)
    {
        XUtility::rethrowThreadCancellation();
        logReaderException ("xreadNextStartStopFramingMessage");
        return -1;
    }
}

//==============================================================================
int XUDPGenericServer::pollOnce()
{
    // Limits the read to the room behind the held bytes. With a full buffer nothing is received,
    // and the reader works on what it has.
    const int space = held.getNumFree();

    if (space <= 0)
        return 0;

    juce::String sender;
    const int received = xreceiveDatagram (held.getFreeSpace(), space, &sender);

    if (received <= 0)
        return 0;

    // The datagram already lies in the buffer's free space, but it only counts once addReceived is
    // called. Returning before that drops it and leaves the held bytes as they were.
    if (! isFromDevice (sender))
    {
        XUtility::XlogMessageString (XUtility::XlogDebug,
                                     "XUDPGenericServer->run: Message from " + sender + " is not from device "
                                         + address + ". Ignore message.");
        return 0;
    }

    held.addReceived (received);
    return received;
}

void XUDPGenericServer::deliver (const juce::uint8* message, int length)
{
    // The message points into the buffer that run() reuses for the next read, so a listener that
    // needs the bytes later must copy them.
    protocolListeners.call ([&] (XGenericProtocolListener& listener)
    {
        listener.XprotocolMessageHandler (udpTransport, address, XgetPort(), message, length);
    });
}

bool XUDPGenericServer::isFromDevice (const juce::String& sender) const
{
    juce::uint8 expected[4] = {}, actual[4] = {};

    // Compares the four address bytes when both texts parse. If either does not, the decision
    // falls to the text comparison below, which ignores case.
    if (XUtility::XparseIPAddress (address.trim(), expected) && XUtility::XparseIPAddress (sender, actual))
        return std::memcmp (expected, actual, sizeof (expected)) == 0;

    return address.trim().equalsIgnoreCase (sender);
}
