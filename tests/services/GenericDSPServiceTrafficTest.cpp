/*
 * Tests the service's message traffic in both directions. Incoming messages arrive through real
 * loopback sockets or are handed straight to the protocol handler, and the recorded reports show
 * which registration took them and with what key, value and proxy flag. Outgoing commands go to a
 * TCP or UDP peer in the role of the device, which shows the bytes that were sent; the failing
 * ones are checked by their return value and log line. A TCP command needs the device to be
 * registered first, while a UDP command also goes out without that.
 */
#include "GenericDSPServiceTestSupport.h"

#include "XGenericTcpPeer.h"
#include "XLoopbackUdpPeer.h"

#include <thread>

using namespace GenericServiceTesting;

namespace
{
    constexpr juce::uint64 loopbackDeviceID = 0x7F000001;
    // The same numbers udpDevice and tcpDevice write into the TRANSPORT attribute.
    constexpr int udpTransport = 1;
    constexpr int tcpTransport = 0;

    /** Incoming messages "LVL:<key>[:<value>]" through a UDP server on a port the system chooses. */
    juce::String listeningDevice (int remotePort, const juce::String& extraAttributes = {})
    {
        // The list names message 5, the ID the receiving tests give their inMessage. The
        // registration is found under the configured port 0, not under the port the system chose,
        // so tests pass 0 to deliver and getBoundUdpPort.
        return udpDevice (remotePort, "NEED_UDP_SERVER=\"TRUE\" UDP_SERVER_PORT=\"0\" PROCESS_MESSAGE_ID_LIST=\"5\" "
                                          + extraAttributes);
    }

    class GenericServiceTraffic : public GenericServiceTest
    {
    protected:
        // Calls the handler on the test's own thread without a socket, so the reports are complete
        // when it returns and no waiting is needed.
        void deliver (int transport, int port, const juce::String& text)
        {
            const auto bytes = bytesOf (text);
            service().XprotocolMessageHandler (transport, deviceAddress, port, bytes.data(), (int) bytes.size());
        }
    };
}

//==============================================================================
TEST_F (GenericServiceTraffic, AnIncomingUdpMessageReachesTheListenersWithTheDeviceAddress)
{
    XLoopbackUdpPeer device;
    ASSERT_TRUE (device.isReady());
    const auto description = makeDescription (listeningDevice (device.getPort()),
                                              byteKey + inMessage (5, "LVL", { true, false }));
    ASSERT_TRUE (registerDevice (*description));

    // The device has to send to the port the system chose, which is looked up through the address
    // and the configured port 0.
    const int serverPort = service().getBoundUdpPort (deviceAddress, 0);
    ASSERT_GT (serverPort, 0);
    ASSERT_TRUE (device.send (serverPort, bytesOf ("LVL:3:42")));
    // One datagram gives two reports, one for each of the two proxy flags. In "LVL:3:42" the key
    // is 3 and the value 42.
    ASSERT_TRUE (listener.waitForReports (2));

    const auto reports = listener.getReports();
    EXPECT_EQ (reports[0].value, juce::var (42));
    EXPECT_EQ (reports[0].keyField0, 3);
    EXPECT_TRUE (reports[0].createProxy);
    EXPECT_FALSE (reports[1].createProxy);
    EXPECT_EQ (reports[0].ip, deviceAddress);
    EXPECT_NE (reports[0].uniqueKey, 0);
    EXPECT_EQ (engine.getDeviceIDs(), std::vector<juce::uint64> ({ loopbackDeviceID }));
}

TEST_F (GenericServiceTraffic, AnIncomingTcpMessageReachesTheListeners)
{
    XGenericTcpPeer device;
    const auto description = makeDescription (tcpDevice (device.getPort(), "PROCESS_MESSAGE_ID_LIST=\"5\""),
                                              byteKey + inMessage (5, "LVL"));
    ASSERT_TRUE (registerDevice (*description));
    // No command is sent here, so the connection comes from registering alone. It must be accepted
    // before the device has anything to send on.
    ASSERT_TRUE (device.waitForAccepted (1));

    ASSERT_TRUE (device.sendToAll (bytesOf ("LVL:7:5")));
    ASSERT_TRUE (listener.waitForReports (1));

    const auto report = listener.getReports()[0];
    EXPECT_EQ (report.value, juce::var (5));
    EXPECT_EQ (report.keyField0, 7);
    EXPECT_TRUE (report.createProxy);
    EXPECT_EQ (engine.getDeviceIDs(), std::vector<juce::uint64> ({ loopbackDeviceID }));
}

TEST_F (GenericServiceTraffic, MessagesOfUnregisteredEndpointsAreDroppedSilently)
{
    const auto description = makeDescription (listeningDevice (4001), byteKey + inMessage (5, "LVL"));
    ASSERT_TRUE (registerDevice (*description));

    deliver (udpTransport, 4002, "LVL:1:1");      // another port
    deliver (tcpTransport, 0, "LVL:1:1");         // registered for UDP only
    deliver (2, 0, "LVL:1:1");                    // no such transport
    deliver (udpTransport, 0, "OTHER:1:1");       // no message of that name

    EXPECT_TRUE (listener.getReports().empty());
    EXPECT_TRUE (serviceErrors().isEmpty()) << serviceErrors().joinIntoString ("\n");

    // The same text on the registered endpoint does get through, which shows that the silence
    // before came from the mismatches and not from a dead registration.
    deliver (udpTransport, 0, "LVL:1:1");
    EXPECT_EQ (listener.getReports().size(), 1u);
}

TEST_F (GenericServiceTraffic, AMessageThatMatchesButHoldsNoValueReportsNothing)
{
    const auto description = makeDescription (listeningDevice (4001), byteKey + inMessage (5, "LVL"));
    ASSERT_TRUE (registerDevice (*description));

    // The name matches and the key is 1, but the part after a second colon is missing.
    deliver (udpTransport, 0, "LVL:1");
    EXPECT_TRUE (listener.getReports().empty());
}

TEST_F (GenericServiceTraffic, AMessageForABusyRegistrationIsDropped)
{
    const auto description = makeDescription (listeningDevice (4001), byteKey + inMessage (5, "LVL"));
    ASSERT_TRUE (registerDevice (*description));

    juce::WaitableEvent entered, release;
    // The listener stores a report before it calls this, so value 10 is already recorded when
    // entered is signalled. The first delivery then stays inside the service until release comes,
    // or for 2000 ms at most.
    listener.onReport = [&]
    {
        entered.signal();
        release.wait (2000);
    };

    std::thread first ([this] { deliver (udpTransport, 0, "LVL:1:10"); });
    ASSERT_TRUE (entered.wait (2000));

    // Arrives while the first delivery is still in the callback. It is dropped rather than queued,
    // so 20 must not turn up later either.
    deliver (udpTransport, 0, "LVL:2:20");
    release.signal();
    first.join();

    // Cleared only after the join, when no other thread can be reading it. Left in place, it would
    // hold the third delivery for the full 2000 ms, since the one release signal has been used up.
    listener.onReport = nullptr;
    deliver (udpTransport, 0, "LVL:3:30");

    const auto reports = listener.getReports();
    ASSERT_EQ (reports.size(), 2u);
    EXPECT_EQ (reports[0].value, juce::var (10));
    EXPECT_EQ (reports[1].value, juce::var (30));
}

//==============================================================================
namespace
{
    // Key field 0 binary, fields 1 to 4 unsigned bytes, as the special format sets them.
    const juce::String specialKeys =
        "<KEY_PARAM_ID ID=\"0\" PARAM_ID_D_TYPE=\"1\" NAME=\"Unit\" DEFAULT=\"00 00 00 00\"/>"
        "<KEY_PARAM_ID ID=\"1\" PARAM_ID_D_TYPE=\"2\" NAME=\"A\" DEFAULT=\"0\"/>"
        "<KEY_PARAM_ID ID=\"2\" PARAM_ID_D_TYPE=\"2\" NAME=\"B\" DEFAULT=\"0\"/>"
        "<KEY_PARAM_ID ID=\"3\" PARAM_ID_D_TYPE=\"2\" NAME=\"C\" DEFAULT=\"0\"/>"
        "<KEY_PARAM_ID ID=\"4\" PARAM_ID_D_TYPE=\"2\" NAME=\"D\" DEFAULT=\"0\"/>";
}

TEST_F (GenericServiceTraffic, SpecialMessagesReportTheirValuesWithoutAskingForProxies)
{
    const auto description = makeDescription (listeningDevice (4001, "QW_SPECIAL_HANDLE=\"TRUE\""),
                                              specialKeys + inMessage (5, "LVL"));
    ASSERT_TRUE (registerDevice (*description));

    const Bytes message { 0x01, 0x77, 0x77, 0x03, 0x41, 0x42, 0x43, 0x44, 0x0B, 0x23, 0x11, 0x21, 0x20, 0x1F, 0x02 };
    service().XprotocolMessageHandler (udpTransport, deviceAddress, 0, message.data(), (int) message.size());

    const auto reports = listener.getReports();
    ASSERT_EQ (reports.size(), 1u);
    EXPECT_EQ (reports[0].value, juce::var (96));
    // inMessage sets the create flag to TRUE by default, yet a special message must not pass it
    // on.
    EXPECT_FALSE (reports[0].createProxy);
    // Field 0 takes the first four bytes, 0x41 to 0x44, and field 1 the 0x03. Fields 2 to 4 keep
    // their default 0, which makes eight bytes in all.
    EXPECT_EQ (reports[0].keyBytes, Bytes ({ 0x41, 0x42, 0x43, 0x44, 0x03, 0x00, 0x00, 0x00 }));
    EXPECT_EQ (engine.getDeviceIDs(), std::vector<juce::uint64> ({ loopbackDeviceID }));
}

TEST_F (GenericServiceTraffic, SpecialMessagesAreTakenOnlyWithTheMarkerByte)
{
    // Nothing is registered here, because the test calls the special handling directly with its
    // own description and identifier.
    const auto description = makeDescription (udpDevice (4001), specialKeys);
    auto id = parameterFor (*description);

    struct Case
    {
        const char* name;
        Bytes bytes;
        bool result;
        std::vector<int> values;
    };

    // The second case shows that a message may stop without the closing 0x02. The third differs
    // from the first only in its first byte, 0x02 instead of 0x01, and must be refused without a
    // report.
    const std::vector<Case> cases {
        { "value, report, end",  { 0x01, 0xAA, 0xBB, 0x11, 0x21, 0x20, 0x1F, 0x02 }, true,  { 96 } },
        { "no end command",      { 0x01, 0xAA, 0xBB, 0x11, 0x21, 0x20, 0x1F },       true,  { 96 } },
        { "another first byte",  { 0x02, 0xAA, 0xBB, 0x11, 0x21, 0x20, 0x1F, 0x02 }, false, {} },
    };

    for (const auto& c : cases)
    {
        // The listener keeps the reports of all cases, so each case looks only at those added
        // after this count.
        const auto before = listener.getReports().size();
        EXPECT_EQ (service().xprocessSpecialMessage (description.get(), id.get(), c.bytes.data(), (int) c.bytes.size()),
                   c.result) << c.name;

        std::vector<int> values;
        const auto reports = listener.getReports();

        for (auto i = before; i < reports.size(); ++i)
            values.push_back ((int) reports[i].value);

        EXPECT_EQ (values, c.values) << c.name;
    }

    // These bytes start with the marker and are laid out like the second case above, so the
    // refusal comes from the null argument.
    const Bytes bytes { 0x01, 0x00, 0x00, 0x11, 0x21, 0x20, 0x1F };
    EXPECT_FALSE (service().xprocessSpecialMessage (nullptr, id.get(), bytes.data(), (int) bytes.size()));
    EXPECT_FALSE (service().xprocessSpecialMessage (description.get(), nullptr, bytes.data(), (int) bytes.size()));
}

//==============================================================================
TEST_F (GenericServiceTraffic, ATcpCommandToAnUnregisteredEndpointIsNotSent)
{
    XGenericTcpPeer device;
    const auto description = makeDescription (tcpDevice (device.getPort()), outMessage (1, "SET"));
    auto id = parameterFor (*description);

    // The null reply message makes this a plain command that expects nothing back. The values 5
    // and 6 tell the two attempts apart in the bytes the device receives.
    EXPECT_FALSE (service().XsendDSPTCPCommand (description.get(), description->XfindMessage (1), nullptr, id.get(),
                                                nullptr, 5));
    EXPECT_TRUE (hasError ("XGenericDSPService->XsendDSPTCPCommand: Protocol not registered yet, skipping TCP out message!"));

    // Registered, the same command goes: the device accepts connections in the order they were
    // asked for, so once it reads this one, any asked for before has been accepted.
    ASSERT_TRUE (registerDevice (*description));
    EXPECT_TRUE (service().XsendDSPTCPCommand (description.get(), description->XfindMessage (1), nullptr, id.get(), nullptr, 6));
    // The device receives on its own time, so the test waits for the second command before it
    // judges that the first is missing.
    ASSERT_TRUE (waitUntil ([&] { return textOf (device.getReceivedBytes()).find ("SET||6|") != std::string::npos; }));
    EXPECT_EQ (device.getAcceptedCount(), 1);
    EXPECT_EQ (textOf (device.getReceivedBytes()).find ("SET||5|"), std::string::npos) << "the command before registering was sent";
}

TEST_F (GenericServiceTraffic, ATcpReadWhoseReplyHoldsNoValueSucceedsAndReportsNothing)
{
    XGenericTcpPeer device;
    const auto description = makeDescription (tcpDevice (device.getPort()),
                                              byteKey + outMessage (1, "GET") + inMessage (2, "RPL"));
    ASSERT_TRUE (registerDevice (*description));
    auto id = parameterFor (*description);
    const juce::Array<juce::var> proxyValues { 1, 2 };

    // The reply is queued before the command, because the command call itself reads the reply back
    // before it returns.
    device.queueReply (bytesOf ("RPL:4"));
    EXPECT_TRUE (service().XsendDSPTCPCommand (description.get(), description->XfindMessage (1),
                                               description->XfindMessage (2), id.get(), &proxyValues, 12));

    EXPECT_TRUE (listener.getReports().empty());
    // rfind with position 0 can match only at the start, so this checks that the received text
    // begins with the command.
    EXPECT_EQ (textOf (device.getReceivedBytes()).rfind ("GET||12|0|", 0), 0u);
    ASSERT_FALSE (engine.getLoads().empty());
    // The two proxy values given to the command must have reached the engine when it loaded the
    // message.
    EXPECT_EQ (engine.getLoads().back().proxyValueCount, 2);
}

TEST_F (GenericServiceTraffic, ATcpReadReportsOnACopySoTheCallersIdentifierKeepsItsKeys)
{
    XGenericTcpPeer device;
    const auto description = makeDescription (tcpDevice (device.getPort()),
                                              byteKey + outMessage (1, "GET") + inMessage (2, "RPL"));
    ASSERT_TRUE (registerDevice (*description));
    auto id = parameterFor (*description);

    device.queueReply (bytesOf ("RPL:9:77"));
    EXPECT_TRUE (service().XsendDSPTCPCommand (description.get(), description->XfindMessage (1),
                                               description->XfindMessage (2), id.get(), nullptr, {}));

    const auto reports = listener.getReports();
    ASSERT_EQ (reports.size(), 1u);
    EXPECT_EQ (reports[0].value, juce::var (77));
    EXPECT_EQ (reports[0].keyField0, 9);
    // The reply message has its create flag set to TRUE, but a value that was asked for is
    // reported without a request for a proxy.
    EXPECT_FALSE (reports[0].createProxy);
    // The reply's key 9 was written into another identifier. The caller's own one, checked below,
    // still holds its default 0.
    EXPECT_NE (reports[0].parameterID, id.get());

    // Starts at 0xFF so that the 0 expected below can only come from the read.
    juce::uint8 key = 0xFF;
    ASSERT_TRUE (id->XgetKeyUInt8Field (0, key));
    EXPECT_EQ (key, 0);
}

TEST_F (GenericServiceTraffic, ATcpReadWithoutAMatchingReplyFails)
{
    XGenericTcpPeer device;
    auto timing = XTCPGenericClient::Timing();
    // Keeps the failing reads short. It is set before registering, which already opens the
    // connection.
    timing.genericReplyTimeout = 200;
    service().getTcpClient()->setConnectionTiming (timing);

    const auto description = makeDescription (tcpDevice (device.getPort()),
                                              byteKey + outMessage (1, "GET") + inMessage (2, "RPL"));
    ASSERT_TRUE (registerDevice (*description));
    auto id = parameterFor (*description);

    // "OTHER" is no message of this description, so a reply that does arrive is still not taken
    // for the expected RPL.
    for (const char* reply : { "", "OTHER:1:1" })
    {
        device.queueReply (bytesOf (reply));
        EXPECT_FALSE (service().XsendDSPTCPCommand (description.get(), description->XfindMessage (1),
                                                    description->XfindMessage (2), id.get(), nullptr, {})) << reply;
        EXPECT_TRUE (hasError ("XGenericDSPService->XsendDSPTCPCommand: Error reading back message. Aborted!")) << reply;
    }

    EXPECT_TRUE (listener.getReports().empty());
}

//==============================================================================
TEST_F (GenericServiceTraffic, AUdpCommandLeavesFromTheListeningServerWhileItsPortFieldsCarryZero)
{
    XLoopbackUdpPeer device;
    ASSERT_TRUE (device.isReady());
    const auto description = makeDescription (listeningDevice (device.getPort(), "LOCAL_UDP_PORT=\"0\""),
                                              outMessage (1, "SET"));
    ASSERT_TRUE (registerDevice (*description));
    auto id = parameterFor (*description);

    EXPECT_TRUE (service().XsendDSPUDPCommand (description.get(), description->XfindMessage (1), id.get(), nullptr, 5));

    juce::String sender;
    int senderPort = 0;
    const auto datagram = device.receive (1000, sender, senderPort);

    // The datagram leaves from the port the service listens on, so a device that answers to the
    // sender's port reaches that server.
    EXPECT_EQ (senderPort, service().getBoundUdpPort (deviceAddress, 0));
    // The second part is the configured LOCAL_UDP_PORT, still 0 although the server is bound to
    // another port; the third is the value.
    EXPECT_EQ (textOf (datagram), "SET|0|5|0|");
}

TEST_F (GenericServiceTraffic, UdpCommandsWithoutAServerGoThroughTheClientAndNumberTheirSequence)
{
    XLoopbackUdpPeer device;
    ASSERT_TRUE (device.isReady());
    // Neither a server nor a registration exists here, so the commands have to go through the UDP
    // client. The last argument of outMessage gives the message one sequence field.
    const auto description = makeDescription (udpDevice (device.getPort(), "LOCAL_UDP_PORT=\"0\""),
                                              outMessage (1, "SET", 1));
    auto id = parameterFor (*description);

    for (int value : { 5, 6 })
        EXPECT_TRUE (service().XsendDSPUDPCommand (description.get(), description->XfindMessage (1), id.get(), nullptr,
                                                   value));

    // The fourth part is the sequence number: 0 with value 5, then 1 with value 6.
    EXPECT_EQ (textOf (device.receive (1000)), "SET|0|5|0|");
    EXPECT_EQ (textOf (device.receive (1000)), "SET|0|6|1|");
}

TEST_F (GenericServiceTraffic, CommandsThatCannotBeBuiltOrSentFailWithTheirLine)
{
    XGenericTcpPeer tcpDeviceEnd;
    const auto tcp = makeDescription (tcpDevice (tcpDeviceEnd.getPort()), outMessage (1, "SET") + outMessage (2, "BAD"));
    const auto udp = makeDescription (udpDevice (4001), outMessage (1, "SET") + outMessage (2, "BAD"));
    // Without this the TCP cases would already stop at the check for a registration and never
    // reach the lines they expect.
    ASSERT_TRUE (registerDevice (*tcp));
    // The engine refuses to load message 2, which is "BAD" in both descriptions.
    engine.setFailingLoads ({ 2 });
    // One identifier serves both transports, since neither description defines key fields.
    auto id = parameterFor (*udp);

    struct Case
    {
        const char* name;
        std::function<bool()> send;
        const char* line;
    };

    // A missing outgoing message has its own line over UDP, while over TCP it ends in the same
    // line as a message that cannot be loaded.
    const std::vector<Case> cases {
        { "UDP, no identifier", [&] { return service().XsendDSPUDPCommand (udp.get(), udp->XfindMessage (1), nullptr, nullptr, 1); },
          "XGenericDSPService->XsendDSPUDPCommand: Error sending DSP command. Null param ID Send Aborted!" },
        { "UDP, no outgoing message", [&] { return service().XsendDSPUDPCommand (udp.get(), nullptr, id.get(), nullptr, 1); },
          "XGenericDSPService->XsendDSPUDPCommand: Error sending DSP outGoing UDP command. Send Aborted!" },
        { "UDP, not loadable", [&] { return service().XsendDSPUDPCommand (udp.get(), udp->XfindMessage (2), id.get(), nullptr, 1); },
          "XGenericDSPService->XsendDSPUDPCommand: Error preparing out Message. Aborted!" },
        { "TCP, no identifier", [&] { return service().XsendDSPTCPCommand (tcp.get(), tcp->XfindMessage (1), nullptr, nullptr, nullptr, 1); },
          "XGenericDSPService->XsendDSPTCPCommand: Error sending DSP command. Null param ID Send Aborted!" },
        { "TCP, not loadable", [&] { return service().XsendDSPTCPCommand (tcp.get(), tcp->XfindMessage (2), nullptr, id.get(), nullptr, 1); },
          "XGenericDSPService->XsendDSPTCPCommand: Error preparing out Message. Aborted!" },
        { "TCP, no outgoing message", [&] { return service().XsendDSPTCPCommand (tcp.get(), nullptr, nullptr, id.get(), nullptr, 1); },
          "XGenericDSPService->XsendDSPTCPCommand: Error preparing out Message. Aborted!" },
    };

    for (const auto& c : cases)
    {
        // A new capture for each case, because two TCP cases expect the same line and the earlier
        // one would otherwise satisfy the later.
        XLogCapture capture (XUtility::XlogDebug);
        EXPECT_FALSE (c.send()) << c.name;

        const auto messages = capture.getMessages();
        EXPECT_TRUE (messages.contains (c.line)) << c.name << "\n" << messages.joinIntoString ("\n");
    }
}

TEST_F (GenericServiceTraffic, CommandsBeforeTheClientsExistFail)
{
    // Drops the service the fixture prepared; the next service() call gives a new one. It gets the
    // engine again, but createClients is left out on purpose, as that is the state under test.
    XGenericDSPService::deleteInstance();
    service().setProtocolEngine (&engine);

    XLoopbackUdpPeer device;
    const auto description = makeDescription (udpDevice (device.getPort()), outMessage (1, "SET"));
    auto id = parameterFor (*description);

    EXPECT_FALSE (service().XsendDSPTCPCommand (description.get(), description->XfindMessage (1), nullptr, id.get(),
                                                nullptr, 1));
    EXPECT_TRUE (hasError ("XGenericDSPService->XsendDSPTCPCommand: TCP Client not started yet!"));

    EXPECT_FALSE (service().XsendDSPUDPCommand (description.get(), description->XfindMessage (1), id.get(), nullptr, 1));
    EXPECT_TRUE (hasError ("XGenericDSPService->XsendDSPUDPCommand: Error sending DSP outGoing UDP command. Send Aborted!"));
    // Besides the failed return value, nothing may have reached the device within 50 ms.
    EXPECT_TRUE (device.receive (50).empty());
}

TEST_F (GenericServiceTraffic, EndpointsWhoseTextsHashAlikeKeepTheirOwnRegistrations)
{
    // "127.0.10.92:P" and "127.0.89.10:P+7" have the same 31-based text hash.
    const auto textHash = [] (const juce::String& text)
    {
        // Unsigned arithmetic wraps at 2^32, and the two texts only hash alike because of that
        // wrap.
        juce::uint32 hash = 0;

        for (auto character : text)
            hash = hash * 31 + (juce::uint32) character;

        return hash;
    };

    const juce::String first ("127.0.10.92"), second ("127.0.89.10");
    int port = 0;

    // The ports must carry into the tens: 40003 + 7 = 40010 lowers the last digit by 3 and raises
    // the tens by 1, which changes the hash by 31 - 3 = 28. The change of address lowers it by 28
    // modulo 2^32, so the two cancel. From 40000 to 40007 there is no carry, the change is only 7,
    // and the hashes would differ.
    for (int candidate = 40003; candidate <= 40007 && port == 0; ++candidate)
    {
        juce::DatagramSocket probeA (false), probeB (false);
        // Without port reuse, binding fails on a port that is already taken instead of sharing it.
        // The probes close at the end of each round, so the service can bind the pair afterwards.
        probeA.setEnablePortReuse (false);
        probeB.setEnablePortReuse (false);

        if (probeA.bindToPort (candidate) && probeB.bindToPort (candidate + 7))
            port = candidate;
    }

    // Occupied ports say nothing about the service, so the test is skipped rather than failed.
    if (port == 0)
    {
        GTEST_SKIP() << "no free pair of ports";
    }

    // Guards the test's own premise: with other addresses or ports the hashes could differ, and
    // the checks below would pass without proving anything.
    ASSERT_EQ (textHash (first + ":" + juce::String (port)), textHash (second + ":" + juce::String (port + 7)));

    // The two devices differ in message ID and name, LVL with 5 and VOL with 6, so a message that
    // lands at the wrong registration finds no match and its report is missing.
    const auto firstDescription = makeDescription (udpDevice (4001, "NEED_UDP_SERVER=\"TRUE\" UDP_SERVER_PORT=\""
                                                                        + juce::String (port) + "\" PROCESS_MESSAGE_ID_LIST=\"5\""),
                                                   byteKey + inMessage (5, "LVL"));
    const auto secondDescription = makeDescription (udpDevice (4001, "NEED_UDP_SERVER=\"TRUE\" UDP_SERVER_PORT=\""
                                                                         + juce::String (port + 7) + "\" PROCESS_MESSAGE_ID_LIST=\"6\""),
                                                    byteKey + inMessage (6, "VOL"));
    juce::String errorText;
    // Called directly, because registerDevice would put both descriptions under deviceAddress.
    ASSERT_TRUE (service().XregisterGenericProtocolProcessing (first, firstDescription.get(), nullptr, errorText));
    ASSERT_TRUE (service().XregisterGenericProtocolProcessing (second, secondDescription.get(), nullptr, errorText)) << errorText;

    const auto firstMessage = bytesOf ("LVL:1:11"), secondMessage = bytesOf ("VOL:2:22");
    // The configured port is a real one here, so it is passed in place of the 0 used with
    // listeningDevice.
    service().XprotocolMessageHandler (udpTransport, first, port, firstMessage.data(), (int) firstMessage.size());
    service().XprotocolMessageHandler (udpTransport, second, port + 7, secondMessage.data(), (int) secondMessage.size());

    const auto reports = listener.getReports();
    ASSERT_EQ (reports.size(), 2u);
    EXPECT_EQ (reports[0].ip, first);
    EXPECT_EQ (reports[0].value, juce::var (11));
    EXPECT_EQ (reports[1].ip, second);
    EXPECT_EQ (reports[1].value, juce::var (22));
}
