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
    constexpr int drainStallMilliseconds = 100;
}

XSerialPortOutputStream::XSerialPortOutputStream (XSerialPort& serialPort)
    : juce::Thread ("SerialOutThread"),
      port (serialPort)
{
    startThread();
}

XSerialPortOutputStream::~XSerialPortOutputStream()
{
    sendWhatIsQueued();
    signalThreadShouldExit();
    wakeUp.signal();
    stopThread (stopMilliseconds);
    signalThreadShouldExit();
    waitForThreadToExit (secondStopMilliseconds);
}

//==============================================================================
bool XSerialPortOutputStream::write (const void* dataToWrite, size_t numberOfBytes)
{
    auto* bytes = static_cast<const char*> (dataToWrite);

    while (numberOfBytes > 0)
    {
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
    // command must reach the line, or the device never hears it.
    const auto start = juce::Time::getMillisecondCounter();
    auto lastProgress = start;
    int left = pending.size();

    while (left > 0 && isThreadRunning() && port.hasHandle())
    {
        const auto now = juce::Time::getMillisecondCounter();

        if (now - start >= (juce::uint32) drainMilliseconds || now - lastProgress >= (juce::uint32) drainStallMilliseconds)
            return;

        wakeUp.signal();
        juce::Thread::sleep (1);

        if (const int nowLeft = pending.size(); nowLeft < left)
        {
            left = nowLeft;
            lastProgress = juce::Time::getMillisecondCounter();
        }
    }
}

//==============================================================================
void XSerialPortOutputStream::run()
{
    while (! threadShouldExit() && port.hasHandle())
    {
        try
        {
            if (pending.size() == 0)
            {
                wakeUp.wait (waitMilliseconds);
                continue;
            }

            bool lineAnswered = true;

            if (! port.withHandle ([&] (int descriptor) { lineAnswered = sendOnce (descriptor); }))
                break;

            // A hung-up line reports itself ready at once, every time: do not spin on it.
            if (! lineAnswered)
                wait (waitMilliseconds);
        }
        catch (...)
        {
            XUtility::rethrowThreadCancellation();
            XUtility::XlogMessage (XUtility::XlogError, "XSerialPortOutputStream::run: Exception detected! Going on...");
        }
    }
}

bool XSerialPortOutputStream::sendOnce (int descriptor)
{
    juce::uint8 chunk[XmaximumChunkBytes];
    const int length = pending.peek (chunk, XmaximumChunkBytes);

    if (length == 0)
        return true;

    pollfd request { descriptor, POLLOUT, 0 };

    if (::poll (&request, 1, waitMilliseconds) <= 0)
        return true;

    const auto written = ::write (descriptor, chunk, (size_t) length);

    if (written <= 0)
        return false;

    pending.remove ((int) written);
    return true;
}
