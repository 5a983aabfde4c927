/*
 * Checks the controller client's sends, its connection queries and its idle closing against a real
 * peer on loopback. The fixture registers a listener that logs what the client reads, and the test
 * bodies tick the network timer by hand. Connections are formed by sends, and the peer's accept
 * and open counts tell what happened to them.
 */
#include "transport/XTCPControllerClient.h"

#include "XFakeRackDevice.h"
#include "XGenericTcpPeer.h"
#include "XLogCapture.h"
#include "XTCPClientTestHelpers.h"

#include <gtest/gtest.h>

namespace
{
    using namespace XTransportTest;
    using namespace XTCPClientTest;

    const juce::String loopback ("127.0.0.1");

    /** A started controller client with a recording listener, stopped at the end. */
    class ControllerClientTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE (peer.isListening());
            // Added before the start and removed after the stop, so the listener is in place for
            // as long as the client runs.
            client.XaddListener (&listener);
            client.XstartClient();
        }

        void TearDown() override
        {
            client.XstopClient();
            client.XremoveListener (&listener);
        }

        // Through created the client tells whether this call had to form the connection: true on
        // the first send to a peer, false on the next.
        bool send (int port, bool closeWhenIdle, bool& created)
        {
            const auto data = bytes ("41 42");
            return client.XsendMessage (loopback, port, closeWhenIdle, data.data(), (int) data.size(), created);
        }

        void tick (int count = 1)
        {
            for (int i = 0; i < count; ++i)
                client.XnetworkTimerCallback();
        }

        XGenericTcpPeer peer;
        XTCPControllerClient client;
        MessageLog log;
        RecordingProtocolListener listener { "L", log };
    };
}

TEST_F (ControllerClientTest, SendsTellWhetherTheyConnectedAndReadsReachTheListeners)
{
    bool created = false;
    ASSERT_TRUE (send (peer.getPort(), false, created));
    EXPECT_TRUE (created);
    ASSERT_TRUE (send (peer.getPort(), false, created));
    EXPECT_FALSE (created);

    ASSERT_TRUE (peer.waitForReceivedBytes (4));
    // The 0D stands in the middle on purpose: the log must show one entry with all three bytes, so
    // this client does not cut reads at it.
    ASSERT_TRUE (peer.sendToAll (bytes ("61 0D 62")));
    EXPECT_TRUE (log.waitForCount (1));
    EXPECT_EQ (log.get(), std::vector<std::string> { "L 0 127.0.0.1:" + std::to_string (peer.getPort()) + " 61 0D 62" });

    XRefusingTcpPort refusing;
    XLogCapture capture (1);
    EXPECT_FALSE (send (refusing.getPort(), false, created));
    EXPECT_TRUE (created) << "a failed connect was formed";
    EXPECT_TRUE (capture.hasMessage ("XTCPControllerClient->XsendMessage: Failed to get connection! Aborted!"));
}

TEST_F (ControllerClientTest, IsConnectedNeverConnects)
{
    EXPECT_FALSE (client.XisConnected (loopback, peer.getPort(), true));
    juce::Thread::sleep (50);
    EXPECT_EQ (peer.getAcceptedCount(), 0);

    bool created = false;
    ASSERT_TRUE (send (peer.getPort(), false, created));
    EXPECT_TRUE (client.XisConnected (loopback, peer.getPort(), false));

    XRefusingTcpPort refusing;
    EXPECT_FALSE (send (refusing.getPort(), false, created));
    // Frees the refused port and listens on the same number. A connect would now succeed, so a
    // count of 0 shows that the query alone does not try.
    refusing.release();
    XGenericTcpPeer reopened (refusing.getPort());
    ASSERT_TRUE (reopened.isListening());
    EXPECT_FALSE (client.XisConnected (loopback, reopened.getPort(), false)) << "blocked";
    juce::Thread::sleep (50);
    EXPECT_EQ (reopened.getAcceptedCount(), 0);
}

TEST_F (ControllerClientTest, CloseWhenIdleFollowsTheLatestLending)
{
    bool created = false;
    ASSERT_TRUE (send (peer.getPort(), false, created));
    ASSERT_TRUE (peer.waitForAccepted (1));

    tick (5);
    juce::Thread::sleep (50);
    EXPECT_EQ (peer.getOpenCount(), 1) << "kept open";

    // The query counts as a lending and replaces the earlier wish to stay open. From here two
    // ticks leave the connection alone and the third closes it, although five had passed before
    // without effect.
    EXPECT_TRUE (client.XisConnected (loopback, peer.getPort(), true)) << "lent again, now close-when-idle";
    tick (2);
    juce::Thread::sleep (50);
    EXPECT_EQ (peer.getOpenCount(), 1);
    tick();
    EXPECT_TRUE (peer.waitForOpenCount (0)) << "closed on the third tick";
    EXPECT_FALSE (client.XisConnected (loopback, peer.getPort(), true));
}
