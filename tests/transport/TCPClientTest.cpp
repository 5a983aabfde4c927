/*
 * Checks how a plain TCP client lends, reuses, retires and stops its connections, using real
 * sockets on the loopback interface. The fixture starts the client before a test body and stops it
 * afterwards. The body calls the network timer callback itself, so retirement is exercised by
 * explicit ticks. A typical path is to send or lend, wait until the peer has counted the accept,
 * close or deactivate something, tick, and wait until the peer has counted the close. The
 * remaining tests need no fixture: they probe a port, put three client kinds through start and
 * stop, and pin the text of endpoint keys.
 */
#include "transport/XTCPClient.h"
#include "transport/XTCPControllerClient.h"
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

    const juce::String loopback ("127.0.0.1");
    // Two bytes, 51 and the 0D that requestReply also names as the end of a reply. Several tests
    // pass the length as a literal 2, so a change in size here must be carried over to them.
    const auto request = bytes ("51 0D");

    // Lowers only the reply time-out and leaves the other limits at their defaults. A test that
    // needs another limit starts from this value and changes that one field.
    TCPClientConnectionTiming shortTiming()
    {
        TCPClientConnectionTiming timing;
        timing.plainReplyTimeout = 300;
        return timing;
    }

    /** A started plain client, stopped at the end. */
    class PlainClientTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // A fatal failure here skips the test body but not TearDown, so XstopClient then runs
            // on a client that was never started.
            ASSERT_TRUE (peer.isListening());
            client.setConnectionTiming (shortTiming());
            client.XstartClient();
        }

        void TearDown() override
        {
            client.XstopClient();
        }

        // With closeWhenIdle false, idleness cannot explain a later close, so tests pass it when
        // something else must have ended the connection.
        bool send (const XGenericTcpPeer& to, bool closeWhenIdle = true)
        {
            return client.XsendMessage (loopback, to.getPort(), closeWhenIdle, request.data(), (int) request.size());
        }

        // The size of the vector is the room offered to the client, so the caller sizes it first.
        // The vector is not shrunk to the reply: only as many bytes as the result says belong to
        // it, the closing 0D included.
        int requestReply (std::vector<juce::uint8>& reply)
        {
            return client.XsendMessageAndGetReply (loopback, peer.getPort(), true, request.data(), (int) request.size(),
                                                   reply.data(), (int) reply.size(), true, true, 0x0D);
        }

        void tick (int count = 1)
        {
            for (int i = 0; i < count; ++i)
                client.XnetworkTimerCallback();
        }

        // Declared before the client and therefore destroyed after it, so the peer outlives the
        // client's sockets.
        XGenericTcpPeer peer;
        XTCPClient client;
    };
}

//==============================================================================
TEST_F (PlainClientTest, ARequestThroughTheClientReadsItsReplyOnTheOneConnection)
{
    std::vector<juce::uint8> reply (16);
    peer.queueReply (bytes ("41 42 0D"));
    EXPECT_EQ (requestReply (reply), 3);
    EXPECT_EQ (toHex (reply.data(), 3), "41 42 0D");

    // The second reply is one byte shorter than the first, so the third byte of the buffer is no
    // part of it and only two are compared.
    peer.queueReply (bytes ("43 0D"));
    EXPECT_EQ (requestReply (reply), 2);
    EXPECT_EQ (toHex (reply.data(), 2), "43 0D");
    EXPECT_EQ (peer.getAcceptedCount(), 1);

    XRefusingTcpPort refusing;
    XLogCapture capture (1);
    EXPECT_EQ (client.XsendMessageAndGetReply (loopback, refusing.getPort(), true, request.data(), 2,
                                               reply.data(), 16, true, true, 0x0D), -1);
    EXPECT_TRUE (capture.hasMessage ("XTCPClient->XsendMessageAndGetReply: Failed to get connection! Aborted!"));
}

// Three connections meet the first tick: one asked to stay open, one allowed to close when idle,
// and one still lent out. The first two go at once, which shows that -1 overrides the wish to stay
// open. The third goes at the tick after its release.
TEST_F (PlainClientTest, IdleTimeoutMinusOneRetiresEveryConnectionNobodyUsesAtEachTick)
{
    XGenericTcpPeer second, third;
    client.XsetIdleTimeout (-1);

    ASSERT_TRUE (send (peer, false)) << "kept open, yet retired";
    ASSERT_TRUE (send (second));
    auto* inUse = client.xgetConnection (loopback, third.getPort(), true);
    ASSERT_NE (inUse, nullptr);
    ASSERT_TRUE (peer.waitForAccepted (1));
    ASSERT_TRUE (second.waitForAccepted (1));
    ASSERT_TRUE (third.waitForAccepted (1));

    tick();
    EXPECT_TRUE (peer.waitForOpenCount (0));
    EXPECT_TRUE (second.waitForOpenCount (0));
    EXPECT_EQ (third.getOpenCount(), 1) << "still lent out";

    client.XreleaseConnection (inUse);
    tick();
    EXPECT_TRUE (third.waitForOpenCount (0));

    ASSERT_TRUE (send (peer));
    EXPECT_TRUE (peer.waitForAccepted (2)) << "a new connection after retirement";
}

// Deactivating leaves the entry in place, so new sends get nothing and the holder's own send is
// refused. The first tick finds the connection lent out and leaves its socket open. Only after the
// release does a tick retire it, and the next send connects again.
TEST_F (PlainClientTest, AfterDeactivatingEverySendFailsUntilTheTickRetiresTheConnections)
{
    ASSERT_TRUE (send (peer));
    auto* held = client.xgetConnection (loopback, peer.getPort(), true);
    ASSERT_NE (held, nullptr);
    ASSERT_TRUE (peer.waitForAccepted (1));

    client.XdeactivateAllConnections();
    XLogCapture capture (1);

    EXPECT_FALSE (send (peer));
    EXPECT_TRUE (capture.hasMessage ("XTCPClient->XsendMessage: Failed to get connection! Aborted!"));
    EXPECT_FALSE (held->XsendMessage (request.data(), 2)) << "a caller still holding it";
    EXPECT_TRUE (capture.hasMessage ("XTCPClientConnection->XsendMessage: Connective already inactive. Waiting for cleanup"));

    tick();
    EXPECT_EQ (peer.getOpenCount(), 1) << "lent out: not retired";
    client.XreleaseConnection (held);
    tick();
    EXPECT_TRUE (peer.waitForOpenCount (0));

    EXPECT_TRUE (send (peer));
    EXPECT_TRUE (peer.waitForAccepted (2));
}

TEST_F (PlainClientTest, ARemovedConnectionIsGoneAndTheNextLendingConnectsAgain)
{
    auto* connection = client.xgetConnection (loopback, peer.getPort(), false);
    ASSERT_NE (connection, nullptr);
    ASSERT_TRUE (peer.waitForAccepted (1));

    // The connection is removed while still lent, and the old pointer is neither released nor used
    // after this.
    client.XremoveConnection (connection);
    EXPECT_TRUE (peer.waitForOpenCount (0));

    auto* again = client.xgetConnection (loopback, peer.getPort(), false);
    ASSERT_NE (again, nullptr);
    EXPECT_TRUE (peer.waitForAccepted (2));
    client.XreleaseConnection (again);
}

TEST_F (PlainClientTest, ATickRetiresAConnectionItsPeerClosedOrResetAndTellsOfItOnce)
{
    struct Case { const char* name; bool reset; };

    for (const auto& c : { Case { "closed in order", false }, Case { "reset", true } })
    {
        SCOPED_TRACE (c.name);
        XGenericTcpPeer device;
        std::vector<juce::String> told;
        // The device of a case before closes its last connection as it goes: told too, and not counted here.
        client.setPeerCloseListener ([&told, &device] (const juce::String& address, int port)
                                     {
                                         if (port == device.getPort())
                                             told.push_back (address + ":" + juce::String (port));
                                     });

        // Kept open when idle: only the peer's close can end it.
        ASSERT_TRUE (send (device, false));
        ASSERT_TRUE (device.waitForAccepted (1));
        // Serial 0 stands for no connection. The value is kept because the endpoint stays the
        // same: only a greater serial shows that the later connection is a new one.
        const auto serial = client.getConnectionSerial (loopback, device.getPort());
        ASSERT_NE (serial, 0u);

        device.closeConnections (c.reset);

        // The close reaches the client's socket when it will; each tick looks again.
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + 5000.0;

        // Ends as soon as the close is told. After 5000 ms it gives up, and the comparison below
        // fails on an empty list instead of the test hanging.
        while (told.empty() && juce::Time::getMillisecondCounterHiRes() < deadline)
        {
            tick();
            juce::Thread::sleep (5);
        }

        ASSERT_EQ (told, std::vector<juce::String> { loopback + ":" + juce::String (device.getPort()) });
        EXPECT_EQ (client.getConnectionSerial (loopback, device.getPort()), 0u) << "the closed connection is still lent";

        tick (3);
        EXPECT_EQ (told.size(), 1u) << "told more than once";

        // The next request forms a new connection instead of failing on the closed one.
        EXPECT_TRUE (send (device, false));
        EXPECT_TRUE (device.waitForAccepted (2));
        EXPECT_GT (client.getConnectionSerial (loopback, device.getPort()), serial);
        // The listener refers to told and device, which end with this pass of the loop, so it is
        // taken off first.
        client.setPeerCloseListener (nullptr);
    }
}

TEST_F (PlainClientTest, AConnectionLentOutWhenItsPeerClosesItIsLeftToItsUser)
{
    int told = 0;
    client.setPeerCloseListener ([&told] (const juce::String&, int) { ++told; });

    auto* inUse = client.xgetConnection (loopback, peer.getPort(), false);
    ASSERT_NE (inUse, nullptr);
    ASSERT_TRUE (peer.waitForAccepted (1));
    peer.closeConnections (false);

    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 5000.0;

    // Asks the connection itself instead of ticking, so that the three ticks below surely run
    // after the close has arrived. Without that, told being 0 would prove nothing.
    while (! inUse->hasPeerGone() && juce::Time::getMillisecondCounterHiRes() < deadline)
        juce::Thread::sleep (5);

    ASSERT_TRUE (inUse->hasPeerGone()) << "the close never reached the client";
    tick (3);
    EXPECT_EQ (told, 0) << "a connection in use was looked at";
    EXPECT_NE (client.getConnectionSerial (loopback, peer.getPort()), 0u) << "a connection in use was retired";

    client.XreleaseConnection (inUse);
    tick();
    EXPECT_EQ (told, 1) << "once given back, its close is told";
    client.setPeerCloseListener (nullptr);
}

// The send to the silent port is stuck in its connect for up to 800 ms. After 100 ms the tick and
// a send to the live peer get 300 ms together, so both end by about 400 ms, while the connect is
// still pending. That is why the sender must not be done yet.
TEST_F (PlainClientTest, NeitherTheTickNorOtherEndpointsWaitForAConnectToASilentDevice)
{
    auto timing = shortTiming();
    timing.connectTimeout = 800;
    client.setConnectionTiming (timing);

    XUnacceptingTcpPort silent;
    ASSERT_GT (silent.getPort(), 0);
    Background<bool> sender ([&]
    {
        return client.XsendMessage (loopback, silent.getPort(), true, request.data(), 2);
    });

    juce::Thread::sleep (100);
    const auto started = juce::Time::getMillisecondCounterHiRes();
    tick();
    EXPECT_TRUE (send (peer));
    EXPECT_LT (millisecondsSince (started), 300.0);
    EXPECT_FALSE (sender.isDone());
    EXPECT_FALSE (sender.join());
}

// The probe makes a real connection and drops it again, so a listening peer counts one accept and
// then no open connection.
TEST (PlainClient, CanConnectTellsAListeningPortFromARefusingOne)
{
    XGenericTcpPeer listening;
    XRefusingTcpPort refusing;
    ASSERT_GT (refusing.getPort(), 0);

    EXPECT_TRUE (XTCPClient::XcanConnect (loopback, listening.getPort()));
    EXPECT_TRUE (listening.waitForAccepted (1));
    EXPECT_TRUE (listening.waitForOpenCount (0)) << "closed again at once";
    EXPECT_FALSE (XTCPClient::XcanConnect (loopback, refusing.getPort()));
}

//==============================================================================
namespace
{
    /** Lends once from each client kind; true when a connection came back. */
    struct ClientCase
    {
        const char* name;
        std::function<void()> start, stop;
        std::function<bool (int port)> lend;
        juce::String warning;
    };
}

// Each client kind passes through four stages: not started, started, stopped, started again. The
// peer is new in each pass, so its accept count is 1 after the first start and 2 after the second.
// Messages are compared as a whole list, so one extra line fails the test too.
TEST (TCPClients, LendingFailsWithAWarningBeforeTheStartAndAfterTheStop)
{
    XTCPGenericClient generic;
    XTCPControllerClient controller;
    XTCPClient plain;
    const TestFraming framing (XGenericProtocolFraming::XframeByStopBytes, "", "0D");

    const ClientCase cases[] = {
        { "generic", [&] { generic.XstartClient(); }, [&] { generic.XstopClient(); },
          [&] (int port)
          {
              bool created = false;
              auto* connection = generic.xgetConnection (loopback, port, &framing, false, true, created);
              // Also reached with null, in the stages where nothing may be lent. The return below
              // compares the pointer only and does not touch the object.
              generic.XreleaseConnection (connection);
              return connection != nullptr;
          },
          "XTCPGenericClient->xgetConnection: TCP client service NOT running or exiting!" },
        { "controller", [&] { controller.XstartClient(); }, [&] { controller.XstopClient(); },
          [&] (int port)
          {
              bool created = false;
              auto* connection = controller.xgetConnection (loopback, port, false, true, created);
              controller.XreleaseConnection (connection);
              return connection != nullptr;
          },
          "XTCPControllerClient->xgetConnection: TCP client service NOT running or exiting!" },
        { "plain", [&] { plain.XstartClient(); }, [&] { plain.XstopClient(); },
          [&] (int port)
          {
              auto* connection = plain.xgetConnection (loopback, port, false);
              plain.XreleaseConnection (connection);
              return connection != nullptr;
          },
          "XTCPClient->xgetConnection: TCP client service NOT running or exiting!" },
    };

    for (const auto& c : cases)
    {
        XGenericTcpPeer peer;

        {
            // The capture ends with this block, before the start, so lines logged by starting
            // cannot enter the comparison.
            XLogCapture capture (2);
            EXPECT_FALSE (c.lend (peer.getPort())) << c.name;
            EXPECT_EQ (messagesFrom (capture), juce::StringArray (c.warning)) << c.name;
        }

        c.start();
        EXPECT_TRUE (c.lend (peer.getPort())) << c.name;
        EXPECT_TRUE (peer.waitForAccepted (1)) << c.name;

        c.stop();
        EXPECT_TRUE (peer.waitForOpenCount (0)) << c.name << ": the stop deletes the connections";

        {
            XLogCapture capture (2);
            EXPECT_FALSE (c.lend (peer.getPort())) << c.name;
            EXPECT_EQ (messagesFrom (capture), juce::StringArray (c.warning)) << c.name;
        }

        c.start();
        EXPECT_TRUE (c.lend (peer.getPort())) << c.name << ": started again";
        c.stop();
        EXPECT_TRUE (peer.waitForAccepted (2)) << c.name;
    }
}

// The key is prefix, address, a colon and the port. No separator is put after the prefix: the
// prefix brings its own, so "1:" with an empty address and port 7 gives "1::7". Address and port
// are not checked, as the empty address and port 0 show.
TEST (TCPClientTable, AnEndpointKeyIsThePrefixTheAddressAndThePort)
{
    struct Case { const char* address; int port; const char* prefix; const char* key; };
    const Case cases[] = {
        { "127.0.0.1", 0, "", "127.0.0.1:0" },
        { "192.168.100.255", 65535, "", "192.168.100.255:65535" },
        { "10.1.2.3", 19150, "18446744073709551615:", "18446744073709551615:10.1.2.3:19150" },
        { "", 7, "1:", "1::7" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (TCPClientTable<XTCPClientConnection>::endpointKey (c.address, c.port, c.prefix), juce::String (c.key))
            << c.key;
}
