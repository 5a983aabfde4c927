#include "transport/XUDPDravikServer.h"

#include "transport/XThreadCancellation.h"

namespace
{
    constexpr juce::uint8 escape = 0x1B;
    constexpr juce::uint8 carriageReturn = 0x0D;
    constexpr int pollMilliseconds = 20;
    constexpr const char* className = "XUDPDravikServer";

    int find (const juce::uint8* bytes, int from, int count, juce::uint8 value)
    {
        for (int i = from; i < count; ++i)
            if (bytes[i] == value)
                return i;

        return -1;
    }
}

XUDPDravikServer::XUDPDravikServer (bool& outcome, int port)
    : XUDPServer (port, outcome)
{
    xsetDatagramHandling (className, bufferSize, [this] (const juce::uint8* datagram, int size)
    {
        cutDatagram (datagram, size);
    });
}

XUDPDravikServer::~XUDPDravikServer()
{
    xstopServerThread();
}

void XUDPDravikServer::run()
{
    if (! xbeginRun (className))
        return;

    // Kept across frames, and across an exception, for the life of the loop.
    juce::HeapBlock<juce::uint8> buffer ((size_t) bufferSize);
    int count = 0;

    while (! threadShouldExit() && ! xisStopping())
    {
        try
        {
            xhandleNextFrame (buffer, count);
        }
        catch (...)
        {
            XUtility::rethrowThreadCancellation();
            xlogException (className);
        }
    }

    xendRun();
}

void XUDPDravikServer::xhandleNextFrame (juce::uint8* buffer, int& count)
{
    // Find the start: scan what is buffered, else wait for more, until 20 ms pass without data.
    int start = -1;
    int scanned = 0;
    int idle = 0;

    while (! threadShouldExit() && idle < pollMilliseconds)
    {
        if (scanned >= count)
        {
            // With nothing held there is nothing for the 20 ms window to drop: wait long.
            const int space = bufferSize - count;
            const int wait = count == 0 ? idleWaitMilliseconds : pollMilliseconds;
            const int received = space > 0 ? xreceiveDatagram (buffer + count, space, nullptr, wait) : 0;

            if (received <= 0)
            {
                idle += pollMilliseconds;
            }
            else
            {
                // A frame never spans datagrams (an escape without its end is
                // dropped), so the frame found next is the newest datagram's.
                heldSource = xgetLastSource();
                count += received;
                idle = 0;
            }
        }

        start = find (buffer, scanned, count, escape);
        scanned = count;

        if (start >= 0 || xisStopping() || threadShouldExit())
            break;
    }

    if (start < 0)
    {
        count = 0;
        return;
    }

    // Find the end in one pass; what arrives meanwhile is appended but not examined.
    const int end = find (buffer, start, count, carriageReturn);

    if (end < 0)
    {
        if (! xisStopping() && count < bufferSize)
            count += juce::jmax (0, xreceiveDatagram (buffer + count, bufferSize - count));

        count = 0;
        return;
    }

    if (! xassignProcessor (buffer + start, end - start + 1, heldSource))
        xlogSkipped (className);

    const int rest = count - (end + 1);
    std::memmove (buffer, buffer + end + 1, (size_t) rest);
    count = rest;
}

void XUDPDravikServer::cutDatagram (const juce::uint8* datagram, int size)
{
    const auto now = juce::Time::getMillisecondCounterHiRes();

    if (dropNextUntil > 0.0)
    {
        const bool drop = now <= dropNextUntil;
        dropNextUntil = 0.0;

        if (drop)
            return;
    }

    for (int from = 0;;)
    {
        const int start = find (datagram, from, size, escape);

        if (start < 0)
            return;

        const int end = find (datagram, start, size, carriageReturn);

        if (end < 0)
        {
            dropNextUntil = now + pollMilliseconds;
            return;
        }

        if (! xassignProcessor (datagram + start, end - start + 1, xgetLastSource()))
            xlogSkipped (className);

        from = end + 1;
    }
}
