/*
 * Registers protocol descriptions with the generic DSP service and checks what then reaches real
 * loopback sockets. A description is assembled from text, registered for the device address, and
 * either sends its start messages at once or has its periodic ones sent by later cycles. Most
 * tests call runCycle themselves, so sending happens on the test's thread; the last two also start
 * and stop the service's own thread. Messages arrive as fields split by bars: the name, the UDP
 * server port, the command's value, the sequence number and the device parameters. The fixture's
 * engine counts registrations and due checks, which shows work that leaves no trace on the wire.
 */
#include "GenericDSPServiceTestSupport.h"

#include "XFreePort.h"
#include "XGenericTcpPeer.h"
#include "XLoopbackUdpPeer.h"

#include <map>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace GenericServiceTesting;

namespace
{
    /** A TCP port held bound but never listened on, so connecting is refused and no
        other test running at the same time can take it over. */
    class ClosedTcpPort
    {
    public:
        // Binds to port 0 so that the system picks a free port, then asks the socket which one it
        // got. If any step fails the port stays 0, which the tests check for before using it.
        ClosedTcpPort()
        {
            sockaddr_in address {};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
            socklen_t length = sizeof (address);

            if (handle >= 0
                && ::bind (handle, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0
                && ::getsockname (handle, reinterpret_cast<sockaddr*> (&address), &length) == 0)
                port = ntohs (address.sin_port);
        }

        // The port is held only until here, so the object must stay alive until the refused
        // connection has been attempted.
        ~ClosedTcpPort() { if (handle >= 0) ::close (handle); }

        int getPort() const { return port; }

    private:
        // Member initialisers run before the constructor's body, so the socket already exists when
        // the body binds it; a negative handle means that it could not be created.
        int handle = ::socket (AF_INET, SOCK_STREAM, 0);
        int port = 0;
    };

    /** Every datagram that arrives within the wait, then none for that long. */
    std::vector<Bytes> drain (XLoopbackUdpPeer& peer, int quietMilliseconds = 30)
    {
        std::vector<Bytes> received;

        // The wait starts anew after each datagram, so the loop ends at the first full quiet
        // period and not after a fixed total time.
        for (auto bytes = peer.receive (quietMilliseconds); ! bytes.empty(); bytes = peer.receive (quietMilliseconds))
            received.push_back (bytes);

        return received;
    }

    class GenericServiceRegistration : public GenericServiceTest {};
}

//==============================================================================
TEST_F (GenericServiceRegistration, RefusesANullDescriptionAndWorksOnlyWithAnEngine)
{
    juce::String errorText;
    // The engine is still in place for this call, so the refusal comes from the null description
    // alone.
    EXPECT_FALSE (service().XregisterGenericProtocolProcessing (deviceAddress, nullptr, nullptr, errorText));

    service().setProtocolEngine (nullptr);
    const auto description = makeDescription (udpDevice (4001));

    EXPECT_FALSE (service().XregisterGenericProtocolProcessing (deviceAddress, description.get(), nullptr, errorText));
    EXPECT_TRUE (hasError ("XGenericDSPService::XregisterGenericProtocolProcessing: No generic message engine. Aborted!"));
    // Covers both calls: neither the null description nor the missing engine let a registration
    // reach the engine.
    EXPECT_EQ (engine.registrationsMade.load(), 0);
}

TEST_F (GenericServiceRegistration, TheSameDescriptionAgainForATcpEndpointChangesNothing)
{
    XGenericTcpPeer device;
    const auto description = makeDescription (tcpDevice (device.getPort()),
                                              outMessage (1, "HELLO") + "<TCP_START_MESSAGE>" + outEntry (1) + "</TCP_START_MESSAGE>");

    ASSERT_TRUE (registerDevice (*description));
    // The five letters of HELLO prove that the start message is on its way before the second
    // registration, so a repeat could be told apart from a late first one.
    ASSERT_TRUE (device.waitForReceivedBytes (5));
    const int registrations = engine.registrationsMade;

    juce::String errorText;
    EXPECT_TRUE (service().XregisterGenericProtocolProcessing (deviceAddress, description.get(), nullptr, errorText));
    EXPECT_TRUE (errorText.isEmpty());
    // The repeated registration reports success but must not reach the engine again.
    EXPECT_EQ (engine.registrationsMade.load(), registrations);

    // A command on the registered connection comes after anything the second registration sent.
    auto id = parameterFor (*description);
    // The value 9 marks this command in the stream. TCP keeps the order of bytes, so once it has
    // arrived, everything sent earlier on the connection has arrived too and the checks below need
    // no extra wait.
    EXPECT_TRUE (service().XsendDSPTCPCommand (description.get(), description->XfindMessage (1), nullptr, id.get(), nullptr, 9));
    ASSERT_TRUE (waitUntil ([&] { return textOf (device.getReceivedBytes()).find ("HELLO||9|") != std::string::npos; }));
    EXPECT_EQ (device.getAcceptedCount(), 1);
    // Searching backwards from position 0 can match only at the very start, so this tests that the
    // stream begins with the start message. The next search starts at 1 to pass over that copy and
    // find a second.
    EXPECT_EQ (textOf (device.getReceivedBytes()).rfind ("HELLO|||0|", 0), 0u);
    EXPECT_EQ (textOf (device.getReceivedBytes()).find ("HELLO|||0|", 1), std::string::npos) << "the start message went again";
}

TEST_F (GenericServiceRegistration, AnotherDescriptionForATcpEndpointIsRefusedWithTheAddress)
{
    XGenericTcpPeer device;
    const auto first = makeDescription (tcpDevice (device.getPort()));
    // Built from the same text as the first, yet a separate object. The test before this one
    // passes the same object twice and succeeds; here equal content is not enough.
    const auto second = makeDescription (tcpDevice (device.getPort()));
    ASSERT_TRUE (registerDevice (*first));

    juce::String errorText;
    EXPECT_FALSE (service().XregisterGenericProtocolProcessing (deviceAddress, second.get(), nullptr, errorText));

    const auto key = deviceAddress + ":" + juce::String (device.getPort());
    EXPECT_TRUE (hasError ("XGenericDSPService::XregisterGenericProtocolProcessing: *** multiple TCP protocol registered to same IP address:" + key));
    // The user's text names only the address, while the logged error also carries the port.
    EXPECT_EQ (errorText, "message row 236" + deviceAddress);
}

TEST_F (GenericServiceRegistration, AFailedStartMessageNamesTheEndpointForTheUser)
{
    // Connecting to this port is refused, so the start message can't be sent and the registration
    // as a whole must fail.
    ClosedTcpPort closed;
    const int port = closed.getPort();
    ASSERT_GT (port, 0);
    const auto description = makeDescription (tcpDevice (port),
                                              outMessage (1, "HELLO") + "<TCP_START_MESSAGE>" + outEntry (1) + "</TCP_START_MESSAGE>");

    juce::String errorText;
    EXPECT_FALSE (service().XregisterGenericProtocolProcessing (deviceAddress, description.get(), nullptr, errorText));

    EXPECT_TRUE (hasError ("XGenericDSPService->XregisterGenericProtocolProcessing: Error sending TCP Startup message! Skipping"));
    // The endpoint stands between two message rows, so the text is put together from three parts
    // in this order.
    EXPECT_EQ (errorText, "message row 237" + deviceAddress + ":" + juce::String (port) + "message row 238");
}

TEST_F (GenericServiceRegistration, StartMessagesCarryTheDeviceParametersAndNumberTheEndpointsSequence)
{
    XGenericTcpPeer device;
    // The description gives the parameter a default of 0A, but the start message must carry the
    // 2b3c passed at registration. HELLO is built to take two sequence numbers and SET one.
    const auto description = makeDescription (tcpDevice (device.getPort()),
                                              "<DEVICE_PARAM_ID ID=\"0\" PARAM_ID_D_TYPE=\"1\" NAME=\"Unit\" DEFAULT=\"0A\"/>"
                                              + outMessage (1, "HELLO", 2) + outMessage (2, "SET", 1)
                                              + "<TCP_START_MESSAGE>" + outEntry (1) + "</TCP_START_MESSAGE>");
    XGenericFieldBuffer deviceParameters;
    deviceParameters.XappendBinaryField ("\x2b\x3c", 2);

    juce::String errorText;
    ASSERT_TRUE (service().XregisterGenericProtocolProcessing (deviceAddress, description.get(), &deviceParameters, errorText));
    // The start message takes numbers 0 and 1; a command then goes on from 2.
    EXPECT_TRUE (waitUntil ([&] { return textOf (device.getReceivedBytes()) == "HELLO|||0|2b3c"; }))
        << textOf (device.getReceivedBytes());

    // Counted before sending: the command may well arrive before the send returns.
    const auto receivedBefore = device.getReceivedBytes().size();
    auto id = parameterFor (*description);
    ASSERT_TRUE (service().XsendDSPTCPCommand (description.get(), description->XfindMessage (2), nullptr, id.get(), nullptr, 7));
    // Value 7 with sequence number 2: the count belongs to the endpoint and runs on from the start
    // message instead of starting again at 0 for commands.
    EXPECT_TRUE (waitUntil ([&] { return textOf (device.getReceivedBytes()).find ("SET||7|2|") != std::string::npos; }))
        << textOf (device.getReceivedBytes()) << " (" << receivedBefore << " bytes before)";
}

//==============================================================================
TEST_F (GenericServiceRegistration, ASecondUdpServerOnTheSameAddressAndPortIsRefused)
{
    const int port = XFreePort::XpickFreeUdpPort();
    ASSERT_GT (port, 0);

    // Both descriptions ask for the same server port. The device port 4001 needs no listener, as
    // nothing is sent in this test.
    const auto attributes = udpDevice (4001, "NEED_UDP_SERVER=\"TRUE\" UDP_SERVER_PORT=\"" + juce::String (port) + "\"");
    const auto first = makeDescription (attributes);
    const auto second = makeDescription (attributes);
    ASSERT_TRUE (registerDevice (*first));
    // Looked up by the port asked for; the answer is the port really bound, and the two agree
    // because a fixed port was requested.
    EXPECT_EQ (service().getBoundUdpPort (deviceAddress, port), port);

    juce::String errorText;
    EXPECT_FALSE (service().XregisterGenericProtocolProcessing (deviceAddress, second.get(), nullptr, errorText));

    EXPECT_TRUE (hasError ("XGenericDSPService::xstartUDPServer: *** UDP port already used" + juce::String (port)));
    EXPECT_EQ (errorText, "message row 239" + deviceAddress + ":" + juce::String (port));
}

TEST_F (GenericServiceRegistration, PeriodicUdpMessagesLeaveFromTheChosenServerPortAndCarryIt)
{
    XLoopbackUdpPeer device;
    ASSERT_TRUE (device.isReady());

    const auto description = makeDescription (udpDevice (device.getPort(), "NEED_UDP_SERVER=\"TRUE\" UDP_SERVER_PORT=\"0\""),
                                              outMessage (1, "POLL") + "<UDP_PERIODIC_MESSAGE>" + outEntry (1, 1000)
                                              + "</UDP_PERIODIC_MESSAGE>");
    ASSERT_TRUE (registerDevice (*description));

    // Port 0 lets the system choose. The lookup still uses the requested 0, and the result is the
    // number that was chosen.
    const int boundPort = service().getBoundUdpPort (deviceAddress, 0);
    ASSERT_GT (boundPort, 0);

    service().runCycle();

    juce::String sender;
    int senderPort = 0;
    const auto datagram = device.receive (1000, sender, senderPort);

    // The sender's port shows that the message left through the server's own socket, so a device
    // that answers the sender reaches the server. The second field carries the same number inside
    // the message.
    EXPECT_EQ (senderPort, boundPort);
    EXPECT_EQ (textOf (datagram), "POLL|" + std::to_string (boundPort) + "||0|");
}

TEST_F (GenericServiceRegistration, PeriodicMessagesFollowTheirPeriodAndStartOffset)
{
    XLoopbackUdpPeer device;
    ASSERT_TRUE (device.isReady());

    // Without a listening server: every such device is served under its own endpoint.
    XLoopbackUdpPeer otherDevice;
    ASSERT_TRUE (otherDevice.isReady());

    // The entries give message, period and start offset in milliseconds. A period of 0, as for
    // ONCE, means a single sending.
    const auto periodic = outMessage (1, "EVERY") + outMessage (2, "LATER") + outMessage (3, "ONCE")
                          + "<UDP_PERIODIC_MESSAGE>" + outEntry (1, 1000) + outEntry (2, 1000, 500) + outEntry (3, 0, 500)
                          + "</UDP_PERIODIC_MESSAGE>";
    const auto description = makeDescription (udpDevice (device.getPort()), periodic);
    const auto otherDescription = makeDescription (udpDevice (otherDevice.getPort()), outMessage (1, "OTHER")
                                                   + "<UDP_PERIODIC_MESSAGE>" + outEntry (1, 1000) + "</UDP_PERIODIC_MESSAGE>");
    ASSERT_TRUE (registerDevice (*description));
    ASSERT_TRUE (registerDevice (*otherDescription));

    std::map<juce::String, std::vector<int>> cycles;

    // Each cycle advances the counters by 200 ms, so 1000 ms are five cycles and eleven cycles
    // show EVERY three times.
    for (int cycle = 1; cycle <= 11; ++cycle)
    {
        service().runCycle();

        // Emptied after every cycle, so that a datagram is booked to the cycle that sent it and
        // not to a later one.
        for (const auto& datagram : drain (device))
            cycles[nameOf (datagram)].push_back (cycle);

        for (const auto& datagram : drain (otherDevice, 5))
            cycles[nameOf (datagram)].push_back (cycle);
    }

    // LATER starts with 500 on its counter and passes 1000 in cycle 3, then needs five more cycles
    // and comes again in cycle 8; the next would be cycle 13, after the loop. ONCE counts 200,
    // 400, 600 and so passes its 500 in cycle 3 too.
    const std::map<juce::String, std::vector<int>> expected {
        { "EVERY", { 1, 6, 11 } },   // the first cycle, then every 1000 ms
        { "LATER", { 3, 8 } },       // counter 500, 700, 900, 1100: the third cycle
        { "ONCE",  { 3 } },          // the first counter above 500, once
        { "OTHER", { 1, 6, 11 } },
    };

    // Looking up a name that never arrived creates an empty list, so a missing message shows as a
    // plain mismatch.
    for (const auto& [name, expectedCycles] : expected)
        EXPECT_EQ (cycles[name], expectedCycles) << name;
}

TEST_F (GenericServiceRegistration, MessagesDueTogetherArePausedByTheirGapButNotAfterTheLast)
{
    // Timed on the sending side: a pause is never shorter than asked, and a gap this
    // long tells two pauses from three even when a loaded machine wakes the cycle late.
    constexpr int gap = 200;
    XGenericTcpPeer device;
    const auto description = makeDescription (tcpDevice (device.getPort()),
                                              outMessage (1, "FIRST") + outMessage (2, "SECOND") + outMessage (3, "THIRD")
                                              + "<TCP_PERIODIC_MESSAGE>" + outEntry (1, 1000, -1, gap)
                                              + outEntry (2, 1000, -1, gap) + outEntry (3, 1000, -1, gap)
                                              + "</TCP_PERIODIC_MESSAGE>");
    ASSERT_TRUE (registerDevice (*description));
    // Waits for the connection first, so that the time to connect isn't counted in the cycle's
    // time.
    ASSERT_TRUE (device.waitForAccepted (1));

    const auto cycleStart = juce::Time::getMillisecondCounterHiRes();
    service().runCycle();
    const auto cycleTime = juce::Time::getMillisecondCounterHiRes() - cycleStart;

    // The three messages are built without a sequence count, so the number stays 0 in all of them.
    const std::string expected ("FIRST|||0|SECOND|||0|THIRD|||0|");
    ASSERT_TRUE (device.waitForReceivedBytes (expected.size()));
    EXPECT_EQ (textOf (device.getReceivedBytes()), expected);

    // Two pauses of 200 ms make at least 400 ms, with 1 ms allowed for rounding. A third pause
    // after the last message would bring the cycle to 600 ms or more, which the upper limit
    // catches.
    EXPECT_GE (cycleTime, 2.0 * gap - 1.0) << "a pause between two of the messages is missing";
    EXPECT_LT (cycleTime, 3.0 * gap) << "the cycle paused after the last message";
}

//==============================================================================
TEST_F (GenericServiceRegistration, AfterAClearNothingPeriodicIsSentAndTheUdpServersAreGone)
{
    XLoopbackUdpPeer device;
    ASSERT_TRUE (device.isReady());
    const int serverPort = XFreePort::XpickFreeUdpPort();
    ASSERT_GT (serverPort, 0);

    const auto description = makeDescription (udpDevice (device.getPort(), "NEED_UDP_SERVER=\"TRUE\" UDP_SERVER_PORT=\""
                                                                               + juce::String (serverPort) + "\""),
                                              outMessage (1, "POLL") + "<UDP_PERIODIC_MESSAGE>" + outEntry (1, 200)
                                              + "</UDP_PERIODIC_MESSAGE>");
    ASSERT_TRUE (registerDevice (*description));
    service().runCycle();
    // Proves that the message was really being sent; without this, silence after the clear would
    // show nothing.
    ASSERT_EQ (drain (device).size(), 1u);

    EXPECT_TRUE (service().XclearAllGenericProtocolProcessing());

    // With a period of 200 ms the message would be due in each of these three cycles.
    for (int cycle = 0; cycle < 3; ++cycle)
        service().runCycle();

    EXPECT_TRUE (drain (device).empty());
    // A port of 0 means that no server is bound for this address any more.
    EXPECT_EQ (service().getBoundUdpPort (deviceAddress, serverPort), 0);

    // The port is free to be listened on again.
    juce::DatagramSocket probe (false);
    // With reuse off, the bind succeeds only if no other socket still holds the port.
    probe.setEnablePortReuse (false);
    EXPECT_TRUE (probe.bindToPort (serverPort));
}

TEST_F (GenericServiceRegistration, ARegistrationThatFailsAfterAClearSendsNothingPeriodic)
{
    XLoopbackUdpPeer device;
    ASSERT_TRUE (device.isReady());

    const auto polled = makeDescription (udpDevice (device.getPort()),
                                         outMessage (1, "POLL") + "<UDP_PERIODIC_MESSAGE>" + outEntry (1, 200)
                                         + "</UDP_PERIODIC_MESSAGE>");
    ASSERT_TRUE (registerDevice (*polled));
    service().runCycle();
    ASSERT_EQ (drain (device).size(), 1u);
    // The clear is the starting point of the test: the failed registration below must not set
    // periodic sending going again.
    service().XclearAllGenericProtocolProcessing();

    // Its periodic entry is registered before the start message fails.
    ClosedTcpPort closed;
    ASSERT_GT (closed.getPort(), 0);
    const auto failing = makeDescription (tcpDevice (closed.getPort()),
                                          outMessage (1, "HELLO") + outMessage (2, "POLL")
                                          + "<TCP_START_MESSAGE>" + outEntry (1) + "</TCP_START_MESSAGE>"
                                          + "<TCP_PERIODIC_MESSAGE>" + outEntry (2, 200) + "</TCP_PERIODIC_MESSAGE>");
    ASSERT_FALSE (registerDevice (*failing));
    // Taken after the failed registration. If the number doesn't move during the cycles, the
    // service isn't even asking the engine whether something is due, which is stricter than
    // finding nothing sent.
    const int dueChecks = engine.dueChecks;

    for (int cycle = 0; cycle < 3; ++cycle)
        service().runCycle();

    EXPECT_EQ (engine.dueChecks.load(), dueChecks);
    EXPECT_TRUE (drain (device).empty());
}

TEST_F (GenericServiceRegistration, TheServiceThreadSendsUntilTheServiceStops)
{
    XLoopbackUdpPeer device;
    ASSERT_TRUE (device.isReady());

    const auto description = makeDescription (udpDevice (device.getPort()),
                                              outMessage (1, "POLL") + "<UDP_PERIODIC_MESSAGE>" + outEntry (1, 200)
                                              + "</UDP_PERIODIC_MESSAGE>");
    ASSERT_TRUE (registerDevice (*description));

    service().startService();
    EXPECT_FALSE (device.receive (1000).empty());
    // A second datagram shows that the thread keeps running cycles and didn't stop after the
    // first.
    EXPECT_FALSE (device.receive (1000).empty());

    service().stopService();
    EXPECT_FALSE (service().isThreadRunning());
    // Datagrams sent before the stop may still wait in the socket; they are removed so that they
    // don't count as sent afterwards. The 400 ms that follow span two periods.
    drain (device);
    EXPECT_TRUE (device.receive (400).empty());
}

TEST_F (GenericServiceRegistration, AStopRightAfterTheStartHolds)
{
    // A stop that came before the new thread first ran must still cut every
    // send gap short afterwards.
    constexpr int gap = 3000;
    XLoopbackUdpPeer device;
    ASSERT_TRUE (device.isReady());
    const auto description = makeDescription (udpDevice (device.getPort()),
                                              outMessage (1, "FIRST") + outMessage (2, "SECOND")
                                              + "<UDP_PERIODIC_MESSAGE>" + outEntry (1, 200, -1, gap)
                                              + outEntry (2, 200, -1, gap) + "</UDP_PERIODIC_MESSAGE>");

    // Whether the stop overtakes the new thread depends on scheduling, so the pair is repeated to
    // give that order several chances.
    for (int round = 0; round < 5; ++round)
    {
        service().startService();
        service().stopService();
        ASSERT_TRUE (registerDevice (*description));

        const auto cycleStart = juce::Time::getMillisecondCounterHiRes();
        // Runs on the test's thread after the stop. Were the stop forgotten, the gap after FIRST
        // alone would hold the cycle for 3000 ms; the limit of 1500 ms leaves a slow machine
        // plenty of room.
        service().runCycle();
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - cycleStart, gap / 2.0) << "round " << round;
    }
}
