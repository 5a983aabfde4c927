#include "transport/SocketPoller.h"
#include "transport/XNetworkTimerManager.h"
#include "transport/XUDPControllerServer.h"
#include "transport/XUDPDravikServer.h"
#include "transport/XUDPHalvoranServer.h"
#include "transport/XUDPIP232Server.h"

#include "XFreePort.h"
#include "XLogCapture.h"
#include "XLoopbackUdpPeer.h"
#include "XTransportTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace
{
    using namespace XTransportTest;

    int threadsBesideThePoller (SocketPoller& poller)
    {
        return juce::File ("/proc/self/task").getNumberOfChildFiles (juce::File::findDirectories) - poller.getNumThreads();
    }

    /** A server of each kind, and a datagram it delivers. */
    struct Kind
    {
        const char* name;
        std::function<std::unique_ptr<XUDPServer> (int port, bool& bound)> create;
        std::vector<juce::uint8> datagram;
    };

    std::vector<Kind> kindsThatServe()
    {
        std::vector<juce::uint8> bridgeReply (XUDPIP232Server::XmessageSize, 0x41);

        return {
            { "rack", [] (int port, bool& ok) { return std::make_unique<XUDPDravikServer> (ok, port); }, { 0x1B, 0x41, 0x0D } },
            { "compact", [] (int port, bool& ok) { return std::make_unique<XUDPHalvoranServer> (port, ok); }, { 0x04, 0x00, 0x03, 0x41, 0x05 } },
            { "serial bridge", [] (int port, bool& ok) { return std::make_unique<XUDPIP232Server> (ok, port); }, bridgeReply },
            { "controller", [] (int port, bool& ok) { return std::make_unique<XUDPControllerServer> (port, ok); }, { 0x41, 0x42 } },
        };
    }

    /** A controller server on a poller of its own, with room for a burst, a listener and a peer. */
    class ServingController : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE (controller.bound);
            server.XrequestReceiveBuffer (4 * 1024 * 1024);
            ASSERT_TRUE (server.XstartServing (poller));
            ASSERT_TRUE (peer.isReady());
        }

        const std::shared_ptr<SocketPoller> poller = std::make_shared<SocketPoller>();
        ListenedControllerServer controller;
        XUDPControllerServer& server = controller.server;
        RecordingServerListener& listener = controller.listener;
        const int port = controller.port;
        XLoopbackUdpPeer peer;
    };
}

TEST (UDPServerServing, EveryDeviceServerServesOnThePollerWithoutAThreadOfTheirOwn)
{
    const auto poller = std::make_shared<SocketPoller>();
    XLoopbackUdpPeer peer;
    ASSERT_TRUE (peer.isReady());

    // A serving server retires idle processors on the network timer's ticks:
    // the timer's own thread starts with its first use, before the count.
    XNetworkTimerManager::XgetInstance();

    for (const auto& kind : kindsThatServe())
    {
        SCOPED_TRACE (kind.name);
        const int port = XFreePort::XpickFreeUdpPort();
        bool bound = false;
        auto server = kind.create (port, bound);
        ASSERT_TRUE (bound);
        RecordingServerListener listener;
        server->XaddServerListener (&listener);

        const int threadsBefore = threadsBesideThePoller (*poller);
        ASSERT_TRUE (server->XstartServing (poller));
        EXPECT_TRUE (server->XisServing());
        EXPECT_FALSE (server->isThreadRunning());
        // The previous kind's processor may end meanwhile, on a tick of the network timer.
        EXPECT_LE (threadsBesideThePoller (*poller), threadsBefore) << "serving started a thread of its own";

        ASSERT_TRUE (peer.send (port, kind.datagram));
        ASSERT_TRUE (listener.sources.waitForCount (1));
        EXPECT_EQ (listener.sources.get()[0], toHex (kind.datagram.data(), (int) kind.datagram.size()) + " from 127.0.0.1");

        server->XstopServer();
        EXPECT_FALSE (server->XisServing());
        EXPECT_EQ (server->XgetProcessorCount(), 0);

        ASSERT_TRUE (peer.send (port, kind.datagram));
        juce::Thread::sleep (200);
        EXPECT_EQ (listener.log.size(), 1u) << "a stopped server delivered";

        server->XremoveServerListener (&listener);
    }
}

TEST (UDPServerServing, ProcessorsStartedByThePollersPassesGoByTheirOwnName)
{
    // A processor's name is longer than the system keeps; refused whole, it left
    // the processor under its creator's, and the poller seemed to run more pass
    // threads than its pool holds.
    const auto poller = std::make_shared<SocketPoller>();
    const int port = XFreePort::XpickFreeUdpPort();
    bool bound = false;
    XUDPControllerServer server (port, bound);
    ASSERT_TRUE (bound);
    RecordingServerListener listener (false);
    server.XaddServerListener (&listener);
    XLoopbackUdpPeer peer;
    ASSERT_TRUE (peer.isReady());
    ASSERT_TRUE (server.XstartServing (poller));

    const auto threadsNamed = [] (const juce::String& name)
    {
        int count = 0;

        for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
            count += task.getChildFile ("comm").loadFileAsString().trim() == name ? 1 : 0;

        return count;
    };

    // Held in the listener, the datagram keeps its processor.
    ASSERT_TRUE (peer.send (port, { 0x41, 0x42 }));
    ASSERT_TRUE (waitUntil ([&] { return listener.inFlight.load() == 1; }));
    EXPECT_EQ (server.XgetProcessorCount(), 1);
    EXPECT_EQ (threadsNamed ("UDP Processor T"), 1);

    listener.openGate();
    EXPECT_TRUE (listener.log.waitForCount (1));
    server.XstopServer();
    server.XremoveServerListener (&listener);
}

TEST_F (ServingController, ABurstOfManyReadsArrivesWhole)
{
    constexpr int burst = 2000;

    for (int i = 0; i < burst; ++i)
        ASSERT_TRUE (peer.send (port, { (juce::uint8) (i >> 8), (juce::uint8) i }));

    EXPECT_TRUE (listener.log.waitForCount (burst, 10000)) << listener.log.size() << " of " << burst;
    server.XstopServer();
    EXPECT_EQ (listener.log.size(), (size_t) burst);
}

TEST (UDPServerServing, OnlyAServerThatCutsEachDatagramAndHasNotRunServes)
{
    const auto poller = std::make_shared<SocketPoller>();

    // A server that does not say how to cut a datagram reads on its thread only.
    {
        bool bound = false;
        PoolServer server (XFreePort::XpickFreeUdpPort(), bound);
        ASSERT_TRUE (bound);
        EXPECT_FALSE (server.XstartServing (poller));
        EXPECT_FALSE (server.XisServing());
    }

    // A server serves once: not twice, and not after its stop.
    {
        bool bound = false;
        XUDPControllerServer server (XFreePort::XpickFreeUdpPort(), bound);
        ASSERT_TRUE (bound);
        EXPECT_FALSE (server.XstartServing (nullptr));
        ASSERT_TRUE (server.XstartServing (poller));
        EXPECT_FALSE (server.XstartServing (poller));
        server.XstopServer();
        EXPECT_FALSE (server.XstartServing (poller));
        EXPECT_FALSE (server.XisServing());
    }

    // A server started as a thread keeps it.
    {
        ListenedControllerServer controller;
        ASSERT_TRUE (controller.bound);
        ASSERT_TRUE (controller.server.startThread());

        // Delivered: the run loop has begun, and sees the stop below.
        XLoopbackUdpPeer peer;
        ASSERT_TRUE (peer.send (controller.port, { 0x41 }));
        ASSERT_TRUE (controller.listener.log.waitForCount (1));

        EXPECT_FALSE (controller.server.XstartServing (poller));
        controller.server.XstopServer();
        EXPECT_TRUE (controller.server.waitForThreadToExit (2000));
    }

    // Without a socket it logs as its run loop does.
    {
        juce::DatagramSocket holder (false);
        holder.setEnablePortReuse (false);
        const int port = XFreePort::XpickFreeUdpPort();
        ASSERT_TRUE (holder.bindToPort (port));

        XLogCapture capture (1);
        bool bound = true;
        XUDPHalvoranServer server (port, bound);
        ASSERT_FALSE (bound);
        EXPECT_FALSE (server.XstartServing (poller));
        EXPECT_TRUE (capture.hasMessage ("XUDPHalvoranServer->run: Not able to run UDP Server Thread on port " + juce::String (port)));
    }
}

TEST_F (ServingController, ADenseStreamIsReadOncePerPollerStepNotPerDatagram)
{
    // 500 datagrams a second for about 700 ms, as a large site's heartbeats
    // come; counted once the server has seen the stream's rate. A sender held
    // up by a busy machine catches up with a burst, as a site's devices keep
    // beating whatever the computer does, so the stream stays dense.
    constexpr int stream = 350, rateKnownAfter = 100;
    constexpr double spacingMilliseconds = 2.0;
    std::uint64_t passesBefore = 0;
    const auto begun = juce::Time::getMillisecondCounterHiRes();

    for (int i = 0; i < stream;)
    {
        const auto due = juce::jmin (stream, 1 + (int) ((juce::Time::getMillisecondCounterHiRes() - begun) / spacingMilliseconds));

        for (; i < due; ++i)
        {
            if (i == rateKnownAfter)
                passesBefore = poller->getNumPasses();

            ASSERT_TRUE (peer.send (port, { (juce::uint8) i }));
        }

        juce::Thread::sleep (1);
    }

    EXPECT_TRUE (listener.log.waitForCount (stream));
    const auto passes = poller->getNumPasses() - passesBefore;

    // A server woken for each datagram takes a pass per datagram; one that
    // reads at the poller's time steps takes about one per 50 ms step (some
    // 14 here), and a few more around a stall of the sender.
    constexpr auto counted = stream - rateKnownAfter;
    EXPECT_LT (passes, (std::uint64_t) counted / 2) << passes << " passes for " << counted << " datagrams: the server woke for every datagram";
}

TEST_F (ServingController, AThinStreamIsDeliveredAsItComes)
{
    // A datagram every 20 ms, as replies and a small site's heartbeats come:
    // none waits for the poller's next time step.
    std::vector<double> delays;

    for (int i = 0; i < 15; ++i)
    {
        const auto sent = juce::Time::getMillisecondCounterHiRes();
        ASSERT_TRUE (peer.send (port, { (juce::uint8) i }));
        ASSERT_TRUE (listener.log.waitForCount ((size_t) i + 1));
        delays.push_back (juce::Time::getMillisecondCounterHiRes() - sent);
        juce::Thread::sleep (20);
    }

    std::sort (delays.begin(), delays.end());
    EXPECT_LT (delays[delays.size() / 2], 15.0) << "half the datagrams waited longer";
}
