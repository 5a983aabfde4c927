/*
 * Runs the TCP and UDP server and client blocks against real sockets on the local machine. The
 * fixture wires a block to byte sources, its settings are configured, and only then does start
 * open the connections; each later round makes one processing pass and returns what the block
 * reported, as path=value text with bytes in hex. Received data arrives on transport threads and
 * waits in a bounded queue until a pass takes it out, so tests wait for a condition before they
 * run the next round. Further tests cover missing addresses, missing or occupied ports, and a
 * refused send, after which a block logs the reason.
 */
#include "ControlBlockTestFixture.h"

#include "controllogic/XCTLNetworkComponents.h"
#include "foundation/XSystemSettings.h"

#include "XFreePort.h"
#include "XGenericTcpPeer.h"
#include "XLogCapture.h"
#include "XLoopbackTcpClient.h"
#include "XLoopbackUdpPeer.h"

#include <functional>

namespace
{
    using Bytes = std::vector<juce::uint8>;

    constexpr int tcpServerBlock = 800002;
    constexpr int udpServerBlock = 800003;
    constexpr int tcpClientBlock = 800004;
    constexpr int udpClientBlock = 800005;

    /** Real blocks with the four network blocks; every peer is on 127.0.0.1. */
    struct NetworkFixture : ControlBlockFixture
    {
        // Registers the real network classes for the life of the fixture, so that blocks made from
        // the four type IDs are the ones that open sockets.
        XScopedClassRegistration networkBlocks[4] {
            { "XCTLBTCPIN_CComponent", makePlainCreator<XCTLBTCPIN_CComponent>() },
            { "XCTLBUDPIN_CComponent", makePlainCreator<XCTLBUDPIN_CComponent>() },
            { "XCTLBTCPOUTCComponent", makePlainCreator<XCTLBTCPOUTCComponent>() },
            { "XCTLBUDPOUTCComponent", makePlainCreator<XCTLBUDPOUTCComponent>() },
        };

        // Makes one block of the given type and casts it. A wrong class is reported here, but the
        // test goes on, so the caller has to check the pointer before using it.
        template <typename BlockType>
        BlockType* network (int typeID, std::initializer_list<int> inputBuffers = {})
        {
            auto* made = dynamic_cast<BlockType*> (block (typeID, 1, inputBuffers));
            EXPECT_NE (made, nullptr);
            return made;
        }

        /** A TCP server block on a free port of 127.0.0.1, fed by one byte source (or unconnected). */
        XCTLBTCPIN_CComponent* tcpServer (int destination, int timeoutChoice = 0, bool connected = true)
        {
            // Buffer 0 stands for an unconnected input. Otherwise the byte source made here is the
            // first one, which tests reach as set (0, ...).
            const int tx = connected ? bytes() : 0;
            auto* made = network<XCTLBTCPIN_CComponent> (tcpServerBlock, { tx });

            if (made == nullptr)
                return nullptr;

            // The port is kept in the member because the test's clients need it to connect, and
            // the tests of an occupied port need it to take it first.
            port = XFreePort::pickFreeTcpPort();
            EXPECT_NE (port, 0);
            // Messages without line end come after the peer's pause: a short one here.
            TCPServerSettings settings { "127.0.0.1", 10 };
            // Shortens the wait after which a message without line end is handed over, so that
            // "hello" comes through quickly.
            settings.messagePauseMilliseconds = 100;
            made->setServerSettings (settings);
            // Parameter 2 is the port, 3 the destination (1 answers the last sender, 0 sends to
            // all) and 4 the timeout choice. They are set before start because the block reads
            // them when it is initialised.
            configure (0, 255, 2, port);
            configure (0, 255, 3, destination);
            configure (0, 255, 4, timeoutChoice);
            return made;
        }

        int port = 0;
    };

    /** Polls the condition every 5 ms for up to the time. */
    bool waitFor (const std::function<bool()>& condition, int timeoutMilliseconds = 5000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

        // The condition runs at least once, even with a time of 0, and again after each sleep. It
        // may therefore do work itself, such as running a round, and not just look at a value.
        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;

            juce::Thread::sleep (5);
        }

        return true;
    }

    Bytes bytesOf (const char* text)
    {
        // The length comes from strlen, so the closing zero of the text is not part of the bytes.
        return Bytes (text, text + std::strlen (text));
    }

    /** A module listener that notes the threads it was called on. */
    struct ThreadNotingListener final : XCTLModuleListener
    {
        // Called from transport threads as well as from the test's own thread, so the list is
        // changed only under the lock.
        void XcontrolModuleProcessRequested (juce::int32) override
        {
            const juce::ScopedLock sl (lock);
            threads.add (juce::Thread::getCurrentThreadId());
        }

        // Returns a copy made under the lock, so the caller can go through it while further calls
        // still arrive.
        juce::Array<juce::Thread::ThreadID> getThreads() const
        {
            const juce::ScopedLock sl (lock);
            return threads;
        }

        juce::CriticalSection lock;
        juce::Array<juce::Thread::ThreadID> threads;
    };
}

//==============================================================================
TEST (CTLNetworkBlock, ConnectionNumbersReuseReleasedOnesFirst)
{
    XUniqueKeyTable pool;
    int objects[4] {};

    // Numbers start at 1. After 2 is released, the next request gets 2 and not 4; once no released
    // number is left, counting goes on at 4.
    EXPECT_EQ (pool.XgetNextID (&objects[0]), 1u);
    EXPECT_EQ (pool.XgetNextID (&objects[1]), 2u);
    EXPECT_EQ (pool.XgetNextID (&objects[2]), 3u);
    pool.XreleaseID (2);
    EXPECT_EQ (pool.XgetNextID (&objects[3]), 2u);
    EXPECT_EQ (pool.XgetNextID (&objects[1]), 4u);
}

TEST (CTLNetworkBlock, ReceiveQueueDropsTheNewestPastItsBounds)
{
    XLogCapture log (2);
    NetworkReceiveQueue queue ("Origin::handler");
    const juce::uint8 byte = 7;

    // One-byte blocks reach the limit on the number of blocks long before the limit on bytes, so
    // this part tests the first limit alone.
    for (int i = 0; i < NetworkReceiveQueue::maximumBlocks; ++i)
        ASSERT_TRUE (queue.push (&byte, 1)) << i;

    EXPECT_FALSE (queue.push (&byte, 1));
    EXPECT_TRUE (log.hasMessage ("Origin::handler: Receive queue full, dropped 1 bytes"));
    EXPECT_EQ (queue.size(), NetworkReceiveQueue::maximumBlocks);

    // Clearing must give back the room under both limits, otherwise the large block below would
    // not fit.
    queue.clear();
    juce::HeapBlock<char> big (NetworkReceiveQueue::maximumBytes, true);
    // One byte below the byte limit. Two more would pass it by one and are refused; a single one
    // reaches it exactly and is accepted.
    ASSERT_TRUE (queue.push (big.get(), NetworkReceiveQueue::maximumBytes - 1));
    EXPECT_FALSE (queue.push (big.get(), 2)) << "past 8 MiB";
    EXPECT_TRUE (queue.push (&byte, 1));

    juce::MemoryBlock oldest;
    bool more = false;
    // Hands out the block pushed first. The flag is true because the single byte pushed after it
    // is still waiting, and that is what makes a block ask for another pass.
    ASSERT_TRUE (queue.pop (oldest, more));
    EXPECT_EQ (oldest.getSize(), NetworkReceiveQueue::maximumBytes - 1);
    EXPECT_TRUE (more);
    EXPECT_TRUE (queue.push (big.get(), 2)) << "room again once taken";
}

TEST (CTLNetworkBlock, UdpServerBlockKeepsTheOldestDatagramsWhenFlooded)
{
    NetworkFixture f;
    auto* server = f.network<XCTLBUDPIN_CComponent> (udpServerBlock);
    ASSERT_NE (server, nullptr);
    // The test hands the datagrams to the message handler itself, so the block needs no port.
    f.configure (0, 255, 1, 0);
    f.start();
    XLogCapture log (2);

    for (int i = 0; i < NetworkReceiveQueue::maximumBlocks + 10; ++i)
    {
        juce::MemoryBlock datagram;
        datagram.append (&i, 1);
        // Starts at 1 so that the 0 checked below must have been written by the handler. It is
        // expected for dropped datagrams too.
        juce::uint8 result = 1;
        server->XudpMessageHandler (datagram, 1, result);
        EXPECT_EQ (result, 0);
    }

    EXPECT_EQ (server->getNumWaitingBlocks(), NetworkReceiveQueue::maximumBlocks);
    EXPECT_TRUE (log.hasMessage ("XCTLBUDPIN_CComponent::XudpMessageHandler: Receive queue full, dropped 1 bytes"));
    // The first two values are still 00 and 01, so the ten datagrams too many were lost at the end
    // of the queue and not at its front.
    EXPECT_EQ (f.round(), "9/255/0/0=00");
    EXPECT_EQ (f.round(), "9/255/0/0=01");
}

//==============================================================================
TEST (CTLNetworkBlock, TcpServerAnswersOnlyTheLastSender)
{
    NetworkFixture f;
    auto* server = f.tcpServer (1);
    ASSERT_NE (server, nullptr);
    f.start();
    ASSERT_NE (server->getServer(), nullptr);
    EXPECT_FALSE (server->isSendingToAll());

    XLoopbackTcpClient first (f.port), second (f.port);
    ASSERT_TRUE (first.isConnected());
    ASSERT_TRUE (second.isConnected());
    // A client can count as connected before the server has taken it over, so the test waits until
    // the server knows both.
    ASSERT_TRUE (waitFor ([&] { return server->getServer()->getNumConnections() == 2; }));

    f.set (0, "0102");
    EXPECT_EQ (f.round(), "9/255/0/0=0102");
    // Waiting is the only way to show that nothing arrives. The second client can be asked without
    // a wait, as the same time has passed for it.
    EXPECT_TRUE (first.receiveFor (200).empty()) << "nothing is sent before a client has sent";
    EXPECT_TRUE (second.receiveFor (0).empty());

    ASSERT_TRUE (second.send (bytesOf ("hello")));
    // The message comes in on another thread; without this wait the round could run before there
    // is anything to take out.
    ASSERT_TRUE (waitFor ([&] { return server->getNumWaitingBlocks() == 1; }));
    EXPECT_EQ (f.round(), "9/255/0/1=68656c6c6f") << "received data comes out on the next pass";
    EXPECT_EQ (f.hex (f.output (0)), "68656c6c6f");
    // The data was taken out in the pass before, so a further pass with no new input reports
    // nothing.
    EXPECT_EQ (f.round(), "");

    f.set (0, "0304");
    EXPECT_EQ (f.round(), "9/255/0/0=0304");
    EXPECT_EQ (second.receive (2), (Bytes { 3, 4 }));
    EXPECT_TRUE (first.receiveFor (200).empty());

    // Changes the destination while the server is running; the round below applies it, and the
    // same pass sends the new input to both clients.
    f.update ("0/255/0/3", "0");
    f.set (0, "05");
    f.round();
    EXPECT_TRUE (server->isSendingToAll());
    EXPECT_EQ (first.receive (1), (Bytes { 5 }));
    EXPECT_EQ (second.receive (1), (Bytes { 5 }));
}

TEST (CTLNetworkBlock, TcpServerForgetsALastSenderThatLeft)
{
    NetworkFixture f;
    auto* server = f.tcpServer (1);
    ASSERT_NE (server, nullptr);
    f.start();
    ASSERT_NE (server->getServer(), nullptr);

    {
        XLoopbackTcpClient leaving (f.port);
        // The message makes this client the last sender, with connection number 1 as the first to
        // connect.
        ASSERT_TRUE (leaving.send (bytesOf ("a")));
        ASSERT_TRUE (waitFor ([&] { return server->getNumWaitingBlocks() == 1; }));
        EXPECT_EQ (f.round(), "9/255/0/1=61");
        leaving.close();
    }

    ASSERT_TRUE (waitFor ([&]
    {
        // The timer callback is run by hand so that the server notices the closed connection now
        // instead of at its next timer.
        server->getServer()->XnetworkTimerCallback();
        return server->getServer()->getNumConnections() == 0;
    }));

    // The newcomer is given the leaver's number again: it must not receive the leaver's answer.
    XLoopbackTcpClient newcomer (f.port);
    ASSERT_TRUE (newcomer.isConnected());
    // Checks the size first and then the number. The number must be 1 again, because a block that
    // still remembered 1 as its last sender would now answer the wrong client.
    ASSERT_TRUE (waitFor ([&]
    {
        const auto processors = server->getServer()->getProcessors();
        return processors.size() == 1 && processors.getFirst()->XgetConnectionID() == 1;
    }));

    f.set (0, "0102");
    EXPECT_EQ (f.round(), "9/255/0/0=0102");
    EXPECT_TRUE (newcomer.receiveFor (300).empty());
}

TEST (CTLNetworkBlock, TcpServerTimeoutChoicesReachTheRunningServer)
{
    NetworkFixture f;
    auto* server = f.tcpServer (0, 1);
    ASSERT_NE (server, nullptr);
    f.start();
    ASSERT_NE (server->getServer(), nullptr);
    EXPECT_EQ (server->getServer()->getIdleTimeout(), 60000);

    struct Case { const char* choice; int milliseconds; };
    // The order of the cases matters. Choice 5 follows 3 and leaves 0 in place, and -1 follows 2
    // and leaves 300000, so an unknown choice keeps the current timeout. Choice 3 itself sets 0.
    const Case cases[] = { { "0", 10000 }, { "3", 0 }, { "5", 0 }, { "2", 300000 }, { "-1", 300000 }, { "1", 60000 } };

    for (const auto& c : cases)
    {
        f.update ("0/255/0/4", c.choice);
        f.round();
        // Both values are read because the block keeps its own copy of the timeout and also has to
        // pass it on to the server that is already running.
        EXPECT_EQ (server->getConnectionTimeout(), c.milliseconds) << c.choice;
        EXPECT_EQ (server->getServer()->getIdleTimeout(), c.milliseconds) << c.choice;
    }

    // The second argument is the timeout in force, which comes back unchanged for a choice that is
    // not known.
    EXPECT_EQ (XCTLBTCPIN_CComponent::timeoutForChoice (4, 1234), 1234);
}

TEST (CTLNetworkBlock, TcpServerListensOnTheAddressTheSettingNames)
{
    NetworkFixture f;
    auto& system = XSystemSettings::XgetSystemSettings();
    // The settings object is shared by the whole process, so the address is remembered here and
    // put back at the end for later tests.
    const auto previous = system.controlServerAddress;
    system.controlServerAddress = "127.0.0.3";
    auto* server = f.tcpServer (0);
    ASSERT_NE (server, nullptr);
    // Replaces the address the helper has set with an empty one, which makes the block fall back
    // to the system setting.
    server->setServerSettings ({ "", 10 });   // as the application leaves it
    f.start();
    ASSERT_NE (server->getServer(), nullptr);

    juce::StreamingSocket named, other;
    EXPECT_TRUE (named.connect ("127.0.0.3", f.port, 2000));
    EXPECT_FALSE (other.connect ("127.0.0.1", f.port, 2000)) << "listening on every address";
    system.controlServerAddress = previous;
}

TEST (CTLNetworkBlock, TcpServerWithoutPortOpensNothingButIsPending)
{
    NetworkFixture f;
    auto* server = f.tcpServer (0, 0, false);
    ASSERT_NE (server, nullptr);
    // Overwrites the port chosen by the helper, before start reads it.
    f.configure (0, 255, 2, 0);
    f.start();

    EXPECT_EQ (server->getServer(), nullptr);
    EXPECT_TRUE (server->isProcessPending()) << "it waits for data that never comes";
    EXPECT_EQ (f.firstRound, "");
    EXPECT_EQ (f.round(), "");
}

TEST (CTLNetworkBlock, TcpServerOnAPortInUseStaysInert)
{
    NetworkFixture f;
    auto* server = f.tcpServer (0);
    ASSERT_NE (server, nullptr);
    juce::StreamingSocket holder;
    // Takes the port after the helper has chosen it and before start, which is when the block
    // tries to open it.
    ASSERT_TRUE (holder.createListener (f.port, "127.0.0.1"));

    XLogCapture log (1);
    f.start();

    EXPECT_TRUE (log.hasMessage ("XCTLBTCPIN_CComponent::XinitializeProcessControl: Error setting up TCP Server Port : "
                                 + juce::String (f.port)));
    EXPECT_EQ (server->getServer(), nullptr);
    // Unlike the block without a port, which stays pending, a block whose port could not be opened
    // does not ask to be processed.
    EXPECT_FALSE (server->isProcessPending());
}

//==============================================================================
TEST (CTLNetworkBlock, UdpServerHandsOutOneDatagramPerPassInOrder)
{
    NetworkFixture f;
    auto* server = f.network<XCTLBUDPIN_CComponent> (udpServerBlock);
    ASSERT_NE (server, nullptr);
    const int port = XFreePort::XpickFreeUdpPort();
    ASSERT_NE (port, 0);
    f.configure (0, 255, 1, port);
    ThreadNotingListener listener;
    // Added before start, so that no notification of an early datagram can be missed.
    server->addModuleListener (&listener);
    f.start();
    ASSERT_TRUE (server->isRunning());
    EXPECT_EQ (f.firstRound, "");

    XLoopbackUdpPeer peer;
    ASSERT_TRUE (peer.isReady());

    for (juce::uint8 i = 1; i <= 3; ++i)
    {
        ASSERT_TRUE (peer.send (port, { i, 0xaa }));
        // Waits until each datagram is queued before the next one is sent, which fixes the order
        // the rounds below rely on.
        ASSERT_TRUE (waitFor ([&] { return server->getNumWaitingBlocks() == i; })) << (int) i;
    }

    EXPECT_EQ (f.round(), "9/255/0/0=01aa");
    EXPECT_EQ (f.round(), "9/255/0/0=02aa");
    EXPECT_EQ (f.hex (f.output (0)), "02aa");
    EXPECT_EQ (f.round(), "9/255/0/0=03aa");
    EXPECT_EQ (f.round(), "");

    // Three datagrams, then twice "more waits" from the processing steps.
    const auto threads = listener.getThreads();
    // Each arrival tells the listener once, which makes 3. The first round leaves two datagrams
    // and the second leaves one, so both ask for another pass; the third empties the queue and
    // stays silent: 3 + 2 = 5.
    ASSERT_EQ (threads.size(), 5);

    // Just the first three calls come from arriving data; the last two are made by the rounds, on
    // the test's own thread.
    for (int i = 0; i < 3; ++i)
        EXPECT_NE (threads[i], juce::Thread::getCurrentThreadId()) << "datagram " << i << " told from the transport";

    // The listener is declared after the fixture and so is destroyed before it. Without this line
    // the block would be left with a pointer to a dead object.
    server->removeModuleListener (&listener);
}

TEST (CTLNetworkBlock, UdpServerOnAPortInUseStaysInert)
{
    NetworkFixture f;
    auto* server = f.network<XCTLBUDPIN_CComponent> (udpServerBlock);
    ASSERT_NE (server, nullptr);
    // Held without address reuse, so that no server can share it.
    juce::DatagramSocket holder (false);
    // Has to come before the bind, since the option takes effect when the socket is bound.
    holder.setEnablePortReuse (false);
    const int port = XFreePort::XpickFreeUdpPort();
    ASSERT_TRUE (holder.bindToPort (port, "127.0.0.1"));
    f.configure (0, 255, 1, port);

    XLogCapture log (1);
    f.start();

    EXPECT_TRUE (log.hasMessage ("XCTLBUDPIN_CComponent::XinitializeProcessControl: Error setting up TCP Server Port : "
                                 + juce::String (port)));
    EXPECT_FALSE (server->isRunning());
    EXPECT_FALSE (server->isProcessPending());
}

//==============================================================================
TEST (CTLNetworkBlock, TcpClientReportsItsConnectionStatesWhenTheyChange)
{
    XGenericTcpPeer peer;
    ASSERT_TRUE (peer.isListening());

    NetworkFixture f;
    const int tx = f.bytes();
    auto* client = f.network<XCTLBTCPOUTCComponent> (tcpClientBlock, { tx });
    ASSERT_NE (client, nullptr);
    // Parameter 4 is the address and 5 the port of the remote side; the peer is already listening
    // when start runs.
    f.configure (0, 255, 4, "127.0.0.1");
    f.configure (0, 255, 5, peer.getPort());
    f.configure (0, 255, 6, true);

    XLogCapture log (1);
    f.start();
    ASSERT_TRUE (client->isRunning());
    EXPECT_TRUE (log.hasMessage ("Processing TCP Output  module : 100"));

    // The source's first value (no bytes) is sent and forms the connection.
    EXPECT_EQ (f.firstRound, "9/255/0/0= 9/255/0/2=1 9/255/0/3=1");
    EXPECT_TRUE ((bool) f.value (f.output (1)));
    EXPECT_TRUE ((bool) f.value (f.output (2)));
    EXPECT_EQ (f.round(), "9/255/0/2=0") << "connecting only in the step whose send formed the connection";
    EXPECT_FALSE ((bool) f.value (f.output (1)));
    EXPECT_EQ (f.round(), "") << "states are reported only when they change";

    f.set (0, "68656c6c6f");
    EXPECT_EQ (f.round(), "9/255/0/0=68656c6c6f");
    // Sending and receiving take place on different sides of a socket, so the test waits for all
    // five bytes before it compares them.
    ASSERT_TRUE (peer.waitForReceivedBytes (5));
    EXPECT_EQ (peer.getReceivedBytes(), bytesOf ("hello"));
    EXPECT_EQ (peer.getAcceptedCount(), 1) << "the connection is kept";

    ASSERT_TRUE (peer.sendToAll ({ 0x01, 0x02 }));
    // The condition runs a round each time, because a reply shows up only when a pass takes it
    // out. A round may report nothing or the reply; any other text counts as a failure.
    ASSERT_TRUE (waitFor ([&]
    {
        const auto own = f.round();
        EXPECT_TRUE (own.isEmpty() || own == "9/255/0/1=0102") << own;
        return own.isNotEmpty();
    }));
    EXPECT_EQ (f.hex (f.output (0)), "0102");
}

//==============================================================================
TEST (CTLNetworkBlock, UdpClientSendsEachChangedInputAsOneDatagram)
{
    XLoopbackUdpPeer peer;
    ASSERT_TRUE (peer.isReady());

    NetworkFixture f;
    const int tx = f.bytes();
    auto* client = f.network<XCTLBUDPOUTCComponent> (udpClientBlock, { tx });
    ASSERT_NE (client, nullptr);
    // Parameter 1 is the address and 2 the port of the receiver. Both must be set before start,
    // which decides whether the block runs at all.
    f.configure (0, 255, 1, "127.0.0.1");
    f.configure (0, 255, 2, peer.getPort());
    f.configure (0, 255, 3, 0);
    f.start();
    ASSERT_TRUE (client->isRunning());

    EXPECT_EQ (f.firstRound, "9/255/0/0=");
    EXPECT_TRUE (peer.receive (2000).empty()) << "the source's first value: an empty datagram";

    f.set (0, "c0ffee");
    EXPECT_EQ (f.round(), "9/255/0/0=c0ffee");
    juce::String sender;
    int senderPort = 0;
    // The three bytes come as one datagram. The empty one was already taken by the receive above
    // and cannot be mistaken for it.
    EXPECT_EQ (peer.receive (2000, sender, senderPort), (Bytes { 0xc0, 0xff, 0xee }));
    EXPECT_EQ (sender, "127.0.0.1");
}

TEST (CTLNetworkBlock, UdpClientWithoutAddressNeverSends)
{
    XLoopbackUdpPeer peer;
    ASSERT_TRUE (peer.isReady());

    NetworkFixture f;
    const int tx = f.bytes();
    auto* client = f.network<XCTLBUDPOUTCComponent> (udpClientBlock, { tx });
    ASSERT_NE (client, nullptr);
    f.configure (0, 255, 1, "");
    f.configure (0, 255, 2, peer.getPort());
    f.configure (0, 255, 3, 0);

    XLogCapture log (1);
    f.start();
    // The empty address is what stops the block here, although the port in the message is a usable
    // one.
    EXPECT_TRUE (log.hasMessage ("XCTLBUDPOUTCComponent::XinitializeProcessControl: Empty IP address or invalid port. Port : "
                                 + juce::String (peer.getPort())));
    EXPECT_FALSE (client->isRunning());
    EXPECT_FALSE (client->isProcessPending());

    f.set (0, "01");
    // The new input is still reported, so an inert client looks the same in the round as one that
    // sends; only the peer shows that no datagram went out.
    EXPECT_EQ (f.round(), "9/255/0/0=01");
    EXPECT_TRUE (peer.receive (300).empty());
}

TEST (CTLNetworkBlock, TcpClientWithoutPortStaysInert)
{
    NetworkFixture f;
    auto* client = f.network<XCTLBTCPOUTCComponent> (tcpClientBlock, { f.bytes() });
    ASSERT_NE (client, nullptr);
    f.configure (0, 255, 4, "127.0.0.1");
    // The reverse of the UDP case above: a good address with port 0, which leads to the same kind
    // of message.
    f.configure (0, 255, 5, 0);

    XLogCapture log (1);
    f.start();
    EXPECT_TRUE (log.hasMessage ("XCTLBTCPOUTCComponent::XinitializeProcessControl: Empty IP address or invalid port. Port : 0"));
    EXPECT_FALSE (client->isRunning());
}

TEST (CTLNetworkBlock, UdpClientLogsASendTheTransportRefuses)
{
    XLoopbackUdpPeer peer;
    ASSERT_TRUE (peer.isReady());

    NetworkFixture f;
    const int tx = f.bytes();
    auto* client = f.network<XCTLBUDPOUTCComponent> (udpClientBlock, { tx });
    ASSERT_NE (client, nullptr);
    f.configure (0, 255, 1, "127.0.0.1");
    f.configure (0, 255, 2, peer.getPort());
    f.configure (0, 255, 3, 0);
    f.start();
    ASSERT_TRUE (client->isRunning());

    XLogCapture log (1);
    // The source takes hex text, so 3000 times "ab" is 6000 digits and 3000 bytes.
    f.set (0, juce::String::repeatedString ("ab", 3000));
    // The refusal is found during the pass, and the log line names the remote address and port.
    // The block was running until then, so the line cannot come from a failed start.
    f.round();
    EXPECT_TRUE (log.hasMessage ("XCTLBUDPOUTCComponent::XprocessControlModule: Error sending UDP message to remote 127.0.0.1:"
                                 + juce::String (peer.getPort())))
        << "a datagram of 3000 bytes is more than the transport sends";
}
