/*
 * Drives the sending half of XDravikService against a fake rack device on the local machine and
 * checks what arrives there. The fixture starts the service and fills a device identity for the
 * fake one; a test then scripts the device's reply, calls the service, and compares the frames or
 * datagrams received, the return value and the log lines. Requests travel over a control
 * connection, asynchronous commands over an update connection, and broadcasts over UDP, which also
 * serves as the fallback when a reset or a network configuration is refused over TCP. The service
 * is a single shared object, so tests that need another starting state delete it and set it up
 * again before calling it. RackRequestFailures, the table behind getLastRequestFailure, is also
 * tested alone, without the service.
 */
#include "DravikServiceTestSupport.h"
#include "identity/XHalvoranDeviceID.h"

#include <algorithm>

using namespace DravikServiceTest;

namespace
{
    // Fixture for tests that need a running service and one reachable device. Tests that need a
    // service without clients or with another port still use it and first replace the started
    // service.
    class DravikSending : public ServiceFixture
    {
    protected:
        // The base set-up has to come first, because starting the service and filling the identity
        // use what it prepares.
        void SetUp() override
        {
            ServiceFixture::SetUp();
            start();
            fillDevice (rack);
        }

        /** The frame a builder produces, for comparison with what the device received. */
        template <typename MessageClass>
        static Bytes build (int command, const Segments& segments)
        {
            // The expected bytes come from the same message classes the service is given, so a
            // comparison shows which class, command and segments a builder chose. The frame layout
            // itself is pinned elsewhere by literal text and hex.
            MessageClass message;
            message.XinitializeMessage (command);

            // The name's length goes in as UTF-8 bytes, not characters, to match the raw pointer
            // passed with it.
            for (const auto& segment : segments)
                message.XaddSegment (command, segment.first.toRawUTF8(), (int) segment.first.getNumBytesAsUTF8(),
                                     segment.second);

            return bytesOf (message);
        }

        /** The device's MAC as text, as the fallback broadcasts name it. */
        juce::String rackMacText() const { return deviceMac; }

        // Each test gets its own copy, so a test may change the ID or the control port without
        // affecting another.
        XDravikDeviceID rack;
    };

    // The caller owns the frame. Tests keep the holder in a local variable because the reference
    // they pass on is valid only as long as the holder lives.
    std::unique_ptr<XDravikNumericMessage> keepAliveFrame()
    {
        auto message = std::make_unique<XDravikNumericMessage>();
        message->XinitializeMessage (XdravikCommandKeepAlive);
        return message;
    }
}

//==============================================================================
TEST (DravikServiceObject, IsOneObjectCreatedOnFirstUseNotRunningAndWithoutClients)
{
    // This test uses no fixture, so nothing has started the service or created clients before
    // these checks.
    auto& first = XDravikService::getInstance();
    EXPECT_EQ (&first, &XDravikService::getInstance());
    EXPECT_EQ (first.getThreadName(), "Dravik Network Service");
    EXPECT_FALSE (first.isThreadRunning());
    EXPECT_FALSE (first.XgetStartFlag());
    EXPECT_EQ (first.getControlClient(), nullptr);
    EXPECT_EQ (first.getUpdateClient(), nullptr);
    EXPECT_EQ (first.getUdpClient(), nullptr);
    EXPECT_EQ (first.getServerPort(), 0);

    // The flag is set here so that the check after the deletion can tell a new object from the old
    // one.
    first.setStartFlag();
    EXPECT_TRUE (first.XgetStartFlag());

    // Deleting ends the life of the object behind the reference, so it must not be used from here
    // on. The next getInstance call builds a fresh object, whose start flag is false again.
    XDravikService::deleteInstance();
    EXPECT_FALSE (XDravikService::getInstance().XgetStartFlag());
    // The check above created another instance; it is removed so that the next test does not
    // inherit it.
    XDravikService::deleteInstance();
}

TEST_F (DravikSending, StartingPreparesTheKeepAliveAndTheDeviceInformationRequest)
{
    // Spelled out, this is 1B, the word KeepAlive, a space (20) and 0D. The space stays even
    // though no segment follows it.
    EXPECT_EQ (toHex (bytesOf (service().getKeepAliveMessage())), "1B 4B 65 65 70 41 6C 69 76 65 20 0D");
    EXPECT_EQ (bytesOf (service().getDeviceInfoRequest()),
               XFakeRackDevice::textFrame ("DevInfo", { { "/Int/SrcMac", ownMac }, { "/Int/DestMac", "00-00-00-00-00-00" } }));

    // The clients are asserted, not merely expected, because the next check dereferences the UDP
    // client.
    ASSERT_NE (service().getControlClient(), nullptr);
    ASSERT_NE (service().getUpdateClient(), nullptr);
    ASSERT_NE (service().getSpareClient(), nullptr);
    ASSERT_NE (service().getUdpClient(), nullptr);
    EXPECT_TRUE (service().getUdpClient()->isRunning());
    EXPECT_EQ (service().getServerPort(), settings.rackServiceLocalPort);
    EXPECT_EQ (service().getSystemIdentity(), &systemIdentity);
}

TEST_F (DravikSending, AStartOnATakenPortListsItAndTheServiceGoesOnWithoutReception)
{
    // The fixture has already started a service on a free port, so that one is dropped and the
    // start repeated under the conditions of this test.
    XDravikService::deleteInstance();
    service().setNetworkSettings (settings);

    // The holder occupies the port until the end of the test. With port reuse left on, the
    // service's bind could succeed beside it and the start would not fail.
    juce::DatagramSocket holder (false);
    holder.setEnablePortReuse (false);
    settings.rackServiceLocalPort = XFreePort::XpickFreeUdpPort();
    ASSERT_TRUE (holder.bindToPort (settings.rackServiceLocalPort, "127.0.0.1"));
    // The port was picked after the first hand-over, so the settings are given to the service
    // again.
    service().setNetworkSettings (settings);

    service().createClients();
    // The two stale entries show that a start replaces the caller's list: the expected result
    // holds the taken port alone, not three numbers.
    juce::Array<int> failedPorts { 1, 2 };
    EXPECT_FALSE (service().XstartService (&systemIdentity, failedPorts));
    EXPECT_EQ (failedPorts, juce::Array<int> { settings.rackServiceLocalPort });
    // A failed bind is reported as port 0, the same value as before a start.
    EXPECT_EQ (service().getServerPort(), 0);

    fillDevice (rack);
    // The device has to answer Ok, since the mute below waits for a reply and its result depends
    // on it.
    device.setStandingReply ("Set", XFakeRackDevice::frame ("Ok"));
    EXPECT_TRUE (service().XsetDeviceMute (&rack, true)) << "TCP requests need no UDP reception";
}

TEST_F (DravikSending, StoppingEndsTheThreadFreesThePortAndRefusesRequests)
{
    // The flag is set before stopping so that the last check can show that it survives the stop.
    service().setStartFlag();
    service().startThread();
    // Starting a thread returns before it necessarily runs, so the stop is held back until the
    // thread is seen running.
    ASSERT_TRUE (waitUntil ([&] { return service().isThreadRunning(); }));

    // The shut-down's order: the service, its thread, the clients.
    const auto before = juce::Time::getMillisecondCounterHiRes();
    EXPECT_TRUE (service().XstopService());
    service().stopThread();
    EXPECT_FALSE (service().isThreadRunning());
    // One second is the limit for the whole stop, so a loop that slept longer between checks of
    // its exit signal would fail here.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - before, 1000.0) << "the idle loop did not notice the stop";
    service().stopClients();

    EXPECT_EQ (service().getServerPort(), 0);
    // With port reuse off, this bind succeeds only if the service has really let go of the port.
    juce::DatagramSocket probe (false);
    probe.setEnablePortReuse (false);
    EXPECT_TRUE (probe.bindToPort (settings.rackServiceLocalPort)) << "the server's port is still held";

    // The device would accept the command, so the failure below must come from the stopped
    // service. The accepted count of zero shows that it did not even connect.
    device.setStandingReply ("Set", XFakeRackDevice::frame ("Ok"));
    EXPECT_FALSE (service().XsetDeviceMute (&rack, true));
    EXPECT_EQ (device.getAcceptedCount(), 0);
    EXPECT_TRUE (service().XgetStartFlag()) << "stopping cleared the start flag";
}

//==============================================================================
TEST_F (DravikSending, WithoutInterfacesABroadcastGoesOnceToTheBroadcastAddress)
{
    const auto frameHolder = keepAliveFrame();
    const auto& frame = *frameHolder;
    EXPECT_TRUE (service().xudpSendBroadcastCommandToAllInterfaces (frame));

    const auto received = collectDatagrams (300);
    // Asserting the count first protects the index below. It also rules out a second copy, which a
    // repeated send would produce.
    ASSERT_EQ (received.size(), 1u);
    EXPECT_EQ (received[0], bytesOf (frame));
}

TEST_F (DravikSending, ABroadcastGoesThroughEveryInterfaceAndReportsTheOnesThatFail)
{
    // The middle address lies in a range reserved for documentation, so the computer is not
    // expected to hold it and sending through it fails. The two around it are loopback addresses,
    // and the test relies on both being usable.
    XSystemSettings::XgetSystemSettings().localAddresses = { "127.0.0.1", "192.0.2.1", "127.0.0.2" };
    const auto frameHolder = keepAliveFrame();
    const auto& frame = *frameHolder;

    XLogCapture capture (1);
    // One interface out of three fails, yet the call reports success; the failure shows only in
    // the log line, which names the address.
    EXPECT_TRUE (service().xudpSendBroadcastCommandToAllInterfaces (frame));

    // Three addresses less the failing one leave two datagrams, so the failure in the middle did
    // not stop the loop before the last address.
    EXPECT_EQ (collectDatagrams (300).size(), 2u);
    EXPECT_TRUE (capture.hasMessage ("XDravikService::xudpSendBroadcastCommandToAllInterfaces: *** Error writing UDP message to interface :192.0.2.1"))
        << capture.getMessages().joinIntoString ("\n");
}

TEST_F (DravikSending, ABroadcastToOneInterfaceUsesItOnlyWhenTheComputerHasIt)
{
    XSystemSettings::XgetSystemSettings().localAddresses = { "127.0.0.1" };
    const auto frameHolder = keepAliveFrame();
    const auto& frame = *frameHolder;

    // The address is in the list, so the frame goes out through it alone: the first of the two
    // datagrams counted below.
    EXPECT_TRUE (service().xudpSendBroadcastCommandToSpecificInterfaces (nullptr, "127.0.0.1", frame));
    EXPECT_TRUE (service().xudpSendBroadcastCommandToSpecificInterfaces (nullptr, "192.0.2.1", frame))
        << "an unknown interface did not fall back to all local addresses";
    // The listed address gives one datagram. The unlisted one falls back to the whole list, which
    // holds a single address, and gives the second.
    EXPECT_EQ (collectDatagrams (300).size(), 2u);

    // Now the failing address is itself listed, so there is no fallback and the failed write
    // becomes the result.
    XSystemSettings::XgetSystemSettings().localAddresses = { "192.0.2.1" };
    XLogCapture capture (1);
    EXPECT_FALSE (service().xudpSendBroadcastCommandToSpecificInterfaces (nullptr, "192.0.2.1", frame));
    EXPECT_TRUE (capture.hasMessage ("XDravikService::xudpSendBroadcastCommandToSpecificInterfaces: *** Error writing UDP message to interface :192.0.2.1"));
}

TEST_F (DravikSending, EmptyMessagesAreNotBroadcast)
{
    // The message is left uninitialised on purpose: without a command it has no bytes to send.
    XDravikNumericMessage empty;
    XLogCapture capture (1);

    EXPECT_FALSE (service().xudpSendBroadcastCommandToAllInterfaces (empty));
    EXPECT_FALSE (service().xudpSendBroadcastCommandToSpecificInterfaces (nullptr, "127.0.0.1", empty));
    // The whole list is compared, so any additional line captured, such as a write error from a
    // send that should not have been tried, would fail the test as well.
    EXPECT_EQ (capture.getMessages(), (juce::StringArray {
                                          "XDravikService::xudpSendBroadcastCommandToAllInterfaces: empty message. Abort!",
                                          "XDravikService::xudpSendBroadcastCommandToSpecificInterfaces: empty message. Abort!" }));
}

//==============================================================================
TEST_F (DravikSending, AnErrorReplyIsAFailureWithItsBytesLeftInTheBlock)
{
    const auto error = XFakeRackDevice::frame ("Error", "/Int/Error:3");
    device.setStandingReply ("Set", error);

    XDravikNumericMessage set;
    set.XinitializeMessage (XdravikCommandSet);
    // 9 is the length of the target name, which is passed separately from its pointer.
    set.XaddSegment (XdravikCommandSet, "/Dev/Mute", 9, juce::String ("1"));

    juce::MemoryBlock reply (1024);
    // A value no reply can have, so an untouched length is distinguishable from one set to 0.
    int replyLength = -7;
    XLogCapture capture (1);
    EXPECT_FALSE (service().xtcpSendControlCommandAndGetReply (&rack, set, reply, replyLength));
    // On an error reply the caller gets no length, although the bytes are in the block. A caller
    // must therefore go by the return value before using the length.
    EXPECT_EQ (replyLength, -7);
    // This reads as many bytes as the error frame has, so the block must be at least that large;
    // 1024 leaves ample room for the short frame.
    EXPECT_EQ (Bytes (static_cast<const juce::uint8*> (reply.getData()), static_cast<const juce::uint8*> (reply.getData()) + error.size()), error);
    EXPECT_EQ (capture.getMessages(), juce::StringArray {
                                          "XDravikService->xtcpSendControlCommandAndGetReply: Error writing TCP message to remote. Checking whether need to retry..." });

    // The same block and length are used again to show that a refusal does not spoil the next
    // request. The length now covers the complete frame, with its framing bytes, and not just the
    // segment text.
    device.setStandingReply ("Set", XFakeRackDevice::frame ("Ok", "/Dev/Mute:1"));
    EXPECT_TRUE (service().xtcpSendControlCommandAndGetReply (&rack, set, reply, replyLength));
    EXPECT_EQ (replyLength, (int) XFakeRackDevice::frame ("Ok", "/Dev/Mute:1").size());
}

TEST_F (DravikSending, TheLastRequestADeviceRefusedOrLeftUnansweredIsKeptWithItsAnswerUntilForgotten)
{
    XDravikNumericMessage set;
    set.XinitializeMessage (XdravikCommandSet);
    set.XaddSegment (XdravikCommandSet, "/Dev/Mute", 9, juce::String ("1"));
    juce::MemoryBlock reply (1024);
    int replyLength = 0;
    XLogCapture capture (1);

    // A device without a failed request has no entry at all, which differs from an entry with an
    // empty answer.
    EXPECT_FALSE (service().getLastRequestFailure (deviceId).has_value());

    device.setStandingReply ("Set", XFakeRackDevice::frame ("Error", "/Int/Error:3"));
    EXPECT_FALSE (service().xtcpSendControlCommandAndGetReply (&rack, set, reply, replyLength));
    // The result is fetched again after each request, since the variable holds what was found at
    // that moment.
    auto failure = service().getLastRequestFailure (deviceId);
    ASSERT_TRUE (failure.has_value());
    EXPECT_TRUE (failure->answered);
    // The stored answer is the segment text without the word Error and the framing.
    EXPECT_EQ (failure->answer, "/Int/Error:3");

    // Forgetting here also ensures that the entry found after the hang-up comes from the hang-up
    // and is not a remnant of the refusal.
    service().forgetRequestFailure (deviceId);
    EXPECT_FALSE (service().getLastRequestFailure (deviceId).has_value());

    // A device that drops the connection instead of answering did not answer: it hung up.
    device.hangUpOnFramesStarting ("Set /Dev/Mute");
    const auto sent = juce::Time::getMillisecondCounterHiRes();
    EXPECT_FALSE (service().xtcpSendControlCommandAndGetReply (&rack, set, reply, replyLength));
    // A request with reply would wait 55 s for a silent device. Staying below 5 s therefore proves
    // that the closed connection was noticed and not waited out.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - sent, 5000.0) << "the close was taken for silence";
    failure = service().getLastRequestFailure (deviceId);
    ASSERT_TRUE (failure.has_value());
    EXPECT_FALSE (failure->answered);
    EXPECT_TRUE (failure->closed);
    EXPECT_EQ (failure->answer, "");
}

TEST_F (DravikSending, ARequestToADeviceKnownOnlyFromItsHeartbeatFailsWithoutAConnectToPortZero)
{
    // A heartbeat-only record has the device's address but not its control port yet.
    XDravikDeviceID heard;
    heard.XsetID (deviceId);
    const juce::uint8 address[4] = { 127, 0, 0, 1 };
    heard.XsetIPAddress (address);
    // The premise of the test: with any other port the calls below would try an ordinary
    // connection.
    ASSERT_EQ (heard.XgetControlPort(), 0u);

    const auto frameHolder = keepAliveFrame();
    juce::MemoryBlock reply (1024);
    int replyLength = 0;
    XLogCapture capture (1);

    // The three ways of addressing a device over its control port must all fail here, with and
    // without a reply to wait for.
    EXPECT_FALSE (service().xtcpSendControlCommandAndGetReply (&heard, *frameHolder, reply, replyLength));
    EXPECT_FALSE (service().xtcpSendControlCommandNoReply (&heard, *frameHolder));
    EXPECT_FALSE (service().XsendDeviceInfoRequest (&heard));

    // The log is searched for the connect error because the return values alone would look the
    // same after a failed attempt to connect to port 0.
    for (const auto& line : capture.getMessages())
        EXPECT_FALSE (line.contains ("Cannot form connection")) << line;

    // A connection entry for port 0 would linger in the client after the real port becomes known,
    // so none may be created.
    EXPECT_FALSE (service().getControlClient()->XhasConnection (deviceId, "127.0.0.1", 0));
    // Even without any traffic the failure is recorded, as unanswered, so a caller asking for the
    // reason finds an entry.
    const auto failure = service().getLastRequestFailure (deviceId);
    ASSERT_TRUE (failure.has_value());
    EXPECT_FALSE (failure->answered);
}

TEST (RackRequestFailures, ARefusalIsReadAsItsSegmentsWithinAFixedLength)
{
    // One reply as raw bytes, with the text that should be read from it; the name appears when the
    // case fails.
    struct Case { const char* name; XFakeRackDevice::Bytes reply; juce::String answer; };
    // Several segments are joined with a semicolon and a space. Bytes that form no frame give an
    // empty text and not their raw content. The long case has 11 characters of name and colon plus
    // 400 of value, so 411 are cut to the limit.
    const Case cases[] = {
        { "one segment", XFakeRackDevice::frame ("Error", "/Int/Error:3"), "/Int/Error:3" },
        { "two segments", XFakeRackDevice::frame ("Error", "/Int/Error:5;/Dev/Netlist:2"), "/Int/Error:5; /Dev/Netlist:2" },
        { "no segment", XFakeRackDevice::frame ("Error"), "" },
        { "not a frame", XFakeRackDevice::Bytes { 'E', 'r', 'r' }, "" },
        { "a long one", XFakeRackDevice::frame ("Error", "/Int/Error:" + juce::String::repeatedString ("x", 400)),
          ("/Int/Error:" + juce::String::repeatedString ("x", 400)).substring (0, RackRequestFailures::maxAnswerCharacters) },
    };

    for (const auto& c : cases)
        EXPECT_EQ (RackRequestFailures::answerText (c.reply.data(), (int) c.reply.size()), c.answer) << c.name;

    RackRequestFailures failures;
    const auto refusal = XFakeRackDevice::frame ("Error", "/Int/Error:3");

    // Fills the table exactly to its limit with keys 1 to maxDevices, so that the next new key is
    // the first one too many.
    for (juce::uint64 key = 1; key <= RackRequestFailures::maxDevices; ++key)
        failures.noteRefused (key, refusal.data(), (int) refusal.size());

    failures.noteUnanswered (RackRequestFailures::maxDevices + 1);
    // Key 1 is the first one noted, and it is gone once the extra device arrives; the extra device
    // itself must be present, so the table is emptied before the new entry is stored and not
    // after.
    EXPECT_FALSE (failures.find (1).has_value()) << "a full table starts afresh";
    ASSERT_TRUE (failures.find (RackRequestFailures::maxDevices + 1).has_value());
    EXPECT_FALSE (failures.find (RackRequestFailures::maxDevices + 1)->answered);

    // A refusal reads back as its text, a short one kept as it came and a long one read at once;
    // each replaces what the device's entry held.
    for (const int valueLength : { 10, 3000, 12, 12, 5 })
    {
        // The lengths are ordered to expose leftovers. 10 gives 21 characters, 3000 goes far past
        // the limit, 12 comes twice to repeat an equal text, and 5 follows a longer one, whose
        // tail would show if the entry were not fully replaced.
        const auto segment = "/Int/Error:" + juce::String::repeatedString ("y", valueLength);
        const auto noted = XFakeRackDevice::frame ("Error", segment);
        failures.noteRefused (7, noted.data(), (int) noted.size());
        const auto found = failures.find (7);
        ASSERT_TRUE (found.has_value());
        EXPECT_TRUE (found->answered);
        // For a text shorter than the limit, substring returns the whole of it, so one expression
        // covers both the kept and the cut answers.
        EXPECT_EQ (found->answer, segment.substring (0, RackRequestFailures::maxAnswerCharacters)) << valueLength;
    }

    // Key 7 still holds the last refusal of the loop, which is what this silence has to displace.
    failures.noteUnanswered (7);
    ASSERT_TRUE (failures.find (7).has_value());
    EXPECT_FALSE (failures.find (7)->answered);
    EXPECT_TRUE (failures.find (7)->answer.isEmpty()) << "silence after a refusal keeps nothing of it";

    // A hang-up, then a refusal or silence: each keeps only what it says.
    failures.noteClosed (7);
    // An entry has three outcomes: answered, closed, or neither, which means silence. A hang-up
    // after a silence sets closed and leaves answered false.
    EXPECT_TRUE (failures.find (7)->closed);
    EXPECT_FALSE (failures.find (7)->answered);
    failures.noteRefused (7, refusal.data(), (int) refusal.size());
    EXPECT_FALSE (failures.find (7)->closed) << "a refusal after a hang-up";
    // Put back to closed, so that the following silence has a flag to clear.
    failures.noteClosed (7);
    failures.noteUnanswered (7);
    EXPECT_FALSE (failures.find (7)->closed) << "silence after a hang-up";
}

TEST_F (DravikSending, TCPPrimitivesRefuseIdentitiesThatAreNotRackOnes)
{
    // An identity of the other device type, passed where the service expects a rack identity.
    XHalvoranDeviceID compact;
    const auto frameHolder = keepAliveFrame();
    const auto& frame = *frameHolder;
    // The block stays empty because these calls are refused before anything could be written to
    // it.
    juce::MemoryBlock reply;
    int replyLength = 0;

    XLogCapture capture (1);
    EXPECT_FALSE (service().xtcpSendControlCommandAndGetReply (&compact, frame, reply, replyLength));
    EXPECT_FALSE (service().xtcpSendControlCommandNoReply (&compact, frame));
    EXPECT_FALSE (service().xtcpSendAysncCommand (&compact, frame));
    EXPECT_FALSE (service().xtcpSendControlCommandAndGetReply (nullptr, frame, reply, replyLength));

    // A wrong type is logged with the same line as a null pointer, so the first and the last entry
    // are equal. The order follows the four calls.
    EXPECT_EQ (capture.getMessages(), (juce::StringArray {
                                          "XDravikService::xtcpSendControlCommandAndGetReply: Null device to send to! Operation aborted!",
                                          "XDravikService::xtcpSendControlCommandNoReply: Null device to send to! Operation aborted!",
                                          "XDravikService::xtcpSendAysncCommand: Null device to send to! Operation aborted!",
                                          "XDravikService::xtcpSendControlCommandAndGetReply: Null device to send to! Operation aborted!" }));
    // Refusal comes before any connection is made, not after a connect that is then dropped.
    EXPECT_EQ (device.getAcceptedCount(), 0);
}

TEST_F (DravikSending, WithoutClientsTheSendsFailWithTheirLines)
{
    // The new instance gets its settings but no createClients call, so its client pointers are
    // null, as the test of the fresh object shows.
    XDravikService::deleteInstance();
    service().setNetworkSettings (settings);
    const auto frameHolder = keepAliveFrame();
    const auto& frame = *frameHolder;
    juce::MemoryBlock reply;
    int replyLength = 0;

    XLogCapture capture (1);
    EXPECT_FALSE (service().xtcpSendControlCommandAndGetReply (&rack, frame, reply, replyLength));
    EXPECT_FALSE (service().xtcpSendControlCommandNoReply (&rack, frame));
    EXPECT_FALSE (service().xtcpSendAysncCommand (&rack, frame));
    EXPECT_FALSE (service().xcheckAndCreateUpdateTCPConnection (deviceId, "127.0.0.1", device.getPort()));
    EXPECT_FALSE (service().xunscribeAllforUpdateTCPConnection (deviceId, "127.0.0.1", device.getPort()));
    // This request leaves only its own line in the log, without one from the sending primitives.
    EXPECT_FALSE (service().XsendDeviceInfoRequest (&rack));
    EXPECT_FALSE (service().xudpSendBroadcastCommandToAllInterfaces (frame));

    // Seven calls, seven lines, in call order. The exact match shows that a missing client is
    // reported once for each call, and that the last line speaks of the generic interface instead
    // of an address.
    EXPECT_EQ (capture.getMessages(), (juce::StringArray {
        "XDravikService->xtcpSendControlCommandAndGetReply: Error writing TCP message to remote. Checking whether need to retry...",
        "XDravikService->xtcpSendControlCommandNoReply: Error writing TCP message to remote. Checking whether need to retry...",
        "XDravikService::xtcpSendAysncCommand: Error writing TCP async message to remote, null connection or ID",
        "XDravikService::xcheckAndCreateUpdateTCPConnection: Error writing TCP async message to remote, null connection or ID",
        "XDravikService::xunscribeAllforUpdateTCPConnection: Error writing TCP async message to remote, null connection or ID",
        "XDravikService::XsendDeviceInfoRequest: Error getting device info from device",
        "XDravikService::xudpSendBroadcastCommandToAllInterfaces: *** Error writing UDP message to generic interface" }));
}

TEST_F (DravikSending, AnAsyncCommandFirstOpensTheUpdateConnection)
{
    XDravikNumericMessage get;
    get.XinitializeMessage (XdravikCommandGet);
    // A Get names its target and carries no value, hence the null pointer with length 0.
    get.XaddSegment (XdravikCommandGet, "/Dev/Mute", 9, nullptr, 0);

    EXPECT_TRUE (service().xtcpSendAysncCommand (&rack, get));
    // The call returns once the command is sent, which may be before the device has recorded it.
    ASSERT_TRUE (waitUntil ([&] { return ! framesWithWord ("Get").empty(); }));

    // The connection's own first keep-alive may come before or after the opening one.
    const auto frames = device.getFrames();
    // Compares the complete frame, not just the word, so the position found is that of this very
    // command.
    const auto getAt = std::find (frames.begin(), frames.end(), bytesOf (get));
    // The search ends at the Get, and std::find returns that end when nothing matches. A result
    // different from it therefore means that a keep-alive came earlier; one arriving after the Get
    // does not count.
    EXPECT_NE (std::find (frames.begin(), getAt, bytesOf (*keepAliveFrame())), getAt) << "no keep-alive opened the connection";
    // The keep-alive and the command shared one connection.
    EXPECT_EQ (device.getAcceptedCount(), 1);

    // An ID of 0 counts as no identity, so the command is refused although a connection to the
    // same address is open.
    rack.XsetID (0);
    XLogCapture capture (1);
    EXPECT_FALSE (service().xtcpSendAysncCommand (&rack, get));
    EXPECT_TRUE (capture.hasMessage ("XDravikService::xtcpSendAysncCommand: Error writing TCP async message to remote, null connection or ID"));
}

//==============================================================================
TEST_F (DravikSending, BuildersSendTheirFramesAndMapTheReply)
{
    // The builders that wait for a reply would otherwise fail or run into the long timeout.
    for (const auto* word : { "Set", "SetStr", "Run", "Reset", "Upload" })
        device.setStandingReply (word, XFakeRackDevice::frame ("Ok"));

    // The value holds a zero byte and 0D, the byte that ends a frame, so both a text copy and an
    // uncoded copy would lose part of it.
    const juce::uint8 binary[] = { 0x00, 0x0D, 0x41 };

    struct Case
    {
        // The call is stored as a function and made later in the loop, so the frame count can be
        // taken just before it.
        const char* name;
        std::function<bool()> call;
        Bytes expected;
    };

    // Binary: the bytes are coded so that they never end the frame.
    XDravikBinaryMessage upload;
    upload.XinitializeMessage (XdravikCommandUpload);
    upload.XaddSegment (XdravikCommandUpload, "/Dev/SlotInfo", 13, binary, 3);

    // Three targets with two values give two segments: /Dev/Mute has no partner and is dropped.
    // Two empty lists still send a frame, with the command word, its space and no segment, and
    // this counts as success.
    const Case cases[] = {
        { "binary", [&] { return service().XsendTCPBinaryCommand (&rack, XdravikCommandUpload, "/Dev/SlotInfo", binary, 3); },
          bytesOf (upload) },
        { "Set", [&] { return service().XsendTCPCommand (&rack, "/Dev/Mute", "1"); },
          build<XDravikNumericMessage> (XdravikCommandSet, { { "/Dev/Mute", "1" } }) },
        { "SetStr", [&] { return service().XsendTCPStringCommand (&rack, XdravikCommandSetStr, "/Dev/Name", "Hall A"); },
          build<XDravikStringMessage> (XdravikCommandSetStr, { { "/Dev/Name", "Hall A" } }) },
        { "multi-segment, pairs up to the shorter list",
          [&] { return service().XsendTCPMultiSegmentStringCommand (&rack, { "/Dev/Name", "/Sys/TimeZone", "/Dev/Mute" },
                                                                    { "Hall A", "UTC" }); },
          build<XDravikStringMessage> (XdravikCommandSetStr, { { "/Dev/Name", "Hall A" }, { "/Sys/TimeZone", "UTC" } }) },
        { "multi-segment without pairs", [&] { return service().XsendTCPMultiSegmentStringCommand (&rack, {}, {}); },
          textBytes ("\x1BSetStr \r") },
        { "simple Reset", [&] { return service().XsendSimpleTCPStringCommand (&rack); }, textBytes ("\x1BReset \r") },
        // The device answers these too; the answers wait unread in the connection, so they come last.
        { "Set without reply", [&] { return service().XsendTCPCommandNoReply (&rack, "/Dev/Flash", "0"); },
          build<XDravikNumericMessage> (XdravikCommandSet, { { "/Dev/Flash", "0" } }) },
        { "Run without reply", [&] { return service().XsendTCPStringCommandNoReply (&rack, "/Dev/NetlistRun", "1"); },
          build<XDravikStringMessage> (XdravikCommandRun, { { "/Dev/NetlistRun", "1" } }) },
    };

    for (const auto& c : cases)
    {
        // Remembers how many frames were there before the call, so a match further down cannot be
        // an earlier frame.
        const auto before = (std::ptrdiff_t) device.getFrames().size();
        EXPECT_TRUE (c.call()) << c.name;
        // Needed above all for the calls without reply, which can return before the device has
        // read the frame.
        EXPECT_TRUE (waitUntil ([&]
        {
            // Taken once per attempt, so that both iterators belong to the same list while the
            // device may go on receiving.
            const auto frames = device.getFrames();
            return std::find (frames.begin() + before, frames.end(), c.expected) != frames.end();
        })) << c.name << ": " << toHex (c.expected);
    }
}

TEST_F (DravikSending, BuildersLogTheirLineWhenTheMessageCannotBeBuiltOrSent)
{
    // The Error reply is for the one command below that is well formed; the other three must fail
    // before they reach the device.
    device.setStandingReply ("Set", XFakeRackDevice::frame ("Error"));

    XLogCapture capture (1);
    EXPECT_FALSE (service().XsendTCPBinaryCommand (&rack, XdravikCommandSet, "/Dev/SlotInfo", "x", 1))
        << "a numeric command accepted by the binary builder";
    // The string builder turns down the numeric Set as the binary builder does: a command has to
    // fit the class of message that carries it.
    EXPECT_FALSE (service().XsendTCPStringCommand (&rack, XdravikCommandSet, "/Dev/Name", "x"));
    // The semicolon and colon are the frame's own separators, so this value would arrive as two
    // segments, /Dev/Mute:1 and /Dev/Flash:1. It is refused and not sent.
    EXPECT_FALSE (service().XsendTCPCommand (&rack, "/Dev/Mute", "1;/Dev/Flash:1")) << "a value broke the frame apart";
    EXPECT_FALSE (service().XsendTCPCommand (&rack, "/Dev/Mute", "1"));

    EXPECT_TRUE (capture.hasMessage ("XDravikService->XsendTCPBinaryCommand: Error sending message"));
    EXPECT_TRUE (capture.hasMessage ("XDravikService->XsendTCPStringCommand: Error sending message"));
    const auto messages = capture.getMessages();
    // One line comes from the value with separators and one from the command the device refused,
    // so the builder logs the same line for both kinds of failure.
    EXPECT_EQ (std::count (messages.begin(), messages.end(), juce::String ("XDravikService->XsendTCPCommand: Error sending message")), 2);
    EXPECT_TRUE (capture.hasMessage ("XDravikService->xtcpSendControlCommandAndGetReply: Error writing TCP message to remote. Checking whether need to retry..."));
    EXPECT_EQ (framesWithWord ("Set").size(), 1u) << "only the last, well-formed Set was sent";
}

//==============================================================================
TEST_F (DravikSending, SettingsAndRunCommandsSendTheirSegments)
{
    for (const auto* word : { "Set", "SetStr", "Run" })
        device.setStandingReply (word, XFakeRackDevice::frame ("Ok"));

    struct Case
    {
        const char* name;
        std::function<bool()> call;
        Bytes expected;
    };

    // The lambda needs no capture because build is a static member of the fixture.
    const auto numeric = [] (const char* target, const char* value)
    {
        return build<XDravikNumericMessage> (XdravikCommandSet, { { target, value } });
    };

    // Takes the command as well, because Run commands are built as string messages just like
    // SetStr.
    const auto text = [] (int command, const char* target, const char* value)
    {
        return build<XDravikStringMessage> (command, { { target, value } });
    };

    // The expected texts fix how values are written. The DNS address is read from the high byte
    // down: C0, A8, 01, 35 become 192.168.1.53. The preset is printed unsigned, 0xFFFFFFFF as
    // 4294967295, while the sampling rate keeps its sign as -1. Switches become 1 or 0.
    const Case cases[] = {
        { "clock", [&] { return service().XsetDeviceRTClock (&rack, "2024-05-01 12:00:00"); },
          text (XdravikCommandSetStr, "/Sys/Clock", "2024-05-01 12:00:00") },
        { "time zone", [&] { return service().XsetDeviceTimeZone (&rack, "CET-1CEST"); },
          text (XdravikCommandSetStr, "/Sys/TimeZone", "CET-1CEST") },
        { "NTP on", [&] { return service().XsetDeviceNTPEnable (&rack, true); }, numeric ("/Sys/NTPEnable", "1") },
        { "NTP off", [&] { return service().XsetDeviceNTPEnable (&rack, false); }, numeric ("/Sys/NTPEnable", "0") },
        { "DNS 192.168.1.53", [&] { return service().XsetDeviceDNSIp (&rack, 0xC0A80135u); },
          text (XdravikCommandSetStr, "/Sys/DNSIp", "192.168.1.53") },
        { "name", [&] { return service().XsetDeviceName (&rack, "Hall A"); }, text (XdravikCommandSetStr, "/Dev/Name", "Hall A") },
        { "password", [&] { return service().XsetDevicePassword (&rack, "Secret-77"); },
          text (XdravikCommandSetStr, "/Dev/Password", "Secret-77") },
        { "current preset, unsigned", [&] { return service().XsetDeviceCurrentPreset (&rack, 0xFFFFFFFFu); },
          numeric ("/Dev/CurrentPreset", "4294967295") },
        { "power-on preset", [&] { return service().XsetDevicePowerOnPreset (&rack, 65535); },
          numeric ("/Dev/PowerOnPreset", "65535") },
        { "controller on", [&] { return service().XsetDeviceControllerEnable (&rack, true); },
          numeric ("/Dev/Controller/Enable", "1") },
        { "scheduler off", [&] { return service().XsetDeviceSchedulerEnable (&rack, false); },
          numeric ("/Dev/Scheduler/Enable", "0") },
        { "mute on", [&] { return service().XsetDeviceMute (&rack, true); }, numeric ("/Dev/Mute", "1") },
        { "flash off", [&] { return service().XsetDeviceFlash (&rack, false); }, numeric ("/Dev/Flash", "0") },
        { "clear data", [&] { return service().XclearDeviceData (&rack); }, text (XdravikCommandRun, "/Dev/ClearData", "1") },
        { "netlist init", [&] { return service().XinitializeDeviceNetlist (&rack); }, text (XdravikCommandRun, "/Dev/NetlistInit", "1") },
        { "netlist run", [&] { return service().XrunDeviceNetlist (&rack); }, text (XdravikCommandRun, "/Dev/NetlistRun", "1") },
        // The device answers these too; the answers wait unread in the connection, so they come last.
        { "sampling rate -1, no reply", [&] { return service().XsetDeviceSamplingRate (&rack, -1); },
          numeric ("/Dev/SamplingRate", "-1") },
        { "firmware run, no reply", [&] { return service().XrunDeviceFirmware (&rack); },
          text (XdravikCommandRun, "/Dev/FirmwareRun", "/root/tmp/Firmware.zip") },
    };

    for (const auto& c : cases)
    {
        // Other traffic may follow on a slow machine: look among the frames that came after the call.
        const auto before = device.getFrames().size();
        EXPECT_TRUE (c.call()) << c.name;
        EXPECT_TRUE (waitUntil ([&]
        {
            // The offset is limited to the size of this list, so the search cannot begin past its
            // end.
            const auto frames = device.getFrames();
            return std::find (frames.begin() + (std::ptrdiff_t) std::min (before, frames.size()), frames.end(), c.expected)
                   != frames.end();
        })) << c.name << ": " << toHex (c.expected);
    }
}

TEST_F (DravikSending, TheSamplingRateWaitsForNoReply)
{
    // The device stays silent on "Set": a request with reply would wait 55 s.
    const auto before = juce::Time::getMillisecondCounterHiRes();
    EXPECT_TRUE (service().XsetDeviceSamplingRate (&rack, 48000));
    EXPECT_TRUE (service().XrunDeviceFirmware (&rack));
    // The limit covers both calls together and lies far below a single reply timeout, so one of
    // them waiting would be enough to fail.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - before, 5000.0);
}

TEST_F (DravikSending, TheAnswerToAMessageWithoutReplyIsNotTakenAsTheNextReply)
{
    // The device answers every frame in order: "Error" to the sampling rate,
    // which waits for no reply, then "Ok" to each request.
    device.queueReply (XFakeRackDevice::frame ("Error", "/Int/Error:3"));

    // One Ok for each of the three requests below, in line behind the Error.
    for (int i = 0; i < 3; ++i)
        device.queueReply (XFakeRackDevice::frame ("Ok", "/Dev/Mute:1"));

    // Leaves the Error unread. If replies were simply taken in order of arrival, the first mute
    // would receive it and fail, and each later request would get the answer of the one before.
    ASSERT_TRUE (service().XsetDeviceSamplingRate (&rack, 48000));

    // Several requests are made, not just one, because a reply stream that is off by one would
    // stay so on the same connection.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (service().XsendTCPCommand (&rack, "/Dev/Mute", "1")) << "request " << i;
}

TEST_F (DravikSending, AResetThatTCPCannotDeliverIsBroadcast)
{
    device.setStandingReply ("Reset", XFakeRackDevice::frame ("Ok"));
    // The device accepts the reset, so the fallback must stay unused; a broadcast in addition
    // would ask for the same reset twice.
    EXPECT_TRUE (service().XresetDevice (&rack));
    EXPECT_TRUE (collectDatagrams (300).empty()) << "an accepted reset was broadcast as well";

    device.setStandingReply ("Reset", XFakeRackDevice::frame ("Error"));
    // True although the device refused over TCP: the result is now that of the broadcast.
    EXPECT_TRUE (service().XresetDevice (&rack));
    const auto broadcast = collectDatagrams (300);
    ASSERT_EQ (broadcast.size(), 1u);
    // The broadcast reaches more than one listener, so the frame names the wanted device by its
    // MAC, unlike the TCP frame, which has no segment.
    EXPECT_EQ (broadcast[0], XFakeRackDevice::textFrame ("Reset", { { "/Int/SrcMac", ownMac }, { "/Int/DestMac", deviceMac } }));

    EXPECT_FALSE (service().XresetDevice (nullptr));
}

TEST_F (DravikSending, TheNetworkRecordHoldsEachAddressLittleEndianAndDHCPBeforeDNS)
{
    juce::uint8 record[XDravikService::networkConfigRecordSize] = {};
    // Each of the four addresses has bytes that differ enough to show both their position and
    // their byte order.
    XDravikService::writeNetworkConfigRecord (0xC0A8010Au, 0xC0A80101u, 0xFFFFFF00u, true, 0x08080404u, record);

    // 17 bytes: address, gateway and mask with four each, one for DHCP, then four for DNS.
    // 0xC0A8010A appears as 0A 01 A8 C0, lowest byte first, and the 01 after the mask is the DHCP
    // switch.
    EXPECT_EQ (toHex (record, sizeof (record)), "0A 01 A8 C0 01 01 A8 C0 00 FF FF FF 01 04 04 08 08");
}

TEST_F (DravikSending, TheNetworkConfigurationIsUploadedOrElseBroadcast)
{
    juce::uint8 record[XDravikService::networkConfigRecordSize] = {};
    // The expected upload is built from the same record writer; its layout is checked byte by byte
    // in the test before this one.
    XDravikService::writeNetworkConfigRecord (0xC0A8010Au, 0xC0A80101u, 0xFFFFFF00u, false, 0x08080808u, record);

    XDravikBinaryMessage upload;
    upload.XinitializeMessage (XdravikCommandUpload);
    // 18 is the length of the target name, and the record is passed with its size because it
    // contains zero bytes.
    upload.XaddSegment (XdravikCommandUpload, "/Sys/NetworkConfig", 18, record, (int) sizeof (record));

    device.setStandingReply ("Upload", XFakeRackDevice::frame ("Ok"));
    EXPECT_TRUE (service().XsetDeviceNetworkConfig (&rack, 0xC0A8010Au, 0xC0A80101u, 0xFFFFFF00u, false, 0x08080808u));
    ASSERT_EQ (framesWithWord ("Upload").size(), 1u);
    EXPECT_EQ (framesWithWord ("Upload")[0], bytesOf (upload));
    EXPECT_TRUE (collectDatagrams (300).empty());

    // From here the upload is refused, which makes the same call fall back to the broadcast.
    device.setStandingReply ("Upload", XFakeRackDevice::frame ("Error"));
    EXPECT_TRUE (service().XsetDeviceNetworkConfig (&rack, 0xC0A8010Au, 0xC0A80101u, 0xFFFFFF00u, false, 0x08080808u));
    const auto broadcast = collectDatagrams (300);
    ASSERT_EQ (broadcast.size(), 1u);
    EXPECT_EQ (broadcast[0], XFakeRackDevice::textFrame ("SetEthernet", { { "/Int/SrcMac", ownMac }, { "/Int/DestMac", deviceMac },
                                                                          { "/Sys/Ip", "192.168.1.10" },
                                                                          { "/Sys/Gateway", "192.168.1.1" },
                                                                          { "/Sys/Subnet", "255.255.255.0" },
                                                                          { "/Sys/Dhcp", "0" },
                                                                          { "/Sys/DNSIp", "8.8.8.8" } }));

    // Without an identity there is neither a connection nor a MAC to name, so the call fails
    // outright.
    EXPECT_FALSE (service().XsetDeviceNetworkConfig (nullptr, 0, 0, 0, true, 0));
}

//==============================================================================
TEST_F (DravikSending, ADeviceInformationRequestHandsAnyReplyToTheHandler)
{
    service().XaddDeviceServiceListener (&deviceListener);
    // The fake device has a single port, so it is given as control and update port alike.
    const auto port = juce::String (device.getPort());
    // The reply word is Error on purpose: for this request the content is handed on whatever the
    // word, unlike Set, where Error means failure.
    device.setStandingReply ("DevInfo", XFakeRackDevice::textFrame ("Error", { { "/Int/SrcMac", deviceMac }, { "/Int/DestMac", ownMac },
                                                                                { "/Sys/Ip", "127.0.0.1" }, { "/Sys/CtrlPort", port },
                                                                                { "/Sys/UpdatePort", port } }));

    EXPECT_TRUE (service().XsendDeviceInfoRequest (&rack));
    // The exact list shows that the listener was told once, with the sender's ID and the address
    // and ports read from the reply.
    EXPECT_EQ (log.get(), std::vector<std::string> { "InfoReceived " + DeviceListener::hex (deviceId) + " reply 127.0.0.1 ctrl "
                                                     + port.toStdString() + " update " + port.toStdString() });
    EXPECT_EQ (framesWithWord ("DevInfo").size(), 1u);

    XHalvoranDeviceID compact;
    XLogCapture capture (1);
    EXPECT_FALSE (service().XsendDeviceInfoRequest (&compact));
    // The wrong identity type is turned down without a log line here, in contrast to the TCP
    // primitives, which report it.
    EXPECT_TRUE (capture.getMessages().isEmpty());

    // A port that refuses connections provokes the failure at once, without waiting for a reply
    // timeout.
    XRefusingTcpPort refusing;
    rack.XsetControlPort ((juce::uint32) refusing.getPort());
    EXPECT_FALSE (service().XsendDeviceInfoRequest (&rack));
    EXPECT_TRUE (capture.hasMessage ("XDravikService::XsendDeviceInfoRequest: Error getting device info from device"));

    service().XremoveDeviceServiceListener (&deviceListener);
}

TEST_F (DravikSending, RetiringRetiresTheUpdateConnectionAfterOneUnsubscribe)
{
    // Declares two subscribed targets, so that the single Unsubscribe has to name both.
    DSPListener subscriber (log, { "/Dev/Mute", "/Dev/Flash" });
    service().XaddDSPServiceListener (&subscriber);
    device.setStandingReply ("Set", XFakeRackDevice::frame ("Ok"));

    // Both are functions, not stored results, because the answer changes when a connection is
    // retired.
    const auto hasControl = [&] { return service().getControlClient()->XhasConnection (deviceId, "127.0.0.1", device.getPort()); };
    const auto hasUpdate = [&] { return service().getUpdateClient()->XhasConnection (deviceId, "127.0.0.1", device.getPort()); };

    // The first round retires the update connection alone, the second the control connection too.
    for (const bool alsoControl : { false, true })
    {
        // The mute is sent for its side effect: it opens the control connection, whose presence is
        // checked before retiring.
        ASSERT_TRUE (service().XsetDeviceMute (&rack, true));
        service().xcheckAndCreateUpdateTCPConnection (deviceId, "127.0.0.1", device.getPort());
        ASSERT_TRUE (hasControl() && hasUpdate());
        const auto unsubscribesBefore = framesWithWord ("Unsubscribe").size();

        EXPECT_TRUE (service().XupdateDeviceTCPConnection (&rack, alsoControl));
        EXPECT_TRUE (tickUntilRetired (*service().getUpdateClient(), false)) << "also control " << alsoControl;
        // With alsoControl false this must run out without a retirement, so the expected result
        // equals the flag itself.
        EXPECT_EQ (tickUntilRetired (*service().getControlClient(), false, 300), alsoControl) << "also control " << alsoControl;
        EXPECT_EQ (hasControl(), ! alsoControl) << "also control " << alsoControl;

        ASSERT_TRUE (waitUntil ([&] { return framesWithWord ("Unsubscribe").size() > unsubscribesBefore; }));
        // The markers travel behind everything sent so far. Once they have arrived, a second
        // Unsubscribe would be in the list too, which makes the count of exactly one meaningful.
        ASSERT_TRUE (sendMarkersBehindEverythingSent());
        const auto unsubscribes = framesWithWord ("Unsubscribe");
        EXPECT_EQ (unsubscribes.size(), unsubscribesBefore + 1) << "also control " << alsoControl;
        // The targets are listed in the subscriber's order, each with a colon and no value.
        EXPECT_EQ (unsubscribes.back(), textBytes ("\x1BUnsubscribe /Dev/Mute:;/Dev/Flash:\r"));

        // The first round leaves the control connection up, so it is retired here before the next
        // round opens its own.
        ASSERT_TRUE (tickUntilRetired (*service().getControlClient()));
    }

    XHalvoranDeviceID compact;
    EXPECT_FALSE (service().XupdateDeviceTCPConnection (&compact, true));

    // The subscriber is a local object registered by pointer, so it has to be removed before it
    // goes out of scope.
    service().XremoveDSPServiceListener (&subscriber);
}

TEST_F (DravikSending, NoUnsubscribeGoesWithoutAnUpdateConnectionOrSubscriptions)
{
    DSPListener subscriber (log, { "/Dev/Mute" });
    service().XaddDSPServiceListener (&subscriber);

    // Having nothing to unsubscribe counts as success; the same call fails when there is no update
    // client at all.
    EXPECT_TRUE (service().xunscribeAllforUpdateTCPConnection (deviceId, "127.0.0.1", device.getPort()));
    EXPECT_EQ (device.getAcceptedCount(), 0) << "unsubscribing formed a connection";

    // The second half turns the situation round: now there is an update connection, but nobody is
    // subscribed.
    service().XremoveDSPServiceListener (&subscriber);
    service().xcheckAndCreateUpdateTCPConnection (deviceId, "127.0.0.1", device.getPort());
    EXPECT_TRUE (service().xunscribeAllforUpdateTCPConnection (deviceId, "127.0.0.1", device.getPort()));
    // Without the markers the check below could pass simply because an Unsubscribe was still on
    // its way.
    ASSERT_TRUE (sendMarkersBehindEverythingSent());
    EXPECT_TRUE (framesWithWord ("Unsubscribe").empty());
}

TEST_F (DravikSending, PasswordsNeverReachTheLog)
{
    // The refusal repeats the password, so a log line that quoted the device's answer would reveal
    // it as much as one quoting the request.
    device.setStandingReply ("SetStr", XFakeRackDevice::frame ("Error", "/Dev/Password:Secret-77"));

    XLogCapture capture (4);
    EXPECT_FALSE (service().XsetDevicePassword (&rack, "Secret-77"));
    // The second attempt fails while connecting, which takes a different error path from the
    // refusal above.
    XRefusingTcpPort refusing;
    rack.XsetControlPort ((juce::uint32) refusing.getPort());
    EXPECT_FALSE (service().XsetDevicePassword (&rack, "Secret-77"));

    // If nothing had been logged, the loop would check nothing and the test would pass without
    // proving anything.
    EXPECT_FALSE (capture.getLines().isEmpty());

    for (const auto& line : capture.getLines())
    {
        EXPECT_FALSE (line.contains ("Secret")) << line;
        // These are the character codes of Secr, so the password is also looked for in a hex dump
        // of the frame, not just in plain text.
        EXPECT_FALSE (line.containsIgnoreCase ("53 65 63 72")) << line;
    }
}
