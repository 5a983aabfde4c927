// The network tests of the compact device proxy: TCP, single and repeated UDP tests.

#include "proxies/XHalvoranDeviceProxy.h"

#include "identity/XHalvoranDeviceID.h"
#include "services/XHalvoranService.h"

namespace
{
    // Seconds a repeated UDP test waits for its reply (a time-out at the
    // tick after), and a single test.
    constexpr int repeatedTestWait = 3;
    // Compared with a count of timer ticks that starts at 0, so the test fails at the tick that
    // finds 61.
    constexpr int singleTestWait = 60;
}

bool XHalvoranDeviceProxy::XperformTcpTest()
{
    const auto* device = getCompactIdentity();

    if (device == nullptr)
        return false;

    // Set before the call so that the state shows the test while the service is busy with it.
    // Without a compact identity the former state stays.
    tcpTestState = testRunning;
    const bool passed = XHalvoranService::getInstance().XperformTcpTest (device);
    tcpTestState = passed ? testPassed : testFailed;
    return passed;
}

bool XHalvoranDeviceProxy::XperformUdpTest()
{
    return sendUdpTest (nullptr);
}

bool XHalvoranDeviceProxy::XperformUdpTestOnInterface (const juce::String& interfaceAddress)
{
    return sendUdpTest (&interfaceAddress);
}

bool XHalvoranDeviceProxy::canSendUdpTest() const
{
    return getCompactIdentity() != nullptr;
}

bool XHalvoranDeviceProxy::sendUdpTestDatagram (const juce::String* interfaceAddress)
{
    const auto* device = getCompactIdentity();

    if (device == nullptr)
        return false;

    auto& service = XHalvoranService::getInstance();
    return interfaceAddress != nullptr ? service.XperformUdpTest (device, *interfaceAddress)
                                       : service.XperformUdpTest (device);
}

// Shared by single and repeated tests; a null address lets the service send without a given
// interface. The datagram only starts the test: the result comes from XudpTestResponseReceived or
// from tickUdpTest.
bool XHalvoranDeviceProxy::sendUdpTest (const juce::String* interfaceAddress)
{
    if (! canSendUdpTest())
        return false;

    // Waiting before the datagram leaves: a quick reply must find the test waiting.
    const auto sendTime = now();

    {
        // State, send time and tick count change together, so neither the tick nor a reply sees a
        // new test with an old time.
        const juce::ScopedLock sl (udpTestLock);
        udpTestState = testRunning;
        udpTestSendTime = sendTime;
        udpTestSeconds = 0;
    }

    if (! sendUdpTestDatagram (interfaceAddress))
    {
        const juce::ScopedLock sl (udpTestLock);
        // In udpTestSeconds, -1 means that no reply is awaited, and 0 or more is the number of
        // ticks waited. The failed state also ends a repeated test, since the tick passes over
        // anything not running.
        udpTestSeconds = -1;
        udpTestState = testFailed;
        return false;
    }

    ++udpTestSent;
    return true;
}

bool XHalvoranDeviceProxy::startRepeatedUdpTest (const juce::String& interfaceAddress)
{
    {
        // Cleared before the first datagram, so that it is counted in the new run: udpTestSent is
        // 1 after a successful start.
        const juce::ScopedLock sl (udpTestLock);
        udpTestRepeat = true;
        udpTestSent = 0;
        udpTestReceived = 0;
        udpTestLost = 0;

        for (auto& bucket : udpTestHistogram)
            bucket = 0;
    }

    {
        const juce::ScopedLock sl (textLock);
        udpTestInterface = interfaceAddress;
    }

    const bool result = XperformUdpTestOnInterface (interfaceAddress);
    XsendProxyActionCode (XProxyAction::networkTestChanged);
    return result;
}

bool XHalvoranDeviceProxy::stopRepeatedUdpTest()
{
    {
        // With the state idle the tick returns early, so no further datagram follows.
        const juce::ScopedLock sl (udpTestLock);
        udpTestRepeat = false;
        udpTestState = testIdle;
    }

    XsendProxyActionCode (XProxyAction::networkTestChanged);
    return true;
}

void XHalvoranDeviceProxy::XnetworkTimerCallback()
{
    XDeviceProxy::XnetworkTimerCallback();
    tickUdpTest();
}

void XHalvoranDeviceProxy::tickUdpTest()
{
    bool changed = false;
    bool sendNext = false;

    {
        const juce::ScopedLock sl (udpTestLock);

        if (udpTestState != testRunning)
            return;

        // A repeated test sent at 0 reads 1, 2, 3 and 4 after four ticks; the fifth finds 4, more
        // than repeatedTestWait, and counts it lost.
        const int waited = udpTestSeconds.load();

        if (waited >= 0)
        {
            udpTestSeconds = waited + 1;

            if (udpTestRepeat && waited > repeatedTestWait)
            {
                ++udpTestLost;
                ++udpTestHistogram.back();
                udpTestSeconds = -1;
                changed = true;
            }
            else if (! udpTestRepeat && waited > singleTestWait)
            {
                udpTestSeconds = -1;
                udpTestState = testFailed;
                changed = true;
            }
        }

        // True in the tick that counts a loss, and in the first tick after a reply. The pace of a
        // repeated test is therefore set by the timer, not by how fast the device answers.
        sendNext = udpTestState == testRunning && udpTestRepeat && udpTestSeconds == -1;
    }

    if (changed)
        XsendProxyActionCode (XProxyAction::networkTestChanged);

    // Sent outside the block above, so the lock is not held during network work.
    if (sendNext)
        XperformUdpTestOnInterface (getUdpTestInterface());
}

void XHalvoranDeviceProxy::XudpTestResponseReceived()
{
    const auto arrival = now();

    {
        const juce::ScopedLock sl (udpTestLock);

        if (udpTestRepeat)
        {
            // Too late: the tick has counted it lost already.
            if (udpTestSeconds == -1)
                return;

            ++udpTestReceived;
            udpTestSeconds = -1;
            // Runs under udpTestLock, so the histogram and the received count move together.
            countRoundTrip (arrival - udpTestSendTime.load());
        }
        else
        {
            udpTestState = testPassed;
            udpTestSeconds = -1;
        }
    }

    XsendProxyActionCode (XProxyAction::networkTestChanged);
}

void XHalvoranDeviceProxy::countRoundTrip (juce::int64 milliseconds)
{
    // Takes the first limit not below the time, so a time equal to a limit belongs to that limit's
    // bucket. This relies on the limits rising.
    for (size_t i = 0; i < roundTripLimits.size(); ++i)
    {
        if (roundTripLimits[i] >= milliseconds)
        {
            ++udpTestHistogram[i];
            return;
        }
    }

    // Replies slower than every limit share the last bucket with the lost ones that tickUdpTest
    // counts.
    ++udpTestHistogram.back();
}
