/*
 * Checks each datagram as one binary frame and passes a good one to xassignProcessor. A frame has
 * the start byte 0x04, a two-byte length with the high byte first, and the end byte 0x05 at the
 * place the length gives. An enabled filter sees the frame after these checks and can hold it
 * back. Bytes behind the end byte are ignored.
 */
#include "transport/XUDPHalvoranServer.h"

#include "foundation/XLog.h"

namespace
{
    constexpr juce::uint8 startByte = 0x04;
    constexpr juce::uint8 endByte = 0x05;
    constexpr int bufferSize = 2048;
    constexpr const char* className = "XUDPHalvoranServer";

    juce::String quoted (int value)
    {
        return "\"" + juce::String (value) + "\"";
    }
}

XUDPHalvoranServer::XUDPHalvoranServer (int port, bool& outcome)
    : XUDPServer (port, outcome)
{
    xsetDatagramHandling (className, bufferSize, [this] (const juce::uint8* datagram, int size)
    {
        xhandleDatagram (datagram, size);
    });
}

XUDPHalvoranServer::~XUDPHalvoranServer()
{
    xstopServerThread();
}

void XUDPHalvoranServer::run()
{
    xrunDatagramLoop();
}

void XUDPHalvoranServer::xhandleDatagram (const juce::uint8* datagram, int size)
{
    // Reads the first byte without a size test, so the caller must pass at least one byte.
    if (datagram[0] != startByte)
    {
        XUtility::XlogMessageString (XUtility::XlogDebug,
                                     "XUDPHalvoranServer->run: Invalid Start Byte Read "
                                         + quoted ((int) (juce::int8) datagram[0]) + ". Ignore message.");
        return;
    }

    // Without both length bytes the frame cannot even say how long it is.
    const int frameLength = size >= 3 ? ((datagram[1] << 8) | datagram[2]) + 2 : 3;

    // Length bytes 0x00 0x06 give a frame of 8, with the end byte expected at index 7. The size is
    // tested first so that this index stays inside the datagram; one of 1 or 2 bytes is measured
    // against 3 and fails.
    if (size < frameLength || datagram[frameLength - 1] != endByte)
    {
        XUtility::XlogMessageString (XUtility::XlogDebug,
                                     "XUDPHalvoranServer->run: Message buffer " + quoted (size)
                                         + " shorter than expected message size " + quoted (frameLength)
                                         + ". Ignore message.");
        return;
    }

    if (xisFilterEnabled() && xfilterMessage (datagram, frameLength))
        return;

    if (! xassignProcessor (datagram, frameLength, xgetLastSource()))
        xlogSkipped (className);
}
