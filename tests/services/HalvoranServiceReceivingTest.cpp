/*
 * Hands frames to the started service, mostly through deliver, and checks the result code, the
 * listener calls and the logged lines. Frames are sorted by sender and payload type: CPU commands
 * reach device listeners, values reach DSP listeners, and frames from the own MAC are dropped
 * first. Device information can set off more work, since a claim that a device has moved is tested
 * over TCP on another thread before it is reported; those tests wait for a log entry or line. The
 * address a device is listed at comes from the listener's knownAddress, which the tests set by
 * hand, and a new report does not change it.
 */
#include "HalvoranServiceTestSupport.h"

#include "XDeviceHosts.h"
#include "XLogCapture.h"
#include "foundation/XAddressConversions.h"
#include "foundation/XNetworkErrorLog.h"

#include <array>
#include <optional>

using namespace HalvoranServiceTest;

namespace
{
    using Device = XFakeCompactDevice;

    constexpr juce::uint8 handled = XHalvoranService::handled;

    class HalvoranServiceReceiving : public ServiceFixture
    {
    protected:
        void SetUp() override
        {
            ServiceFixture::SetUp();
            // The maker has to be in place before the service starts to receive, and it must not
            // outlive the base fixture's clean-up; an optional lets it begin and end inside SetUp
            // and TearDown instead of with the object.
            maker.emplace();
            ASSERT_TRUE (start());
        }

        void TearDown() override
        {
            // Released in the reverse order of SetUp, while the base fixture is still whole.
            maker.reset();
            ServiceFixture::TearDown();
        }

        /** Write records "P<i>" with module ID 0x8000 + i and value 100 + i. */
        static std::vector<Bytes> records (int count)
        {
            std::vector<Bytes> result;

            // Record 1 is "P1" with module ID 0x8001 and value 101, and is logged as "P1 1 0001 0
            // 0 1" because the top bit is taken off. The index shows up in name, ID and value, so
            // a mixed-up record is noticed.
            for (int i = 0; i < count; ++i)
                result.push_back (Device::writeRecord (Device::addressRecord ("P" + std::to_string (i), 1,
                                                                             (juce::uint16) (0x8000 + i), 0, 0, 1),
                                                       (juce::uint32) (100 + i)));

            return result;
        }

        std::optional<ScopedParameterMaker> maker;
    };
}

//==============================================================================
TEST_F (HalvoranServiceReceiving, CPUFramesReachTheirListenerSlotOrAreRefused)
{
    // A null logLine is a check too: it means the frame must leave no line at all.
    struct Case
    {
        const char* name;
        Bytes frame;
        juce::uint8 result;
        std::vector<std::string> calls;
        const char* logLine;
    };

    const auto key = hex (deviceKey);
    auto shortFrame = device.cpuFrame (0x8000);
    // One byte short of the 18 a frame needs before its payload type can be asked for.
    shortFrame.resize (17);

    // A result code in the frame other than 0 gives 128, a frame that is too short or of unknown
    // type 130, and an unknown command 131. Several known commands are handled without any
    // listener call. The own heartbeat is the same command as the first row and differs only in
    // its sender.
    const Case cases[] = {
        { "heart beat", device.cpuFrame (0x8000, 0, 0x0101), handled, { "HeartBeat " + key + " 0101" }, nullptr },
        { "own heart beat", Device::frame (ownMac, Device::broadcastID, 1, 0, { 0x80, 0x00, 0, 0, 0x01, 0x01 }),
          handled, {}, nullptr },
        { "result code 20", device.cpuFrame (0x8000, 0, 0x0101, 20), 128, {}, nullptr },
        { "PC data", device.frame (3, Bytes (50, 0x33)), handled, {}, nullptr },
        { "fewer than 18 bytes", shortFrame, 130, {}, "XHalvoranMessage->XgetPayloadType: Message length too short 17" },
        { "payload type 7", device.frame (7, Bytes (6, 0)), 130, {}, nullptr },
        { "unexpected command", device.cpuFrame (0x1234), 131, {},
          "XHalvoranService->xhandleUDPCPUMessage: Unexpected CPU command received :0x1234" },
        { "values changed", device.cpuFrame (0x8002), handled, { "ValuesChanged " + key }, nullptr },
        { "read request", device.cpuFrame (0x8035), handled, { "ReadRequest " + key }, nullptr },
        { "UDP test reply", device.cpuFrame (0x8037), handled, { "UdpTestReply " + key }, nullptr },
        { "preset recalled", device.cpuFrame (50), handled, {}, nullptr },
        { "acknowledged", device.cpuFrame (0x8001), handled, {}, nullptr },
        { "preset recall answered", device.cpuFrame (0x8032), handled, {}, nullptr },
    };

    for (const auto& c : cases)
    {
        log.clear();
        // Lines of one kind are logged only a limited number of times, so each case starts the
        // count again; otherwise an earlier case could use up the line a later one expects.
        XUtility::XresetNetworkErrorLog();
        // Has to exist before the frame is delivered, since it must catch the lines written during
        // the call.
        XLogCapture capture (1);

        EXPECT_EQ (deliver (c.frame), c.result) << c.name;
        EXPECT_EQ (log.get(), c.calls) << c.name;

        if (c.logLine != nullptr)
        {
            EXPECT_TRUE (capture.hasMessage (c.logLine)) << c.name << "\n" << capture.getMessages().joinIntoString ("\n");
        }
        else
        {
            EXPECT_TRUE (capture.getMessages().isEmpty()) << c.name << "\n" << capture.getMessages().joinIntoString ("\n");
        }
    }
}

TEST_F (HalvoranServiceReceiving, AFrameFromTheOwnMacIsDroppedWhateverItCarries)
{
    XLogCapture capture (4);

    // Too short even to hold a payload type: dropped before anyone looks.
    auto shortOwn = Device::frame (ownMac, Device::broadcastID, 1, 0, {});
    // Twelve bytes still include the sender MAC at bytes 5 to 10, which is all that is needed to
    // recognise the own frame.
    shortOwn.resize (12);
    EXPECT_EQ (deliver (shortOwn), handled);

    // Payload type 9 from another sender would be refused; from the own MAC it counts as handled
    // and leaves no line.
    EXPECT_EQ (deliver (Device::frame (ownMac, Device::broadcastID, 9, 0, {})), handled);
    EXPECT_TRUE (log.get().empty());
    EXPECT_TRUE (capture.getMessages().isEmpty()) << capture.getMessages().joinIntoString ("\n");
}

TEST_F (HalvoranServiceReceiving, ListenersAreCalledFromTheLastRegisteredToTheFirst)
{
    DeviceListener second (log, "second"), third (log, "third");
    service().XaddDeviceServiceListener (&second);
    service().XaddDeviceServiceListener (&third);
    // Registering a listener again neither adds a second call nor moves it: third is still called
    // first below. A null listener is ignored.
    service().XaddDeviceServiceListener (&second);
    service().XaddDeviceServiceListener (nullptr);

    deliver (device.cpuFrame (0x8002));
    // Removal between two frames shows in the very next one, and the remaining listeners keep
    // their order.
    service().XremoveDeviceServiceListener (&third);
    deliver (device.cpuFrame (0x8035));

    const auto key = hex (deviceKey);
    const std::vector<std::string> expected {
        "third:ValuesChanged " + key, "second:ValuesChanged " + key, "ValuesChanged " + key,
        "second:ReadRequest " + key, "ReadRequest " + key
    };
    EXPECT_EQ (log.get(), expected);

    // The listener is local to this test, so it has to leave the service before it is destroyed;
    // third has already been removed.
    service().XremoveDeviceServiceListener (&second);
}

//==============================================================================
TEST_F (HalvoranServiceReceiving, DeviceInformationThatNamesItsSenderIsPassedOn)
{
    EXPECT_EQ (deliver (device.deviceInfoFrame ("Stage left")), handled);

    const auto key = hex (deviceKey);
    // The information is reported first, and only then is the listener given its turn to ask for a
    // confirmation.
    EXPECT_EQ (log.get(), (std::vector<std::string> { "Info " + key + " online id " + key + " 'Stage left' 127.0.0.1",
                                                      "ConfirmationTurn " + key }));
    EXPECT_TRUE (nothingReachedTheDeviceOverTcp()) << "tested without a listener asking";
}

TEST_F (HalvoranServiceReceiving, ADeviceWaitingToBeConfirmedIsTestedWhereItsInformationSaysAndReportedAgainOnceItAnswers)
{
    const auto key = hex (deviceKey);
    const auto reported = "Info " + key + " online id " + key + " 'Stage left' 127.0.0.1";
    constexpr juce::uint16 tcpTestCommand = 54;
    deviceListener.wantsConfirmation = true;

    // It answers its test: its information comes again, from the service's own thread.
    EXPECT_EQ (deliver (device.deviceInfoFrame ("Stage left")), handled);
    // The third entry comes from another thread, so it has to be waited for; the first two are
    // written while deliver runs.
    ASSERT_TRUE (log.waitForCount (3));
    EXPECT_EQ (log.get(), (std::vector<std::string> { reported, "ConfirmationTurn " + key, reported }));

    const auto frames = device.getTcpFrames();
    ASSERT_EQ (frames.size(), 1u);
    // The command stands at bytes 19 and 20, high byte first. A single frame shows that one test
    // was enough.
    EXPECT_EQ ((frames[0][19] << 8) | frames[0][20], tcpTestCommand);

    // A device that does not answer is reported once.
    log.clear();
    device.switchTcpOff();
    EXPECT_EQ (deliver (device.deviceInfoFrame ("Stage left")), handled);
    // An unanswered test adds no entry to wait for, so its end is seen in the number of pending
    // first contacts falling to 0.
    ASSERT_TRUE (waitUntil ([] { return service().getNumFirstContactsPending() == 0; }));
    EXPECT_EQ (log.get(), (std::vector<std::string> { reported, "ConfirmationTurn " + key }));

    // A listed device is not the listener's to confirm.
    log.clear();
    deviceListener.knownAddress = "127.0.0.1";
    EXPECT_EQ (deliver (device.deviceInfoFrame ("Stage left")), handled);
    // With a known address there is not even a confirmation turn, although the listener still
    // wants one.
    EXPECT_EQ (log.get(), std::vector<std::string> { reported });
}

namespace
{
    /** The information frame of the device with the MAC, sent by it, naming the address. */
    Bytes informationOf (const Device& sender, const Device::Mac& mac, std::array<juce::uint8, 4> ip)
    {
        Device::DeviceInfo info;
        info.mac = mac;
        info.name = "Stage left";
        info.ip = ip;
        auto frame = sender.deviceInfoFrame (info);
        // The frame was built with the sender's own MAC, so bytes 5 to 10 are overwritten to match
        // the MAC inside the information; two different ones would get it dropped. The checksum
        // comes last because it has to cover the change.
        std::copy (mac.begin(), mac.end(), frame.begin() + 5);
        frame[3] = Device::checksum (frame);
        return frame;
    }

    /** A heartbeat of the device with the MAC. */
    Bytes heartBeatOf (const Device::Mac& mac)
    {
        // The last two payload bytes are the sequence, so these heartbeats are logged as 0000.
        return Device::frame (mac, Device::broadcastID, 1, 0, { 0x80, 0x00, 0, 0, 0, 0 });
    }

    juce::String hexOf (const Device::Mac& mac)
    {
        // No grouping and upper case, to match the form used in the log lines and listener
        // entries.
        return juce::String::toHexString (mac.data(), 6, 0).toUpperCase();
    }

    /** The fake device answers every TCP test as the device it was asked, as a host claiming devices
        would, while what this returns lives. */
    [[nodiscard]] Device::Answering answerTestsAsAsked (Device& device)
    {
        // Whoever calls this has to keep the returned object for as long as tests may come;
        // dropped at once, it would end the answering before the first.
        return device.answerWith ([] (const Bytes& request) -> std::optional<Bytes>
        {
            Device::Mac asked {};

            // Below 17 bytes the receiver MAC is incomplete, and the request stays unanswered.
            if (request.size() < 17)
                return std::nullopt;

            // The MAC that was asked for becomes the sender of the reply. The TCP test is command
            // 54 = 0x36, so its answer is 0x8036.
            std::copy (request.begin() + 11, request.begin() + 17, asked.begin());
            return Device::frame (asked, Device::broadcastID, 1, 0, { 0x80, 0x36, 0, 0, 0, 0 });
        });
    }
}

TEST_F (HalvoranServiceReceiving, InformationMovingAKnownDeviceIsTakenOnlyWhenTheDeviceConfirmsTheMove)
{
    // The fake device answers TCP tests on 127.0.0.1 only, as whatever
    // device is asked; other loopback addresses refuse. Each case is of a
    // device of its own, never heard or tested before.
    struct Case
    {
        const char* name;
        juce::String known;
        std::array<juce::uint8, 4> claimed;
        juce::String source;    // where the datagram came from
        juce::String line;
        bool reported;
    };

    const auto answering = answerTestsAsAsked (device);
    // Where the datagram comes from is judged first: if it is not the address claimed, the report
    // is ignored, even though the device would confirm it. Otherwise the device is tested, and it
    // counts as moved only if it is silent at the known address and answers at the claimed one.
    // Silence at both changes nothing.
    const Case cases[] = {
        { "still answering where it is known", "127.0.0.1", { 127, 66, 0, 1 }, "127.66.0.1",
          "XHalvoranService::confirmMove: Device % reported at 127.66.0.1 still answers at 127.0.0.1. Report ignored",
          false },
        { "answering nowhere", "127.0.0.2", { 127, 66, 0, 2 }, "127.66.0.2",
          "XHalvoranService::confirmMove: Device % reported at 127.66.0.2 answers neither there nor at 127.0.0.2. Report ignored",
          false },
        { "moved", "127.0.0.2", { 127, 0, 0, 1 }, "127.0.0.1",
          "XHalvoranService::confirmMove: Device % moved from 127.0.0.2 to 127.0.0.1", true },
        // The device would confirm the move, but someone else announced it.
        { "sent by another host", "127.0.0.2", { 127, 0, 0, 1 }, "127.66.0.9",
          "XHalvoranService::judgeClaim: Device % known at 127.0.0.2 reported at 127.0.0.1 "
          "by a datagram from 127.66.0.9. Report ignored", false },
        { "of unknown origin", "127.0.0.2", { 127, 0, 0, 1 }, "0.0.0.0",
          "XHalvoranService::judgeClaim: Device % known at 127.0.0.2 reported at 127.0.0.1 "
          "by a datagram from an unknown sender. Report ignored", false },
    };

    juce::uint8 number = 0;

    for (const auto& c : cases)
    {
        // Counting up the last byte gives each case a device of its own, so nothing remembered
        // about one can decide another.
        const Device::Mac mac { 0x00, 0x11, 0x22, 0x33, 0x46, ++number };
        log.clear();
        XUtility::XresetNetworkErrorLog();
        XLogCapture capture (1);
        // The service has to see the device as already listed here, or the information would be
        // that of a new one and be reported directly.
        deviceListener.knownAddress = c.known;

        EXPECT_EQ (deliver (informationOf (device, mac, c.claimed), c.source), handled) << c.name;
        // The decision is left to another thread, so delivering the claim must not report anything
        // by itself.
        EXPECT_TRUE (log.get().empty()) << c.name << ": taken before the device confirmed it";

        const auto line = c.line.replace ("%", hexOf (mac));
        // Every case ends in exactly one judgement, and its line marks that end, so the log can be
        // checked afterwards without a fixed delay.
        EXPECT_TRUE (waitUntil ([&] { return capture.hasMessage (line); }, 5000))
            << c.name << "\n" << capture.getMessages().joinIntoString ("\n");

        // A move is logged just before it is reported.
        if (c.reported)
        {
            EXPECT_TRUE (waitUntil ([&] { return ! log.get().empty(); }, 5000)) << c.name;
        }

        // The exact number matters: a confirmed move is reported once, an ignored one not at all.
        EXPECT_EQ (log.get().size(), c.reported ? 1u : 0u) << c.name;
    }

    deviceListener.knownAddress = {};
    // The counts of logged lines are not part of the fixture, so they are reset here for the tests
    // that follow.
    XUtility::XresetNetworkErrorLog();
}

TEST_F (HalvoranServiceReceiving, ClaimsOfADeviceHeardWhereItIsListedTestNothingAndNameTheTwoHostsOnce)
{
    // A host claimed the device and answered its tests; one short outage of
    // the device's TCP side then moved it for good.
    const auto answering = answerTestsAsAsked (device);
    const Device::Mac mac { 0x00, 0x11, 0x22, 0x33, 0x47, 0x01 };
    deviceListener.knownAddress = "127.0.0.1";
    XUtility::XresetNetworkErrorLog();
    XLogCapture capture (1);

    // Heard where it is listed, then claimed by many hosts, each many times.
    ASSERT_EQ (deliver (heartBeatOf (mac), "127.0.0.1"), handled);
    // Counted just before the claims, so that only connections they cause can make a difference.
    const auto testsBefore = device.getTcpAcceptedCount();

    // Five rounds of 50 hosts make 250 claims, each sent from the very address it names, so none
    // is turned away for its origin.
    for (int round = 0; round < 5; ++round)
        for (juce::uint8 host = 1; host <= 50; ++host)
            deliver (informationOf (device, mac, { 127, 67, 0, host }), "127.67.0." + juce::String (host));

    // A claim of a device never heard where it is listed is tested: it goes to the
    // first-contact pool behind any test the claims above began, and is judged after them.
    const Device::Mac unheard { 0x00, 0x11, 0x22, 0x33, 0x47, 0x02 };
    deliver (informationOf (device, unheard, { 127, 68, 0, 1 }), "127.68.0.1");
    const auto judged = "XHalvoranService::confirmMove: Device " + hexOf (unheard) + " reported at 127.68.0.1 still answers at 127.0.0.1";
    // Once this line is there, every test the earlier claims might have started has finished too,
    // and the counts below are final.
    ASSERT_TRUE (waitUntil ([&] { return capture.getMessages().joinIntoString ("\n").contains (judged); }, 10000))
        << "the claim sent after them was not judged (or its line was kept out by lines of tests the claims began)\n"
        << capture.getMessages().joinIntoString ("\n");

    // The one connection allowed is the test of the unheard device at its listed address.
    EXPECT_EQ (device.getTcpAcceptedCount(), testsBefore + 1) << "a claim cost the device a test";
    // Nothing but the first heartbeat may stand in the log: no claim was reported as a move.
    EXPECT_EQ (log.get(), std::vector<std::string> { "HeartBeat " + hexOf (mac).toStdString() + " 0000" })
        << "a claim was taken";

    // The two hosts are named, once each pair, and the lines do not grow with the hosts.
    juce::StringArray claims;

    // Keeps only the service's own lines about the claimed device, leaving out the one about the
    // unheard device.
    for (const auto& message : capture.getMessages())
        if (message.startsWith ("XHalvoranService::") && message.contains (hexOf (mac)))
            claims.add (message);

    const auto named = claims.joinIntoString ("\n");
    EXPECT_TRUE (named.contains ("XHalvoranService::judgeClaim: Device " + hexOf (mac) + " is reported by two hosts: "
                                 "127.67.0.1 claims it, and it is heard at 127.0.0.1, where it stays listed")) << named;
    // With 50 claiming hosts, a line for each would exceed this limit; it is what keeps the log
    // from growing with their number.
    EXPECT_LE (claims.size(), XUtility::networkErrorLinesPerKind) << named;

    deviceListener.knownAddress = {};
    XUtility::XresetNetworkErrorLog();
}

TEST_F (HalvoranServiceReceiving, ADeviceTakenElsewhereWhileAwayIsAskedWhereItWasFirstKnownAndListedThereAgain)
{
    const auto answering = answerTestsAsAsked (device);
    const Device::Mac mac { 0x00, 0x11, 0x22, 0x33, 0x48, 0x01 };
    const auto key = hexOf (mac).toStdString();
    auto time = (juce::int64) juce::Time::getMillisecondCounterHiRes();
    // The service reads its time from this variable, so the test moves the clock on by adding to
    // it instead of waiting.
    service().setPlacesClock ([&time] { return time; });

    // Heard where it is listed, then away: its TCP side off, nothing heard for a while.
    deviceListener.knownAddress = "127.0.0.1";
    // Heard at its listed address, the device gets a home that the service remembers after it has
    // been listed elsewhere.
    ASSERT_EQ (deliver (heartBeatOf (mac), "127.0.0.1"), handled);
    device.switchTcpOff();
    // Exactly this much silence already counts as being away; before that, a claim from elsewhere
    // would not be tested at all.
    time += DevicePlaces::awayMilliseconds;

    // A host answering as the device claims it meanwhile, and is taken.
    XDeviceHosts::Setup setup;
    // The claimant listens on the same port numbers as the device but on its own address, so the
    // service's tests reach it there.
    setup.deviceUdpPort = settings.compactDevicePort;
    setup.deviceTcpPort = settings.compactDeviceTcpPort;
    XDeviceHosts claimant (setup, { { "127.68.0.1", XUtility::XmacBytesToValue (mac.data()), true, false } });
    ASSERT_TRUE (claimant.isReady());
    // Clears the heartbeat's entry, so that the claim's report is the only one counted below.
    log.clear();
    ASSERT_EQ (deliver (informationOf (device, mac, { 127, 68, 0, 1 }), "127.68.0.1"), handled);
    ASSERT_TRUE (waitUntil ([&] { return log.get().size() == 1; }));
    EXPECT_EQ (log.get().back(), "Info " + key + " online id " + key + " 'Stage left' 127.68.0.1");
    // The listener does not change its list by itself; the test enters the new address as a
    // program would after the report.
    deviceListener.knownAddress = "127.68.0.1";

    // Back, it beats at home: asked there, and there only, for its information; while it is
    // listed elsewhere, its heartbeat is not taken for the listed device's.
    ASSERT_TRUE (device.switchTcpOn());
    XUtility::XresetNetworkErrorLog();
    XLogCapture capture (1);
    // The device keeps earlier datagrams, and the request looked for below has to be a new one.
    device.clearReceived();
    log.clear();
    // Counts as handled but is not passed on. What it does is make the service ask this address
    // for its information.
    ASSERT_EQ (deliver (heartBeatOf (mac), "127.0.0.1"), handled);
    ASSERT_TRUE (device.waitForCount (1, 2000));
    const auto request = device.getReceived().front();
    ASSERT_GE (request.size(), 21u);
    // Bytes 11 to 16 name the receiver: the device's MAC means that it alone is asked, where FF
    // bytes would ask everyone.
    EXPECT_TRUE (std::equal (mac.begin(), mac.end(), request.begin() + 11)) << "asked every device";
    // The low byte of command 0x000E, the request for device information.
    EXPECT_EQ (request[20], 0x0E);
    EXPECT_TRUE (log.get().empty()) << "the heartbeat from home was taken while the device is listed elsewhere";

    // Its answer from home, tested there, lists it there again whoever answers elsewhere; the other host is named.
    ASSERT_EQ (deliver (informationOf (device, mac, { 127, 0, 0, 1 }), "127.0.0.1"), handled);
    EXPECT_TRUE (waitUntil ([&] { return log.get().size() == 1; }, 5000));
    EXPECT_EQ (log.get().back(), "Info " + key + " online id " + key + " 'Stage left' 127.0.0.1");

    const auto lines = capture.getMessages().joinIntoString ("\n");
    // Two separate lines are expected: one names both hosts that answer, the other says where the
    // device is listed from now on.
    EXPECT_TRUE (lines.contains ("XHalvoranService::confirmReturn: Device " + hexOf (mac) + " answers at two hosts, "
                                 "127.0.0.1 and 127.68.0.1. It is listed at 127.0.0.1, where it was first known")) << lines;
    EXPECT_TRUE (lines.contains ("XHalvoranService::confirmReturn: Device " + hexOf (mac) + " answers again at 127.0.0.1, "
                                 "where it was first known, and is listed there again instead of at 127.68.0.1")) << lines;

    deviceListener.knownAddress = {};
    XUtility::XresetNetworkErrorLog();
}

TEST_F (HalvoranServiceReceiving, DeviceInformationOfAnotherDeviceIsLoggedAndDropped)
{
    Device::DeviceInfo info;
    // Only the last byte differs from the sender's MAC, so the comparison has to cover the whole
    // of it.
    info.mac = { 0x00, 0x11, 0x22, 0x33, 0x44, 0x56 };
    info.name = "Impostor";
    XLogCapture capture (1);

    EXPECT_EQ (deliver (device.deviceInfoFrame (info)), 129);
    EXPECT_TRUE (log.get().empty());
    // This line gives the device's key as a decimal number, unlike the other lines, which show it
    // in hexadecimal.
    EXPECT_TRUE (capture.hasMessage ("XHalvoranService->xhandleUDPCPUMessage: Received invalid Device Info Message : id="
                                     + juce::String (deviceKey) + " Not match with Device Info Data! Skipping Device Info"))
        << capture.getMessages().joinIntoString ("\n");
}

TEST_F (HalvoranServiceReceiving, ShortDeviceInformationIsDroppedUnread)
{
    // One byte short of the identity: the end byte takes its last byte's place.
    auto frame = device.deviceInfoFrame ("Stage left");
    frame.erase (frame.end() - 2);
    // The length is rewritten to size less 2, high byte first, so the frame agrees with itself and
    // is dropped only because its content is too short.
    frame[1] = (juce::uint8) ((frame.size() - 2) >> 8);
    frame[2] = (juce::uint8) (frame.size() - 2);

    EXPECT_EQ (deliver (frame), 129);
    EXPECT_TRUE (log.get().empty());
}

TEST_F (HalvoranServiceReceiving, AFrameIsReadOnlyAsFarAsItsBytesReach)
{
    // A heart beat that claims to be longer than what arrived: its sequence
    // lies beyond the bytes and reads as 0.
    auto frame = device.cpuFrame (0x8000, 0, 0x0101);
    // Bytes 0 to 22 remain. The command at 19 and 20 is still there, while the sequence would
    // start at byte 23.
    frame.resize (23);
    EXPECT_EQ (deliver (frame), handled);
    EXPECT_EQ (log.get(), std::vector<std::string> { "HeartBeat " + hex (deviceKey) + " 0000" });

    // The caller's length counts, not the block's size.
    log.clear();
    const auto whole = device.cpuFrame (0x8002);
    const juce::MemoryBlock block (whole.data(), whole.size());
    juce::uint8 result = 0;
    // The block holds all 26 bytes, but 17 are announced, one fewer than a frame needs, so it is
    // refused like a short datagram.
    service().XudpMessageHandler (block, 17, result);
    EXPECT_EQ (result, 130);
    EXPECT_TRUE (log.get().empty());
}

//==============================================================================
TEST_F (HalvoranServiceReceiving, ASingleValueReachesEveryDSPListenerOnce)
{
    // 258 is 0x0102 and fills two bytes, so reading them in the wrong order would give another
    // number.
    EXPECT_EQ (deliver (gainValueFrame (258)), handled);
    EXPECT_EQ (log.get(), std::vector<std::string> { "Data " + hex (deviceKey) + " GainA 3 0102 4 5 6 keyed:0 = 258" });
}

TEST_F (HalvoranServiceReceiving, ASingleValueFrameShorterThanOneRecordIsDropped)
{
    auto frame = gainValueFrame (258);
    // Takes out the last byte of the record and leaves the end byte in place; the length field is
    // lowered by one to match.
    frame.erase (frame.end() - 2);
    frame[2] = (juce::uint8) (frame[2] - 1);

    EXPECT_EQ (deliver (frame), 130);
    EXPECT_TRUE (log.get().empty());
}

TEST_F (HalvoranServiceReceiving, WithoutAParameterMakerValuesAreDroppedWithALine)
{
    // An empty maker takes the place of the fixture's, and the call hands back the previous one so
    // that it can be restored below.
    const auto previous = service().setParameterMaker ({});
    XLogCapture capture (1);

    EXPECT_EQ (deliver (gainValueFrame (1)), 130);
    EXPECT_TRUE (log.get().empty());
    EXPECT_TRUE (capture.hasMessage ("XHalvoranService->XudpMessageHandler: No DSP parameter maker. Value dropped"));

    // Put back before TearDown, which expects to release the maker that SetUp installed.
    service().setParameterMaker (previous);
}

TEST_F (HalvoranServiceReceiving, MultiValuesGoOnlyToAListenerThatWantsThem)
{
    EXPECT_EQ (deliver (device.dspValuesFrame (2, records (2))), handled);
    // The listener is asked before anything is unpacked; after a no, no value is delivered, yet
    // the frame counts as handled.
    EXPECT_EQ (log.get(), std::vector<std::string> { "Wanted " + hex (deviceKey) + " no" });

    log.clear();
    dspListener.wantedKeys.insert (deviceKey);
    EXPECT_EQ (deliver (device.dspValuesFrame (2, records (2))), handled);

    // One identifier serves both values and is keyed again after each refill.
    const auto key = hex (deviceKey);
    // The question is asked once for the frame, not once for each value. The keyed count rises
    // with each record, while a single value shows 0.
    const std::vector<std::string> expected {
        "Wanted " + key + " yes",
        "Data " + key + " P0 1 0000 0 0 1 keyed:1 = 100",
        "Data " + key + " P1 1 0001 0 0 1 keyed:2 = 101",
    };
    EXPECT_EQ (log.get(), expected);
}

TEST_F (HalvoranServiceReceiving, AMultiValueFrameDeliversAtMostWhatItHolds)
{
    struct Case
    {
        const char* name;
        juce::uint16 count;
        int recordsCarried;
        size_t valuesDelivered;
    };

    // The number delivered is the smallest of the announced count, the records really present and
    // 70. An announced 5 with 2 records gives 2, and 75 with 75 gives 70; none of these is an
    // error.
    const Case cases[] = {
        { "count 0", 0, 0, 0 },
        { "count 75 with 75 records", 75, 75, 70 },
        { "count 70", 70, 70, 70 },
        { "count 5 with 2 records", 5, 2, 2 },
        { "count 3 with 3 records", 3, 3, 3 },
    };

    dspListener.wantedKeys.insert (deviceKey);

    for (const auto& c : cases)
    {
        log.clear();
        EXPECT_EQ (deliver (device.dspValuesFrame (c.count, records (c.recordsCarried))), handled) << c.name;

        const auto calls = log.get();
        // Only entries starting with "Data " are values; the listener's Wanted entry is in the
        // same log.
        const auto values = (size_t) std::count_if (calls.begin(), calls.end(),
                                                    [] (const std::string& s) { return s.rfind ("Data ", 0) == 0; });
        EXPECT_EQ (values, c.valuesDelivered) << c.name;

        // With nothing delivered, subtracting 1 from the unsigned count would wrap to a huge
        // index.
        if (c.valuesDelivered > 0)
        {
            const auto last = c.valuesDelivered - 1;
            // For 70 values the last is index 69: name P69, module ID 0045, keyed 70 and value
            // 169. Checking the last one shows that the cut is made at the end and that the order
            // is kept.
            EXPECT_EQ (calls.back(), "Data " + hex (deviceKey) + " P" + std::to_string (last) + " 1 " + hex (last, 4)
                                         + " 0 0 1 keyed:" + std::to_string (c.valuesDelivered) + " = "
                                         + std::to_string (100 + last)) << c.name;
        }
    }
}

//==============================================================================
TEST_F (HalvoranServiceReceiving, TheValueFilterLetsOnlyPolledDevicesThrough)
{
    const auto frame = gainValueFrame (1);
    const auto ask = [&] (int mode)
    {
        // Starts as false, so a true result must have been set by the filter.
        bool skip = false;
        service().XfilterMessage (mode, frame.data(), (int) frame.size(), skip);
        return skip;
    };

    EXPECT_TRUE (ask (0));

    service().XaddDSPPollDevice (deviceKey);
    // Added twice on purpose: the single removal below is enough to have the device skipped again,
    // so additions are not counted.
    service().XaddDSPPollDevice (deviceKey);
    EXPECT_FALSE (ask (0));
    // In mode 1 the frame is skipped even though the device is polled; the poll list lets it
    // through only in mode 0.
    EXPECT_TRUE (ask (1));

    service().XremoveDSPPollDevice (deviceKey);
    EXPECT_TRUE (ask (0));
    // Removing a device that is no longer there changes nothing.
    service().XremoveDSPPollDevice (deviceKey);
    EXPECT_TRUE (ask (0));
}

TEST_F (HalvoranServiceReceiving, TheTCPHandlersDoNothing)
{
    juce::MemoryBlock reply;
    // The length 7 and the result 9 are arbitrary marks that must come back unchanged.
    int replyLength = 7;
    juce::uint8 result = 9;
    // Over UDP this frame would call ValuesChanged, so an empty log shows that the TCP handler
    // passes nothing on.
    const auto frame = device.cpuFrame (0x8002);
    service().XtcpMessageHandler (1, juce::MemoryBlock (frame.data(), frame.size()), (int) frame.size(), reply,
                                  replyLength, result);

    EXPECT_TRUE (log.get().empty());
    EXPECT_EQ (replyLength, 7);
    EXPECT_EQ (result, 9);
}
