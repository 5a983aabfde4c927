/*
 * Formats keys and bytes as hex, records listener callbacks as text in a mutex-guarded log, and
 * points a service at a fake device on 127.0.0.1. SetUp saves the process-wide addresses and
 * identity, fills in ports and registers the listeners. A test then starts the clients or the
 * whole service, or hands frames straight to the handler with deliver. TearDown deletes the
 * service before it puts the saved state back. The two nothingReached checks send one known
 * request last and require it to be all the device got.
 */
#include "HalvoranServiceTestSupport.h"

#include "foundation/XSystemSettings.h"
#include "transport/DatagramSource.h"

#include "LoopbackServiceSetup.h"
#include "XFreePort.h"

#include <algorithm>

namespace HalvoranServiceTest
{
    // Pads on the left and never cuts: 5 with two digits gives "05", while a value wider than
    // digits keeps them all.
    std::string hex (juce::uint64 value, int digits)
    {
        return juce::String::toHexString ((juce::int64) value).paddedLeft ('0', digits).toUpperCase().toStdString();
    }

    std::string toHex (const Bytes& bytes, size_t from, size_t count)
    {
        // A range past the end gives a text instead of a read out of bounds, so a comparison with
        // the expected bytes fails readably.
        if (from + count > bytes.size())
            return "beyond the frame";

        std::string text;

        for (size_t i = from; i < from + count; ++i)
        {
            if (i > from)
                text += ' ';

            text += hex (bytes[i], 2);
        }

        return text;
    }

    bool waitUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMilliseconds;

        // The condition is tried before the clock is looked at, so even a timeout of zero gives it
        // a chance.
        while (! condition())
        {
            // One last try after the deadline: the condition may have come true during the final
            // sleep.
            if (juce::Time::getMillisecondCounterHiRes() > end)
                return condition();

            juce::Thread::sleep (1);
        }

        return true;
    }

    //==============================================================================
    void CallLog::add (const std::string& entry)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        entries.push_back (entry);
    }

    std::vector<std::string> CallLog::get() const
    {
        // The copy is made under the lock, so the caller can walk through it while other threads
        // go on adding.
        const std::lock_guard<std::mutex> lock (mutex);
        return entries;
    }

    void CallLog::clear()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        entries.clear();
    }

    bool CallLog::waitForCount (size_t count, int timeoutMilliseconds) const
    {
        // Each poll locks just for the copy in get(), so add() is not held up during the sleeps.
        // More entries than count also satisfy the wait.
        return waitUntil ([&] { return get().size() >= count; }, timeoutMilliseconds);
    }

    //==============================================================================
    DeviceListener::DeviceListener (CallLog& sharedLog, std::string listenerName)
        : log (sharedLog), name (listenerName.empty() ? std::string() : listenerName + ":")
    {
    }

    void DeviceListener::XDeviceHeartBeatReceived (juce::uint64 key, juce::uint16 status)
    {
        // Status 3 from the device key gives "HeartBeat 001122334455 0003", with "a:" in front for
        // a listener named "a".
        log.add (name + "HeartBeat " + hex (key) + " " + hex (status, 4));
    }

    void DeviceListener::XDeviceLocalProgressUpdate (juce::uint64 key, bool first, bool last, const juce::String& caption,
                                                     double fraction)
    {
        log.add (name + "Progress " + hex (key) + (first ? " first" : "") + (last ? " last" : "") + " '"
                 + caption.toStdString() + "' " + juce::String (fraction, 2).toStdString());
    }

    void DeviceListener::XDeviceInfoReceived (juce::uint64 key, const XDeviceID* identity, bool online)
    {
        std::string entry = name + "Info " + hex (key) + (online ? " online" : " offline");

        // Without an identity the entry ends after online or offline. With one, its own ID is
        // logged beside the key, so a test can see whether the two agree.
        if (identity != nullptr)
            entry += " id " + hex (identity->XgetID()) + " '" + identity->XgetName().toStdString() + "' "
                   + identity->XgetIPAddressText().toStdString();

        log.add (entry);
    }

    void DeviceListener::XDeviceValuesChanged (juce::uint64 key)        { log.add (name + "ValuesChanged " + hex (key)); }
    void DeviceListener::XDeviceReadRequestReceived (juce::uint64 key)  { log.add (name + "ReadRequest " + hex (key)); }
    void DeviceListener::XPCConfigReceived()                            { log.add (name + "PCConfig"); }
    void DeviceListener::XControlFirmwareReceived()                     { log.add (name + "ControlFirmware"); }
    // The flag is left out, so switching on and switching off give the same entry.
    void DeviceListener::XFrontPanelFlashRequest (bool)                 { log.add (name + "FrontPanelFlash"); }
    void DeviceListener::XDeviceUdpTestReplyReceived (juce::uint64 key) { log.add (name + "UdpTestReply " + hex (key)); }

    //==============================================================================
    void DSPListener::XDSPHalvoranDataUpdated (juce::uint64 key, DSPParameterView* identifier, juce::uint32 value)
    {
        std::string entry = "Data " + hex (key);

        // A dynamic_cast of a null pointer gives null, so a missing identifier takes the else
        // branch too and is told from a foreign type there.
        if (auto* parameter = dynamic_cast<XFakeAddressedParameter*> (identifier))
            entry += " " + parameter->describe() + " keyed:" + std::to_string (parameter->keyComputations);
        else
            entry += identifier == nullptr ? " null" : " other";

        log.add (entry + " = " + std::to_string (value));
    }

    void DSPListener::XisDeviceValueWanted (juce::uint64 key, bool& wanted)
    {
        // wantedKeys has no lock, so fill it before another thread can deliver frames.
        wanted = wantedKeys.count (key) != 0;
        log.add ("Wanted " + hex (key) + (wanted ? " yes" : " no"));
    }

    //==============================================================================
    ScopedParameterMaker::ScopedParameterMaker()
        : previous (XHalvoranService::getInstance().setParameterMaker ([]
          {
              return std::make_unique<XFakeAddressedParameter>();
          }))
    {
    }

    ScopedParameterMaker::~ScopedParameterMaker()
    {
        // Restores what setParameterMaker returned in the constructor, so nested makers have to
        // end in reverse order, as scopes do.
        XHalvoranService::getInstance().setParameterMaker (previous);
    }

    //==============================================================================
    void ServiceFixture::SetUp()
    {
        ASSERT_TRUE (device.isReady());

        auto& systemSettings = XSystemSettings::XgetSystemSettings();
        previousAddresses = systemSettings.localAddresses;
        systemSettings.localAddresses.clear();
        // This keeps a pointer, not a copy: the identity registered before must outlive the test
        // for TearDown to restore it.
        previousOwnIdentity = XHalvoranMessage::XgetOwnDeviceID();

        LoopbackServiceSetup::setOwnIdentity (ownIdentity, ownMac);
        ownIdentity.XsetModelName ("PC");
        ownIdentity.XsetPassword ("secret");

        const juce::uint8 loopback[4] = { 127, 0, 0, 1 };
        receiver.XsetIPAddress (loopback);
        receiver.XsetMACAddress (deviceMac.data());
        // The key is the device's MAC read as one number, first byte highest: 00-11-22-33-44-55 is
        // 0x001122334455.
        receiver.XsetID (deviceKey);

        const auto ports = XFreePort::pickFreeUdpPorts (3);
        // A fatal check, because the lines below index three ports.
        ASSERT_EQ (ports.size(), 3u);
        settings.compactServicePort = ports[0];
        settings.compactValuePort = ports[1];
        settings.compactExtraPort = ports[2];
        settings.compactDevicePort = device.getPort();
        settings.compactDeviceTcpPort = device.getTcpPort();
        settings.broadcastAddress = "127.0.0.1";
        service().setNetworkSettings (settings);

        service().XaddDeviceServiceListener (&deviceListener);
        service().XaddDSPServiceListener (&dspListener);
    }

    void ServiceFixture::TearDown()
    {
        // The service goes first, while the listeners and ownIdentity, members of this fixture,
        // still exist. Putting the old identity back then keeps the global pointer from referring
        // to a destroyed fixture.
        XHalvoranService::deleteInstance();
        XHalvoranMessage::XsetOwnDeviceID (previousOwnIdentity);
        XSystemSettings::XgetSystemSettings().localAddresses = previousAddresses;
    }

    void ServiceFixture::startClients()
    {
        // The source ID of every frame, as a started service registers it.
        XHalvoranMessage::XsetOwnDeviceID (&ownIdentity);

        service().XstartClients();
        service().setBusyRetryDelay (busyPause);

        // The other timings keep their defaults. The TCP client is fetched after XstartClients.
        XTCPClient::Timing timing;
        timing.plainReplyTimeout = replyWait;
        service().getTCPClient()->setConnectionTiming (timing);
    }

    bool ServiceFixture::start()
    {
        service().XstartClients();
        juce::Array<int> failedPorts;
        // The call stands first in the condition because it fills failedPorts, which is tested
        // after it.
        return service().XstartService (&ownIdentity, failedPorts) && failedPorts.isEmpty();
    }

    juce::uint8 ServiceFixture::deliver (const Bytes& frame, const juce::String& source)
    {
        const juce::MemoryBlock block (frame.data(), frame.size());
        // If the handler leaves result alone, the caller sees 0xEE instead of a plausible zero.
        juce::uint8 result = 0xEE;
        // Has to be a named object: a temporary would end before the handler runs and take the
        // source address with it.
        const DatagramSource::ScopedDelivery delivery { juce::IPAddress (source) };
        service().XudpMessageHandler (block, (int) frame.size(), result);
        return result;
    }

    Bytes ServiceFixture::gainValueFrame (juce::uint32 value) const
    {
        return device.dspValueFrame (XFakeCompactDevice::writeRecord (
            XFakeCompactDevice::addressRecord ("GainA", 3, 0x8102, 4, 5, 6), value));
    }

    namespace
    {
        // Reads the command from bytes 19 and 20, high byte first: 00 45 is 69. A frame under 21
        // bytes gives 0xFFFF, which matches neither command checked below.
        juce::uint16 commandOf (const Bytes& frame)
        {
            return frame.size() > 20 ? (juce::uint16) ((frame[19] << 8) | frame[20]) : juce::uint16 { 0xFFFF };
        }
    }

    ::testing::AssertionResult ServiceFixture::nothingReachedTheDeviceOverTcp()
    {
        constexpr juce::uint16 clockCommand = 69;

        if (! service().XloadRTClockToDevice (&receiver, "2024-05-06 07:08:09"))
            return ::testing::AssertionFailure() << "the request sent after them was not answered";

        const auto frames = device.getTcpFrames();

        // A stray request would make two frames and come first, so the message names the front
        // one, or -1 when there is none.
        if (frames.size() != 1 || commandOf (frames.back()) != clockCommand)
            return ::testing::AssertionFailure() << frames.size() << " frames reached the device, the first of command "
                                                 << (frames.empty() ? -1 : (int) commandOf (frames.front()));

        // Catches a connection that was opened without sending a frame, which the frame count
        // cannot show.
        if (device.getTcpAcceptedCount() != 1)
            return ::testing::AssertionFailure() << device.getTcpAcceptedCount() << " connections reached the device";

        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult ServiceFixture::nothingReachedTheDeviceOverUdp()
    {
        constexpr juce::uint16 udpTestCommand = 0x37;

        if (! service().XperformUdpTest (&receiver))
            return ::testing::AssertionFailure() << "the request sent after them was not sent";

        // The UDP request is just sent, so its arrival is polled for. It is looked for anywhere in
        // the list, as stray datagrams may lie before it.
        const auto hasArrived = [this]
        {
            const auto received = device.getReceived();
            return std::any_of (received.begin(), received.end(),
                                [] (const Bytes& datagram) { return commandOf (datagram) == udpTestCommand; });
        };

        if (! waitUntil (hasArrived))
            return ::testing::AssertionFailure() << "the request sent after them did not arrive";

        // The list holds at least the test request by now, so front() is valid.
        if (const auto received = device.getReceived(); received.size() != 1)
            return ::testing::AssertionFailure() << received.size() << " datagrams reached the device, the first of command "
                                                 << (int) commandOf (received.front());

        return ::testing::AssertionSuccess();
    }
}
