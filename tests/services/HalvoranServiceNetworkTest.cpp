/*
 * Runs the service on real UDP ports of this machine against a fake device and watches both
 * directions. What arrives is read from the call log of the fixture's listeners; what the service
 * sends is read from the datagrams the device received. Sockets deliver on other threads, so the
 * tests wait for a count of entries or datagrams instead of looking at once. To prove that
 * something was dropped, they send a second frame behind it that must leave a trace, and check
 * what is there once that trace appears. Some tests call the message handler directly, to reach
 * the states before the start and after the stop.
 */
#include "HalvoranServiceTestSupport.h"

#include "foundation/XSystemSettings.h"

#include "XHeldUdpPort.h"
#include "XLogCapture.h"

#include <algorithm>

using namespace HalvoranServiceTest;

namespace
{
    using Device = XFakeCompactDevice;
    using HalvoranServiceNetwork = ServiceFixture;

    /** Sends the frame to the port and waits until the log holds count entries. */
    bool sendAndWait (Device& device, int port, const Bytes& frame, const CallLog& log, size_t count)
    {
        // The count is the total in the log, not the number of new entries, so successive calls in
        // a test pass 1, 2, 3.
        return device.send (port, frame) && log.waitForCount (count, 3000);
    }
}

//==============================================================================
TEST_F (HalvoranServiceNetwork, AHeartBeatSentToEachPortReachesTheListeners)
{
    ASSERT_TRUE (start());
    ASSERT_GT (service().getServerPort (settings.compactServicePort), 0);

    const auto heartBeat = device.cpuFrame (0x8000, 0, 0x0101);
    // The first entry is awaited before the second frame goes out, so a port that hears nothing is
    // known by the step that fails.
    ASSERT_TRUE (sendAndWait (device, settings.compactServicePort, heartBeat, log, 1));
    ASSERT_TRUE (sendAndWait (device, settings.compactExtraPort, heartBeat, log, 2));

    const auto entry = "HeartBeat " + hex (deviceKey) + " 0101";
    EXPECT_EQ (log.get(), (std::vector<std::string> { entry, entry }));
}

TEST_F (HalvoranServiceNetwork, AHeldValuePortFailsAloneAndTheOtherPortsStillHear)
{
    // A socket that allows no address reuse keeps every other socket off the port.
    juce::DatagramSocket holder (false);
    // Reuse has to be switched off before the bind, which is when it takes effect.
    holder.setEnablePortReuse (false);
    ASSERT_TRUE (holder.bindToPort (settings.compactValuePort));

    service().XstartClients();
    // The list starts with two made-up ports, so the comparison below also shows that old contents
    // are replaced and not added to.
    juce::Array<int> failedPorts { 1, 2 };
    // The start reports failure although the service and extra ports are open and go on receiving;
    // a caller learns from the list which port is missing.
    EXPECT_FALSE (service().XstartService (&ownIdentity, failedPorts));
    EXPECT_EQ (failedPorts, juce::Array<int> { settings.compactValuePort });
    EXPECT_EQ (service().getServerPort (settings.compactValuePort), 0);

    const auto heartBeat = device.cpuFrame (0x8000, 0, 0x0101);
    EXPECT_TRUE (sendAndWait (device, settings.compactServicePort, heartBeat, log, 1));
    EXPECT_TRUE (sendAndWait (device, settings.compactExtraPort, heartBeat, log, 2));
}

TEST_F (HalvoranServiceNetwork, ValuesOnTheValuePortCountOnlyFromPolledDevices)
{
    // Values need a parameter maker: without one they are dropped before they reach a listener.
    ScopedParameterMaker maker;
    ASSERT_TRUE (start());
    const auto frame = gainValueFrame (7);
    const auto entry = "Data " + hex (deviceKey) + " GainA 3 0102 4 5 6 keyed:0 = 7";

    // A value of another device, polled throughout, sent behind a frame on
    // the value port: once it is taken, the port has handled the frame before it.
    const Mac otherMac { 0x00, 0x11, 0x22, 0x33, 0x44, 0x66 };
    constexpr juce::uint64 otherKey = 0x001122334466ull;
    service().XaddDSPPollDevice (otherKey);
    // The record's module ID 0x8102 is logged as 0102, without its top bit. The frame differs from
    // the polled device's only through its sender MAC, which is what the key is made from, and its
    // value 9.
    const auto otherFrame = Device::frame (otherMac, Device::broadcastID, 0, 0,
                                           Device::writeRecord (Device::addressRecord ("GainA", 3, 0x8102, 4, 5, 6), 9));
    const auto otherEntry = "Data " + hex (otherKey) + " GainA 3 0102 4 5 6 keyed:0 = 9";
    // Sends the marker frame and waits until its entry has appeared count times in all, so the
    // second use has to pass 2.
    const auto valuePortHandled = [&] (size_t count)
    {
        // One copy of the log supplies both ends of the range; two calls could give iterators of
        // different lists.
        return device.send (settings.compactValuePort, otherFrame)
            && waitUntil ([&] { const auto got = log.get(); return std::count (got.begin(), got.end(), otherEntry) == (std::ptrdiff_t) count; });
    };

    // Not polled: the value port drops it, the service port takes it.
    ASSERT_TRUE (device.send (settings.compactValuePort, frame));
    ASSERT_TRUE (valuePortHandled (1));
    ASSERT_TRUE (sendAndWait (device, settings.compactServicePort, frame, log, 2));
    // Had the value port taken the first frame, its entry would stand before the marker's.
    EXPECT_EQ (log.get(), (std::vector<std::string> { otherEntry, entry }));

    service().XaddDSPPollDevice (deviceKey);
    ASSERT_TRUE (sendAndWait (device, settings.compactValuePort, frame, log, 3));

    // Removing the device must take effect while the ports are open: the last frame leaves
    // nothing, and only the second marker is added.
    service().XremoveDSPPollDevice (deviceKey);
    ASSERT_TRUE (device.send (settings.compactValuePort, frame));
    ASSERT_TRUE (valuePortHandled (2));

    EXPECT_EQ (log.get(), (std::vector<std::string> { otherEntry, entry, entry, otherEntry }));
}

//==============================================================================
TEST_F (HalvoranServiceNetwork, ADeviceInformationRequestIsAnsweredWithTheOwnIdentityWithoutItsPassword)
{
    ASSERT_TRUE (start());
    // The rename comes after the start, and the answer below still carries the name the identity
    // had when the service started.
    ownIdentity.XsetName ("Renamed after start");

    ASSERT_TRUE (device.send (settings.compactServicePort, device.cpuFrame (0x000E)));
    ASSERT_TRUE (device.waitForCount (1, 3000));
    const auto answer = device.getReceived().front();

    ASSERT_EQ (answer.size(), (size_t) Device::infoFrameSize);
    // Bytes 1 and 2 hold 0x0418 = 1048, two less than the size of the whole frame.
    EXPECT_EQ (toHex (answer, 0, 3), "04 04 18");
    EXPECT_EQ (answer[3], Device::checksum (answer));
    // The sender MAC stands at bytes 5 to 10 and the receiver MAC at bytes 11 to 16, here all FF
    // for a broadcast.
    EXPECT_EQ (toHex (answer, 4, 13), "02 02 00 00 00 00 01 FF FF FF FF FF FF");
    // Payload type 1 and result 0 come first, then the command: the request's 0x000E with the top
    // bit set gives 0x800E.
    EXPECT_EQ (toHex (answer, 17, 8), "01 00 80 0E 00 00 00 00");
    EXPECT_EQ (toHex (answer, Device::infoMacOffset, 6), "02 00 00 00 00 01");
    EXPECT_EQ (toHex (answer, Device::infoIpOffset, 4), "7F 00 00 01");
    EXPECT_EQ (juce::String ((const char*) answer.data() + Device::infoNameOffset, 13), "Harborline PC");
    // A zero right behind the 13 characters ends the name.
    EXPECT_EQ (answer[Device::infoNameOffset + 13], 0);
    EXPECT_EQ (toHex (answer, Device::infoPasswordOffset, 8), "00 00 00 00 00 00 00 00");
    EXPECT_EQ (answer.back(), 0x05);
}

TEST_F (HalvoranServiceNetwork, OneDeviceInformationAnswerServesEveryAskerForASecond)
{
    ASSERT_TRUE (start());
    const auto request = device.cpuFrame (0x000E);

    ASSERT_TRUE (device.send (settings.compactServicePort, request));
    ASSERT_TRUE (device.waitForCount (1, 3000));
    // Taken after the answer has arrived, so a wait counted from here covers the full interval
    // since it was sent.
    const auto answered = juce::Time::getMillisecondCounter();

    // A UDP test behind each of them on its port: its broadcast reply goes out
    // after any answer to the request before it.
    ASSERT_TRUE (device.send (settings.compactServicePort, request));
    ASSERT_TRUE (device.send (settings.compactExtraPort, request));
    ASSERT_TRUE (device.send (settings.compactServicePort, device.cpuFrame (0x0037)));
    ASSERT_TRUE (device.send (settings.compactExtraPort, device.cpuFrame (0x0037)));
    ASSERT_TRUE (waitUntil ([&]
    {
        // Both ends of the range have to come from one copy of the list, which grows while this
        // runs.
        const auto received = device.getReceived();
        // Byte 20 is the low byte of the command: 0x37 marks a test reply, while an information
        // answer has 0x0E there. The size is checked first so that a short datagram is not read
        // past its end.
        return std::count_if (received.begin(), received.end(),
                              [] (const Bytes& datagram) { return datagram.size() > 20 && datagram[20] == 0x37; }) == 2;
    }, 3000));
    // One information answer and two test replies make three; the limit therefore holds across
    // both ports and not for each port alone.
    EXPECT_EQ (device.getReceived().size(), 3u) << "another asker was answered within the second";

    // Unsigned subtraction keeps the elapsed time right even when the millisecond counter wraps.
    // The extra 10 ms keep the test off the exact boundary.
    while (juce::Time::getMillisecondCounter() - answered < (juce::uint32) XHalvoranService::deviceInfoAnswerInterval + 10)
        juce::Thread::sleep (10);

    ASSERT_TRUE (device.send (settings.compactServicePort, request));
    EXPECT_TRUE (device.waitForCount (4, 3000));
    EXPECT_EQ (device.getReceived().back(), device.getReceived().front());
}

TEST_F (HalvoranServiceNetwork, AUDPTestIsAnsweredWithABroadcastReply)
{
    ASSERT_TRUE (start());
    ASSERT_TRUE (device.send (settings.compactServicePort, device.cpuFrame (0x0037)));
    ASSERT_TRUE (device.waitForCount (1, 3000));

    const auto reply = device.getReceived().front();
    // The checksum is calculated from the reply itself and put into the expected text. The rest is
    // fixed: length 0x18 = 24 for 26 bytes, the own MAC, the broadcast MAC and command 0x8037.
    EXPECT_EQ (toHex (reply, 0, reply.size()),
               "04 00 18 " + hex (Device::checksum (reply), 2)
                   + " 02 02 00 00 00 00 01 FF FF FF FF FF FF 01 00 80 37 00 00 00 00 05");
}

TEST_F (HalvoranServiceNetwork, AUDPTestReplyToOneDeviceGoesToItsAddressAndMac)
{
    ASSERT_TRUE (start());

    EXPECT_TRUE (service().XsendDeviceUDPTestResponse (&receiver));
    ASSERT_TRUE (device.waitForCount (1, 3000));
    // The receiver MAC at bytes 11 to 16 is now the device's own instead of all FF.
    EXPECT_EQ (toHex (device.getReceived().front(), 11, 6), "00 11 22 33 44 55");
}

TEST_F (HalvoranServiceNetwork, TheOwnInformationGoesOutThroughEveryListedInterface)
{
    ASSERT_TRUE (start());

    // The second address is no interface of this machine: its send fails
    // before anything leaves, and the first still goes out.
    XSystemSettings::XgetSystemSettings().localAddresses = { "192.0.2.1", "127.0.0.1" };
    XLogCapture capture (1);

    // One interface that works is enough for success; the failed one is only logged.
    EXPECT_TRUE (service().xsendSystemDeviceInfo());
    ASSERT_TRUE (device.waitForCount (1, 3000));
    EXPECT_EQ (device.getReceived().front().size(), (size_t) Device::infoFrameSize);
    EXPECT_TRUE (capture.hasMessage ("XHalvoranService::xudpSendCommandToAllInterfaces: *** Error writing UDP message "
                                     "to interface :192.0.2.1"))
        << capture.getMessages().joinIntoString ("\n");
}

TEST_F (HalvoranServiceNetwork, WithoutAUDPClientTheAnswersAreLoggedAndNotSent)
{
    XLogCapture capture (1);
    juce::uint8 result = 0;
    const auto request = device.cpuFrame (0x000E);
    // Called directly because nothing has been started: the request is handled, but there is no
    // client to send its answer with.
    service().XudpMessageHandler (juce::MemoryBlock (request.data(), request.size()), (int) request.size(), result);

    EXPECT_EQ (result, 0);
    EXPECT_TRUE (capture.hasMessage ("XHalvoranService->xsendSystemDeviceInfo: UDP Client not available. Send Aborted!"));
    EXPECT_FALSE (service().XsendDeviceUDPTestResponse (nullptr));
    EXPECT_TRUE (capture.hasMessage ("XHalvoranService->XsendDeviceUDPTestResponse: UDP Client not available. Send Aborted!"));

    startClients();
    // The clients are started only now, and nothing may come out late: an answer that could not be
    // sent is not kept for them.
    EXPECT_TRUE (nothingReachedTheDeviceOverUdp());
}

TEST_F (HalvoranServiceNetwork, BeforeStartNoFrameCountsAsOwn)
{
    // Another part of the process may have registered this MAC for the frames; the service has not started.
    XHalvoranMessage::XsetOwnDeviceID (&ownIdentity);
    XFakeCompactDevice own (ownMac);

    // Starts at a value the handler would not give, so the 0 below must have been written by it.
    juce::uint8 result = 0xEE;
    const auto heartBeat = own.cpuFrame (0x8000, 0, 1);
    service().XudpMessageHandler (juce::MemoryBlock (heartBeat.data(), heartBeat.size()), (int) heartBeat.size(), result);

    EXPECT_EQ (result, 0);
    // The same heartbeat would be dropped silently after the start, because its sender MAC is the
    // service's own.
    EXPECT_EQ (log.get(), std::vector<std::string> { "HeartBeat " + hex (0x020000000001ull) + " 0001" });
}

//==============================================================================
TEST_F (HalvoranServiceNetwork, StoppingEndsReceptionAndTheThreadButKeepsTheOwnIdentity)
{
    ASSERT_TRUE (start());
    // The thread is started by hand here, so that there is a run for XstopService to end.
    service().startThread();
    ASSERT_TRUE (waitUntil ([] { return service().isThreadRunning(); }, 2000));

    EXPECT_TRUE (service().XstopService());
    EXPECT_FALSE (service().isThreadRunning()) << "the stop did not end the run";
    EXPECT_EQ (service().getServerPort (settings.compactServicePort), 0);
    EXPECT_TRUE (service().XstopClients());
    // The pointer itself is compared: the identity registered for frames has to survive both
    // stops.
    EXPECT_EQ (XHalvoranMessage::XgetOwnDeviceID(), &ownIdentity);

    // Nothing hears on the service's port any more: another program can take it.
    const XHeldUdpPort taken (settings.compactServicePort, XHeldUdpPort::Address::everyAddress);
    EXPECT_TRUE (taken.isHeld()) << "a socket of the service still holds the port";
    EXPECT_TRUE (log.get().empty());

    // A stopped client refuses: the answer to a request is not sent.
    juce::uint8 result = 0;
    const auto request = device.cpuFrame (0x000E);
    service().XudpMessageHandler (juce::MemoryBlock (request.data(), request.size()), (int) request.size(), result);
    // Fresh clients must find nothing left over from the refused answer.
    startClients();
    EXPECT_TRUE (nothingReachedTheDeviceOverUdp());
}
