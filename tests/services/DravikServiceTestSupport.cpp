/*
 * Runs a process-wide service object against a fake rack device on the loopback address and turns
 * what the service reports into comparable text. A fixture points the network settings at the fake
 * device before each test, and the start helper then creates the clients and starts the service.
 * Tests feed input straight into the service's message handlers, or let it talk over real sockets
 * and inspect the frames the device recorded. To prove that nothing was sent, the fixture takes a
 * traffic count, sends known marker requests and checks that only those and keep-alives followed.
 */
#include "DravikServiceTestSupport.h"

#include "foundation/XAddressConversions.h"
#include "transport/DatagramSource.h"

#include <algorithm>

namespace DravikServiceTest
{
    // Flattens an identity to one KEY=value line per field, in fixed order and with no newline at
    // the end, so two identities can be compared as plain strings. Adding or reordering a line
    // changes the text for every comparison.
    std::string DeviceListener::describe (const XDravikDeviceID& identity)
    {
        // Reads exactly four bytes with no null check, so the getter must return a valid address
        // array.
        const auto dotted = [] (const juce::uint8* b)
        {
            return juce::String (b[0]) + "." + juce::String (b[1]) + "." + juce::String (b[2]) + "." + juce::String (b[3]);
        };

        juce::StringArray lines;
        lines.add ("ID=" + juce::String (hex (identity.XgetID())));
        lines.add ("MAC=" + XUtility::XmacToString (identity.XgetMACAddress()));
        lines.add ("IP=" + identity.XgetIPAddressText());
        lines.add ("GATEWAY=" + dotted (identity.XgetGateway()));
        lines.add ("SUBNET_MASK=" + dotted (identity.XgetSubnetMask()));
        lines.add ("BROADCAST=" + identity.XgetBroadcastAddressText());
        lines.add ("DHCP=" + juce::String (identity.XisDHCP() ? 1 : 0));
        lines.add ("CONTROL_PORT=" + juce::String (identity.XgetControlPort()));
        lines.add ("UPDATE_PORT=" + juce::String (identity.XgetUpdatePort()));
        lines.add ("VERSION=" + identity.XgetVersion());
        lines.add ("DANTE_MAC_1=" + XUtility::XmacToString (identity.XgetDanteMAC (0)));
        lines.add ("DANTE_MAC_2=" + XUtility::XmacToString (identity.XgetDanteMAC (1)));
        lines.add ("TIMEZONE=" + identity.XgetTimeZone());
        lines.add ("NTP=" + juce::String (identity.XisNTP() ? 1 : 0));
        lines.add ("DNS_IP=" + dotted (identity.XgetDNSServerIP()));
        lines.add ("MODEL_NAME=" + identity.XgetModelName());
        lines.add ("NAME=" + identity.XgetName());
        lines.add ("PASSWORD0=" + identity.XgetPassword());
        lines.add ("CARD_DANTE=" + juce::String (identity.XgetDanteCard()));
        lines.add ("MAIN_VER=" + identity.XgetMainVersion());
        lines.add ("SAMPLING_RATE=" + juce::String (identity.XgetSamplingRate()));

        // Empty slots produce no line, and labels count from one: slot 0 with value 5 and version
        // "1.2" gives "CARD_1=5 1.2". A slot with value 0 is still listed if it has a version.
        for (int slot = 0; slot < XDravikDeviceID::XnumCardSlots; ++slot)
            if (identity.XgetCardValue (slot) != 0 || identity.XgetCardVersion (slot).isNotEmpty())
                lines.add ("CARD_" + juce::String (slot + 1) + "=" + juce::String (identity.XgetCardValue (slot)) + " "
                           + identity.XgetCardVersion (slot));

        return lines.joinIntoString ("\n").toStdString();
    }

    //==============================================================================
    void ServiceFixture::SetUp()
    {
        ASSERT_TRUE (device.isListening());
        ASSERT_NE (device.getPort(), 19150) << "the fake device took the keep-alive port";

        auto& systemSettings = XSystemSettings::XgetSystemSettings();
        // These settings outlive the test, so the list is saved before it is cleared and TearDown
        // puts it back.
        previousAddresses = systemSettings.localAddresses;
        systemSettings.localAddresses.clear();

        juce::uint8 mac[6] = {};
        ASSERT_TRUE (XUtility::XparseMACAddress (ownMac, mac));
        systemIdentity.XsetMACAddress (mac);

        settings.broadcastAddress = "127.0.0.1";
        settings.rackServiceLocalPort = XFreePort::XpickFreeUdpPort();
        settings.rackDevicePort = device.getUdpPort();
        settings.firstContactTimeoutMilliseconds = 1000;
        service().setNetworkSettings (settings);

        // Every keep-alive is answered, so that none takes a reply meant for a request.
        device.setStandingReply ("KeepAlive", XFakeRackDevice::frame ("KeepAlive"));
    }

    void ServiceFixture::TearDown()
    {
        // The service is deleted before the addresses are restored, so this instance never sees
        // the restored list.
        XDravikService::deleteInstance();
        XSystemSettings::XgetSystemSettings().localAddresses = previousAddresses;
    }

    // The clients must exist before the service starts. A failed ASSERT here returns from this
    // helper only, so the calling test carries on unless it checks for failure itself.
    void ServiceFixture::start()
    {
        service().createClients();
        juce::Array<int> failedPorts;
        ASSERT_TRUE (service().XstartService (&systemIdentity, failedPorts));
        ASSERT_TRUE (failedPorts.isEmpty());
    }

    void ServiceFixture::fillDevice (XDravikDeviceID& identity) const
    {
        juce::uint8 mac[6] = {};
        XUtility::XparseMACAddress (deviceMac, mac);
        const juce::uint8 loopback[4] = { 127, 0, 0, 1 };

        identity.XsetMACAddress (mac);
        identity.XsetID (deviceId);
        identity.XsetIPAddress (loopback);
        // Control and update traffic share the device's one port, which is separate from the UDP
        // port used in SetUp.
        identity.XsetControlPort ((juce::uint32) device.getPort());
        identity.XsetUpdatePort ((juce::uint32) device.getPort());
    }

    void ServiceFixture::deliverDatagram (const Bytes& datagram, const juce::String& source)
    {
        juce::MemoryBlock block (datagram.data(), datagram.size());
        juce::uint8 result = 0;
        // The named object lives to the end of the function, so the source address is in force
        // while the handler runs. An unnamed temporary would be gone before the call.
        const DatagramSource::ScopedDelivery delivery { juce::IPAddress (source) };
        service().XudpMessageHandler (block, (int) datagram.size(), result);
    }

    void ServiceFixture::deliverFrame (const Bytes& frame, int port, juce::uint64 fromDevice)
    {
        juce::MemoryBlock block (frame.data(), frame.size());
        service().XdravikMessageHandler (fromDevice, "127.0.0.1", port, block, (int) frame.size());
    }

    std::vector<Bytes> ServiceFixture::framesWithWord (const std::string& word) const
    {
        // The trailing space makes this a whole-word match: "Set" does not find "Settings", but a
        // frame holding the word with nothing after it is missed too.
        const auto start = "\x1B" + word + " ";
        std::vector<Bytes> found;

        for (const auto& frame : device.getFrames())
            if (frame.size() >= start.size() && std::equal (start.begin(), start.end(), frame.begin()))
                found.push_back (frame);

        return found;
    }

    bool ServiceFixture::tickUntilRetired (XTCPDravikClient& client, bool deactivate, int timeoutMilliseconds)
    {
        // Each poll repeats the deactivation, if asked for, and drives the timer callback by hand
        // before looking whether the connection is gone.
        return waitUntil ([&]
        {
            if (deactivate)
                client.XdeactivateAllConnections();

            client.XnetworkTimerCallback();
            return ! client.XhasConnection (deviceId, "127.0.0.1", device.getPort());
        }, timeoutMilliseconds);
    }

    DeviceTraffic ServiceFixture::trafficSoFar() const
    {
        return { device.getFrames().size(), device.getAcceptedCount() };
    }

    bool ServiceFixture::sendMarkersBehindEverythingSent()
    {
        XDravikDeviceID marked;
        fillDevice (marked);
        device.setStandingReply ("Set", XFakeRackDevice::frame ("Ok"));
        // If the mute request fails, the unmute is not sent. The standing "Set" reply stays in
        // place afterwards.
        return service().XsetDeviceMute (&marked, true) && service().XsetDeviceMute (&marked, false);
    }

    ::testing::AssertionResult ServiceFixture::nothingMoreReachedTheDevice (DeviceTraffic before)
    {
        // Must be read before the markers go out, because sending them can open the control
        // connection and hide that there was none.
        const bool hadControl = service().getControlClient() != nullptr
                                && service().getControlClient()->XhasConnection (deviceId, "127.0.0.1", device.getPort());

        if (! sendMarkersBehindEverythingSent())
            return ::testing::AssertionFailure() << "the requests sent after them were not answered";

        // The markers, and the keep-alives the connection carries of itself, are all that may have come.
        const auto frames = device.getFrames();
        const std::string mute ("\x1BSet /Dev/Mute:"), keepAlive ("\x1BKeepAlive");
        std::string others;

        // Skips the frames counted earlier. The clamp keeps the start within the list: with 10
        // counted before and 7 now, the loop begins at the end and does nothing.
        for (auto frame = frames.begin() + (std::ptrdiff_t) std::min (before.frames, frames.size()); frame != frames.end(); ++frame)
        {
            const std::string text (frame->begin(), frame->end());

            // Searching backwards from position 0 is a prefix test. The report drops the leading
            // escape byte and keeps the first word, so "Get /Dev" after the escape is listed as
            // "Get"; without a space, up to 20 characters are shown.
            if (text.rfind (mute, 0) != 0 && text.rfind (keepAlive, 0) != 0)
                others += (others.empty() ? "" : ", ") + text.substr (1, text.find (' ') == std::string::npos ? 20 : text.find (' ') - 1);
        }

        if (! others.empty())
            return ::testing::AssertionFailure() << "more reached the device: " << others;

        const auto connections = device.getAcceptedCount();

        // The markers account for one new connection if there was none before: from 2, exactly 3
        // is accepted, or 2 if control was already connected. Fewer fails as well.
        if (connections != before.connections + (hadControl ? 0 : 1))
            return ::testing::AssertionFailure() << connections - before.connections << " connections more reached the device";

        return ::testing::AssertionSuccess();
    }

    std::vector<Bytes> ServiceFixture::collectDatagrams (int milliseconds)
    {
        std::vector<Bytes> datagrams;
        const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;

        for (;;)
        {
            // The wait shrinks with each pass, so the total stays bound to one deadline. The cast
            // drops fractions, so under a millisecond left counts as finished, and a zero or
            // negative duration returns an empty list at once.
            const auto left = (int) (end - juce::Time::getMillisecondCounterHiRes());

            if (left <= 0)
                return datagrams;

            auto datagram = device.receiveDatagram (left);

            if (! datagram.empty())
                datagrams.push_back (std::move (datagram));
        }
    }
}
