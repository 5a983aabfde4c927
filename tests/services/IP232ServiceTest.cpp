/*
 * Tests the serial bridge service against a fake bridge on loopback: its probes, the decoding of
 * 35-byte replies, the 40-byte configuration, and its start and stop. Tests of the network path
 * call start(), which creates the client and the server and, if asked, the probing thread.
 * Decoding tests need no socket, as deliver() passes bytes straight to the message handler. In
 * both cases a RecordingListener copies what the service reports. The service is one shared
 * object, so the fixture deletes it after each test, and tests remove their local listeners before
 * those go out of scope.
 */
#include "services/XIP232Service.h"
#include "foundation/XNetworkErrorLog.h"

#include "identity/XIP232DeviceID.h"

#include "foundation/XSystemSettings.h"

#include "XFakeSerialBridge.h"
#include "XFreePort.h"
#include "XLogCapture.h"
#include "XSettingsSandbox.h"
#include "XSocketInspection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace
{
    using Bytes = std::vector<juce::uint8>;
    using Bytes4 = std::array<juce::uint8, 4>;

    // Copies the bytes out, so a report does not depend on the identity after the callback. The
    // pointer must lead to at least four bytes.
    Bytes4 bytes4 (const juce::uint8* p) { return { p[0], p[1], p[2], p[3] }; }

    // A range past the end is cut short. Comparing i - from with count, instead of adding from and
    // count, keeps the default count of npos from overflowing.
    std::string toHex (const Bytes& bytes, size_t from = 0, size_t count = std::string::npos)
    {
        std::string text;

        for (size_t i = from; i < bytes.size() && i - from < count; ++i)
        {
            if (i > from)
                text += ' ';

            text += juce::String::toHexString ((int) bytes[i]).paddedLeft ('0', 2).toUpperCase().toStdString();
        }

        return text;
    }

    // Turns hex pairs separated by spaces into bytes; extra spaces are dropped, and an empty text
    // gives no bytes.
    Bytes fromHex (const std::string& hex)
    {
        Bytes result;
        juce::StringArray tokens;
        tokens.addTokens (juce::String (hex), " ", {});
        tokens.removeEmptyStrings();

        for (const auto& token : tokens)
            result.push_back ((juce::uint8) token.getHexValue32());

        return result;
    }

    // A bridge's reply: MAC 00-11-22-33-44-55, firmware 2.1, target 10.0.0.5:4001,
    // itself 192.168.1.100:50000, gateway 192.168.1.1, mode 2, 115200 baud,
    // line parameters 3, identifier 0x1234 of type 7, mask 255.255.255.0.
    const std::string sampleReplyHex =
        "00 11 22 33 44 55 21 "
        "05 00 00 0A A1 0F 64 01 A8 C0 50 C3 01 01 A8 C0 02 00 C2 01 03 "
        "34 12 07 00 FF FF FF";

    // One callback's values, held as copies. When no identity came, hadIdentity is false and the
    // fields read from it keep their defaults.
    struct Report
    {
        juce::uint64 deviceId = 0;
        juce::String version, ipText, targetIpText, broadcastText;
        Bytes4 gateway {}, mask {};
        int targetPort = 0, devicePort = 0, mode = 0, param = 0, configId = 0, configIdType = 0;
        juce::uint32 baudRate = 0;
        juce::uint64 identityId = 0;
        bool online = false;
        bool hadIdentity = false;
    };

    /** Records what the service reports; name goes to a shared log to show the calling order. */
    class RecordingListener final : public XIP232DeviceServiceListener
    {
    public:
        explicit RecordingListener (std::string listenerName = {}, std::vector<std::string>* sharedOrder = nullptr)
            : name (std::move (listenerName)), order (sharedOrder) {}

        void XDeviceInfoReceived (juce::uint64 deviceId, const XIP232DeviceID* identity, bool online) override
        {
            Report r;
            r.deviceId = deviceId;
            r.online = online;
            r.hadIdentity = identity != nullptr;

            if (identity != nullptr)
            {
                r.version = identity->XgetVersion();
                r.ipText = identity->XgetIPAddressText();
                r.targetIpText = identity->XgetTargetIPText();
                r.broadcastText = identity->XgetBroadcastAddressText();
                r.gateway = bytes4 (identity->XgetGateway());
                r.mask = bytes4 (identity->XgetSubnetMask());
                r.targetPort = identity->XgetTargetPort();
                r.devicePort = identity->XgetDevicePort();
                r.mode = identity->XgetIP232Mode();
                r.param = identity->XgetIP232Param();
                r.configId = identity->XgetIP232ID();
                r.configIdType = identity->XgetIP232IDType();
                r.baudRate = identity->XgetBaudRate();
                r.identityId = identity->XgetID();
            }

            // Taken after the identity has been read, so the lock covers the shared lists and not
            // the getters.
            const std::lock_guard<std::mutex> lock (mutex);
            reports.push_back (r);

            // The mutex belongs to this listener alone, so a list shared by several listeners
            // relies on the service calling them one after another.
            if (order != nullptr)
                order->push_back (name);
        }

        std::vector<Report> get() const
        {
            const std::lock_guard<std::mutex> lock (mutex);
            return reports;
        }

        bool waitForCount (size_t count, int timeoutMilliseconds = 5000) const
        {
            const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

            while (get().size() < count)
            {
                // Looks once more after the deadline, as a report may have come in during the last
                // sleep.
                if (juce::Time::getMillisecondCounter() > end)
                    return get().size() >= count;

                juce::Thread::sleep (1);
            }

            return true;
        }

    private:
        std::string name;
        std::vector<std::string>* order;
        mutable std::mutex mutex;
        std::vector<Report> reports;
    };

    // Bypasses the sockets, so it works without start(). The tests read their listeners right
    // after it, counting on reports being made before the handler returns.
    void deliver (XIP232Service& service, const Bytes& datagram)
    {
        juce::MemoryBlock block (datagram.data(), datagram.size());
        juce::uint8 result = 0;
        service.XudpMessageHandler (block, (int) datagram.size(), result);
    }

    // A bridge's identity with new settings, as the configuration dialog leaves it.
    void fillConfiguration (XIP232DeviceID& identity)
    {
        const juce::uint8 mac[6] = { 0x00, 0x11, 0x22, 0x33, 0x44, 0x55 };
        const juce::uint8 target[4] = { 10, 0, 0, 5 };
        const juce::uint8 address[4] = { 192, 168, 1, 100 };
        const juce::uint8 gateway[4] = { 192, 168, 1, 1 };
        const juce::uint8 mask[4] = { 255, 255, 255, 0 };

        identity.XsetMACAddress (mac);
        identity.XsetTargetIP (target);
        identity.XsetTargetPort (4001);
        identity.XsetIPAddress (address);
        identity.XsetDevicePort (50000);
        identity.XsetGateway (gateway);
        identity.XsetSubnetMask (mask);
        identity.XsetIP232Mode (2);
        // Differs from the 115200 baud of the sample reply, so the bytes of a configuration cannot
        // be mistaken for those of the reply.
        identity.XsetBaudRate (9600);
        identity.XsetIP232Param (3);
        identity.XsetIP232ID (0x1234);
        identity.XsetIP232IDType (7);
    }

    /** The service pointed at a fake bridge on loopback; deleted after each test. */
    class IP232Service : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE (bridge.isReady());
            // Sends the broadcasts to loopback, where the fake bridge listens. The settings are
            // applied before any test starts the server.
            settings.broadcastAddress = "127.0.0.1";
            settings.serialBridgeLocalPort = XFreePort::XpickFreeUdpPort();
            settings.serialBridgePort = bridge.getPort();
            service().setNetworkSettings (settings);
        }

        void TearDown() override
        {
            // Runs after the test body but before the fixture's members are destroyed, so the fake
            // bridge outlives the service.
            XIP232Service::deleteInstance();
        }

        static XIP232Service& service() { return XIP232Service::getInstance(); }

        /** Starts the server and, when asked, the thread, with a short loop step. */
        void start (bool withThread, int loopStep = 10)
        {
            service().setLoopStep (loopStep);
            service().createClient();
            // A failed ASSERT leaves this helper, not the calling test: the thread is then not
            // started, but the test goes on.
            ASSERT_TRUE (service().XstartService (nullptr));

            // Without the thread there are no periodic probes, so whatever reaches the bridge
            // comes from the test's own calls.
            if (withThread)
                service().startThread();
        }

        XFakeSerialBridge bridge { fromHex (sampleReplyHex) };
        ServiceNetworkSettings settings;
    };
}

//==============================================================================
TEST_F (IP232Service, IsOneObjectCreatedOnFirstUseWithItsNamedThread)
{
    auto& first = XIP232Service::getInstance();
    EXPECT_EQ (&first, &XIP232Service::getInstance());
    EXPECT_EQ (first.getThreadName(), "IP232 Network Service");
    EXPECT_FALSE (first.isThreadRunning());
    EXPECT_EQ (first.getServerPort(), 0) << "created with a server";
    EXPECT_EQ (first.getClient(), nullptr) << "created with a client";
    // The product is what matters: with twenty turns to a probe, ten seconds means a step of 500
    // ms.
    EXPECT_EQ (first.getLoopStep() * XIP232Service::turnsPerProbe, 10000) << "the probe period";

    XIP232Service::deleteInstance();
    // The state is checked and not the address, because a new object may be placed where the
    // deleted one was.
    auto& fresh = XIP232Service::getInstance();
    EXPECT_EQ (fresh.getServerPort(), 0);
    EXPECT_FALSE (fresh.isThreadRunning());
}

TEST_F (IP232Service, ProbesAtOnceThenEveryTwentyTurnsFromItsOwnPortToTheBridgesPort)
{
    // A step long enough that twenty turns stay well apart from forty even when a
    // loaded machine wakes the loop late on every turn.
    const int step = 50;
    start (true, step);
    ASSERT_TRUE (bridge.waitForCount (2, 5000));
    const auto received = bridge.getReceived();

    EXPECT_EQ (received[0].bytes, XFakeSerialBridge::probe());
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) received[0].bytes.data(), (int) received[0].bytes.size()),
               "0123456789012345678901234567890123456789");
    EXPECT_EQ (received[0].senderPort, settings.serialBridgeLocalPort) << "the probe left from another port";
    EXPECT_EQ (received[1].bytes, XFakeSerialBridge::probe());

    // Twenty turns of 50 ms make 1000 ms. The bounds are 750 and 1500, so a probe after forty
    // turns, at 2000 ms, would fail.
    const auto period = received[1].receivedAt - received[0].receivedAt;
    // Stamped as the fake reads them: a late read of the first shortens the period seen.
    EXPECT_GE (period, 15.0 * step);
    EXPECT_LT (period, 30.0 * step);

    // Probes have to leave through the server's socket, since the bridge answers to the port they
    // came from.
    EXPECT_EQ (service().getClient()->getNumConnections(), 0) << "the probe went through the client";
}

TEST_F (IP232Service, TheFirstProbeLeavesOnTheFirstTurnEvenWithTheFullStep)
{
    start (true, 500);
    // Read after the thread was started, so the delay measured can be a little shorter than the
    // real one, never longer for this reason.
    const auto started = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (bridge.waitForCount (1, 2000));
    // A loop that waited before probing would need about 500 ms, which the limit of 400 rules out.
    EXPECT_LT (bridge.getReceived()[0].receivedAt - started, 400.0) << "the first probe waited for a turn";

    // Longer than one step of 500 ms, so a probe on every turn would show up here.
    juce::Thread::sleep (600);
    EXPECT_EQ (bridge.getReceived().size(), 1u) << "a second probe came before ten seconds";
}

TEST_F (IP232Service, AReplyToTheProbesSourceReachesTheListeners)
{
    RecordingListener listener;
    service().XaddListener (&listener);
    start (true, 500);

    // Nothing is delivered by hand: the probe leaves the server's socket, the fake answers its
    // sender, and the server passes the answer to the service.
    ASSERT_TRUE (listener.waitForCount (1, 3000)) << "the bridge's directed reply was lost";
    const auto report = listener.get().front();
    EXPECT_EQ (report.deviceId, 0x001122334455u);
    EXPECT_EQ (report.ipText, "192.168.1.100");
    EXPECT_TRUE (report.online);

    // The thread still runs and the service lives until TearDown, so a listener on the stack must
    // be taken off before it is destroyed.
    service().XremoveListener (&listener);
}

TEST_F (IP232Service, TheServerSocketMayBroadcast)
{
    start (false);
    // The comparison with an optional also fails when the inspection gives no answer.
    EXPECT_EQ (XSocketInspection::allowsBroadcast (settings.serialBridgeLocalPort), std::optional<bool> (true));
}

TEST_F (IP232Service, DecodesEveryFieldOfAReply)
{
    RecordingListener listener;
    service().XaddListener (&listener);
    deliver (service(), fromHex (sampleReplyHex));

    ASSERT_EQ (listener.get().size(), 1u);
    const auto r = listener.get().front();
    EXPECT_TRUE (r.hadIdentity);
    EXPECT_TRUE (r.online);
    EXPECT_EQ (r.deviceId, 0x001122334455u);
    EXPECT_EQ (r.identityId, 0x001122334455u);
    // The version is one byte, 0x21: the high half is the 2, the low half the 1.
    EXPECT_EQ (r.version, "2.1");
    EXPECT_EQ (r.targetIpText, "10.0.0.5");
    // Multi-byte numbers come low byte first: A1 0F is 0x0FA1, or 4001, and 50 C3 below is 50000.
    EXPECT_EQ (r.targetPort, 4001);
    EXPECT_EQ (r.ipText, "192.168.1.100");
    EXPECT_EQ (r.devicePort, 50000);
    EXPECT_EQ (r.gateway, (Bytes4 { 192, 168, 1, 1 }));
    EXPECT_EQ (r.mode, 2);
    // Three bytes, low first: 00 C2 01 is 0x01C200, or 115200.
    EXPECT_EQ (r.baudRate, 115200u);
    EXPECT_EQ (r.param, 3);
    EXPECT_EQ (r.configId, 0x1234);
    EXPECT_EQ (r.configIdType, 7);
    EXPECT_EQ (r.mask, (Bytes4 { 255, 255, 255, 0 }));
    EXPECT_EQ (r.broadcastText, "192.168.1.255");

    service().XremoveListener (&listener);
}

TEST_F (IP232Service, ReadsEachReplyFieldFromItsPlace)
{
    // One patch to the sample reply: bytes overwrites it from offset on, and holds checks the
    // resulting report. A patch must end within the 35 bytes, as the copy below does not check.
    struct Case
    {
        const char* name;
        size_t offset;
        std::string bytes;
        std::function<bool (const Report&)> holds;
    };

    // The low half of the version byte is printed in decimal, so 0x1A reads 1.10. Addresses and
    // masks lie reversed, so 00 00 FF FF is 255.255.0.0.
    const Case cases[] = {
        { "byte 6 0x21 gives version 2.1", 6, "21", [] (const Report& r) { return r.version == "2.1"; } },
        { "byte 6 0x1A gives version 1.10", 6, "1A", [] (const Report& r) { return r.version == "1.10"; } },
        { "bytes 24-26 00 C2 01 give 115200 baud", 24, "00 C2 01", [] (const Report& r) { return r.baudRate == 115200; } },
        { "bytes 24-26 80 25 00 give 9600 baud", 24, "80 25 00", [] (const Report& r) { return r.baudRate == 9600; } },
        { "64 01 A8 C0 at 13-16 is 192.168.1.100", 13, "64 01 A8 C0", [] (const Report& r) { return r.ipText == "192.168.1.100"; } },
        { "0A 00 00 7F at 13-16 is 127.0.0.10", 13, "0A 00 00 7F", [] (const Report& r) { return r.ipText == "127.0.0.10"; } },
        { "MAC 00-11-22-33-44-55 is ID 0x001122334455", 0, "00 11 22 33 44 55",
          [] (const Report& r) { return r.deviceId == 0x001122334455u; } },
        { "MAC 02-00-00-00-00-FF is ID 0x0200000000FF", 0, "02 00 00 00 00 FF",
          [] (const Report& r) { return r.deviceId == 0x0200000000FFu; } },
        { "a mask of 255.255.0.0 gives the broadcast 192.168.255.255", 31, "00 00 FF FF",
          [] (const Report& r) { return r.broadcastText == "192.168.255.255" && r.mask == Bytes4 { 255, 255, 0, 0 }; } },
        { "the target port is little-endian", 11, "34 12", [] (const Report& r) { return r.targetPort == 0x1234; } },
    };

    for (const auto& c : cases)
    {
        // A new listener for each case, so exactly one report is expected each time.
        RecordingListener listener;
        service().XaddListener (&listener);

        auto reply = fromHex (sampleReplyHex);
        const auto patch = fromHex (c.bytes);
        std::copy (patch.begin(), patch.end(), reply.begin() + (std::ptrdiff_t) c.offset);
        deliver (service(), reply);

        // Removed before the ASSERT, which may leave the test and would otherwise leave the
        // service with a pointer to a dead listener.
        service().XremoveListener (&listener);
        ASSERT_EQ (listener.get().size(), 1u) << c.name;
        EXPECT_TRUE (c.holds (listener.get().front())) << c.name;
    }
}

TEST_F (IP232Service, RepliesThatDescribeNoBridgeAreDroppedWithOneLine)
{
    RecordingListener listener;
    service().XaddListener (&listener);
    // Starts the error log afresh, so that lines logged by earlier tests do not affect the single
    // line expected below.
    XUtility::XresetNetworkErrorLog();
    const XLogCapture log (1);

    const struct { const char* name; size_t offset; std::string bytes; } refused[] = {
        { "a broadcast MAC", 0, "FF FF FF FF FF FF" },
        { "a multicast MAC", 0, "01 00 5E 00 00 01" },
        { "a zero MAC", 0, "00 00 00 00 00 00" },
        { "a zero address", 13, "00 00 00 00" },
        { "a multicast address", 13, "01 00 00 E0" },
        { "a mask with a hole", 31, "00 FF 00 FF" },
        { "a zero mask", 31, "00 00 00 00" },
        { "a baud rate no serial port has", 24, "FF FF FF" },
    };

    for (const auto& c : refused)
    {
        auto reply = fromHex (sampleReplyHex);
        const auto patch = fromHex (c.bytes);
        std::copy (patch.begin(), patch.end(), reply.begin() + (std::ptrdiff_t) c.offset);
        deliver (service(), reply);
        EXPECT_TRUE (listener.get().empty()) << c.name;
    }

    // Random datagrams of a reply's size, as a flood would bring them.
    juce::Random random (115);

    for (int i = 0; i < 2000; ++i)
    {
        // Exactly a reply's size, so the noise is not turned away for its length and has to be
        // refused for its contents.
        Bytes noise ((size_t) XIP232Service::replySize);

        for (auto& byte : noise)
            byte = (juce::uint8) random.nextInt (256);

        deliver (service(), noise);
    }

    EXPECT_TRUE (listener.get().empty()) << listener.get().size() << " bridges made of noise";
    const auto messages = log.getMessages();
    // The eight spoiled replies and the 2000 random datagrams together may log this line just
    // once.
    EXPECT_EQ (std::count (messages.begin(), messages.end(),
                           juce::String ("XIP232Service->XudpMessageHandler: A reply that describes no serial bridge. Ignored")), 1)
        << messages.joinIntoString ("\n");

    // A good reply must still get through after the flood.
    deliver (service(), fromHex (sampleReplyHex));
    EXPECT_EQ (listener.get().size(), 1u);
    service().XremoveListener (&listener);
    XUtility::XresetNetworkErrorLog();
}

TEST_F (IP232Service, IgnoresDatagramsShorterThanAReplyAndReadsOnlyTheFirst35Bytes)
{
    RecordingListener listener;
    service().XaddListener (&listener);

    auto reply = fromHex (sampleReplyHex);
    // First 34 bytes, one short of a reply, then an empty datagram.
    deliver (service(), Bytes (reply.begin(), reply.end() - 1));
    deliver (service(), {});
    EXPECT_TRUE (listener.get().empty());

    // A length beyond the bytes held is cut to what is there.
    juce::MemoryBlock shortBlock (reply.data(), 20);
    juce::uint8 result = 0;
    service().XudpMessageHandler (shortBlock, 35, result);
    EXPECT_TRUE (listener.get().empty());

    // The extra byte comes right after the mask, the last field, so an unchanged mask shows that
    // it was not read.
    reply.push_back (0xEE);
    deliver (service(), reply);
    ASSERT_EQ (listener.get().size(), 1u);
    EXPECT_EQ (listener.get().front().mask, (Bytes4 { 255, 255, 255, 0 }));

    service().XremoveListener (&listener);
}

TEST_F (IP232Service, CallsListenersFromTheLastRegisteredToTheFirst)
{
    std::vector<std::string> order;
    RecordingListener first ("first", &order), second ("second", &order), third ("third", &order);

    service().XaddListener (&first);
    service().XaddListener (&second);
    service().XaddListener (&third);
    service().XaddListener (&second);   // already there
    service().XaddListener (nullptr);

    // Neither the repeated nor the null listener counts: had the second one moved to the end, it
    // would be called before the third.
    deliver (service(), fromHex (sampleReplyHex));
    EXPECT_EQ (order, (std::vector<std::string> { "third", "second", "first" }));

    order.clear();
    service().XremoveListener (&second);
    deliver (service(), fromHex (sampleReplyHex));
    EXPECT_EQ (order, (std::vector<std::string> { "third", "first" }));

    service().XremoveListener (&first);
    service().XremoveListener (&third);
}

TEST_F (IP232Service, SendsTheConfigurationThenAProbe100MillisecondsLater)
{
    start (false);
    XIP232DeviceID identity;
    fillConfiguration (identity);

    // The thread is not running, so the second datagram below can only come from this call.
    EXPECT_TRUE (service().XsendIP232Config (&identity));
    ASSERT_TRUE (bridge.waitForCount (2, 3000));
    const auto received = bridge.getReceived();
    const auto& config = received[0].bytes;

    // A reply's 35 bytes without the version byte but with a six-byte access code make 40. Fields
    // after the code lie five bytes later than in a reply: the address at 18 instead of 13, the
    // mask at 36 instead of 31.
    ASSERT_EQ (config.size(), 40u);
    EXPECT_EQ (toHex (config, 0, 6), "00 11 22 33 44 55") << "MAC";
    EXPECT_EQ (std::string (config.begin() + 6, config.begin() + 12), "738264") << "access code";
    EXPECT_EQ (toHex (config, 18, 4), "64 01 A8 C0") << "device address";
    EXPECT_EQ (toHex (config, 29, 4), "80 25 00 03") << "baud rate and line parameters";
    EXPECT_EQ (toHex (config, 36, 4), "00 FF FF FF") << "mask";
    EXPECT_EQ (toHex (config),
               "00 11 22 33 44 55 37 33 38 32 36 34 "
               "05 00 00 0A A1 0F 64 01 A8 C0 50 C3 01 01 A8 C0 02 80 25 00 03 "
               "34 12 07 00 FF FF FF");
    EXPECT_EQ (received[0].senderPort, settings.serialBridgeLocalPort);

    EXPECT_EQ (received[1].bytes, XFakeSerialBridge::probe());
    // Stamped as the fake reads them: a late read of the first shortens the gap seen.
    EXPECT_GE (received[1].receivedAt - received[0].receivedAt, 50.0);
    // Like the probes, the configuration leaves through the server's socket, which the sender port
    // above shows as well.
    EXPECT_EQ (service().getClient()->getNumConnections(), 0) << "the configuration went through the client";
}

TEST_F (IP232Service, TheConfigurationCarriesTheStoredAccessCode)
{
    XSettingsSandbox sandbox;
    ASSERT_TRUE (XSystemSettings::XgetSystemSettings().setSerialBridgeAccessCode ("Q7w!x2"));
    start (false);
    // Left unfilled, since only the code is looked at: bytes 6 to 11, after the MAC.
    XIP232DeviceID identity;

    EXPECT_TRUE (service().XsendIP232Config (&identity));
    ASSERT_TRUE (bridge.waitForCount (1, 3000));
    const auto config = bridge.getReceived()[0].bytes;
    ASSERT_EQ (config.size(), 40u);
    EXPECT_EQ (std::string (config.begin() + 6, config.begin() + 12), "Q7w!x2");
}

TEST_F (IP232Service, ConfigurationFailuresAreLoggedWithoutTheCodeOrTheDatagram)
{
    XSettingsSandbox sandbox;
    ASSERT_TRUE (XSystemSettings::XgetSystemSettings().setSerialBridgeAccessCode ("Q7w!x2"));
    XIP232DeviceID identity;
    fillConfiguration (identity);

    {
        // The inner scope ends this capture before the second one starts.
        XLogCapture capture (4);
        EXPECT_FALSE (service().XsendIP232Config (nullptr));
        // start() has not been called yet. A missing identity and a missing server log the same
        // line.
        EXPECT_FALSE (service().XsendIP232Config (&identity)) << "sent without a server";
        EXPECT_EQ (capture.getMessages(), (juce::StringArray { "XIP232Service->XsendIP232Config: Error sending UDP message to remote",
                                                               "XIP232Service->XsendIP232Config: Error sending UDP message to remote" }));
    }

    // Port 0 is refused by the platform.
    settings.serialBridgePort = 0;
    // The changed port has to be applied before the server is started.
    service().setNetworkSettings (settings);
    start (false);

    XLogCapture capture (4);
    EXPECT_FALSE (service().XsendIP232Config (&identity));
    EXPECT_TRUE (capture.hasMessage ("XIP232Service->XsendIP232Config: Error writing UDP message to remote"))
        << capture.getMessages().joinIntoString ("\n");

    // The code is looked for as text and as hex digits with and without spaces, so a dump of the
    // datagram would be noticed as well.
    for (const auto& line : capture.getLines())
    {
        EXPECT_FALSE (line.contains ("Q7w!x2")) << line;
        EXPECT_FALSE (line.containsIgnoreCase ("51 37 77 21")) << line;
        EXPECT_FALSE (line.containsIgnoreCase ("5137772178")) << line;
    }
}

TEST_F (IP232Service, ProbesNeedABoundServer)
{
    XLogCapture capture (1);
    // Without start() there is no server to send through, so the probe is refused before any
    // write.
    EXPECT_FALSE (service().xsendDiscoveryMessage());
    EXPECT_EQ (capture.getMessages(), juce::StringArray { "XIP232Service->xsendDiscoveryMessage: UDP Client not available. Send Aborted!" });

    settings.serialBridgePort = 0;
    service().setNetworkSettings (settings);
    // Now the server is bound and the write itself fails, which gives a different line from the
    // one above.
    start (false);

    XLogCapture afterStart (1);
    EXPECT_FALSE (service().xsendDiscoveryMessage());
    EXPECT_TRUE (afterStart.hasMessage ("XIP232Service->xsendDiscoveryMessage: Error writing UDP message to remote"))
        << afterStart.getMessages().joinIntoString ("\n");
}

TEST_F (IP232Service, StartFailsQuietlyWhenItsPortIsTaken)
{
    juce::DatagramSocket holder (false);
    // With reuse off the port is held for this socket alone, so the service cannot bind it as
    // well.
    holder.setEnablePortReuse (false);
    ASSERT_TRUE (holder.bindToPort (settings.serialBridgeLocalPort, "127.0.0.1"));

    // Called directly, because the start() helper asserts success. A server port of 0 afterwards
    // means that none is bound.
    EXPECT_FALSE (service().XstartService (nullptr));
    EXPECT_EQ (service().getServerPort(), 0);
}

TEST_F (IP232Service, StoppingEndsTheThreadsAndFreesThePort)
{
    start (true, 500);
    // The first probe shows that the loop has begun, so the stop below meets a running thread.
    ASSERT_TRUE (bridge.waitForCount (1, 2000));
    ASSERT_TRUE (service().isThreadRunning());
    ASSERT_NE (service().getClient(), nullptr);
    EXPECT_TRUE (service().getClient()->isRunning());
    EXPECT_EQ (service().getClient()->getDefaultLocalPort(), 1500);

    const auto before = juce::Time::getMillisecondCounterHiRes();
    service().stopService();
    // The loop's step is 500 ms here, so the limit allows for two steps and is far below the ten
    // seconds between probes.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - before, 1000.0) << "the loop did not notice the stop at once";

    EXPECT_FALSE (service().isThreadRunning());
    EXPECT_EQ (service().getServerPort(), 0);
    EXPECT_EQ (service().getClient(), nullptr);

    // With reuse off, this bind succeeds only if the service has let go of the port.
    juce::DatagramSocket probe (false);
    probe.setEnablePortReuse (false);
    EXPECT_TRUE (probe.bindToPort (settings.serialBridgeLocalPort)) << "the server's port is still held";
}

TEST_F (IP232Service, LogsTCPMessagesAndIgnoresTCPConnections)
{
    XLogCapture capture (4);
    juce::MemoryBlock message, reply;
    int replyLength = 0;
    juce::uint8 result = 0;

    // The connection pointers are null, so these handlers must not use them. The single line
    // expected below shows that they log nothing either.
    service().XtcpConnectionCreatedHandler (nullptr, 1500);
    service().XtcpConnectionRemovedHandler (nullptr, 1500);
    service().XtcpMessageHandler (1, message, 0, reply, replyLength, result);

    EXPECT_EQ (capture.getMessages(), juce::StringArray { "XIP232Service->XtcpMessageHandler: Do not expect TCP message received" });
}
