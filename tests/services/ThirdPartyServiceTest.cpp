/*
 * Drives the third-party DSP service against scripted loopback peers and checks return values,
 * bytes sent, log lines and listener calls. The fixture creates the service's clients, points a
 * fake parameter at a TCP peer and adds a recording listener; a test then adjusts the parameter,
 * queues a reply if one is wanted, and issues a command. The service is a singleton, so its
 * instance is deleted after each test and the next one starts without clients. The last test uses
 * that state to check the failures without clients.
 */
#include "services/X3rdPartyService.h"

#include "XFakeRackDevice.h"
#include "XFakeThirdPartyParameter.h"
#include "XGenericTcpPeer.h"
#include "XLogCapture.h"
#include "XLoopbackUdpPeer.h"
#include "XTestBytes.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace
{
    using Bytes = std::vector<juce::uint8>;

    // Gives two upper-case digits per byte with single spaces between, so { 0x4F, 0x0D } becomes
    // "4F 0D" and zero bytes give an empty string. Expectations compare this text, which keeps a
    // mismatch readable in the test output.
    std::string toHex (const void* data, size_t size)
    {
        std::string text;

        for (size_t i = 0; i < size; ++i)
        {
            if (i > 0)
                text += ' ';

            // Without the padding a byte below 0x10 would yield one digit: 0x0D gives "d", then
            // "0d", then "0D".
            text += juce::String::toHexString ((int) static_cast<const juce::uint8*> (data)[i])
                        .paddedLeft ('0', 2).toUpperCase().toStdString();
        }

        return text;
    }

    std::string toHex (const juce::MemoryBlock& block) { return toHex (block.getData(), block.getSize()); }
    std::string toHex (const Bytes& bytes)             { return toHex (bytes.data(), bytes.size()); }

    /** Records every completed read as "value-byte-offset reply-hex". */
    class RecordingListener final : public X3rdPartyDSPServiceListener
    {
    public:
        void XDSP3rdPartyDataUpdated (ThirdPartyParameter* parameterId, const juce::MemoryBlock& reply) override
        {
            // One lock covers both pushes, so the same index in the two vectors belongs to the
            // same callback. The reply is stored as text and does not depend on the block living
            // on.
            const std::lock_guard<std::mutex> sl (mutex);
            parameters.push_back (parameterId);
            replies.push_back (toHex (reply));
        }

        // Tests read these two without the lock, after the service call has returned.
        std::vector<ThirdPartyParameter*> parameters;
        std::vector<std::string> replies;

    private:
        std::mutex mutex;
    };

    /** A fresh service with started clients (replies given up after 2 s) and
        a parameter pointing at a scripted loopback peer. */
    class ThirdPartyServiceTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The port set at the end comes from this peer. A fatal failure here skips the test
            // body, but TearDown still runs.
            ASSERT_TRUE (peer.isListening());
            // Has to come before getTCPClient() is dereferenced below.
            service().createClients();

            XTCPClient::Timing timing;
            timing.plainReplyTimeout = 2000;
            service().getTCPClient()->setConnectionTiming (timing);
            service().XaddListener (&listener);

            parameter.port = peer.getPort();
        }

        // The listener is a member of the fixture, so it is taken off the service before the
        // fixture goes. Deleting the instance drops the clients, the changed timing and anything
        // else the test left in the service.
        void TearDown() override
        {
            service().XremoveListener (&listener);
            X3rdPartyService::deleteInstance();
        }

        static X3rdPartyService& service() { return X3rdPartyService::getInstance(); }

        /** Whether nothing reached the peer before this call: a write goes to
            it after, over TCP. The peer accepts connections in the order they
            were asked for, so once the write's bytes are read, any connection
            asked for before has been accepted; the write must then be all the
            peer got, over the one connection. The parameter points at the peer
            over TCP afterwards. */
        ::testing::AssertionResult nothingReachedThePeer()
        {
            // The caller may have left an unusable address, port or transport in the parameter, so
            // all three are set again.
            parameter.transport = ThirdPartyParameter::transportTCP;
            parameter.ip = "127.0.0.1";
            parameter.port = peer.getPort();

            if (! service().XsendDSPWriteCommand (&parameter, command) || ! peer.waitForReceivedBytes (command.getSize()))
                return ::testing::AssertionFailure() << "the write sent after them did not arrive";

            // The wait above goes by a byte count, which stray bytes could fill as well; only the
            // content shows that the write alone arrived.
            if (toHex (peer.getReceivedBytes()) != toHex (command))
                return ::testing::AssertionFailure() << "the peer got " << toHex (peer.getReceivedBytes());

            // A connection that was opened and closed without data leaves the bytes unchanged, so
            // only the accept count reveals it.
            if (peer.getAcceptedCount() != 1)
                return ::testing::AssertionFailure() << peer.getAcceptedCount() << " connections reached the peer";

            return ::testing::AssertionSuccess();
        }

        XGenericTcpPeer peer;
        XFakeThirdPartyParameter parameter;
        RecordingListener listener;
        const juce::MemoryBlock command { XblockOf ({ 0x52, 0x45, 0x41, 0x44, 0x0D }) };
    };
}

//==============================================================================
TEST_F (ThirdPartyServiceTest, AWriteGoesOutByTheParametersTransport)
{
    EXPECT_TRUE (service().XsendDSPWriteCommand (&parameter, command));
    // The write can return before the peer has read the bytes, hence the wait before comparing.
    ASSERT_TRUE (peer.waitForReceivedBytes (command.getSize()));
    EXPECT_EQ (toHex (peer.getReceivedBytes()), "52 45 41 44 0D");

    XLoopbackUdpPeer udpPeer;
    ASSERT_TRUE (udpPeer.isReady());
    // The same parameter is switched to another transport and port, so the second write must
    // follow its present values and not those of the first.
    parameter.transport = ThirdPartyParameter::transportUDP;
    parameter.port = udpPeer.getPort();

    EXPECT_TRUE (service().XsendDSPWriteCommand (&parameter, command));
    EXPECT_EQ (toHex (udpPeer.receive (2000)), "52 45 41 44 0D");
}

TEST_F (ThirdPartyServiceTest, AnInvalidTransportWritesNothingButATestWriteSucceeds)
{
    XLogCapture capture (1);
    // The service takes 2 as neither TCP nor UDP.
    parameter.transport = 2;

    EXPECT_FALSE (service().XsendDSPWriteCommand (&parameter, command));
    EXPECT_TRUE (capture.hasMessage ("X3rdPartyService->XsendDSPWriteCommand: Invalid transport type. Send Aborted!"));

    // With the same invalid transport the test write reports success, yet it stores no command, so
    // the true result does not mean that anything was sent.
    EXPECT_TRUE (service().XsendDSPTestWriteCommand (&parameter, command));
    EXPECT_EQ (parameter.getLastCommand().getSize(), 0u);

    EXPECT_FALSE (service().XsendDSPWriteCommand (nullptr, command));
    EXPECT_TRUE (capture.hasMessage ("X3rdPartyService->XsendDSPWriteCommand: Error sending DSP write command. Send Aborted!"));

    // Comes last because it repoints the parameter and sends a write of its own.
    EXPECT_TRUE (nothingReachedThePeer());
}

TEST_F (ThirdPartyServiceTest, AReadOverUDPFailsAtOnceAndSendsNothing)
{
    XLoopbackUdpPeer udpPeer;
    ASSERT_TRUE (udpPeer.isReady());
    parameter.transport = ThirdPartyParameter::transportUDP;
    parameter.port = udpPeer.getPort();
    XLogCapture capture (1);
    // Starts at -1 so that a value written by a failed read would show.
    int value = -1;

    EXPECT_FALSE (service().XsendDSPReadCommand (&parameter, command, value));
    EXPECT_TRUE (capture.hasMessage ("X3rdPartyService->XsendDSPReadCommand: Error sending DSP read command. "
                                     "Does not support NON-TCP Read. Send Aborted!"));

    EXPECT_FALSE (service().XsendDSPTestReadCommand (&parameter, command, value));
    EXPECT_TRUE (capture.hasMessage ("X3rdPartyService->XsendDSPTestReadCommand: Error sending DSP Test read command. "
                                     "Does not support NON-TCP Read. Send Aborted!"));

    // Absence can only be seen by waiting: 100 ms without a datagram counts as nothing sent.
    EXPECT_TRUE (udpPeer.receive (100).empty());
    EXPECT_EQ (value, -1);
}

// The command still goes out and the parser still runs once, but no reply is read, so there is no
// byte at offset 0 to take a value from. The read therefore fails and the listener hears nothing.
TEST_F (ThirdPartyServiceTest, AReadWithoutExpectedBytesOrEndByteSendsAndFailsForWantOfAValue)
{
    parameter.valueOffset = 0;
    XLogCapture capture (1);
    int value = -1;

    EXPECT_FALSE (service().XsendDSPReadCommand (&parameter, command, value));
    EXPECT_TRUE (capture.hasMessage ("X3rdPartyService->XsendDSPReadCommand: Error sending DSP read command. Send Aborted!"));
    EXPECT_TRUE (peer.waitForReceivedBytes (command.getSize()));
    EXPECT_EQ (parameter.parseCalls.load(), 1);
    EXPECT_TRUE (listener.replies.empty());
}

TEST_F (ThirdPartyServiceTest, AReadWithAValueTellsTheListenersWithTheReply)
{
    // Three bytes complete the reply and the value is the byte at offset 1: 56 2A 0D gives 0x2A,
    // which is 42.
    parameter.expectedReadResultBytes = 3;
    parameter.valueOffset = 1;
    peer.queueReply ({ 0x56, 0x2A, 0x0D });
    int value = -1;

    EXPECT_TRUE (service().XsendDSPReadCommand (&parameter, command, value));
    EXPECT_EQ (value, 0x2A);
    // Fatal on purpose: the lines below index element 0, which must exist.
    ASSERT_EQ (listener.parameters.size(), 1u);
    EXPECT_EQ (listener.parameters[0], &parameter);
    EXPECT_EQ (listener.replies[0], "56 2A 0D");

    // The normal read leaves the test blocks alone.
    EXPECT_EQ (parameter.getLastCommand().getSize(), 0u);
    EXPECT_EQ (parameter.getLastReply().getSize(), 0u);
}

TEST_F (ThirdPartyServiceTest, AFailedExchangeEmptiesTheReplyAndLogsIt)
{
    XRefusingTcpPort refusing;
    parameter.port = refusing.getPort();
    parameter.expectedReadResultBytes = 3;
    parameter.valueOffset = 0;
    XLogCapture capture (1);
    int value = -1;

    // Two lines are expected from one failure: the exchange logs the TCP error, and the read
    // command logs that it gave up.
    EXPECT_FALSE (service().XsendDSPReadCommand (&parameter, command, value));
    EXPECT_TRUE (capture.hasMessage ("X3rdPartyService::xtcpSendCommandAndGetReply: Error writing TCP message to remote."));
    EXPECT_TRUE (capture.hasMessage ("X3rdPartyService->XsendDSPReadCommand: Error sending DSP read command. Send Aborted!"));

    // Starts with 8 bytes so that a size of 0 afterwards proves the failed exchange emptied the
    // block.
    juce::MemoryBlock reply (8, true);
    EXPECT_FALSE (service().xtcpSendCommandAndGetReply ("127.0.0.1", refusing.getPort(), false, command, reply, false, 0));
    EXPECT_EQ (reply.getSize(), 0u);
    EXPECT_TRUE (listener.replies.empty());
}

TEST_F (ThirdPartyServiceTest, ATestWriteKeepsCommandAndReplyReadUpToTheEndByte)
{
    struct Case
    {
        const char* name;
        int endType;
        // Size of the zero-filled block stored as the last reply before the call. It acts as the
        // read limit once it is larger than 100.
        size_t lastReplySizeBefore;
        Bytes peerReply;
        std::string expectedReply;
    };

    // Longer than both limits tested, 100 and 120, and without the end byte 0x0D, so the cut in
    // the result comes from the limit alone.
    const Bytes longReply (150, 0x41);

    // With end type 1 reading stops after 0x0D or at the limit. A previous block of 0 bytes leaves
    // the limit at 100, one of 120 raises it to 120. With end type 0 nothing is read, and the 50
    // bytes stored before are replaced by an empty reply.
    const std::vector<Case> cases {
        { "end byte: up to it", 1, 0, { 0x4F, 0x4B, 0x0D }, "4F 4B 0D" },
        { "end byte never sent: at most 100 bytes", 1, 0, longReply, toHex (Bytes (100, 0x41)) },
        { "a larger last-reply block reads that many", 1, 120, longReply, toHex (Bytes (120, 0x41)) },
        { "no end type: nothing read", 0, 50, { 0x4F, 0x4B, 0x0D }, "" },
    };

    for (const auto& c : cases)
    {
        // A new peer and parameter for each case keep queued replies, received bytes and stored
        // blocks from carrying over.
        XGenericTcpPeer device;
        XFakeThirdPartyParameter testParameter;
        testParameter.port = device.getPort();
        testParameter.endType = c.endType;
        testParameter.setLastReply (juce::MemoryBlock (c.lastReplySizeBefore, true));
        device.queueReply (c.peerReply);

        // Succeeds in all four cases, including the one that reads no reply.
        EXPECT_TRUE (service().XsendDSPTestWriteCommand (&testParameter, command)) << c.name;
        EXPECT_EQ (toHex (testParameter.getLastCommand()), "52 45 41 44 0D") << c.name;
        EXPECT_EQ (toHex (testParameter.getLastReply()), c.expectedReply) << c.name;
        EXPECT_TRUE (device.waitForReceivedBytes (command.getSize())) << c.name;
    }
}

TEST_F (ThirdPartyServiceTest, ATestReadSucceedsWithoutAValueAndTellsNoListener)
{
    // The reply ends after 2 bytes, so offset 5 lies beyond it and the parser finds no value. A
    // normal read would fail here; the test read succeeds, leaves the value at -1 and keeps both
    // blocks for inspection.
    parameter.expectedReadResultBytes = 2;
    parameter.valueOffset = 5;
    peer.queueReply ({ 0x4E, 0x4F });
    int value = -1;

    EXPECT_TRUE (service().XsendDSPTestReadCommand (&parameter, command, value));
    EXPECT_EQ (value, -1);
    EXPECT_EQ (parameter.parseCalls.load(), 1);
    EXPECT_EQ (toHex (parameter.getLastCommand()), "52 45 41 44 0D");
    EXPECT_EQ (toHex (parameter.getLastReply()), "4E 4F");
    EXPECT_TRUE (listener.replies.empty());
}

TEST_F (ThirdPartyServiceTest, TheConnectionTestRefusesUnusableTargetsWithoutTouchingTheNetwork)
{
    struct Case
    {
        const char* name;
        juce::String ip;
        // An int, so that it can hold a port out of range. If the peer's port were 5000, 65536 +
        // 5000 = 70536 would become 5000 when cut to 16 bits, so a lost range check would show as
        // a connection to the peer.
        int port;
    };

    // 0.0.0.0 would reach the local peer on this platform: refusing it must not even try.
    const std::vector<Case> cases {
        { "0.0.0.0", "0.0.0.0", peer.getPort() },
        { "empty address", "", peer.getPort() },
        { "port 0", "127.0.0.1", 0 },
        { "port above 65535", "127.0.0.1", 65536 + peer.getPort() },
        { "a name, not a dotted address", "localhost", peer.getPort() },
    };

    for (const auto& c : cases)
    {
        parameter.ip = c.ip;
        parameter.port = c.port;
        EXPECT_FALSE (service().XtestTCPConnection (&parameter)) << c.name;
    }

    // Must run before the successful connection test below, which adds a connection to the peer's
    // count. It also restores the address and port which that test relies on.
    EXPECT_TRUE (nothingReachedThePeer());
    EXPECT_FALSE (service().XtestTCPConnection (nullptr));
    EXPECT_TRUE (service().XtestTCPConnection (&parameter));

    // Here the target is well formed and only the connection fails, unlike in the cases above.
    XRefusingTcpPort refusing;
    parameter.port = refusing.getPort();
    EXPECT_FALSE (service().XtestTCPConnection (&parameter));
}

// A plain TEST, not the fixture, so createClients() is never called. It relies on earlier tests
// having deleted the instance.
TEST (ThirdPartyService, WithoutClientsEveryOperationFailsWithItsLine)
{
    auto& service = X3rdPartyService::getInstance();
    XFakeThirdPartyParameter parameter;
    // A port within the valid range, so that the missing clients are what makes the calls fail.
    parameter.port = 1;
    const auto command = XblockOf ({ 0x41 });
    XLogCapture capture (1);
    int value = 0;

    EXPECT_FALSE (service.XsendDSPWriteCommand (&parameter, command));
    EXPECT_FALSE (service.XsendDSPReadCommand (&parameter, command, value));
    EXPECT_FALSE (service.XsendDSPTestWriteCommand (&parameter, command));
    EXPECT_FALSE (service.XsendDSPTestReadCommand (&parameter, command, value));
    EXPECT_FALSE (service.XtestTCPConnection (&parameter));

    parameter.transport = ThirdPartyParameter::transportUDP;
    EXPECT_FALSE (service.XsendDSPWriteCommand (&parameter, command));
    EXPECT_FALSE (service.XsendDSPTestWriteCommand (&parameter, command));

    // Listed in the order of the calls. Seven calls give six lines, because the connection test
    // fails without a line of this kind.
    const juce::StringArray expected {
        "X3rdPartyService->XsendDSPWriteCommand: Error sending TCP DSP write command. Send Aborted!",
        "X3rdPartyService->XsendDSPReadCommand: Error sending DSP read command. Send Aborted!",
        "X3rdPartyService->XsendDSPTestWriteCommand: Error sending TCP DSP Test write command. null value. Send Aborted!",
        "X3rdPartyService->XsendDSPTestReadCommand: Error sending DSP read command. Null value. Send Aborted!",
        "X3rdPartyService->XsendDSPWriteCommand: Error sending UDP DSP write command. Send Aborted!",
        "X3rdPartyService->XsendDSPTestWriteCommand: Error sending UDP DSP Test write command. null value. Send Aborted!",
    };

    juce::StringArray found;

    // The capture may hold messages from elsewhere, so only those with the service's prefix are
    // compared.
    for (const auto& message : capture.getMessages())
        if (message.startsWith ("X3rdPartyService"))
            found.add (message);

    EXPECT_EQ (found, expected);
    // There is no TearDown here, so the test deletes the instance itself.
    X3rdPartyService::deleteInstance();
}
