/*
 * Moves bytes from the serial descriptor into a bounded queue on a thread of its own, and serves
 * reads from that queue. Each turn of the loop runs inside withHandle and so holds off a close; a
 * poll timeout and a cap on chunks keep the turn short. Both sides share the overflow flag: the
 * thread sets it when bytes are dropped, and a read that takes bytes clears it. Destruction raises
 * the exit flag, wakes the thread through the pipe, and closes the pipe ends only after the waits
 * for the thread.
 */
#include "transport/XSerialPortInputStream.h"

#include "foundation/XLog.h"
#include "transport/XThreadCancellation.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace
{
    constexpr int waitMilliseconds = 100;
    constexpr int stopMilliseconds = 1000;
    constexpr int secondStopMilliseconds = 500;

    // What one pass moves at most, so that a port that never falls silent
    // still lets a close in between passes.
    constexpr int chunkBytes = 256;
    constexpr int chunksPerPass = 256;
}

XSerialPortInputStream::XSerialPortInputStream (XSerialPort& serialPort)
    : juce::Thread ("SerialInThread"),
      port (serialPort)
{
    // Without the pipe the reader still stops, after its current wait.
    if (int ends[2]; ::pipe2 (ends, O_CLOEXEC | O_NONBLOCK) == 0)
    {
        stopReader = ends[0];
        stopWriter = ends[1];
    }

    // Start last: the thread polls the pipe end as soon as it runs.
    startThread();
}

XSerialPortInputStream::~XSerialPortInputStream()
{
    signalThreadShouldExit();

    if (stopWriter >= 0)
    {
        // The exit flag is already up, so the woken loop sees it. The byte is never read, so any
        // further poll returns at once too.
        [[maybe_unused]] const auto written = ::write (stopWriter, "x", 1);
    }

    stopThread (stopMilliseconds);
    signalThreadShouldExit();
    waitForThreadToExit (secondStopMilliseconds);

    for (const int end : { stopReader, stopWriter })
        if (end >= 0)
            ::close (end);
}

//==============================================================================
juce::int64 XSerialPortInputStream::getTotalLength()
{
    return received.size();
}

bool XSerialPortInputStream::isExhausted()
{
    return received.size() == 0;
}

int XSerialPortInputStream::read (void* destBuffer, int maxBytesToRead)
{
    const int taken = received.read (destBuffer, maxBytesToRead);

    if (taken > 0)
        overflowLogged = false;

    return taken;
}

juce::String XSerialPortInputStream::readNextLine()
{
    juce::MemoryOutputStream line;
    char byte = 0;

    // An unfinished line is consumed as well: with "OK\r\nAB" waiting, the first call gives "OK"
    // (trim drops the carriage return) and the second gives "AB", even if the rest arrives later.
    // An empty result can mean a blank line or an empty buffer.
    while (read (&byte, 1) == 1 && byte != '\n')
        line.writeByte (byte);

    return line.toUTF8().trim();
}

juce::int64 XSerialPortInputStream::getPosition()
{
    return -1;
}

bool XSerialPortInputStream::setPosition (juce::int64)
{
    return false;
}

//==============================================================================
void XSerialPortInputStream::run()
{
    while (! threadShouldExit())
    {
        try
        {
            bool lineAnswered = true;

            if (! port.withHandle ([&] (int descriptor) { lineAnswered = receiveOnce (descriptor); }))
                break;

            // A hung-up line reports itself ready at once, every time: do not spin on it.
            if (! lineAnswered)
                wait (waitMilliseconds);
        }
        catch (...)
        {
            // Comes before the logging because glibc cancels a thread by unwinding through catch
            // (...), and swallowing that ends the process.
            XUtility::rethrowThreadCancellation();
            XUtility::XlogMessage (XUtility::XlogError, "XSerialPortInputStream::run: Exception detected! Going on...");
        }
    }
}

bool XSerialPortInputStream::receiveOnce (int descriptor)
{
    // A negative descriptor (no stop pipe) is left out by poll.
    pollfd requests[] { { descriptor, POLLIN, 0 }, { stopReader, POLLIN, 0 } };

    // A timeout, a failed poll and a wake by the stop pipe alone count as answered, so run goes
    // straight back to its exit check without the extra wait.
    if (::poll (requests, 2, waitMilliseconds) <= 0 || requests[0].revents == 0)
        return true;

    juce::uint8 chunk[chunkBytes];
    bool receivedAny = false;

    // One turn moves at most 256 chunks of 256 bytes, 65536 bytes, before the port's lock is
    // released.
    for (int pass = 0; pass < chunksPerPass && ! threadShouldExit(); ++pass)
    {
        const auto length = ::read (descriptor, chunk, sizeof (chunk));

        if (length <= 0)
            break;

        store (chunk, (int) length);
        receivedAny = true;
    }

    return receivedAny;
}

void XSerialPortInputStream::store (const juce::uint8* bytes, int length)
{
    const int taken = received.append (bytes, length, XmaximumBufferedBytes);

    // The exchange returns the old value, so only the first drop since the last successful read
    // writes a log line.
    if (taken < length && ! overflowLogged.exchange (true))
        XUtility::XlogMessageString (XUtility::XlogError,
                                     "XSerialPortInputStream::run: Input buffer full ("
                                         + juce::String (XmaximumBufferedBytes)
                                         + " bytes), dropping received bytes until the caller reads");
}
