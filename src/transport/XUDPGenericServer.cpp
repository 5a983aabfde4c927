#include "transport/XUDPGenericServer.h"

#include "foundation/XAddressConversions.h"
#include "foundation/XLog.h"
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
      description (framing),
      buffer ((size_t) bufferSize)
{
}

XUDPGenericServer::~XUDPGenericServer()
{
    xstopServerThread();
}

void XUDPGenericServer::XaddGenericProtocolListener (XGenericProtocolListener* listener)
{
    const juce::ScopedWriteLock sl (protocolListenerLock);
    XUtility::XaddListenerOnce (protocolListeners, listener);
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
    juce::HeapBlock<juce::uint8> message ((size_t) bufferSize);

    while (! threadShouldExit() && ! xisStopping())
    {
        try
        {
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

            if (length >= 1)
                xdeliver (message, length);
        }
        catch (...)
        {
            XUtility::rethrowThreadCancellation();
            XUtility::XlogMessage (XUtility::XlogError, "XUDPGenericServer->run: Exception detected! Skipping message...");
        }
    }
}

//==============================================================================
int XUDPGenericServer::xreadNextIPFramingMessage (juce::uint8* destination)
{
    if (xisStopping())
    {
        count = 0;
        return -1;
    }

    try
    {
        // Nothing is ever left over in this framing; drop what another framing may have kept.
        count = 0;
        const int received = xpoll();

        if (received <= 0)
            return -1;

        return xtakeMessage (destination, 0, received, received);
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
        count = 0;
        return -1;
    }

    try
    {
        xpoll();
        const int stop = xfind (description.XgetStopBytes(), 0);

        if (stop < 0)
        {
            count = 0;
            return -1;
        }

        // Further bytes of a longer stop sequence begin the next message.
        return xtakeMessage (destination, 0, stop + 1, stop + 1);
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
        count = 0;
        return -1;
    }

    try
    {
        // Bytes left over from the previous message are scanned too, even when nothing new arrives.
        xpoll();

        const auto startBytes = description.XgetStartBytes();
        const auto stopBytes = description.XgetStopBytes();
        const int start = xfind (startBytes, 0);

        if (start < 0)
        {
            count = 0;
            return -1;
        }

        // With equal sequences the stop is the next one after the start.
        const bool sameSequences = startBytes == stopBytes;
        const int stop = xfind (stopBytes, sameSequences ? start + (int) startBytes.getSize() : 0);

        if (stop < 0)
        {
            if (! xisStopping())
                xpoll();

            count = 0;
            return -1;
        }

        if (stop < start)
        {
            // A stop before the start ends nothing: drop the bytes through it and deliver nothing.
            xtakeMessage (destination, 0, 0, stop + 1);
            return -1;
        }

        return xtakeMessage (destination, start, stop - start + 1, stop + 1);
    }
    catch (...)
    {
        XUtility::rethrowThreadCancellation();
        logReaderException ("xreadNextStartStopFramingMessage");
        return -1;
    }
}

//==============================================================================
int XUDPGenericServer::xpoll()
{
    const int space = bufferSize - count;

    if (space <= 0)
        return 0;

    juce::String sender;
    const int received = xreceiveDatagram (buffer + count, space, &sender);

    if (received <= 0)
        return 0;

    if (! xisFromDevice (sender))
    {
        XUtility::XlogMessageString (XUtility::XlogDebug,
                                     "XUDPGenericServer->run: Message from " + sender + " is not from device "
                                         + address + ". Ignore message.");
        return 0;
    }

    count += received;
    return received;
}

int XUDPGenericServer::xfind (const juce::MemoryBlock& sequence, int from) const
{
    const int length = (int) sequence.getSize();

    if (length == 0)
        return -1;

    for (int i = juce::jmax (0, from); i + length <= count; ++i)
        if (std::memcmp (buffer + i, sequence.getData(), (size_t) length) == 0)
            return i;

    return -1;
}

int XUDPGenericServer::xtakeMessage (juce::uint8* destination, int start, int length, int consumed)
{
    if (length > 0)
        std::memcpy (destination, buffer + start, (size_t) length);

    const int rest = count - consumed;
    std::memmove (buffer, buffer + consumed, (size_t) rest);
    count = rest;
    return length > 0 ? length : -1;
}

void XUDPGenericServer::xdeliver (const juce::uint8* message, int length)
{
    const juce::ScopedReadLock sl (protocolListenerLock);

    XUtility::XcallFromLastToFirst (protocolListeners, [&] (XGenericProtocolListener& listener)
    {
        listener.XprotocolMessageHandler (udpTransport, address, XgetPort(), message, length);
    });
}

bool XUDPGenericServer::xisFromDevice (const juce::String& sender) const
{
    juce::uint8 expected[4] = {}, actual[4] = {};

    if (XUtility::XparseIPAddress (address.trim(), expected) && XUtility::XparseIPAddress (sender, actual))
        return std::memcmp (expected, actual, sizeof (expected)) == 0;

    return address.trim().equalsIgnoreCase (sender);
}
