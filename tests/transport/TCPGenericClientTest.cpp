#include "transport/XTCPGenericClient.h"

#include "XFakeRackDevice.h"
#include "XGenericTcpPeer.h"
#include "XLogCapture.h"
#include "XTCPClientTestHelpers.h"

#include <gtest/gtest.h>

namespace
{
    using namespace XTransportTest;
    using namespace XTCPClientTest;
    using Bytes = XGenericTcpPeer::Bytes;

    const juce::String loopback ("127.0.0.1");

    std::string hex (const Bytes& data)
    {
        return toHex (data.data(), (int) data.size());
    }

    // The block holds its own copy of the bytes, so it outlives the vector they were parsed into.
    juce::MemoryBlock block (const std::string& hexText)
    {
        const auto data = bytes (hexText);
        return { data.data(), data.size() };
    }

    /** A started generic client with a recording client-level listener, stopped at the end. */
    class GenericClientTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE (peer.isListening());
            client.XaddListener (&listener);
            client.XstartClient();
        }

        void TearDown() override
        {
            // The gate opens first because the stop waits for a reader that is still inside the
            // listener; a test that ended early with the gate closed would hold it up. The
            // listener is removed only once the stop has returned.
            listener.openGate();
            client.XstopClient();
            client.XremoveListener (&listener);
        }

        // A null description stands for the fixture's own framing, the object that the peer's
        // connection is bound to.
        bool send (const std::string& hexText, bool closeWhenIdle = false, const XGenericProtocolFraming* description = nullptr)
        {
            const auto data = bytes (hexText);
            return client.XsendMessage (loopback, peer.getPort(), description != nullptr ? description : &framing,
                                        closeWhenIdle, data.data(), (int) data.size());
        }

        // Each call that returns a connection must be matched by one XreleaseConnection, even when
        // two calls return the same pointer.
        XTCPGenericClientConnection* lend (int port, const XGenericProtocolFraming* description, bool& created,
                                           bool create = true, bool closeWhenIdle = false)
        {
            return client.xgetConnection (loopback, port, description, closeWhenIdle, create, created);
        }

        // Runs the timer callback on the test's own thread, so a test sets the exact number of
        // ticks between two steps.
        void tick (int count = 1)
        {
            for (int i = 0; i < count; ++i)
                client.XnetworkTimerCallback();
        }

        XGenericTcpPeer peer;
        // Declared before the client and therefore destroyed after it, because the client matches
        // connections by this very object.
        const TestFraming framing { XGenericProtocolFraming::XframeByStopBytes, "", "0D" };
        XTCPGenericClient client;
        MessageLog log;
        RecordingProtocolListener listener { "L", log };
    };
}

//==============================================================================
TEST_F (GenericClientTest, MessagesOfEveryConnectionReachTheClientsListenersLastRegisteredFirst)
{
    RecordingProtocolListener second ("M", log);
    client.XaddListener (&second);
    // A null listener must neither be called nor disturb the others: the log below still holds
    // exactly two lines.
    client.XaddListener (nullptr);

    ASSERT_TRUE (send ("51 0D"));
    ASSERT_TRUE (peer.waitForAccepted (1));
    ASSERT_TRUE (peer.sendToAll (bytes ("41 0D")));

    const auto from = " 0 127.0.0.1:" + std::to_string (peer.getPort()) + " ";
    EXPECT_TRUE (log.waitForCount (2));
    EXPECT_EQ (log.get(), (std::vector<std::string> { "M" + from + "41 0D", "L" + from + "41 0D" }));

    client.XremoveListener (&second);
    ASSERT_TRUE (peer.sendToAll (bytes ("42 0D")));
    EXPECT_TRUE (log.waitForCount (3));
    // Gives a wrong extra delivery to the removed listener time to show up before the lines are
    // counted.
    juce::Thread::sleep (100);
    EXPECT_EQ (log.get().back(), "L" + from + "42 0D");
    EXPECT_EQ (log.size(), 3u);
    EXPECT_EQ (peer.getAcceptedCount(), 1) << "one connection per endpoint";
}

TEST_F (GenericClientTest, ARequestGetsTheNextFramedMessageAndNothingReachesTheListeners)
{
    peer.queueReply (bytes ("41 42 0D"));
    const auto request = bytes ("51 0D");
    std::vector<juce::uint8> reply (1024);

    // The result 3 counts the stop byte 0D as part of the reply.
    EXPECT_EQ (client.XsendMessageAndGetReply (loopback, peer.getPort(), &framing, false, request.data(), 2,
                                               reply.data(), (int) reply.size()), 3);
    EXPECT_EQ (toHex (reply.data(), 3), "41 42 0D");
    juce::Thread::sleep (100);
    EXPECT_EQ (log.size(), 0u);

    XRefusingTcpPort refusing;
    XLogCapture capture (1);
    EXPECT_EQ (client.XsendMessageAndGetReply (loopback, refusing.getPort(), &framing, false, request.data(), 2,
                                               reply.data(), (int) reply.size()), -1);
    EXPECT_TRUE (capture.hasMessage ("XTCPGenericClient->XsendMessageAndGetReply: Failed to get connection! Aborted!"));
}

//==============================================================================
TEST_F (GenericClientTest, AFailedConnectBlocksTheEndpointFor30TicksWithoutTryingOrLogging)
{
    XRefusingTcpPort refusing;
    ASSERT_GT (refusing.getPort(), 0);
    const int port = refusing.getPort();
    bool created = false;

    {
        XLogCapture capture (4);
        EXPECT_EQ (lend (port, &framing, created), nullptr);
        // Null is returned both for a failed attempt and for a blocked endpoint; only the attempt
        // reports created as true, which tells the two apart.
        EXPECT_TRUE (created) << "a failed connect was formed";
        EXPECT_EQ (messagesFrom (capture), juce::StringArray ("XTCPGenericClientConnection->XTCPClientConnection: Cannot "
                                                             "form connection to remore host 127.0.0.1:" + juce::String (port)));
    }

    // From now on the port would accept: only the block keeps the client away.
    refusing.release();
    XGenericTcpPeer reopened (port);
    ASSERT_TRUE (reopened.isListening());

    // Each round asks first and ticks afterwards, so the requests fall after 0 to 29 ticks and are
    // all refused. The last round adds the 30th tick, and the request after the loop is the first
    // to connect.
    for (int ticks = 0; ticks < 30; ++ticks)
    {
        XLogCapture capture (4);
        const auto started = juce::Time::getMillisecondCounterHiRes();
        // Set to true beforehand so that the false checked below must have been written by the
        // call.
        created = true;

        EXPECT_EQ (lend (port, &framing, created), nullptr) << "after tick " << ticks;
        EXPECT_FALSE (created) << "after tick " << ticks;
        EXPECT_LT (millisecondsSince (started), 100.0) << "after tick " << ticks;
        EXPECT_TRUE (messagesFrom (capture).isEmpty()) << "after tick " << ticks;
        tick();
    }

    EXPECT_EQ (reopened.getAcceptedCount(), 0);

    auto* connection = lend (port, &framing, created);
    ASSERT_NE (connection, nullptr) << "tried again after the 30th tick";
    EXPECT_TRUE (created);
    EXPECT_TRUE (reopened.waitForAccepted (1));
    client.XreleaseConnection (connection);
}

TEST_F (GenericClientTest, AConnectedEndpointRefusesAnotherDescriptionEvenWithTheSameContents)
{
    bool created = false;
    auto* connection = lend (peer.getPort(), &framing, created);
    ASSERT_NE (connection, nullptr);
    EXPECT_TRUE (created);
    ASSERT_TRUE (peer.waitForAccepted (1));

    // Equal in contents to the fixture's framing but a different object, which is enough for the
    // connected endpoint to refuse it.
    const TestFraming twin (XGenericProtocolFraming::XframeByStopBytes, "", "0D");
    XLogCapture capture (1);
    EXPECT_EQ (lend (peer.getPort(), &twin, created), nullptr);
    EXPECT_FALSE (created);
    EXPECT_TRUE (capture.hasMessage ("XTCPGenericClient->xgetConnection: Detected a different protocol for connection. Abort!"));

    EXPECT_EQ (lend (peer.getPort(), &framing, created), connection) << "its own description lends it";
    EXPECT_FALSE (created);
    // Two calls lent this connection, the one that created it and the one that found it again,
    // hence two releases.
    client.XreleaseConnection (connection);
    client.XreleaseConnection (connection);
    EXPECT_EQ (peer.getAcceptedCount(), 1);
}

//==============================================================================
TEST_F (GenericClientTest, AnIdleConnectionClosesOnTheThirdTickAfterItsLastSend)
{
    ASSERT_TRUE (send ("51 0D", true));
    ASSERT_TRUE (peer.waitForAccepted (1));

    // Four ticks pass in all before the open count is checked, but only two of them after the
    // second send. A count that ran on from the first send would have closed the connection on the
    // third.
    tick (2);
    ASSERT_TRUE (send ("52 0D", true)) << "a send makes it young again";
    tick (2);
    juce::Thread::sleep (50);
    EXPECT_EQ (peer.getOpenCount(), 1);

    tick();
    EXPECT_TRUE (peer.waitForOpenCount (0)) << "closed on the third tick";
    EXPECT_EQ (peer.getAcceptedCount(), 1);

    ASSERT_TRUE (send ("53 0D", true)) << "the next send connects again";
    EXPECT_TRUE (peer.waitForAccepted (2));
}

TEST_F (GenericClientTest, DeactivatingOneEndpointLeavesItForTheNextTick)
{
    XGenericTcpPeer other;
    ASSERT_TRUE (send ("51 0D"));
    const auto data = bytes ("51 0D");
    ASSERT_TRUE (client.XsendMessage (loopback, other.getPort(), &framing, false, data.data(), 2));
    ASSERT_TRUE (peer.waitForAccepted (1));
    ASSERT_TRUE (other.waitForAccepted (1));

    const TestFraming twin (XGenericProtocolFraming::XframeByStopBytes, "", "0D");
    client.XdeactivateConnection (loopback, peer.getPort(), &twin);
    EXPECT_TRUE (send ("52 0D")) << "another description deactivates nothing";

    // This marks the connection as unusable without closing it: sends fail at once, while the
    // socket stays open until the next tick takes it away and a later send can connect anew.
    client.XdeactivateConnection (loopback, peer.getPort(), &framing);
    XLogCapture capture (1);
    EXPECT_FALSE (send ("53 0D"));
    EXPECT_TRUE (capture.hasMessage ("XTCPGenericClient->XsendMessage: Failed to get connection! Aborted!"));
    EXPECT_EQ (peer.getOpenCount(), 1) << "only the flag changed";

    tick();
    EXPECT_TRUE (peer.waitForOpenCount (0));
    EXPECT_EQ (other.getOpenCount(), 1);
    EXPECT_TRUE (send ("54 0D"));
    EXPECT_TRUE (peer.waitForAccepted (2));
}

//==============================================================================
TEST_F (GenericClientTest, StartupMessagesGoOnlyOnANewConnectionWithTheirGaps)
{
    const juce::Array<juce::MemoryBlock> messages { block ("41 0D"), block ("42 0D"), block ("43 0D") };
    const auto started = juce::Time::getMillisecondCounterHiRes();

    // The three lengths cover the messages fully, and the single delay of 200 ms falls between the
    // first and the second. No delay is given for the second gap, so the third message follows
    // directly.
    EXPECT_TRUE (client.XsendStartupMessage (loopback, peer.getPort(), &framing, false, messages, { 2, 2, 2 }, { 200 }));
    const auto elapsed = millisecondsSince (started);
    EXPECT_GE (elapsed, 190.0);
    EXPECT_LT (elapsed, 600.0) << "the missing delays are 0";

    ASSERT_TRUE (peer.waitForReceivedBytes (6));
    const auto reads = peer.getReads();
    // Two reads are enough, since the second and third messages leave without a gap and may arrive
    // together.
    ASSERT_GE (reads.size(), 2u);
    EXPECT_EQ (hex (reads[0].bytes), "41 0D") << "the gap follows the first message";
    // Stamped as the peer reads them: a late read of the first shortens the gap seen
    // (the sending side's elapsed time above holds the full gap).
    EXPECT_GE (reads[1].time - reads[0].time, 100.0);
    EXPECT_EQ (hex (peer.getReceivedBytes()), "41 0D 42 0D 43 0D");

    // Still reports success, but the peer's total must stay at 6 bytes.
    EXPECT_TRUE (client.XsendStartupMessage (loopback, peer.getPort(), &framing, false, messages, { 2, 2, 2 }, { 200 }))
        << "the endpoint is connected: nothing to send";
    juce::Thread::sleep (100);
    EXPECT_EQ (peer.getReceivedBytes().size(), 6u);
}

TEST_F (GenericClientTest, NoPauseFollowsTheLastStartupMessageAndMissingLengthsSendNothing)
{
    const juce::Array<juce::MemoryBlock> messages { block ("41 0D"), block ("42 43 0D") };
    const auto started = juce::Time::getMillisecondCounterHiRes();

    // Only the first message has a length, so the second counts as 0 bytes. The 5000 ms belong to
    // the place after the last message and are not waited for, which the 500 ms limit proves.
    EXPECT_TRUE (client.XsendStartupMessage (loopback, peer.getPort(), &framing, false, messages, { 2 }, { 0, 5000 }));
    EXPECT_LT (millisecondsSince (started), 500.0);

    ASSERT_TRUE (peer.waitForReceivedBytes (2));
    juce::Thread::sleep (100);
    EXPECT_EQ (hex (peer.getReceivedBytes()), "41 0D") << "the second message has length 0";

    XGenericTcpPeer other;
    // The length 9 is cut to the 3 bytes that the second message holds, so the peer gets 2 + 3 = 5
    // bytes.
    EXPECT_TRUE (client.XsendStartupMessage (loopback, other.getPort(), &framing, false, messages, { 2, 9 }, {}));
    ASSERT_TRUE (other.waitForReceivedBytes (5));
    EXPECT_EQ (hex (other.getReceivedBytes()), "41 0D 42 43 0D") << "a length is never more than its message";

    XRefusingTcpPort refusing;
    XLogCapture capture (1);
    EXPECT_FALSE (client.XsendStartupMessage (loopback, refusing.getPort(), &framing, false, messages, {}, {}));
    EXPECT_TRUE (capture.hasMessage ("XTCPGenericClient->XsendStartupMessage: Failed to get connection! Aborted!"));
}

//==============================================================================
TEST_F (GenericClientTest, TheStopNeverHoldsTheClientLockWhileAReaderIsBusy)
{
    ASSERT_TRUE (send ("51 0D"));
    ASSERT_TRUE (peer.waitForAccepted (1));

    // With the gate closed the reader stays inside the listener call, so the stop that follows has
    // something to wait for.
    listener.closeGate();
    ASSERT_TRUE (peer.sendToAll (bytes ("41 0D")));
    ASSERT_TRUE (waitUntil ([&] { return listener.entered > 0; }));

    // Runs on a thread of its own because it cannot return before the gate opens, and the gate is
    // opened by this test further down.
    Background<bool> stopper ([this] { client.XstopClient(); return true; });
    juce::Thread::sleep (100);

    // The clock covers both the tick and the refused send; either would exceed 100 ms if the stop
    // kept the client's lock while waiting.
    const auto started = juce::Time::getMillisecondCounterHiRes();
    tick();
    XLogCapture capture (2);
    EXPECT_FALSE (send ("52 0D"));
    EXPECT_LT (millisecondsSince (started), 100.0) << "the tick or a lending waited for the stop";
    EXPECT_TRUE (capture.hasMessage ("XTCPGenericClient->xgetConnection: TCP client service NOT running or exiting!"));
    EXPECT_FALSE (stopper.isDone()) << "the stop waits for the busy reader";

    listener.openGate();
    EXPECT_TRUE (stopper.join());
    EXPECT_TRUE (peer.waitForOpenCount (0));
    // The message that was being handled when the stop began is still recorded in full.
    EXPECT_TRUE (log.waitForCount (1));
}
