/*
 * Queues written bytes and sends them in order from a writer thread; the destructor sends the
 * remainder itself. Both senders use the same step: copy the oldest bytes, wait until the line is
 * writable, write, and remove only what the system took. Copying and removing are separate steps,
 * so only one sender may run at a time.
 */
#include "transport/XSerialPortOutputStream.h"

#include "foundation/XLog.h"
#include "transport/XThreadCancellation.h"

#include <poll.h>
#include <unistd.h>

namespace
{
    constexpr int waitMilliseconds = 100;
    constexpr int stopMilliseconds = 1000;
    constexpr int secondStopMilliseconds = 500;
    constexpr int drainMilliseconds = 500;
}

XSerialPortOutputStream::XSerialPortOutputStream (XSerialPort& serialPort)
    : juce::Thread ("SerialOutThread"),
      port (serialPort)
{
    startThread();
}

XSerialPortOutputStream::~XSerialPortOutputStream()
{
    signalThreadShouldExit();
    // Wakes a writer that is waiting on an empty queue, so it sees the exit flag without sitting
    // out its 100 ms.
    wakeUp.signal();
    stopThread (stopMilliseconds);
    signalThreadShouldExit();
    waitForThreadToExit (secondStopMilliseconds);

    // With the writer still running, two senders could copy the same bytes and send them twice.
    if (! isThreadRunning())
        sendWhatIsQueued();
}

//==============================================================================
bool XSerialPortOutputStream::write (const void* dataToWrite, size_t numberOfBytes)
{
    auto* bytes = static_cast<const char*> (dataToWrite);

    while (numberOfBytes > 0)
    {
        // The queue counts in int, so a larger block goes in pieces: 3000000000 bytes are appended
        // as 2147483647 and then 852516353.
        const int piece = (int) juce::jmin (numberOfBytes, (size_t) std::numeric_limits<int>::max());
        pending.append (bytes, piece);
        bytes += piece;
        numberOfBytes -= (size_t) piece;
    }

    wakeUp.signal();
    return true;
}

void XSerialPortOutputStream::flush()
{
}

juce::int64 XSerialPortOutputStream::getPosition()
{
    return -1;
}

bool XSerialPortOutputStream::setPosition (juce::int64)
{
    return false;
}

void XSerialPortOutputStream::sendWhatIsQueued()
{
    // A proxy closes or reopens the port right after its last command: that
    // command must reach the line, or the device never hears it. Sent from
    // here, once the writer has ended, only the line's own time counts: a
    // busy machine that keeps a thread waiting drops nothing.
    double lineTime = 0.0;

    port.withHandle ([&] (int descriptor)
    {
        // The time is checked between sends, so one begun at 499 ms still runs to its end.
        while (pending.size() > 0 && lineTime < drainMilliseconds)
        {
            const auto start = juce::Time::getMillisecondCounterHiRes();
            const auto sent = sendOnce (descriptor);
            lineTime += juce::Time::getMillisecondCounterHiRes() - start;

            // The first send without progress ends the drain, so a blocked line costs a single
            // poll timeout.
            if (sent != Sent::some)
                return;
        }
    });
}

//==============================================================================
void XSerialPortOutputStream::run()
{
    while (! threadShouldExit() && port.hasHandle())
    {
        try
        {
            // Checked outside withHandle, so an idle writer never delays a close. A write landing
            // between this check and the wait is not missed: the event stays signalled until a
            // wait takes it.
            if (pending.size() == 0)
            {
                wakeUp.wait (waitMilliseconds);
                continue;
            }

            auto sent = Sent::some;

            if (! port.withHandle ([&] (int descriptor) { sent = sendOnce (descriptor); }))
                break;

            // A hung-up line reports itself ready at once, every time: do not spin on it.
            if (sent == Sent::refused)
                wait (waitMilliseconds);
        }
        catch (...)
        {
            XUtility::rethrowThreadCancellation();
            XUtility::XlogMessage (XUtility::XlogError, "XSerialPortOutputStream::run: Exception detected! Going on...");
        }
    }
}

XSerialPortOutputStream::Sent XSerialPortOutputStream::sendOnce (int descriptor)
{
    juce::uint8 chunk[XmaximumChunkBytes];
    const int length = pending.peek (chunk, XmaximumChunkBytes);

    if (length == 0)
        return Sent::none;

    pollfd request { descriptor, POLLOUT, 0 };

    // The time was already spent in poll, so run retries after this without waiting again.
    if (::poll (&request, 1, waitMilliseconds) <= 0)
        return Sent::none;

    const auto written = ::write (descriptor, chunk, (size_t) length);

    if (written <= 0)
        return Sent::refused;

    // The system may take only part of the chunk: if 50 of 128 bytes went, the next send starts at
    // the 51st.
    pending.remove ((int) written);
    return Sent::some;
}
