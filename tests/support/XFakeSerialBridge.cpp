/*
 * Receives datagrams on a thread of its own, records each non-empty one and answers those that
 * equal the probe. The constructor starts the thread only when the socket is ready; tests read the
 * record through copies made under the mutex.
 */
#include "XFakeSerialBridge.h"

namespace
{
    constexpr int pollMilliseconds = 20;
}

XFakeSerialBridge::XFakeSerialBridge (Bytes replyBytes)
    : juce::Thread ("Fake serial bridge"),
      reply (std::move (replyBytes))
{
    if (peer.isReady())
        startThread();
}

XFakeSerialBridge::~XFakeSerialBridge()
{
    // The thread uses the members, so it must end before they are destroyed. Each receive gets a
    // 20 ms timeout, so the loop checks for the exit request often.
    stopThread (2000);
}

std::vector<XFakeSerialBridge::Datagram> XFakeSerialBridge::getReceived() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return received;
}

bool XFakeSerialBridge::waitForCount (size_t count, int timeoutMilliseconds) const
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    while (getReceived().size() < count)
    {
        // Looks once more after the deadline, for a datagram that came during the last sleep.
        if (juce::Time::getMillisecondCounter() > end)
            return getReceived().size() >= count;

        juce::Thread::sleep (1);
    }

    return true;
}

XFakeSerialBridge::Bytes XFakeSerialBridge::probe()
{
    const juce::String text ("0123456789012345678901234567890123456789");
    return Bytes (text.toRawUTF8(), text.toRawUTF8() + text.getNumBytesAsUTF8());
}

void XFakeSerialBridge::run()
{
    while (! threadShouldExit())
    {
        Datagram datagram;
        datagram.bytes = peer.receive (pollMilliseconds, datagram.senderAddress, datagram.senderPort);

        if (datagram.bytes.empty())
            continue;

        datagram.receivedAt = juce::Time::getMillisecondCounterHiRes();
        const bool isProbe = datagram.bytes == probe();

        {
            // Recorded before the reply goes out, so a test that has the reply also finds its
            // probe in the record.
            const std::lock_guard<std::mutex> lock (mutex);
            received.push_back (datagram);
        }

        // The peer sends to 127.0.0.1 only, which is where every test's sender is.
        if (isProbe && datagram.senderAddress == "127.0.0.1")
            peer.send (datagram.senderPort, reply);
    }
}
