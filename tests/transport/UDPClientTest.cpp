/*
 * Checks over real loopback sockets how a client makes, reuses and gives up its connections. Apart
 * from the check of the default ports, each test sends through a started client and judges the
 * outcome by the bytes, source address or port that a peer sees, by the connection count, by the
 * captured log or by the socket's options. Ticks are driven by hand: the tests call the timer
 * callback themselves, since that call retires quiet connections and clears those out of service.
 * Stopping the client drops what is left and waits for a connection still held by a sender.
 */
#include "transport/XUDPClient.h"

#include "XFreePort.h"
#include "XLogCapture.h"
#include "XLoopbackUdpPeer.h"
#include "XSocketInspection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
    using Bytes = std::vector<juce::uint8>;

    // Byte i is i * 5 + 1 modulo 256: 1, 6, 11 and so on, with 251 followed by 0. As 5 and 256
    // share no factor, the sequence repeats only after 256 bytes, so a cut or shifted datagram
    // does not compare equal.
    Bytes pattern (int size)
    {
        Bytes data ((size_t) size);

        for (int i = 0; i < size; ++i)
            data[(size_t) i] = (juce::uint8) (i * 5 + 1);

        return data;
    }

    struct Received
    {
        Bytes bytes;
        juce::String address;
        int port = 0;
    };

    // One call yields the bytes together with the sender's address and port, so the three belong
    // to the same datagram.
    Received receiveFrom (XLoopbackUdpPeer& peer, int timeoutMilliseconds = 2000)
    {
        Received r;
        r.bytes = peer.receive (timeoutMilliseconds, r.address, r.port);
        return r;
    }

    /** A started plain client and a peer to send to; the client is stopped at the end. */
    struct ClientFixture
    {
        ClientFixture() { client.XstartClient(); }
        ~ClientFixture() { client.XstopClient(); }

        // Only a negative port selects the peer's. Port 0 has to go through unchanged, because the
        // tests for a refused send depend on it.
        bool send (const Bytes& data, int port = -1)
        {
            return client.XsendMessage ("127.0.0.1", port < 0 ? peer.getPort() : port, data.data(), (int) data.size());
        }

        // Members are destroyed after the destructor's body has run, so the client is stopped
        // while both it and the peer still exist.
        XUDPClient client;
        XLoopbackUdpPeer peer;
    };

    // The level is padded to seven characters between asterisks: "ERROR" is looked for as "*ERROR
    // * ", while "WARNING" already fills the width. The message has to end the line, so whatever
    // stands before it does not matter.
    bool hasLineAtLevel (const XLogCapture& capture, const juce::String& level, const juce::String& message)
    {
        for (const auto& line : capture.getLines())
            if (line.contains ("*" + level.paddedRight (' ', 7) + "* ") && line.endsWith (message))
                return true;

        return false;
    }
}

TEST (UDPClient, ReusesOneSocketPerEndpointAndDropsItOnTheThirdTickAfterTheLastSend)
{
    ClientFixture f;
    ASSERT_TRUE (f.peer.isReady());

    ASSERT_TRUE (f.send ({ 1 }));
    const auto first = receiveFrom (f.peer);
    // This tick makes the second send prove something. If that send did not restart the count,
    // this tick and the two in the loop below would add up to three, and the connection would be
    // gone after the loop's second tick.
    f.client.XnetworkTimerCallback();   // the second between the two sends
    ASSERT_TRUE (f.send ({ 2 }));
    const auto second = receiveFrom (f.peer);

    EXPECT_EQ (first.bytes, Bytes { 1 });
    EXPECT_EQ (second.bytes, Bytes { 2 });
    EXPECT_GT (first.port, 0);
    EXPECT_EQ (second.port, first.port) << "the second send came from another socket";
    EXPECT_EQ (f.client.getNumConnections(), 1);

    for (int tick = 1; tick <= 2; ++tick)
    {
        f.client.XnetworkTimerCallback();
        EXPECT_EQ (f.client.getNumConnections(), 1) << "gone after tick " << tick;
    }

    f.client.XnetworkTimerCallback();
    EXPECT_EQ (f.client.getNumConnections(), 0) << "still there after the third tick";
}

TEST (UDPClient, SendsUpTo2048BytesAndRefusesOneMoreWithoutSending)
{
    ClientFixture f;
    XLogCapture capture (1);

    const auto largest = pattern (XUDPClientConnection::XmaximumDatagramSize);
    ASSERT_TRUE (f.send (largest));
    EXPECT_EQ (f.peer.receive (2000), largest);

    // The expected log text spells out 2049 and 2048, so a change of the maximum needs a change of
    // that text too.
    const auto tooLarge = pattern (XUDPClientConnection::XmaximumDatagramSize + 1);
    EXPECT_FALSE (f.send (tooLarge));
    EXPECT_TRUE (capture.hasMessage ("XUDPClientConnection->XsendMessage: Message size \"2049\" exceed system maximum of \"2048\""))
        << capture.getMessages().joinIntoString ("\n");
    // Nothing is expected here, so the short wait is spent in full on every good run.
    EXPECT_TRUE (f.peer.receive (100).empty()) << "the refused datagram was sent anyway";

    // Too long is the caller's fault: the connection stays in service.
    ASSERT_TRUE (f.send ({ 7 }));
    EXPECT_EQ (f.peer.receive (2000), Bytes { 7 });
}

TEST (UDPClient, ARefusedSendTakesTheConnectionOutOfServiceUntilTheNextTick)
{
    ClientFixture f;
    XLogCapture capture (1);

    // Port 0 is refused by the platform on every send.
    EXPECT_FALSE (f.send ({ 1 }, 0));
    EXPECT_TRUE (capture.hasMessage ("XUDPClientConnection->XsendMessage: Error writing UDP message to 127.0.0.1:0 to interface :  : error=-1"))
        << capture.getMessages().joinIntoString ("\n");
    EXPECT_TRUE (capture.hasMessage ("XUDPClientConnection->XsendMessage: Error sending to UDP port 127.0.0.1:0 to interface : !! Inactivating the connection."));

    // A fresh capture holds the second send's lines alone. The exact comparison shows that the
    // send ended at the lookup: a further attempt to write would have added a write error.
    XLogCapture beforeTick (1);
    EXPECT_FALSE (f.send ({ 2 }, 0));
    EXPECT_EQ (beforeTick.getMessages(), juce::StringArray { "XUDPClient->XsendMessage: Failed to get connection! Aborted!" });

    f.client.XnetworkTimerCallback();
    EXPECT_EQ (f.client.getNumConnections(), 0) << "the tick keeps the connection that is out of service";

    XLogCapture afterTick (1);
    // Port 0 makes this send fail as well, so the return value cannot show whether the tick
    // helped. The log can: a write error instead of a failed lookup means that a new connection
    // was made and tried.
    EXPECT_FALSE (f.send ({ 3 }, 0));
    EXPECT_FALSE (afterTick.hasMessage ("XUDPClient->XsendMessage: Failed to get connection! Aborted!"))
        << "no new socket was bound after the tick";
    EXPECT_TRUE (afterTick.hasMessage ("XUDPClientConnection->XsendMessage: Error writing UDP message to 127.0.0.1:0 to interface :  : error=-1"));

    // Other endpoints were never affected.
    ASSERT_TRUE (f.send ({ 4 }));
    EXPECT_EQ (f.peer.receive (2000), Bytes { 4 });
}

TEST (UDPClient, AConnectionThatCannotBindIsRetriedOnlyAfterTheTick)
{
    XUDPClient client;
    client.XstartClient();
    XLoopbackUdpPeer peer;
    XLogCapture capture (1);
    const Bytes data { 1 };

    // No local port above 65535 can be bound.
    EXPECT_FALSE (client.XsendMessage ("127.0.0.1", peer.getPort(), 70000, data.data(), 1));
    // The second call adds one line, not two. The first logs the bind error and the failed lookup,
    // the second only the failed lookup, which gives three lines in all and shows that binding was
    // not tried again.
    EXPECT_FALSE (client.XsendMessage ("127.0.0.1", peer.getPort(), 70000, data.data(), 1));
    EXPECT_EQ (capture.getMessages(), (juce::StringArray { "XUDPClientConnection::XUDPClientConnection: Error binding to local port : 70000",
                                                           "XUDPClient->XsendMessage: Failed to get connection! Aborted!",
                                                           "XUDPClient->XsendMessage: Failed to get connection! Aborted!" }));

    client.XnetworkTimerCallback();
    EXPECT_EQ (client.getNumConnections(), 0);

    XLogCapture afterTick (1);
    EXPECT_FALSE (client.XsendMessage ("127.0.0.1", peer.getPort(), 70000, data.data(), 1));
    EXPECT_TRUE (afterTick.hasMessage ("XUDPClientConnection::XUDPClientConnection: Error binding to local port : 70000"))
        << "binding was not tried again after the tick";

    client.XstopClient();
}

TEST (UDPClient, SendsFromTheGivenLocalPortAndInterface)
{
    ClientFixture f;
    // The port is picked before the send, so that the source port seen by the peer can be compared
    // with a known number.
    const int localPort = XFreePort::XpickFreeUdpPort();
    const Bytes data { 9 };

    ASSERT_TRUE (f.client.XsendMessage ("127.0.0.1", f.peer.getPort(), localPort, data.data(), 1));
    EXPECT_EQ (receiveFrom (f.peer).port, localPort);

    // Bound to one loopback address, the socket sends from it; bound to every
    // address, the system picks the source.
    ASSERT_TRUE (f.client.XsendMessageToInterface ("127.0.0.1", "127.0.0.2", f.peer.getPort(), data.data(), 1));
    EXPECT_EQ (receiveFrom (f.peer).address, "127.0.0.2");

    ASSERT_TRUE (f.client.XsendMessageToInterface ("127.0.0.1", "", f.peer.getPort(), data.data(), 1));
    EXPECT_EQ (receiveFrom (f.peer).address, "127.0.0.1");

    XLogCapture capture (1);
    // This address is reserved for documentation, so no local interface is expected to have it and
    // the socket cannot be bound.
    EXPECT_FALSE (f.client.XsendMessageToInterface ("127.0.0.1", "192.0.2.1", f.peer.getPort(), data.data(), 1));
    EXPECT_TRUE (capture.hasMessage ("XUDPClient->XsendMessageToInterface: Failed to get connection! Aborted!"))
        << capture.getMessages().joinIntoString ("\n");
}

TEST (UDPClient, ConnectionSocketsMayBroadcast)
{
    ClientFixture f;
    const int localPort = XFreePort::XpickFreeUdpPort();
    const Bytes data { 1 };

    ASSERT_TRUE (f.client.XsendMessage ("127.0.0.1", f.peer.getPort(), localPort, data.data(), 1));
    // A known local port lets the inspection find the client's socket. Comparing with an optional
    // makes an inspection without a result fail just like a result of false.
    EXPECT_EQ (XSocketInspection::allowsBroadcast (localPort), std::optional<bool> (true));
}

TEST (UDPClient, TheSerialBridgeFormSendsFromPort1500AndThePlainFormFromAnyPort)
{
    // Two different arguments give the same port, so the default does not follow from the
    // argument's value.
    EXPECT_EQ (XUDPClient (0).getDefaultLocalPort(), 1500);
    EXPECT_EQ (XUDPClient (12345).getDefaultLocalPort(), 1500);
    EXPECT_EQ (XUDPClient().getDefaultLocalPort(), 0);
}

TEST (UDPClient, AfterStoppingEverySendIsTurnedAwayWithAWarning)
{
    XUDPClient client;
    client.XstartClient();
    XLoopbackUdpPeer peer;
    const Bytes data { 1 };

    // This send leaves a connection behind, without which the count of zero after the stop would
    // prove nothing.
    ASSERT_TRUE (client.XsendMessage ("127.0.0.1", peer.getPort(), data.data(), 1));
    client.XstopClient();
    EXPECT_EQ (client.getNumConnections(), 0);

    XLogCapture capture (4);
    EXPECT_FALSE (client.XsendMessage ("127.0.0.1", peer.getPort(), data.data(), 1));
    EXPECT_TRUE (hasLineAtLevel (capture, "WARNING", "XUDPClient->xgetConnection: UDP client service NOT running or exiting!"))
        << capture.getLines().joinIntoString ("\n");
    EXPECT_TRUE (hasLineAtLevel (capture, "ERROR", "XUDPClient->XsendMessage: Failed to get connection! Aborted!"));
    EXPECT_EQ (client.getNumConnections(), 0) << "a stopped client made a connection";
}

TEST (UDPClient, StoppingWaitsForASenderThatHoldsAConnection)
{
    XUDPClient client;
    client.XstartClient();
    XLoopbackUdpPeer peer;

    // A connection taken this way counts as in use until it is handed back with
    // XreleaseConnection, and the stop below has to wait for that.
    auto* connection = client.xgetConnection ("127.0.0.1", "", peer.getPort(), 0);
    ASSERT_NE (connection, nullptr);

    std::atomic<double> releasedAt { 0.0 };

    std::thread sender ([&]
    {
        const Bytes data { 5 };
        connection->XsendMessage (data.data(), 1);
        juce::Thread::sleep (1200);
        // The time is taken before the release. Taken afterwards, it could be later than the
        // return of a stop that the release had just let through, and the comparison would fail by
        // chance.
        releasedAt = juce::Time::getMillisecondCounterHiRes();
        client.XreleaseConnection (connection);
    });

    const auto started = juce::Time::getMillisecondCounterHiRes();
    client.XstopClient();
    const auto stopped = juce::Time::getMillisecondCounterHiRes();
    sender.join();

    EXPECT_GT (releasedAt.load(), 0.0);
    EXPECT_GE (stopped, releasedAt.load()) << "the stop returned while the sender still held its connection";
    // The connection is held for about 1200 ms, so a wait in steps of 1000 ms ends near 2000 ms.
    // The bound of 1900 leaves room for the sender having started a little before the clock was
    // read.
    EXPECT_GE (stopped - started, 1900.0) << "the stop waits in whole seconds";
    EXPECT_LT (stopped - started, 4000.0);
    EXPECT_EQ (client.getNumConnections(), 0);
    EXPECT_EQ (peer.receive (1000), Bytes { 5 });
}
