/*
 * Drives a discovery service with heartbeats, replies and client frames, and judges it by what it
 * reports, sends and logs. Most tests set flags on a device listener, hand a datagram or frame to
 * the service, and compare the shared log entry by entry, so the order of the reports is tested
 * along with their content. A fake device on the loopback interface records the frames sent to it
 * and gives the replies prepared beforehand. Fetches run on a worker, so those tests wait for a
 * count or a condition before they read the log, and tests with several steps clear it in between.
 * Listeners that a test declares itself are taken off the service before they go out of scope.
 */
#include "DravikServiceTestSupport.h"

#include "transport/rack/XDravikTables.h"

#include "foundation/XNetworkErrorLog.h"

#include "XLoopbackUdpPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

using namespace DravikServiceTest;

namespace
{
    Bytes heartBeat (const Segments& segments)
    {
        return XFakeRackDevice::textFrame ("HeartBeat", segments);
    }

    // Works on its own copy, so one base list can serve many cases. It changes each segment of
    // that name and adds none: a name missing from the list returns the list unchanged.
    Segments withValue (Segments segments, const juce::String& target, const juce::String& value)
    {
        for (auto& segment : segments)
            if (segment.first == target)
                segment.second = value;

        return segments;
    }

    /** A device-information reply of the fake device addressed to the computer. */
    Segments infoReply (int controlPort, int updatePort)
    {
        // The ports are written as given, without a check, so a test can name the fake device's
        // real port or an unusable one such as 0. The device is identified by its source MAC
        // alone, as no "/Sys/Mac" is given.
        return { { "/Int/SrcMac", deviceMac }, { "/Int/DestMac", ownMac }, { "/Sys/Ip", "127.0.0.1" },
                 { "/Sys/CtrlPort", juce::String (controlPort) }, { "/Sys/UpdatePort", juce::String (updatePort) } };
    }

    // Adds one device listener and one DSP listener to the started service. Both write to the same
    // log, which therefore shows the order of reports across them.
    class DravikDiscovery : public ServiceFixture
    {
    protected:
        void SetUp() override
        {
            // Every line is written: the tests look at each one.
            XUtility::XresetNetworkErrorLog (0);
            ServiceFixture::SetUp();
            start();
            // The fixture's listener is registered first. As the last registered is asked first,
            // its entries come behind those of listeners that a test adds.
            service().XaddDeviceServiceListener (&deviceListener);
            service().XaddDSPServiceListener (&dspListener);
        }

        void TearDown() override
        {
            // The listeners come off while the service is still there to be asked, so this
            // precedes the base class's tear-down.
            service().XremoveDeviceServiceListener (&deviceListener);
            service().XremoveDSPServiceListener (&dspListener);
            ServiceFixture::TearDown();
            // Takes back the setting of 0 made in SetUp(), so that it does not carry over to tests
            // outside this fixture.
            XUtility::XresetNetworkErrorLog();
        }

        // Names the port where the fake device really listens, so a fetch set off by this
        // heartbeat reaches that device.
        Segments deviceHeartBeat (int status = 0) const
        {
            return XFakeRackDevice::heartBeatSegments (deviceMac, "127.0.0.1", device.getPort(), status);
        }

        // The log entries expected for the fixture's device; tests join them with others into
        // whole expected logs.
        std::string hb() const       { return "HeartBeat " + DeviceListener::hex (deviceId); }
        std::string status (int value = 0) const { return "Status " + DeviceListener::hex (deviceId) + " " + std::to_string (value); }
    };
}

//==============================================================================
TEST_F (DravikDiscovery, HeartBeatsReachTheListenersOnlyWhenAddressedAndComplete)
{
    // The cases below pick segments by index and so depend on this order: 0 is the source, 1 the
    // destination, 2 the IP and 3 the control port.
    const auto base = XFakeRackDevice::heartBeatSegments (deviceMac, "127.0.0.1", 4000);

    struct Case
    {
        const char* name;
        Segments segments;
        bool reported;
        // Cases that leave this out expect the usual device. The zero MAC is the exception: it is
        // reported, under the key 0.
        juce::uint64 reportedAs = deviceId;    // the listeners judge the key
    };

    const Case cases[] = {
        { "to every computer", base, true },
        { "to this computer", withValue (base, "/Int/DestMac", ownMac), true },
        { "from this computer", withValue (base, "/Int/SrcMac", ownMac), false },
        { "to another computer", withValue (base, "/Int/DestMac", "02-00-00-00-00-09"), false },
        { "without a destination", { base[0], base[2], base[3], base[4] }, false },
        { "source after destination", { base[1], base[0], base[2], base[3], base[4] }, false },
        { "from an unparsable MAC", withValue (base, "/Int/SrcMac", "not a mac"), false },
        { "from the zero MAC", withValue (base, "/Int/SrcMac", "00-00-00-00-00-00"), true, 0 },
        { "control port 0", withValue (base, "/Sys/CtrlPort", "0"), false },
        { "empty IP", withValue (base, "/Sys/Ip", ""), false },
        { "no IP", { base[0], base[1], base[3], base[4] }, false },
        { "no control port", { base[0], base[1], base[2], base[4] }, false },
        // Where the computer connects: dotted IPv4 and ports 1-65535 only.
        { "IP as a host name", withValue (base, "/Sys/Ip", "rack.example"), false },
        { "IP number above 255", withValue (base, "/Sys/Ip", "192.168.1.300"), false },
        { "control port 65536", withValue (base, "/Sys/CtrlPort", "65536"), false },
        { "control port -80", withValue (base, "/Sys/CtrlPort", "-80"), false },
        { "control port 80x", withValue (base, "/Sys/CtrlPort", "80x"), false },
        { "control port 65535", withValue (base, "/Sys/CtrlPort", "65535"), true },
    };

    for (const auto& c : cases)
    {
        log.clear();
        // The log is read straight after this call, here and in other tests, so the checks rely on
        // the datagram having been handled when it returns.
        deliverDatagram (heartBeat (c.segments));

        if (c.reported)
        {
            // The whole log is compared, so an extra entry fails the case as surely as a missing
            // one or a status ahead of its heartbeat.
            const auto key = DeviceListener::hex (c.reportedAs);
            EXPECT_EQ (log.get(), (std::vector<std::string> { "HeartBeat " + key, "Status " + key + " 0" })) << c.name;
        }
        else
        {
            EXPECT_TRUE (log.get().empty()) << c.name;
        }
    }
}

// Numbers in a heartbeat's address are read as decimal and written out again without padding or
// sign.
TEST_F (DravikDiscovery, TheAddressGivenToListenersIsWrittenAfreshFromItsFourNumbers)
{
    // Neither form may reach a connect as it stands: one reads as octal there, the other as a name.
    deviceListener.setAnnounce = true;

    const std::pair<const char*, const char*> cases[] = {
        { "127.000.000.001", "127.0.0.1" }, { "127.-0.0.1", "127.0.0.1" }, { "010.099.100.255", "10.99.100.255" }
    };

    for (const auto& [sent, written] : cases)
    {
        log.clear();
        deliverDatagram (heartBeat (withValue (deviceHeartBeat(), "/Sys/Ip", sent)));

        // The network data is reported between the heartbeat and its status. Only the address is
        // rewritten from what was sent; gateway, mask and DHCP come from the same heartbeat.
        EXPECT_EQ (log.get(), (std::vector<std::string> {
                                  hb(), "NetworkInfo " + DeviceListener::hex (deviceId) + " DVK-4800 " + written
                                            + " 127.0.0.254 255.0.0.0 0",
                                  status() })) << sent;
    }
}

TEST_F (DravikDiscovery, ASkippedHeartBeatReportsNothingMore)
{
    // Skipping is set together with the two other requests to show that it outranks both.
    deviceListener.setSkip = true;
    deviceListener.setAnnounce = true;
    deviceListener.setFetch = true;
    deliverDatagram (heartBeat (deviceHeartBeat()));

    // The status is missing too: after a skip, the heartbeat entry is all that remains.
    EXPECT_EQ (log.get(), std::vector<std::string> { hb() });
    EXPECT_TRUE (device.getFrames().empty()) << "information was fetched for a skipped heartbeat";
}

TEST_F (DravikDiscovery, EveryListenerIsAskedLastRegisteredFirstAndAnyMaySetAFlag)
{
    // The second argument is put in front of the listener's entries, which tells these two apart
    // from the fixture's own listener.
    DeviceListener first (log, "first"), second (log, "second");
    second.setSkip = true;
    service().XaddDeviceServiceListener (&first);
    service().XaddDeviceServiceListener (&second);
    // Neither a repeated registration nor a null pointer may change the list. A second place for
    // "first" would show as an additional entry, or as a different order, in the log below.
    service().XaddDeviceServiceListener (&first);     // already there
    service().XaddDeviceServiceListener (nullptr);

    deliverDatagram (heartBeat (deviceHeartBeat (7)));
    // "second" asks for the skip and is asked first, yet the other two still hear the heartbeat.
    // The flag takes effect after the round, which is why no status 7 follows.
    EXPECT_EQ (log.get(), (std::vector<std::string> { "second:" + hb(), "first:" + hb(), hb() }));

    log.clear();
    service().XremoveDeviceServiceListener (&second);
    deliverDatagram (heartBeat (deviceHeartBeat (7)));
    // Without the skipping listener the statuses return. All listeners hear the heartbeat before
    // the first of them hears the status, so the entries come in two rounds.
    EXPECT_EQ (log.get(), (std::vector<std::string> { "first:" + hb(), hb(), "first:" + status (7), status (7) }));

    // This listener is a local object, and the service holds a pointer to it until it is removed.
    service().XremoveDeviceServiceListener (&first);
}

TEST_F (DravikDiscovery, AnnouncingPassesTheHeartBeatsNetworkData)
{
    deviceListener.setAnnounce = true;
    // A negative status shows that the number reaches the listeners with its sign.
    auto segments = deviceHeartBeat (-3);
    segments = withValue (segments, "/Sys/Dhcp", "1");
    deliverDatagram (heartBeat (segments));

    // The last number of the network entry is the DHCP value, set to 1 above; the heartbeat sends
    // 0 unless changed.
    EXPECT_EQ (log.get(), (std::vector<std::string> {
                              hb(), "NetworkInfo " + DeviceListener::hex (deviceId) + " DVK-4800 127.0.0.1 127.0.0.254 255.0.0.0 1",
                              status (-3) }));
    // Announcing uses what the heartbeat carries, so nothing is asked of the device.
    EXPECT_TRUE (device.getFrames().empty());
}

// Follows one fetch from the heartbeat through the request's exact bytes and the reported reply to
// the update connection that the reply leads to.
TEST_F (DravikDiscovery, FetchingSendsThePreparedRequestAndReportsTheReply)
{
    // The fake device gives its one listening port as both control and update port, so both
    // connections arrive there and are counted together.
    device.setStandingReply ("DevInfo", XFakeRackDevice::textFrame ("DevInfo", infoReply (device.getPort(), device.getPort())));
    deviceListener.setFetch = true;
    deliverDatagram (heartBeat (deviceHeartBeat()));

    // The heartbeat's status comes at once; the fetch follows on a worker of its own.
    ASSERT_TRUE (log.waitForCount (3));
    const auto requests = framesWithWord ("DevInfo");
    ASSERT_EQ (requests.size(), 1u);
    // Shows the framing of text values: 1B opens the frame, a 00 closes each value, a semicolon
    // parts the segments and 0D ends the frame. The destination is the zero MAC, although the
    // device's own is known from the heartbeat.
    EXPECT_EQ (toHex (requests[0]), "1B " + toHex (textBytes ("DevInfo /Int/SrcMac:02-00-00-00-00-01")) + " 00 "
                                         + toHex (textBytes (";/Int/DestMac:00-00-00-00-00-00")) + " 00 0D");

    const auto port = std::to_string (device.getPort());
    EXPECT_EQ (log.get(), (std::vector<std::string> {
                              hb(), status(),
                              "InfoReceived " + DeviceListener::hex (deviceId) + " reply 127.0.0.1 ctrl " + port + " update " + port }));

    // The update connection opened with a keep-alive, nobody having subscribed anything. The fetch's
    // worker opens it after reporting the reply.
    EXPECT_TRUE (waitUntil ([&] { return service().getUpdateClient()->XhasConnection (deviceId, "127.0.0.1", device.getPort()); }));
    EXPECT_TRUE (waitUntil ([&] { return device.getAcceptedCount() == 2 && framesWithWord ("KeepAlive").size() >= 3; }))
        << "control and update connection, a keep-alive at the start of each and the one that opened the update connection";
    // The fixture's DSP listener names no targets, so there is nothing to subscribe and a
    // keep-alive takes the place of the request.
    EXPECT_TRUE (framesWithWord ("Subscribe").empty());
    // A frame without segments keeps the space behind its command word.
    EXPECT_EQ (framesWithWord ("KeepAlive")[0], textBytes ("\x1B" "KeepAlive \r"));
}

// Targets of all DSP listeners are gathered into one request, sent once when the update connection
// is opened.
TEST_F (DravikDiscovery, TheUpdateConnectionOpensWithOneSubscribeOfTheListenersTargets)
{
    DSPListener second (log, { "/Dev/Mute", "/DSP/Gain/1/2/3/4/5" });
    DSPListener third (log, { "/Dev/Flash" });
    // Leaves just the two listeners with targets, so the request below is made of theirs alone.
    service().XremoveDSPServiceListener (&dspListener);
    service().XaddDSPServiceListener (&second);
    service().XaddDSPServiceListener (&third);

    const auto reply = XFakeRackDevice::textFrame ("DevInfo", infoReply (device.getPort(), device.getPort()));
    XDravikStringMessage parsed;
    ASSERT_TRUE (parsed.XinterpretMessageBuffer (reply.data(), (int) reply.size()));
    // The reply is handed over directly, without heartbeat or worker, so the connection can be
    // checked for on the very next line.
    EXPECT_TRUE (service().xhandleDeviceInfoReplyMessage (parsed));
    // False means that nothing was opened or sent, because the connection made for the reply is
    // still there.
    EXPECT_FALSE (service().xcheckAndCreateUpdateTCPConnection (deviceId, "127.0.0.1", device.getPort()))
        << "a second call found the connection and still sent";

    ASSERT_TRUE (waitUntil ([&] { return ! framesWithWord ("Subscribe").empty(); }));
    // The markers travel behind whatever was sent before them. Once they have arrived, a second
    // Subscribe would have arrived too, so the count of one below can be relied on.
    ASSERT_TRUE (sendMarkersBehindEverythingSent());
    const auto subscribes = framesWithWord ("Subscribe");
    ASSERT_EQ (subscribes.size(), 1u);
    // Each target is sent with an empty value behind its colon. Listeners go from the last to the
    // first, but the targets of one listener keep their own order.
    EXPECT_EQ (subscribes[0], textBytes ("\x1BSubscribe /Dev/Flash:;/Dev/Mute:;/DSP/Gain/1/2/3/4/5:\r"))
        << "the last registered listener's targets come first";

    service().XremoveDSPServiceListener (&second);
    service().XremoveDSPServiceListener (&third);
}

// Looks at three traces of a refused reply: no report to the listeners, no update connection, and
// no connection accepted by the device.
TEST_F (DravikDiscovery, AReplyWithoutAUsablePortOrAddressReportsNothingAndOpensNothing)
{
    const auto controlPort = juce::String (device.getPort());

    struct Case
    {
        const char* name;
        Segments segments;
    };

    const Case cases[] = {
        { "no update port", { { "/Int/SrcMac", deviceMac }, { "/Int/DestMac", ownMac }, { "/Sys/Ip", "127.0.0.1" },
                              { "/Sys/CtrlPort", controlPort } } },
        { "update port 0", withValue (infoReply (device.getPort(), 0), "/Sys/UpdatePort", "0") },
        { "update port 70000", withValue (infoReply (device.getPort(), 0), "/Sys/UpdatePort", "70000") },
        { "no control port", { { "/Int/SrcMac", deviceMac }, { "/Int/DestMac", ownMac }, { "/Sys/Ip", "127.0.0.1" },
                               { "/Sys/UpdatePort", controlPort } } },
        { "address as a name", withValue (infoReply (device.getPort(), device.getPort()), "/Sys/Ip", "localhost") },
        { "to another computer", withValue (infoReply (device.getPort(), device.getPort()), "/Int/DestMac", "02-00-00-00-00-09") },
        { "not addressed", { { "/Int/SrcMac", deviceMac }, { "/Sys/Ip", "127.0.0.1" }, { "/Sys/CtrlPort", controlPort },
                             { "/Sys/UpdatePort", controlPort } } },
        { "from this computer", withValue (infoReply (device.getPort(), device.getPort()), "/Int/SrcMac", ownMac) },
    };

    for (const auto& c : cases)
    {
        log.clear();
        XDravikStringMessage reply;
        const auto bytes = XFakeRackDevice::textFrame ("DevInfo", c.segments);
        ASSERT_TRUE (reply.XinterpretMessageBuffer (bytes.data(), (int) bytes.size())) << c.name;

        // The result is true for these refused replies as well, so it does not tell whether a
        // reply was taken. The log and the connection check do.
        EXPECT_TRUE (service().xhandleDeviceInfoReplyMessage (reply)) << c.name;
        EXPECT_TRUE (log.get().empty()) << c.name;
        EXPECT_FALSE (service().getUpdateClient()->XhasConnection (deviceId, "127.0.0.1", device.getPort())) << c.name;
    }

    // Counted over all the cases together: the ports and the address lead to the fake device in
    // several of them, and still no connection reached it.
    EXPECT_EQ (device.getAcceptedCount(), 0);
}

// Sends a reply with nearly every field filled and compares the identity's full text, so a value
// stored in the wrong field shows up.
TEST_F (DravikDiscovery, TheReplyFillsTheRackIdentity)
{
    // The source MAC differs from "/Sys/Mac" on purpose, to show which one gives the ID. The last
    // three segments must leave no trace: a card ID that is not a number, an unknown name, and a
    // second gateway out of range, which may not replace the valid first one.
    const Segments segments = {
        { "/Int/SrcMac", "00-1D-C1-00-00-01" }, { "/Int/DestMac", ownMac }, { "/Sys/Ip", "127.0.0.1" },
        { "/Sys/Gateway", "127.0.0.254" }, { "/Sys/Subnet", "255.255.0.0" }, { "/Sys/Dhcp", "1" },
        { "/Sys/CtrlPort", "19150" }, { "/Sys/UpdatePort", "19151" }, { "/Sys/Mac", deviceMac },
        { "/Sys/Version", "3.2.1" }, { "/Sys/Dante1/Mac", "00-1D-C1-0D-00-01" }, { "/Sys/Dante2/Mac", "00-1D-C1-0D-00-02" },
        { "/Sys/TimeZone", "CET-1CEST" }, { "/Sys/NTPEnable", "1" }, { "/Sys/DNSIp", "127.0.0.53" },
        { "/Dev/Model", "DVK-4800" }, { "/Dev/Name", "Stage left" }, { "/Dev/Password", "Secret-77" },
        { "/Dev/CardID/Dante", "12" }, { "/Dev/CardID/1", "101" }, { "/Dev/CardID/24", "-5" },
        { "/Dev/MainBoardVersion", "1.0.4" }, { "/Dev/CardVersion/24", "2.2" }, { "/Dev/SamplingRate", "96000" },
        { "/Dev/CardID/2", "abc" }, { "/Dev/Unknown", "x" }, { "/Sys/Gateway", "999.1.1.1" },
    };

    XDravikStringMessage reply;
    // The command is "Ok" here and "DevInfo" in other tests; the handler takes the fields from
    // either.
    const auto bytes = XFakeRackDevice::textFrame ("Ok", segments);
    ASSERT_TRUE (reply.XinterpretMessageBuffer (bytes.data(), (int) bytes.size()));

    XLogCapture capture (4);
    EXPECT_TRUE (service().xhandleDeviceInfoReplyMessage (reply));

    ASSERT_EQ (log.get().size(), 1u);
    EXPECT_EQ (log.get()[0], "InfoReceived " + DeviceListener::hex (deviceId) + " reply 127.0.0.1 ctrl 19150 update 19151")
        << "the device ID comes from /Sys/Mac";
    EXPECT_EQ (deviceListener.lastIdentityText,
               "ID=001DC100002A\nMAC=00-1D-C1-00-00-2A\nIP=127.0.0.1\nGATEWAY=127.0.0.254\nSUBNET_MASK=255.255.0.0\n"
               "BROADCAST=127.0.255.255\nDHCP=1\nCONTROL_PORT=19150\nUPDATE_PORT=19151\nVERSION=3.2.1\n"
               "DANTE_MAC_1=00-1D-C1-0D-00-01\nDANTE_MAC_2=00-1D-C1-0D-00-02\nTIMEZONE=CET-1CEST\nNTP=1\n"
               "DNS_IP=127.0.0.53\nMODEL_NAME=DVK-4800\nNAME=Stage left\nPASSWORD0=Secret-77\nCARD_DANTE=12\n"
               "MAIN_VER=1.0.4\nSAMPLING_RATE=96000\nCARD_1=101 \nCARD_24=-5 2.2");

    // The password belongs in the identity, where it was just expected as PASSWORD0, but must not
    // appear in a captured log line.
    for (const auto& line : capture.getLines())
        EXPECT_FALSE (line.contains ("Secret-77")) << line;
}

// Goes through three kinds of failure: no connection, a reply that can't be understood, and a
// reply that does not end. Listeners get the same report for all three.
TEST_F (DravikDiscovery, AFailedFetchIsReportedAfterTheStatus)
{
    XRefusingTcpPort refusing;
    ASSERT_GT (refusing.getPort(), 0);

    struct Case
    {
        const char* name;
        int controlPort;
        Bytes reply;
    };

    // The first case needs no reply, as nothing accepts the connection. In the last the message ID
    // opens with "<" and is not closed, so the requester goes on waiting for the rest.
    const Case cases[] = {
        { "connection refused", refusing.getPort(), {} },
        { "reply without a known command", device.getPort(), XFakeRackDevice::frame ("Bogus", "/Sys/Ip:1") },
        { "reply with an unclosed message ID", device.getPort(), XFakeRackDevice::frame ("DevInfo", "<17/Sys/Ip:1") },
    };

    deviceListener.setFetch = true;

    // An unclosed reply ends only at the contact's total time: shorter here
    // than the waits below, so that a slow run still sees the failure.
    auto settingsNow = service().getNetworkSettings();
    settingsNow.firstContactTimeoutMilliseconds = 1000;
    service().setNetworkSettings (settingsNow);

    for (const auto& c : cases)
    {
        log.clear();
        device.setStandingReply ("DevInfo", c.reply);
        // An open control connection keeps a heartbeat from starting a fetch, so the one left by
        // the case before has to be gone first.
        ASSERT_TRUE (tickUntilRetired (*service().getControlClient())) << c.name;

        XLogCapture capture (1);
        deliverDatagram (heartBeat (withValue (deviceHeartBeat (5), "/Sys/CtrlPort", juce::String (c.controlPort))));

        // The fetch runs on a worker: its failure may come before or after the status.
        EXPECT_TRUE (log.waitForCount (3)) << c.name;
        auto entries = log.get();
        // Puts the entries behind the heartbeat into a fixed order: "InfoRequestFailed" sorts
        // ahead of "Status" whichever came first. The heartbeat is left out of the sorting, so its
        // place at the front is still tested.
        std::sort (entries.begin() + 1, entries.end());
        // The failure report carries the heartbeat's address, gateway, mask and DHCP value, as
        // there is no reply to take them from.
        EXPECT_EQ (entries, (std::vector<std::string> {
                               hb(), "InfoRequestFailed " + DeviceListener::hex (deviceId) + " 127.0.0.1:" + std::to_string (c.controlPort)
                                   + " 127.0.0.254 255.0.0.0 0",
                               status (5) })) << c.name;
        // A listener's report does not replace the log line; a failed fetch has to leave both.
        EXPECT_TRUE (capture.hasMessage ("XDravikService::xhandleHeartBeatMessage: Error getting device info from device")) << c.name;
    }
}

// Guards the thread that receives heartbeats: a fetch may wait for its peer, but handling the next
// heartbeat may not.
TEST_F (DravikDiscovery, HeartBeatsNamingPeersThatNeverAnswerHoldNoReceivingThread)
{
    // The fake device accepts and stays silent on "DevInfo"; a hundred devices name it.
    deviceListener.setFetch = true;
    const auto before = juce::Time::getMillisecondCounterHiRes();

    for (int n = 0; n < 100; ++n)
    {
        // Makes a device of its own for each n, with the number as two hex digits: 10 gives 0A and
        // the last one, 99, gives 63.
        const auto mac = "02-DF-00-00-00-" + juce::String::toHexString (n).paddedLeft ('0', 2).toUpperCase();
        deliverDatagram (heartBeat (XFakeRackDevice::heartBeatSegments (mac, "127.0.0.1", device.getPort())));
    }

    // Had each heartbeat waited out the time-out of 1 s, the hundred would have taken 100 s, far
    // beyond this bound.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - before, 2000.0) << "a heartbeat waited for a fetch";
    const auto entries = log.get();
    EXPECT_EQ (std::count_if (entries.begin(), entries.end(), [] (const std::string& e) { return e.rfind ("Status", 0) == 0; }), 100)
        << "every heartbeat's status came at once";
    // All hundred heartbeats name the same address and port, so their fetches fall together into
    // one pending contact at most.
    EXPECT_LE (service().getNumFirstContactsPending(), 1) << "one fetch per endpoint at a time";

    // The one fetch gives up after the first-contact time-out (1 s here), not the 55 s of other requests.
    EXPECT_TRUE (waitUntil ([&] { return service().getNumFirstContactsPending() == 0; }, 5000));
}

namespace
{
    /** Loopback TCP peers that answer whatever they are sent with one byte a
        second (an ESC, then letters), never a whole frame: each holds a
        request to it as long as the requester lets it. Records how long each
        connection lasted until the requester closed it. */
    class TricklingPeers
    {
    public:
        explicit TricklingPeers (int count)
        {
            for (int i = 0; i < count; ++i)
            {
                // The address leaves its port at 0, so the system picks a free one for each peer;
                // getsockname() then reads back which one it was.
                const int handle = ::socket (AF_INET, SOCK_STREAM, 0);
                sockaddr_in address {};
                address.sin_family = AF_INET;
                address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
                socklen_t length = sizeof (address);

                if (handle < 0 || ::bind (handle, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0
                     || ::listen (handle, 8) != 0
                     || ::getsockname (handle, reinterpret_cast<sockaddr*> (&address), &length) != 0)
                    return;

                listeners.push_back (handle);
                ports.push_back (ntohs (address.sin_port));
            }

            // Started after the last listener has been added, as run() reads that list without a
            // lock. A failure above returns before this line, which is why the destructor asks
            // whether the thread can be joined.
            thread = std::thread ([this] { run(); });
        }

        ~TricklingPeers()
        {
            // The thread is stopped and joined before a socket is closed, because run() polls
            // these handles and changes the list of connections. It sees the flag once its current
            // round is over; a wait in poll() ends after 20 ms at the latest.
            stopping = true;

            if (thread.joinable())
                thread.join();

            for (auto& c : connections)
                ::close (c.handle);

            for (auto handle : listeners)
                ::close (handle);
        }

        bool isReady() const noexcept          { return ! ports.empty(); }
        int getPort (int index) const          { return ports[(size_t) index]; }

        /** The time each connection closed by its requester lasted, in milliseconds. */
        std::vector<double> getClosedDurations() const
        {
            // The worker may be adding a duration at this moment, so the caller gets a copy made
            // under the lock.
            const std::lock_guard<std::mutex> guard (mutex);
            return closedDurations;
        }

        int getAcceptedCount() const           { return accepted.load(); }

    private:
        // Created from a handle and a time alone; the other members start at their defaults. A
        // nextByteAt of 0 means that nothing has been received yet, so no byte is due.
        struct Connection
        {
            int handle;
            double acceptedAt, nextByteAt = 0.0;
            bool asked = false;
            int sent = 0;
        };

        static double now()                    { return juce::Time::getMillisecondCounterHiRes(); }

        // Each round waits for events, accepts new connections, reads or closes the existing ones,
        // and then sends the bytes that have fallen due.
        void run()
        {
            while (! stopping)
            {
                // Rebuilt in each round with the listeners first and the connections behind them.
                // The loops below find their socket by this position.
                std::vector<pollfd> polled;

                for (auto handle : listeners)
                    polled.push_back ({ handle, POLLIN, 0 });

                for (auto& c : connections)
                    polled.push_back ({ c.handle, POLLIN, 0 });

                ::poll (polled.data(), (nfds_t) polled.size(), 20);

                for (size_t i = 0; i < listeners.size(); ++i)
                    if ((polled[i].revents & POLLIN) != 0)
                        if (const int handle = ::accept (listeners[i], nullptr, nullptr); handle >= 0)
                        {
                            // Appended behind the connections that were polled, so their indexes
                            // stay right. The new one has no poll result yet and is first looked
                            // at in the next round.
                            connections.push_back ({ handle, now() });
                            ++accepted;
                        }

                for (size_t i = listeners.size(); i < polled.size(); ++i)
                {
                    // With 64 listeners, entry 64 of the polled list is connection 0. The loop
                    // ends at the polled size, which leaves out connections accepted in this
                    // round.
                    auto& c = connections[i - listeners.size()];

                    if ((polled[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                        continue;

                    juce::uint8 buffer[256];

                    // Data means that the requester is still there. No bytes, or an error, counts
                    // as the end of the connection and leads to the part below; MSG_DONTWAIT keeps
                    // one socket from holding up the others.
                    if (::recv (c.handle, buffer, sizeof (buffer), MSG_DONTWAIT) > 0)
                    {
                        c.asked = true;

                        // Only the first data received sets the clock. Later requests do not move
                        // it, so the bytes keep their pace of one a second.
                        if (c.nextByteAt == 0.0)
                            c.nextByteAt = now();

                        continue;
                    }

                    // Held for the rest of this pass because the test thread may be copying the
                    // durations. The other members touched here belong to the worker alone.
                    const std::lock_guard<std::mutex> guard (mutex);
                    closedDurations.push_back (now() - c.acceptedAt);
                    ::close (c.handle);
                    // Only marked here and erased after the loop: erasing at once would shift the
                    // later connections away from their poll results.
                    c.handle = -1;
                }

                connections.erase (std::remove_if (connections.begin(), connections.end(),
                                                   [] (const Connection& c) { return c.handle < 0; }),
                                   connections.end());

                for (auto& c : connections)
                {
                    if (! c.asked || now() < c.nextByteAt)
                        continue;

                    // The first byte opens a frame and the rest are the letter A, so the closing
                    // 0D does not come. MSG_NOSIGNAL keeps a send to a requester that has just
                    // gone from ending the test program with SIGPIPE.
                    const juce::uint8 byte = c.sent++ == 0 ? 0x1B : 0x41;
                    ::send (c.handle, &byte, 1, MSG_NOSIGNAL);
                    // Counts on from the planned time instead of the present one, so delays do not
                    // add up: a request read at 5000 ms gets bytes due at 5000, 6000 and 7000.
                    c.nextByteAt += 1000.0;
                }
            }
        }

        std::vector<int> listeners, ports;
        std::vector<Connection> connections;
        // Mutable because a const getter has to lock it.
        mutable std::mutex mutex;
        std::vector<double> closedDurations;
        std::atomic<int> accepted { 0 };
        std::atomic<bool> stopping { false };
        std::thread thread;
    };
}

// Tests two limits at once: slow peers claimed by one host may not use up what other hosts need,
// and steady single bytes may not extend a contact beyond its total time.
TEST_F (DravikDiscovery, PeersAnsweringAByteASecondDelayNoGenuineDeviceAndHoldAContactNoLongerThanItsTimeOut)
{
    auto settingsNow = service().getNetworkSettings();
    settingsNow.firstContactTimeoutMilliseconds = 3000;
    service().setNetworkSettings (settingsNow);
    deviceListener.setFetch = true;

    // 64 forged heartbeats from one host, each naming a new device at a peer that trickles.
    TricklingPeers trickling (64);
    ASSERT_TRUE (trickling.isReady());

    for (int n = 0; n < 64; ++n)
    {
        const auto mac = "02-AB-00-00-00-" + juce::String::toHexString (n).paddedLeft ('0', 2).toUpperCase();
        deliverDatagram (heartBeat (XFakeRackDevice::heartBeatSegments (mac, "127.0.0.1", trickling.getPort (n))),
                         "127.0.0.9");
    }

    // Makes sure that at least one slow contact is really under way before the genuine devices
    // report; otherwise they might have nothing to compete with.
    ASSERT_TRUE (waitUntil ([&] { return trickling.getAcceptedCount() > 0; }));

    // Five genuine new devices report from their own host meanwhile.
    std::vector<std::unique_ptr<XFakeRackDevice>> genuine;
    std::vector<std::string> expected;
    const auto started = juce::Time::getMillisecondCounterHiRes();

    for (int n = 0; n < 5; ++n)
    {
        const auto mac = "02-CD-00-00-00-0" + juce::String (n);
        auto made = std::make_unique<XFakeRackDevice>();
        ASSERT_TRUE (made->isListening());
        // The reply has to name the MAC that the heartbeat named, since a reply for another device
        // is not taken.
        made->setStandingReply ("DevInfo", XFakeRackDevice::textFrame ("DevInfo",
            withValue (infoReply (made->getPort(), made->getPort()), "/Int/SrcMac", mac)));
        deliverDatagram (heartBeat (XFakeRackDevice::heartBeatSegments (mac, "127.0.0.1", made->getPort())), "127.0.0.1");
        // The ID is the MAC read as one number: 02-CD-00-00-00-03 becomes 0x02CD00000003. Just
        // this beginning is compared, as the rest of the entry depends on the port.
        expected.push_back ("InfoReceived " + DeviceListener::hex (0x02CD00000000ull + (juce::uint64) n));
        genuine.push_back (std::move (made));
    }

    const auto received = [&]
    {
        int count = 0;

        // rfind() with position 0 finds a match only at the start of the entry, so heartbeat and
        // status entries of the same devices are not counted.
        for (const auto& entry : log.get())
            for (const auto& start : expected)
                count += entry.rfind (start, 0) == 0 ? 1 : 0;

        return count;
    };

    // The wait is far longer than the limit tested next, so a device that is merely late is
    // reported as too slow and not as missing.
    ASSERT_TRUE (waitUntil ([&] { return received() == 5; }, 20000));
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 3000.0) << "a genuine device waited for the trickling peers";

    // A contact with a trickling peer ends at its time-out, not at twice it (or never).
    ASSERT_TRUE (waitUntil ([&] { return ! trickling.getClosedDurations().empty(); }, 10000));
    // The limit lies between one time-out of 3000 ms and two of 6000 ms, with room for a slow run.
    EXPECT_LT (trickling.getClosedDurations().front(), 4500.0);
}

// A heartbeat alone does not move a known device. The service first tries the known place, and
// asks the claimed one only if the known place is silent.
TEST_F (DravikDiscovery, AKnownDeviceIsMovedOnlyWhenItNoLongerAnswersWhereItIsKnown)
{
    // The device is known at its old place; a heartbeat puts it where the fake device listens.
    XFakeRackDevice oldPlace;
    ASSERT_TRUE (oldPlace.isListening());
    // The old place answers a keep-alive as well as an information request, so it counts as alive
    // however it is approached.
    oldPlace.setStandingReply ("KeepAlive", XFakeRackDevice::frame ("KeepAlive"));
    oldPlace.setStandingReply ("DevInfo", XFakeRackDevice::textFrame ("DevInfo", infoReply (oldPlace.getPort(), oldPlace.getPort())));
    device.setStandingReply ("DevInfo", XFakeRackDevice::textFrame ("DevInfo", infoReply (device.getPort(), device.getPort())));
    deviceListener.setKnownEndpoint ("127.0.0.1", oldPlace.getPort());
    deviceListener.setFetch = true;
    XLogCapture capture (2);

    deliverDatagram (heartBeat (deviceHeartBeat()));
    // Both conditions are needed: the number of pending contacts is also 0 before the check has
    // begun, and a frame at the old place proves that it did begin.
    ASSERT_TRUE (waitUntil ([&] { return ! oldPlace.getFrames().empty() && service().getNumFirstContactsPending() == 0; }));
    EXPECT_EQ (log.get(), (std::vector<std::string> { hb(), status() })) << "taken while it answers at its old place";
    EXPECT_TRUE (framesWithWord ("DevInfo").empty()) << "the claimed place was asked";
    EXPECT_TRUE (capture.hasMessage ("XDravikService::confirmMove: Device 001DC100002A reported at 127.0.0.1:"
                                     + juce::String (device.getPort()) + " still answers at 127.0.0.1:"
                                     + juce::String (oldPlace.getPort()) + ". Report ignored"));

    // The old place gone, the device confirms its new one there, once the
    // claims of the device may be tested again.
    XRefusingTcpPort gone;
    deviceListener.setKnownEndpoint ("127.0.0.1", gone.getPort());
    // Claims for one device are tested only after a certain spacing. Moving the service's clock on
    // by that much allows the second test at once, without a real wait.
    const auto later = juce::Time::getMillisecondCounterHiRes() + DevicePlaces::testSpacingMilliseconds;
    service().setPlacesClock ([later] { return (juce::int64) later; });
    log.clear();
    deliverDatagram (heartBeat (deviceHeartBeat()));
    ASSERT_TRUE (log.waitForCount (3));

    // The fetch runs on a worker: its report may come before the heartbeat's status or after it.
    const auto entries = log.get();
    const auto confirmed = "InfoReceived " + DeviceListener::hex (deviceId) + " reply 127.0.0.1 ctrl " + std::to_string (device.getPort());
    // Counted, not looked up by position, because the worker's report has no fixed place in the
    // log. The count also rules out a second report.
    EXPECT_EQ (std::count_if (entries.begin(), entries.end(), [&] (const std::string& e) { return e.rfind (confirmed, 0) == 0; }), 1)
        << ::testing::PrintToString (entries);
    EXPECT_TRUE (capture.hasMessage ("XDravikService::confirmMove: Device 001DC100002A moved from 127.0.0.1:"
                                     + juce::String (gone.getPort()) + " to 127.0.0.1:" + juce::String (device.getPort())));
}

// The sender's address has to match the address that the heartbeat names, or the claim is dropped
// before either place is asked.
TEST_F (DravikDiscovery, AKnownDeviceIsMovedOnlyByAHeartbeatFromItsNewAddress)
{
    // Known at a place that no longer answers; the fake device would confirm the new one.
    device.setStandingReply ("DevInfo", XFakeRackDevice::textFrame ("DevInfo", infoReply (device.getPort(), device.getPort())));
    XRefusingTcpPort gone;
    // The known place refuses connections and the claimed one would confirm the device. The
    // sender's address is thus the one thing left that can have the first heartbeat refused.
    deviceListener.setKnownEndpoint ("127.0.0.1", gone.getPort());
    deviceListener.setFetch = true;
    XLogCapture capture (1);

    // Through the service's own UDP server, from another host of the network.
    XLoopbackUdpPeer forger ("127.0.0.9"), own;
    ASSERT_TRUE (forger.isReady() && own.isReady());
    ASSERT_TRUE (forger.send (service().getServerPort(), heartBeat (deviceHeartBeat())));
    const auto ignored = "XDravikService::judgeClaim: Device 001DC100002A known at 127.0.0.1:"
                         + juce::String (gone.getPort()) + " reported at 127.0.0.1:" + juce::String (device.getPort())
                         + " by a datagram from 127.0.0.9. Report ignored";
    ASSERT_TRUE (waitUntil ([&] { return capture.hasMessage (ignored); }, 5000))
        << capture.getMessages().joinIntoString ("\n");
    EXPECT_TRUE (framesWithWord ("DevInfo").empty()) << "a forged heartbeat made the service ask";

    // The same heartbeat from the address it names moves the device (the
    // forged one's status, reported after its fetch was queued, in first).
    ASSERT_TRUE (log.waitForCount (2));
    // Nothing of the refused heartbeat may still be running when the log is cleared, or its
    // entries could be counted with those of the accepted one.
    ASSERT_TRUE (waitUntil ([&] { return service().getNumFirstContactsPending() == 0; }));
    EXPECT_EQ (log.get(), (std::vector<std::string> { hb(), status() }));
    log.clear();
    ASSERT_TRUE (own.send (service().getServerPort(), heartBeat (deviceHeartBeat())));
    ASSERT_TRUE (log.waitForCount (3));
    EXPECT_EQ (log.get()[2].rfind ("InfoReceived " + DeviceListener::hex (deviceId), 0), 0u) << log.get()[2];
}

// A late failure must not overwrite what has been learned since: the failure report carries the
// claiming host's network settings, which a listener could take for the device's own.
TEST_F (DravikDiscovery, AReadAtAnotherHostsPeerThatFailsAfterTheDeviceAnsweredElsewhereReportsNoFailure)
{
    // Another host claims the device, naming a peer of its own that never answers.
    XFakeRackDevice silent;
    ASSERT_TRUE (silent.isListening());
    deviceListener.setFetch = true;
    deliverDatagram (heartBeat (XFakeRackDevice::heartBeatSegments (deviceMac, "127.0.0.1", silent.getPort())), "127.0.0.9");

    // While that read waits, the device answers where it is.
    ASSERT_TRUE (silent.waitForFrames (1));
    deviceListener.setKnownEndpoint ("127.0.0.1", device.getPort());
    // The silent peer sends nothing, so the read ends by its time-out. Only then would a failure
    // have been reported.
    ASSERT_TRUE (waitUntil ([&] { return service().getNumFirstContactsPending() == 0; }));

    // Heartbeat and status entries are allowed here; only an entry that begins as a failure breaks
    // the rule.
    for (const auto& entry : log.get())
        EXPECT_NE (entry.rfind ("InfoRequestFailed", 0), 0u) << "the device took the other host's settings: " << entry;
}

// An answered fetch goes on to open the update connection, and that attempt may hang. Here six of
// them hang while another device's report is timed.
TEST_F (DravikDiscovery, DevicesWhoseUpdatePortsNeverTakeTheConnectionHoldUpNoOtherDevice)
{
    // Peers on hosts of their own answer as devices, naming update ports where connection attempts are dropped.
    constexpr int answering = 6;
    std::vector<std::unique_ptr<XFakeRackDevice>> peers;
    std::vector<std::unique_ptr<XUnacceptingTcpPort>> updatePorts;
    deviceListener.setFetch = true;

    for (int n = 0; n < answering; ++n)
    {
        const auto mac = "02-DD-00-00-00-0" + juce::String (n);
        peers.push_back (std::make_unique<XFakeRackDevice>());
        updatePorts.push_back (std::make_unique<XUnacceptingTcpPort>());
        ASSERT_TRUE (peers.back()->isListening());
        ASSERT_GT (updatePorts.back()->getPort(), 0);
        peers.back()->setStandingReply ("DevInfo", XFakeRackDevice::textFrame ("DevInfo",
            { { "/Int/SrcMac", mac }, { "/Int/DestMac", ownMac }, { "/Sys/Ip", "127.0.0.1" },
              { "/Sys/CtrlPort", juce::String (peers.back()->getPort()) },
              { "/Sys/UpdatePort", juce::String (updatePorts.back()->getPort()) } }));
        deliverDatagram (heartBeat (XFakeRackDevice::heartBeatSegments (mac, "127.0.0.1", peers.back()->getPort())),
                         "127.0.0." + juce::String (20 + n));
    }

    // Each peer has received a frame by now, so the slow devices are being dealt with before the
    // genuine one reports.
    ASSERT_TRUE (waitUntil ([&] { return std::all_of (peers.begin(), peers.end(), [] (const auto& p) { return ! p->getFrames().empty(); }); }));

    // A genuine device reporting meanwhile is read at once.
    device.setStandingReply ("DevInfo", XFakeRackDevice::textFrame ("DevInfo", infoReply (device.getPort(), device.getPort())));
    const auto started = juce::Time::getMillisecondCounterHiRes();
    deliverDatagram (heartBeat (deviceHeartBeat()));
    const auto received = "InfoReceived " + DeviceListener::hex (deviceId);

    ASSERT_TRUE (waitUntil ([&]
    {
        const auto entries = log.get();
        return std::any_of (entries.begin(), entries.end(), [&] (const std::string& e) { return e.rfind (received, 0) == 0; });
    }, 10000));
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 2500.0) << "the device waited for the others' update ports";
}

// The device asked and the device named in the reply must be the same, or a peer could answer for
// someone else's ID.
TEST_F (DravikDiscovery, AReplyNamingAnotherDeviceIsNotTaken)
{
    device.setStandingReply ("DevInfo", XFakeRackDevice::textFrame ("DevInfo",
        withValue (infoReply (device.getPort(), device.getPort()), "/Int/SrcMac", "00-1D-C1-00-00-99")));
    deviceListener.setFetch = true;
    deliverDatagram (heartBeat (deviceHeartBeat()));

    ASSERT_TRUE (log.waitForCount (3));
    // The mismatch is reported as a failed fetch of the device that was asked.
    EXPECT_EQ (log.get()[2].rfind ("InfoRequestFailed", 0), 0u) << log.get()[2];
    // Looks under the ID that the reply named, since a connection made from that reply would be
    // kept there.
    EXPECT_FALSE (service().getUpdateClient()->XhasConnection (0x001DC1000099ull, "127.0.0.1", device.getPort()));
}

TEST_F (DravikDiscovery, NothingIsFetchedWhileAControlConnectionIsOpen)
{
    device.setStandingReply ("Set", XFakeRackDevice::frame ("Ok"));
    XDravikDeviceID identity;
    fillDevice (identity);
    // The mute command opens a control connection, which stays open behind it. That connection is
    // what holds back the fetch, although the listener asks for one.
    ASSERT_TRUE (service().XsetDeviceMute (&identity, true));

    deviceListener.setFetch = true;
    deliverDatagram (heartBeat (deviceHeartBeat()));

    EXPECT_EQ (log.get(), (std::vector<std::string> { hb(), status() }));
    EXPECT_TRUE (framesWithWord ("DevInfo").empty());
}

TEST_F (DravikDiscovery, HeartBeatsOverTheNetworkLeadToAFetch)
{
    device.setStandingReply ("DevInfo", XFakeRackDevice::textFrame ("DevInfo", infoReply (device.getPort(), device.getPort())));
    deviceListener.setFetch = true;

    // Sent by the fake device to the service's UDP port, so receiving is tested too, which the
    // tests that hand datagrams over directly leave out.
    ASSERT_TRUE (device.sendHeartBeat (service().getServerPort(), deviceMac));
    ASSERT_TRUE (log.waitForCount (3));
    EXPECT_EQ (log.get()[2].rfind ("InfoReceived " + DeviceListener::hex (deviceId), 0), 0u) << log.get()[2];
    EXPECT_EQ (framesWithWord ("DevInfo").size(), 1u);
}

//==============================================================================
TEST_F (DravikDiscovery, AKeepAliveFromTheControlPortWithoutBitFiveOpensTheUpdateConnection)
{
    struct Case
    {
        const char* name;
        int status;
        bool fromControlPort;
        bool opens;
    };

    // Bit five has the value 32. Only the low byte counts: 256 leaves 0 and opens the connection,
    // while 288 is 256 + 32, leaves 32 and does not.
    const Case cases[] = {
        { "status 0 from the control port", 0, true, true },
        { "status 32 from the control port", 32, true, false },
        { "status 256 counts by its low byte", 256, true, true },
        { "status 288 counts by its low byte", 288, true, false },
        { "status 0 from another port", 0, false, false },
    };

    const auto updatePort = device.getPort();

    for (const auto& c : cases)
    {
        auto current = settings;
        // Sets which sender port counts as the control port. The frames below come from 19150 or,
        // as a contrast, from 19151.
        current.rackKeepAlivePort = 19150;
        service().setNetworkSettings (current);

        const auto frame = XFakeRackDevice::frame ("KeepAlive", "/Sys/UpdatePort:" + juce::String (updatePort)
                                                                     + ";/Sys/Status:" + juce::String (c.status));
        deliverFrame (frame, c.fromControlPort ? 19150 : 19151);

        EXPECT_EQ (service().getUpdateClient()->XhasConnection (deviceId, "127.0.0.1", updatePort), c.opens) << c.name;

        // The update connection has to be gone before the next case, or a case that expects none
        // would find the one left here.
        ASSERT_TRUE (tickUntilRetired (*service().getUpdateClient())) << c.name;
    }
}

TEST_F (DravikDiscovery, AnUpdateReachesTheDeviceListenersOnceThenEachValueInOrder)
{
    // Names no targets and still receives all values: targets decide what is subscribed, not what
    // is passed on.
    DSPListener second (log);
    service().XaddDSPServiceListener (&second);

    deliverFrame (XFakeRackDevice::frame ("Update", "/DSP/Gain/1/2/3/4/5:-12;/Dev/Mute:;/Dev/Flash:1"), 7000);

    // Listeners get a hash of the target instead of its text. It is made unsigned before printing,
    // as the signed 64-bit result may be negative and would read differently.
    const auto key = [] (const char* target) { return std::to_string ((juce::uint64) juce::String (target).hashCode64()); };
    const auto id = DeviceListener::hex (deviceId);
    // The pairs come from the two DSP listeners: both get one value before either gets the next.
    // An empty value is passed on like any other.
    EXPECT_EQ (log.get(), (std::vector<std::string> {
                              "UpdateReceived " + id,
                              "Data " + id + " " + key ("/DSP/Gain/1/2/3/4/5") + " '-12'",
                              "Data " + id + " " + key ("/DSP/Gain/1/2/3/4/5") + " '-12'",
                              "Data " + id + " " + key ("/Dev/Mute") + " ''",
                              "Data " + id + " " + key ("/Dev/Mute") + " ''",
                              "Data " + id + " " + key ("/Dev/Flash") + " '1'",
                              "Data " + id + " " + key ("/Dev/Flash") + " '1'" }));

    log.clear();
    // The semicolon inside the name is kept, because a text value ends at its 00 byte and not at
    // the next separator.
    deliverFrame (XFakeRackDevice::textFrame ("UpdateStr", { { "/Dev/Name", "Stage; left" } }), 7000);
    EXPECT_EQ (log.get(), (std::vector<std::string> { "UpdateReceived " + id,
                                                      "Data " + id + " " + key ("/Dev/Name") + " 'Stage; left'",
                                                      "Data " + id + " " + key ("/Dev/Name") + " 'Stage; left'" }));

    service().XremoveDSPServiceListener (&second);
}

TEST_F (DravikDiscovery, OtherClientFramesAreLoggedAndDropped)
{
    XLogCapture capture (1);
    deliverFrame (XFakeRackDevice::frame ("Ok", "/Dev/Mute:1"), 7000);
    deliverFrame (textBytes ("\x1BNonsense\r"), 7000);
    // A keep-alive is a valid command, but this one does not come from the control port. It is
    // dropped without a message, hence two messages for three frames.
    deliverFrame (XFakeRackDevice::frame ("KeepAlive", "/Sys/UpdatePort:1;/Sys/Status:0"), 7000);

    EXPECT_EQ (capture.getMessages(), (juce::StringArray {
                                          "XDravikService->XdravikMessageHandler: Error Invalid message command detected. Command:1",
                                          "XDravikService->XdravikMessageHandler: Invalid command. Skipping message" }));
    EXPECT_TRUE (log.get().empty());
}

//==============================================================================
TEST_F (DravikDiscovery, AUdpTestRequestGetsABroadcastResponse)
{
    // The request goes through the network because the answer does too: the fake device has to
    // receive it as a datagram of its own.
    ASSERT_TRUE (device.sendDatagram (service().getServerPort(),
                                      XFakeRackDevice::textFrame ("Run", { { "/Int/SrcMac", deviceMac },
                                                                           { "/Int/DestMac", ownMac },
                                                                           { "/Int/UdpTest", "1" } })));

    const auto response = device.receiveDatagram (5000);
    // Source and destination change places: the answer is sent as a broadcast but names the device
    // that asked.
    EXPECT_EQ (response, XFakeRackDevice::textFrame ("Run", { { "/Int/SrcMac", ownMac }, { "/Int/DestMac", deviceMac },
                                                              { "/Int/UdpTestResp", "1" } }));
}

TEST_F (DravikDiscovery, AUdpTestResponseIsReportedAndOwnRequestsAreNotAnswered)
{
    deliverDatagram (XFakeRackDevice::textFrame ("Run", { { "/Int/SrcMac", deviceMac }, { "/Int/DestMac", ownMac },
                                                          { "/Int/UdpTestResp", "1" } }));
    EXPECT_EQ (log.get(), std::vector<std::string> { "UdpTestResponse " + DeviceListener::hex (deviceId) });

    // The source is the computer's own MAC, as when it hears its own broadcast. Answering would
    // mean talking to itself.
    deliverDatagram (XFakeRackDevice::textFrame ("Run", { { "/Int/SrcMac", ownMac }, { "/Int/DestMac", deviceMac },
                                                          { "/Int/UdpTest", "1" } }));
    // That nothing was sent can only be shown by listening for a while, here 300 ms.
    EXPECT_TRUE (collectDatagrams (300).empty()) << "the computer answered its own request";
}

// A reset is reported once. One addressed elsewhere is an error before that, and it does not use
// up the single report.
TEST_F (DravikDiscovery, OnlyTheFirstAcceptedResetReachesAControlListener)
{
    ControlListener control (log);
    service().addControlCommandListener (&control);

    const auto reset = [] (const juce::String& destination)
    {
        return XFakeRackDevice::textFrame ("Reset", { { "/Int/SrcMac", deviceMac }, { "/Int/DestMac", destination } });
    };

    {
        // In a block of its own so that this capture ends here and its expected error is not found
        // by the one below.
        XLogCapture capture (1);
        deliverDatagram (reset ("02-00-00-00-00-09"));
        EXPECT_EQ (capture.getMessages(), juce::StringArray { "XDravikService->XudpMessageHandler: Error processing UDP device reset message" });
        EXPECT_TRUE (log.get().empty());
    }

    XLogCapture capture (1);
    deliverDatagram (reset (ownMac));
    deliverDatagram (reset ("00-00-00-00-00-00"));
    // The same datagram caused an error above. After an accepted reset it passes without one, so
    // the later ones are ignored before their address is judged.
    deliverDatagram (reset ("02-00-00-00-00-09"));

    EXPECT_EQ (log.get(), std::vector<std::string> { "Reset" });
    EXPECT_TRUE (capture.getMessages().isEmpty()) << "a reset after the first accepted one failed";

    service().removeControlCommandListener (&control);
}

TEST_F (DravikDiscovery, ANetworkSettingRequestPassesItsAddressesInNetworkOrder)
{
    ControlListener control (log);
    service().addControlCommandListener (&control);

    Segments request = { { "/Int/SrcMac", deviceMac }, { "/Int/DestMac", ownMac }, { "/Sys/Ip", "192.168.1.10" },
                         { "/Sys/Gateway", "192.168.1.1" }, { "/Sys/Subnet", "255.255.255.0" }, { "/Sys/Dhcp", "0" },
                         { "/Sys/DNSIp", "8.8.4.4" } };

    deliverDatagram (XFakeRackDevice::textFrame ("SetEthernet", request));
    // Sends just source, destination and IP, to show what the missing fields become: zero
    // addresses, and DHCP on.
    deliverDatagram (XFakeRackDevice::textFrame ("SetEthernet", { request[0], request[1], request[2] }));

    EXPECT_EQ (log.get(), (std::vector<std::string> { "SetEthernet C0 A8 01 0A / C0 A8 01 01 / FF FF FF 00 / 0 / 08 08 04 04",
                                                      "SetEthernet C0 A8 01 0A / 00 00 00 00 / 00 00 00 00 / 1 / 00 00 00 00" }))
        << "a missing DHCP segment counts as on";

    service().removeControlCommandListener (&control);
}

// One bad field makes the whole request fail, with one log line and no call to the listener, even
// where the other fields are valid.
TEST_F (DravikDiscovery, ANetworkSettingRequestWithABadAddressOrNotForThisComputerFails)
{
    ControlListener control (log);
    service().addControlCommandListener (&control);

    struct Case
    {
        const char* name;
        Segments segments;
    };

    const Case cases[] = {
        { "IP 192.168.1.300", { { "/Int/SrcMac", deviceMac }, { "/Int/DestMac", ownMac }, { "/Sys/Ip", "192.168.1.300" } } },
        { "DNS as a name", { { "/Int/SrcMac", deviceMac }, { "/Int/DestMac", ownMac }, { "/Sys/DNSIp", "dns.example" } } },
        { "to another computer", { { "/Int/SrcMac", deviceMac }, { "/Int/DestMac", "02-00-00-00-00-09" } } },
        { "without a sender", { { "/Int/DestMac", ownMac }, { "/Sys/Ip", "192.168.1.10" } } },
        { "from this computer", { { "/Int/SrcMac", ownMac }, { "/Int/DestMac", ownMac } } },
    };

    for (const auto& c : cases)
    {
        XLogCapture capture (1);
        deliverDatagram (XFakeRackDevice::textFrame ("SetEthernet", c.segments));
        EXPECT_EQ (capture.getMessages(),
                   juce::StringArray { "XDravikService->XudpMessageHandler: Error processing UDP device ethernet setup message" })
            << c.name;
    }

    // Checked once for all cases, as the log is not cleared between them.
    EXPECT_TRUE (log.get().empty());
    service().removeControlCommandListener (&control);
}

TEST_F (DravikDiscovery, OtherDatagramsAreLoggedAndDropped)
{
    XLogCapture capture (1);
    deliverDatagram (XFakeRackDevice::frame ("KeepAlive"));
    // A known word, but the frame has no end mark, so it counts as invalid, just like the empty
    // datagram that follows.
    deliverDatagram (textBytes ("\x1BHeartBeat"));
    deliverDatagram ({});

    // The first message differs because "KeepAlive" is understood but not expected over UDP; the
    // others are not understood at all.
    EXPECT_EQ (capture.getMessages(), (juce::StringArray {
                                          "XDravikService->XudpMessageHandler: Unexpected Message Command for UDP:3",
                                          "XDravikService->XudpMessageHandler: Invalid command. Skipping message",
                                          "XDravikService->XudpMessageHandler: Invalid command. Skipping message" }));
    EXPECT_TRUE (log.get().empty());
}

TEST_F (DravikDiscovery, ABurstOfTwoThousandHeartbeatsIsHeardWhole)
{
    // A whole site powering up at once: every device's heartbeat within a few milliseconds.
    constexpr int devices = 2000;
    // Built beforehand, so that the sending loop does nothing but send and the datagrams arrive as
    // closely together as possible.
    std::vector<Bytes> burst;

    for (int n = 0; n < devices; ++n)
    {
        // The number is split over the last two bytes of the MAC, as one byte ends at 255: 300
        // gives 01-2C and the last one, 1999, gives 07-CF.
        const auto mac = "02-EE-00-00-" + juce::String::toHexString ((n >> 8) & 0xFF).paddedLeft ('0', 2).toUpperCase()
                         + "-" + juce::String::toHexString (n & 0xFF).paddedLeft ('0', 2).toUpperCase();
        burst.push_back (heartBeat (XFakeRackDevice::heartBeatSegments (mac, "127.0.0.1", device.getPort())));
    }

    XLoopbackUdpPeer site;
    ASSERT_TRUE (site.isReady());

    for (const auto& datagram : burst)
        ASSERT_TRUE (site.send (service().getServerPort(), datagram));

    const auto heard = [&]
    {
        const auto entries = log.get();
        // Counts the heartbeat entries alone, as the log holds the status entries too. No fetch is
        // asked for here, so the burst tests receiving and nothing else.
        return std::count_if (entries.begin(), entries.end(), [] (const std::string& e) { return e.rfind ("HeartBeat", 0) == 0; });
    };

    EXPECT_TRUE (waitUntil ([&] { return heard() == devices; }, 20000)) << heard() << " of " << devices << " heard";
}
