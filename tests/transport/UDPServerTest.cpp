/*
 * Runs the UDP server classes over real loopback sockets and checks sending, listener calls, the
 * pool of processor threads, stopping, failed binding and deletion. Some cases feed a server
 * directly through assign or its incoming-message handlers, on the test's own thread; others start
 * the run loop and send from a loopback peer. Listeners with a closed gate hold their deliveries,
 * which keeps processors busy for as long as a case needs and makes the pool's size countable.
 * Where a run loop is serving, the server is stopped first, then its thread is waited for, and the
 * listener goes last.
 */
#include "transport/XUDPControllerServer.h"
#include "transport/XUDPDravikServer.h"
#include "transport/XUDPGenericServer.h"
#include "transport/XUDPHalvoranServer.h"
#include "transport/XUDPIP232Server.h"
#include "transport/XUDPServer.h"

#include "XFreePort.h"
#include "XLogCapture.h"
#include "XLoopbackUdpPeer.h"
#include "XTransportTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace
{
    using namespace XTransportTest;

    // Byte i is (i * 7 + 3) modulo 256: 3, 10, 17, up to 255 at i = 36, then 6 at i = 37. As 7 is
    // odd, 256 neighbouring bytes all differ, so a lost or shifted byte shows in a comparison.
    std::vector<juce::uint8> pattern (int size)
    {
        std::vector<juce::uint8> data ((size_t) size);

        for (int i = 0; i < size; ++i)
            data[(size_t) i] = (juce::uint8) (i * 7 + 3);

        return data;
    }

    // A PoolServer on a free port whose thread is not started: messages reach its processors when
    // a case calls assign.
    struct PoolFixture
    {
        PoolFixture()
            : port (XFreePort::XpickFreeUdpPort()),
              server (port, bound)
        {
        }

        int port;
        // Must stay above server: members are initialised in the order of their declaration, so
        // below it this initialiser would overwrite the result that the server's constructor
        // stored.
        bool bound = false;
        PoolServer server;
    };

    // Satisfies the generic server's constructor. In the case that uses it the binding fails, so
    // no datagram is ever cut by it.
    class NoFraming final : public XGenericProtocolFraming
    {
    public:
        int XgetFrameType() const override { return XframeByDatagram; }
        juce::MemoryBlock XgetStartBytes() const override { return {}; }
        juce::MemoryBlock XgetStopBytes() const override { return {}; }
    };
}

TEST (UDPServer, SendsDatagramsOfUpTo2048Bytes)
{
    PoolFixture f;
    ASSERT_TRUE (f.bound);
    XLoopbackUdpPeer peer;
    ASSERT_TRUE (peer.isReady());

    const auto largest = pattern (XUDPServer::XmaximumDatagramSize);
    ASSERT_TRUE (f.server.XsendMessage ("127.0.0.1", peer.getPort(), largest.data(), (int) largest.size()));
    // Comparing the whole vector checks length and content together, so a truncated datagram fails
    // as a damaged one does.
    EXPECT_EQ (peer.receive (2000), largest);
}

TEST (UDPServer, RefusesToSendMoreThan2048Bytes)
{
    PoolFixture f;
    ASSERT_TRUE (f.bound);
    XLoopbackUdpPeer peer;
    XLogCapture capture (1);

    // One byte over the limit, 2049, so that the check has to be exact and not merely catch sizes
    // far too large.
    const auto tooLarge = pattern (XUDPServer::XmaximumDatagramSize + 1);
    EXPECT_FALSE (f.server.XsendMessage ("127.0.0.1", peer.getPort(), tooLarge.data(), (int) tooLarge.size()));
    EXPECT_TRUE (capture.hasMessage ("XUDPServer->XsendMessage: Message size \"2049\" exceed system maximum of \"2048\""))
        << capture.getMessages().joinIntoString ("\n");
    // Nothing signals that a datagram will not come, so the case waits briefly and takes an empty
    // result as proof.
    EXPECT_TRUE (peer.receive (100).empty()) << "the refused datagram was sent anyway";
}

TEST (UDPServer, PassesMessagesToItsListenersFromTheLastRegisteredToTheFirst)
{
    PoolFixture f;
    // Both listeners write their names into this one log, which is what makes the order between
    // them visible.
    MessageLog order;
    RecordingServerListener a (true, "A"), b (true, "B");
    a.sharedLog = &order;
    b.sharedLog = &order;

    f.server.XaddServerListener (&a);
    f.server.XaddServerListener (&b);
    // Neither a second registration nor a null one may change the calls. Had it added or moved A,
    // the log below would show A twice, or A before B.
    f.server.XaddServerListener (&a);
    f.server.XaddServerListener (nullptr);

    // The explicit length of 2 leaves out the literal's terminating zero.
    const juce::MemoryBlock message ("\x41\x42", 2);
    juce::uint8 result = 0;
    // Called directly and not through a processor, the handler has been through the listeners when
    // it returns, so the log is read without waiting.
    f.server.XincomingUDPMessageHandler (message, 2, result);
    // The parentheses around the vector keep the preprocessor from taking the comma in the braces
    // as the start of another macro argument.
    EXPECT_EQ (order.get(), (std::vector<std::string> { "B", "A" }));

    f.server.XremoveServerListener (&b);
    f.server.XincomingUDPMessageHandler (message, 2, result);
    // The log is not cleared between the calls: B and A come from the first message, the last A
    // from the second.
    EXPECT_EQ (order.get(), (std::vector<std::string> { "B", "A", "A" })) << "B was called after its removal";
}

TEST (UDPServer, AnswersATCPMessageWithAnErrorLineOnly)
{
    PoolFixture f;
    RecordingServerListener listener;
    f.server.XaddServerListener (&listener);
    XLogCapture capture (1);

    juce::MemoryBlock message ("\x41", 1), reply;
    int replyLength = 0;
    juce::uint8 result = 0;
    f.server.XincomingTCPMessageHandler (7, message, 1, reply, replyLength, result);

    EXPECT_TRUE (capture.hasMessage ("XUDPServer->XincomingTCPMessageHandler: Unexpected TCP message"));
    // Both records are checked, so the message is caught whether it is passed on as a TCP or as a
    // UDP message.
    EXPECT_EQ (listener.tcpCalls.load(), 0);
    EXPECT_EQ (listener.log.size(), 0u);
}

TEST (UDPServer, StartsAProcessorPerBusyMessageAndRetiresEachAfterElevenQuietTicks)
{
    PoolFixture f;
    ASSERT_TRUE (f.bound);
    // Created with its gate closed: every delivery stays inside the listener until openGate, so
    // its processor stays busy.
    RecordingServerListener listener (false);
    f.server.XaddServerListener (&listener);

    constexpr int burst = XUDPServer::XmaximumProcessors;
    static_assert (burst >= 2, "the burst needs more than one processor");

    for (int i = 1; i <= burst; ++i)
        ASSERT_TRUE (f.server.assign ("0" + std::to_string (i)));

    EXPECT_EQ (f.server.XgetProcessorCount(), burst) << "each message in flight needs its own processor";
    // The ticks below must meet processors that are inside a delivery, not ones that have yet to
    // begin.
    ASSERT_TRUE (waitUntil ([&] { return listener.inFlight == burst; }));

    // Ticks are called by hand, so no real seconds pass. Twenty is well beyond the eleven that
    // retire an idle processor, so a busy one that counted them would be gone.
    for (int tick = 0; tick < 20; ++tick)
        f.server.XnetworkTimerCallback();

    EXPECT_EQ (f.server.XgetProcessorCount(), burst) << "busy processors were retired";

    listener.openGate();
    ASSERT_TRUE (listener.log.waitForCount ((size_t) burst));
    juce::Thread::sleep (100);    // let the processors mark themselves idle after delivering

    // Every processor, the second as the first, waits out ten quiet seconds.
    for (int tick = 1; tick <= 10; ++tick)
    {
        f.server.XnetworkTimerCallback();
        ASSERT_EQ (f.server.XgetProcessorCount(), burst) << "retired after only " << tick << " quiet ticks";
    }

    // The eleventh tick takes the count from the whole burst to 0 at once: the processors count
    // their quiet ticks side by side, not one after another.
    f.server.XnetworkTimerCallback();
    EXPECT_EQ (f.server.XgetProcessorCount(), 0) << "not retired after 11 quiet ticks";

    // An idle pool serves the next message again.
    ASSERT_TRUE (f.server.assign ("99"));
    // The log still holds the burst, so the new message is entry burst + 1.
    EXPECT_TRUE (listener.log.waitForCount ((size_t) burst + 1));
}

TEST (UDPServer, CapsTheProcessorPoolWhenAFloodKeepsEveryProcessorBusyAndQueuesTheRestBehindIt)
{
    const int port = XFreePort::XpickFreeUdpPort();
    bool bound = false;
    XUDPControllerServer server (port, bound);
    ASSERT_TRUE (bound);

    // Room in the socket for the whole flood: what is lost is lost in the server.
    ASSERT_GE (server.XrequestReceiveBuffer (1 << 20), 1 << 20);

    RecordingServerListener listener (false);
    server.XaddServerListener (&listener);
    XLogCapture capture (4);
    ASSERT_TRUE (server.startThread());

    XLoopbackUdpPeer peer;
    // Must stay above XmaximumProcessors, or nothing is left to queue behind the full pool. Up to
    // 256 the one-byte payloads are also all different.
    constexpr int sent = 200;

    for (int i = 0; i < sent; ++i)
        peer.send (port, { (juce::uint8) i });

    const bool reachedCap = waitUntil ([&] { return listener.inFlight == XUDPServer::XmaximumProcessors; }, 10000);
    // Once the cap is reached, a pool without a limit would go on growing; this pause gives it
    // time to show in the checks below.
    juce::Thread::sleep (100);

    EXPECT_TRUE (reachedCap) << "in flight: " << listener.inFlight.load();
    // The highest count so far, which also catches a moment above the cap that had passed before
    // this line.
    EXPECT_EQ (listener.maxInFlight.load(), XUDPServer::XmaximumProcessors);
    EXPECT_EQ (server.XgetProcessorCount(), XUDPServer::XmaximumProcessors);
    EXPECT_FALSE (capture.getMessages().joinIntoString ("\n").contains ("Message dropped")) << "the burst fits the queues";

    // Once the listener moves on, every message of the flood arrives.
    listener.openGate();
    EXPECT_TRUE (listener.log.waitForCount (sent, 10000)) << listener.log.size() << " of " << sent;

    server.XstopServer();
    EXPECT_TRUE (server.stopThread (2000));
    // The listener is declared after the server and so is destroyed before it: the server must not
    // keep its pointer.
    server.XremoveServerListener (&listener);
}

namespace
{
    /** Counts the deliveries and the most that ran at once; each delivery does the given work. */
    class CountingListener final : public XServerListener
    {
    public:
        explicit CountingListener (std::function<void()> workOfADelivery) : work (std::move (workOfADelivery)) {}

        void XtcpConnectionCreatedHandler (XTCPProcessor*, int) override {}
        void XtcpConnectionRemovedHandler (XTCPProcessor*, int) override {}
        void XtcpMessageHandler (int, const juce::MemoryBlock&, int, juce::MemoryBlock&, int&, juce::uint8&) override {}

        void XudpMessageHandler (const juce::MemoryBlock&, int, juce::uint8&) override
        {
            // The increment's own result is used, because a separate load could already include
            // other threads' changes.
            const int now = ++inFlight;

            // Raises the maximum without a lock. A failed exchange reloads seen: with now = 3 and
            // seen = 1, if another thread stores 2 first, the loop retries against 2 and stores 3;
            // if that thread stores 4, it ends, as 3 is no longer a maximum.
            for (int seen = maxInFlight.load(); now > seen && ! maxInFlight.compare_exchange_weak (seen, now);)
            {
            }

            work();
            // Leaves inFlight before it counts as delivered, so whoever sees the full delivered
            // count knows that those deliveries are no longer in flight.
            --inFlight;
            ++delivered;
        }

        std::atomic<int> inFlight { 0 }, maxInFlight { 0 }, delivered { 0 };

    private:
        // Called from several processors at once, so the function given must itself stand
        // concurrent calls.
        const std::function<void()> work;
    };
}

TEST (UDPServer, AThousandReportsMeetingOnOneLockRunOnNoMoreProcessorsThanTheCapAndAllArrive)
{
    const int port = XFreePort::XpickFreeUdpPort();
    bool bound = false;
    XUDPControllerServer server (port, bound);
    ASSERT_TRUE (bound);
    ASSERT_GE (server.XrequestReceiveBuffer (1 << 20), 1 << 20);

    // Every delivery takes one lock for a millisecond, as a site's reports meet on their proxy manager's lock.
    std::mutex managerLock;
    // The lock lets one delivery through at a time, so a thousand of them take at least a second
    // however many processors run. The 20 seconds allowed below leave room for that.
    CountingListener listener ([&managerLock]
    {
        const std::lock_guard<std::mutex> guard (managerLock);
        juce::Thread::sleep (1);
    });
    server.XaddServerListener (&listener);
    ASSERT_TRUE (server.startThread());

    XLoopbackUdpPeer peer;
    constexpr int devices = 1000;
    int mostProcessors = 0;

    for (int i = 0; i < devices; ++i)
    {
        // Two bytes, high byte first, tell the thousand reports apart: 999 goes out as 0x03 0xE7.
        peer.send (port, { (juce::uint8) (i >> 8), (juce::uint8) i });
        // The count is sampled while sending and again while waiting, since the pool may peak in
        // either phase. A peak between two samples is missed here, but maxInFlight is kept by the
        // deliveries themselves.
        mostProcessors = juce::jmax (mostProcessors, server.XgetProcessorCount());
    }

    const bool allArrived = waitUntil ([&]
    {
        mostProcessors = juce::jmax (mostProcessors, server.XgetProcessorCount());
        return listener.delivered.load() == devices;
    }, 20000);

    EXPECT_TRUE (allArrived) << listener.delivered.load() << " of " << devices;
    EXPECT_LE (mostProcessors, XUDPServer::XmaximumProcessors) << "threads that could only wait for the lock";
    EXPECT_LE (listener.maxInFlight.load(), XUDPServer::XmaximumProcessors);
    // The lower bound matters as much as the cap: a pool that never grew past one processor would
    // pass the two checks above.
    EXPECT_GE (listener.maxInFlight.load(), 2) << "the messages held up behind the lock waited for one processor";

    server.XstopServer();
    EXPECT_TRUE (server.stopThread (2000));
    server.XremoveServerListener (&listener);
}

TEST (UDPServer, DatagramsOfOneReadGoToOneProcessorInOrder)
{
    ListenedControllerServer controller;
    ASSERT_TRUE (controller.bound);

    // They wait on the socket before the thread starts, so one read takes them all.
    XLoopbackUdpPeer peer;
    std::vector<std::string> sent;

    for (int i = 0; i < 20; ++i)
    {
        const juce::uint8 datagram = (juce::uint8) (0x30 + i);
        ASSERT_TRUE (peer.send (controller.port, { datagram }));
        sent.push_back (toHex (&datagram, 1));
    }

    juce::Thread::sleep (50);
    ASSERT_TRUE (controller.server.startThread());
    ASSERT_TRUE (controller.listener.log.waitForCount (20));

    // Equal sequences show the order as well as the arrival. Several processors delivering side by
    // side could not promise that order.
    EXPECT_EQ (controller.listener.log.get(), sent);
    EXPECT_EQ (controller.server.XgetProcessorCount(), 1) << "an empty pool started a processor per message";

    controller.server.XstopServer();
    EXPECT_TRUE (controller.server.stopThread (2000));
}

namespace
{
    /** A started controller server whose socket already holds count datagrams, so that one read takes them all. */
    struct ServerWithWaitingDatagrams
    {
        // The listener is added and the datagrams are sent before the thread starts, so the first
        // read finds both in place. Failures end up in started, which a case must assert before it
        // relies on the server.
        ServerWithWaitingDatagrams (XServerListener& listenerToAdd, int count)
            : port (XFreePort::XpickFreeUdpPort()), server (port, bound), listener (listenerToAdd)
        {
            server.XaddServerListener (&listener);

            // The send stands before "&& sent", so one failure does not skip the later sends, yet
            // sent stays false once it has been false. Without a bound socket nothing is sent.
            for (int i = 0; bound && i < count; ++i)
                sent = peer.send (port, { (juce::uint8) i }) && sent;

            juce::Thread::sleep (50);
            started = bound && sent && server.startThread();
        }

        ~ServerWithWaitingDatagrams()
        {
            // Stopping ends the run loop and the wait sees its thread out; after that the listener
            // can be taken away.
            server.XstopServer();
            server.stopThread (2000);
            server.XremoveServerListener (&listener);
        }

        int port;
        // bound stands before server for the same reason as in PoolFixture: its initialiser must
        // run before the server's constructor writes to it.
        bool bound = false, sent = true, started = false;
        XUDPControllerServer server;
        // Borrowed: the listener must outlive this object, whose destructor still hands it to the
        // server. The cases therefore declare it first.
        XServerListener& listener;
        XLoopbackUdpPeer peer;
    };
}

TEST (UDPServer, MessagesBehindABlockedDeliveryMoveToProcessorsOfTheirOwn)
{
    // Exactly the cap: with the gate closed, one message more could never be in flight, and the
    // wait below would run out.
    constexpr int sent = XUDPServer::XmaximumProcessors;
    RecordingServerListener listener (false);
    ServerWithWaitingDatagrams f (listener, sent);
    ASSERT_TRUE (f.started);

    EXPECT_TRUE (waitUntil ([&] { return listener.inFlight == sent; }))
        << "in flight: " << listener.inFlight.load() << "; the others wait behind the first";

    listener.openGate();
    EXPECT_TRUE (listener.log.waitForCount (sent));
}

TEST (UDPServer, MessagesWaitingBehindSlowDeliveriesMoveOnAfterThirtyMilliseconds)
{
    // Each delivery takes 10 ms, so none is held up by itself; twelve in a
    // row would keep the last waiting 110 ms.
    CountingListener listener ([] { juce::Thread::sleep (10); });
    ServerWithWaitingDatagrams f (listener, 12);
    ASSERT_TRUE (f.started);

    EXPECT_TRUE (waitUntil ([&] { return listener.delivered == 12; }));
    // One processor alone would begin the fifth message after 40 ms, past the thirty allowed. What
    // is checked is that deliveries overlapped, not the moment at which the messages moved.
    EXPECT_GT (listener.maxInFlight.load(), 1) << "every message waited behind the one before";
}

TEST (UDPServer, StopServerHandsOverItsProcessorsAndEndsTheRunLoop)
{
    ListenedControllerServer controller;
    ASSERT_TRUE (controller.bound);
    ASSERT_TRUE (controller.server.startThread());

    XLoopbackUdpPeer peer;
    peer.send (controller.port, { 0x41 });
    // Waiting for a delivery proves that the run loop is running and a processor exists before the
    // stop is tried.
    ASSERT_TRUE (controller.listener.log.waitForCount (1));
    EXPECT_EQ (controller.server.XgetProcessorCount(), 1);

    controller.server.XstopServer();
    // The count is 0 as soon as the stop returns, because the processors are handed over and not
    // waited for.
    EXPECT_EQ (controller.server.XgetProcessorCount(), 0);
    // waitForThreadToExit merely waits. stopThread would itself tell the thread to exit and so
    // hide a stop that did not end the loop.
    EXPECT_TRUE (controller.server.waitForThreadToExit (2000)) << "the run loop did not see the stop flag";
}

TEST (UDPServer, TwoServersBindTheSamePort)
{
    const int port = XFreePort::XpickFreeUdpPort();
    bool firstBound = false, secondBound = false;
    // Both servers live until the end of the case, so the second binds while the first still holds
    // the port.
    PoolServer first (port, firstBound), second (port, secondBound);

    EXPECT_TRUE (firstBound);
    EXPECT_TRUE (secondBound) << "address reuse was not set";
    EXPECT_EQ (first.XgetBoundPort(), port);
    EXPECT_EQ (second.XgetBoundPort(), port);
}

TEST (UDPServer, ServerWhoseBindingFailedReportsEveryOperation)
{
    // A socket without address reuse holds the port, so no server can share it.
    juce::DatagramSocket holder (false);
    holder.setEnablePortReuse (false);
    const int port = XFreePort::XpickFreeUdpPort();
    ASSERT_TRUE (holder.bindToPort (port));

    NoFraming framing;
    // className is the prefix expected in the run loop's log line. The factories even out
    // constructors that take the port and the result in different orders.
    struct Case { const char* className; std::function<std::unique_ptr<XUDPServer> (bool&)> create; };
    const Case cases[] = {
        { "XUDPDravikServer",     [&] (bool& ok) { return std::make_unique<XUDPDravikServer> (ok, port); } },
        { "XUDPHalvoranServer",   [&] (bool& ok) { return std::make_unique<XUDPHalvoranServer> (port, ok); } },
        { "XUDPIP232Server",      [&] (bool& ok) { return std::make_unique<XUDPIP232Server> (ok, port); } },
        { "XUDPControllerServer", [&] (bool& ok) { return std::make_unique<XUDPControllerServer> (port, ok); } },
        { "XUDPGenericServer",    [&] (bool& ok) { return std::make_unique<XUDPGenericServer> ("127.0.0.1", port, framing, ok); } },
    };

    const auto portText = juce::String (port);

    for (const auto& c : cases)
    {
        // A new capture for each class: the base class logs the same text for all of them, so an
        // earlier case's line could otherwise satisfy a later check.
        XLogCapture capture (1);
        // Starts as true, so the check below passes only if the constructor itself reports the
        // failure.
        bool bound = true;
        auto server = c.create (bound);

        EXPECT_FALSE (bound) << c.className;
        EXPECT_EQ (server->XgetBoundPort(), 0) << c.className;
        EXPECT_TRUE (capture.hasMessage ("XUDPServer->XUDPServer: Cannot create datagram and bind to port " + portText + ". Abort!"))
            << c.className;

        // The thread still starts without a socket; it is the run loop that logs the problem and
        // returns by itself, before any stop.
        ASSERT_TRUE (server->startThread());
        EXPECT_TRUE (server->waitForThreadToExit (2000)) << c.className << " kept running without a socket";
        EXPECT_TRUE (capture.hasMessage (juce::String (c.className) + "->run: Not able to run UDP Server Thread on port " + portText))
            << c.className;

        server->XstopServer();
        EXPECT_TRUE (capture.hasMessage ("XUDPServer->XstopServer: No socket to stop on port " + portText)) << c.className;

        const juce::uint8 byte = 0x41;
        EXPECT_FALSE (server->XsendMessage ("127.0.0.1", port, &byte, 1)) << c.className;
    }
}

TEST (UDPServer, RemovingAListenerWaitsForItsDeliveryInProgress)
{
    PoolFixture f;
    RecordingServerListener listener (false);
    f.server.XaddServerListener (&listener);

    ASSERT_TRUE (f.server.assign ("01"));
    // The removal has to meet a delivery already inside the listener; started earlier, it could
    // finish before the call began and would have nothing to wait for.
    ASSERT_TRUE (waitUntil ([&] { return listener.inFlight == 1; }));

    std::atomic<bool> removed { false };
    // Removal blocks until the delivery ends, and the delivery ends when this test opens the gate.
    // On the test's own thread the two would wait for each other for ever.
    std::thread remover ([&] { f.server.XremoveServerListener (&listener); removed = true; });

    juce::Thread::sleep (100);
    EXPECT_FALSE (removed.load()) << "removal returned while the listener was still being called";

    listener.openGate();
    remover.join();
    EXPECT_TRUE (removed.load());

    // Repeated until assign accepts the message, so that the unchanged log below is due to the
    // removal and not to a message that was never taken.
    ASSERT_TRUE (waitUntil ([&] { return f.server.assign ("02"); }));
    juce::Thread::sleep (100);
    EXPECT_EQ (listener.log.get(), std::vector<std::string> { "01" }) << "a removed listener was called";
}

TEST (UDPServer, DeletingTheServerWaitsForADeliveryOfAHandedOverProcessor)
{
    RecordingServerListener listener (false);
    bool bound = false;
    // Held by pointer, so that the case decides when the deletion begins and on which thread.
    auto server = std::make_unique<PoolServer> (XFreePort::XpickFreeUdpPort(), bound);
    ASSERT_TRUE (bound);
    server->XaddServerListener (&listener);

    ASSERT_TRUE (server->assign ("01"));
    ASSERT_TRUE (waitUntil ([&] { return listener.inFlight == 1; }));

    // The processor now belongs to the clean-up manager but is still inside the server's handler.
    server->XstopServer();

    std::atomic<bool> deleted { false };
    // As with the removal above, the deletion waits for the gate, which this thread must remain
    // free to open.
    std::thread deleter ([&] { server.reset(); deleted = true; });

    juce::Thread::sleep (100);
    EXPECT_FALSE (deleted.load()) << "the server went while its handler was running";

    listener.openGate();
    deleter.join();
    // The delivery begun before the stop was completed, not cut off, although its server was
    // already being deleted.
    EXPECT_EQ (listener.log.size(), 1u);
}

TEST (UDPServer, FiftyStartsAndStopsGiveBackEveryThreadAndDescriptor)
{
    // On Linux these folders hold one entry per thread and per open descriptor. Reading the
    // descriptor folder opens one itself, but that is so in both counts and cancels out.
    const auto countEntries = [] (const char* folder)
    {
        return juce::File (folder).getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles);
    };

    // Created before the first count, so that its socket is part of both.
    XLoopbackUdpPeer peer;
    ASSERT_TRUE (peer.isReady());

    const auto cycle = [&]
    {
        const int port = XFreePort::XpickFreeUdpPort();
        bool bound = false;
        auto server = std::make_unique<XUDPControllerServer> (port, bound);
        RecordingServerListener listener;
        server->XaddServerListener (&listener);

        // The chain stops at the first step that fails, and the clean-up below runs all the same,
        // so a failed round is reported without leaving its server behind.
        const bool delivered = bound && server->startThread() && peer.send (port, { 0x41 }) && listener.log.waitForCount (1);
        server->XstopServer();
        server->stopThread (2000);
        server->XremoveServerListener (&listener);
        server.reset();
        return delivered;
    };

    // The first round starts what the process keeps (the thread clean-up manager).
    ASSERT_TRUE (cycle());
    // Processors handed over by the stop end in their own time; counted too early, they would
    // raise the baseline and hide a leak.
    juce::Thread::sleep (200);
    const int threads = countEntries ("/proc/self/task");
    const int descriptors = countEntries ("/proc/self/fd");

    for (int round = 1; round <= 50; ++round)
        ASSERT_TRUE (cycle()) << "round " << round;

    // Waits, because the last round's threads may still be ending. Fewer than before is accepted
    // too, since a thread in the baseline may have ended meanwhile.
    EXPECT_TRUE (waitUntil ([&] { return countEntries ("/proc/self/task") <= threads; }))
        << countEntries ("/proc/self/task") << " threads, " << threads << " before";
    EXPECT_TRUE (waitUntil ([&] { return countEntries ("/proc/self/fd") <= descriptors; }))
        << countEntries ("/proc/self/fd") << " descriptors, " << descriptors << " before";
}
