/*
 * Runs a TCP server on loopback and checks how it frames messages, answers them, pushes data,
 * limits its connections and shuts down. Each accepted connection gets a processor, which collects
 * bytes into messages by the rules of the server's kind and hands them to the listener, whose
 * reply goes back on the same connection. The recording listener is shared between those threads
 * and the test, so its lists sit behind a mutex and its gate can hold a call inside the handler.
 * Ticks are called by hand, which makes idle retirement countable. A server must get its listener
 * before its thread starts, and is stopped before it is destroyed.
 */
#include "transport/XTCPServer.h"

#include "foundation/XNetworkErrorLog.h"

#include "XFreePort.h"
#include "XGenericTcpPeer.h"
#include "XLogCapture.h"
#include "XLoopbackTcpClient.h"
#include "XTransportTestHelpers.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{
    using XTransportTest::bytes;
    using XTransportTest::toHex;
    using XTransportTest::waitUntil;
    using Bytes = std::vector<juce::uint8>;

    const juce::String loopback ("127.0.0.1");

    /** A server listener that records connections and messages and answers by
        a script: the reply maker gets the call's number (1 for the first
        message) and may fill the reply and its length. While its gate is
        closed every message call waits in it (at most 5 s). */
    class RecordingServerListener final : public XServerListener
    {
    public:
        using ReplyMaker = std::function<void (int call, juce::MemoryBlock& reply, int& replyLength)>;

        // Once a removal is recorded the pointer serves only as an identity to compare, since the
        // processor may already have been deleted.
        struct Connection
        {
            XTCPProcessor* processor;
            int port;
        };

        // The gate is a manual-reset event, so once signalled it stays open for every later call
        // until closeGate.
        RecordingServerListener() { gate.signal(); }

        void closeGate() { gate.reset(); }
        void openGate()  { gate.signal(); }

        void XtcpConnectionCreatedHandler (XTCPProcessor* processor, int port) override
        {
            const std::lock_guard<std::mutex> sl (mutex);
            created.push_back ({ processor, port });

            // The size is taken after the push, so ids run 1, 2, 3 in the order of connecting.
            if (assignIds)
                processor->XsetConnectionID ((int) created.size());
        }

        void XtcpConnectionRemovedHandler (XTCPProcessor* processor, int port) override
        {
            {
                const std::lock_guard<std::mutex> sl (mutex);
                removed.push_back ({ processor, port });
            }

            // Called after the mutex is released, so a callback that blocks does not block the
            // getters.
            if (onRemoved)
                onRemoved();
        }

        // The call is recorded before the gate, the exception and the reply. A message therefore
        // counts as received even while its handling is held up or when it ends in a throw.
        void XtcpMessageHandler (int connectionId, const juce::MemoryBlock& message, int length,
                                 juce::MemoryBlock& reply, int& replyLength, juce::uint8&) override
        {
            int call = 0;

            {
                const std::lock_guard<std::mutex> sl (mutex);
                // The text has the form "3: 1B 41 0D", with the length as passed in, so a wrong
                // length shows as well as wrong bytes.
                messages.push_back (std::to_string (length) + ": " + toHex (message.getData(), length));
                connectionIds.push_back (connectionId);
                // Taken before the reply maker runs, so it holds the length the processor offered
                // and not the one the script chose.
                presetReplyLengths.push_back (replyLength);
                call = (int) messages.size();
            }

            // Raised before the wait, so a test that sees the count rise knows the processor is
            // busy inside this call.
            ++entered;
            gate.wait (5000);

            if (call == throwingCall)
                throw std::runtime_error ("listener failure");

            if (replyMaker)
                replyMaker (call, reply, replyLength);
        }

        void XudpMessageHandler (const juce::MemoryBlock&, int, juce::uint8&) override {}

        // The getters return copies made under the mutex, so a test can examine a list while
        // processors go on adding to the original.
        std::vector<std::string> getMessages() const   { const std::lock_guard<std::mutex> sl (mutex); return messages; }
        std::vector<int> getConnectionIds() const      { const std::lock_guard<std::mutex> sl (mutex); return connectionIds; }
        std::vector<int> getPresetReplyLengths() const { const std::lock_guard<std::mutex> sl (mutex); return presetReplyLengths; }
        std::vector<Connection> getCreated() const     { const std::lock_guard<std::mutex> sl (mutex); return created; }
        std::vector<Connection> getRemoved() const     { const std::lock_guard<std::mutex> sl (mutex); return removed; }
        void clearMessages()                           { const std::lock_guard<std::mutex> sl (mutex); messages.clear(); }

        // Satisfied by at least this many messages; a test that must exclude extra ones compares
        // the whole list afterwards.
        bool waitForMessages (size_t count) const
        {
            return waitUntil ([&] { return getMessages().size() >= count; }, 3000);
        }

        bool waitForCreated (size_t count) const
        {
            return waitUntil ([&] { return getCreated().size() >= count; }, 3000);
        }

        // Read without the mutex on the processor's thread, so set it before sending the message
        // it is to answer.
        ReplyMaker replyMaker;
        std::function<void()> onRemoved;
        // Calls are numbered from 1, so 0 means that none throws.
        int throwingCall = 0;
        bool assignIds = false;
        // Atomic because tests poll it without taking the mutex.
        std::atomic<int> entered { 0 };

    private:
        mutable std::mutex mutex;
        std::vector<std::string> messages;
        std::vector<int> connectionIds;
        std::vector<int> presetReplyLengths;
        std::vector<Connection> created;
        std::vector<Connection> removed;
        juce::WaitableEvent gate { true };
    };

    /** Writes the bytes of a hex text into the reply and sets its length. */
    void writeReply (juce::MemoryBlock& reply, int& replyLength, const std::string& hex)
    {
        const auto data = bytes (hex);
        // copyFrom writes within the block's present size and does not enlarge it, so the text
        // must fit the block handed to the listener.
        reply.copyFrom (data.data(), 0, data.size());
        replyLength = (int) data.size();
    }

    // The short retry wait keeps the test of an occupied port quick. The 100 ms pause is what ends
    // a message for kind 4 when no line end has come.
    TCPServerSettings loopbackSettings()
    {
        TCPServerSettings settings;
        settings.bindAddress = loopback;
        settings.listenRetryMilliseconds = 10;
        settings.messagePauseMilliseconds = 100;
        return settings;
    }

    /** A server of one kind on 127.0.0.1 at a free port, with a recording listener. */
    class TCPServerTest : public ::testing::Test
    {
    protected:
        void TearDown() override
        {
            stopServer();
        }

        // Any earlier server is stopped first, so one test can go through several kinds. The
        // listener is not renewed, and its lists keep growing from one server to the next. An idle
        // time-out of 0 turns off retirement by the tick.
        void startServer (int kind, int idleTimeout = XTCPServer::defaultIdleTimeoutMilliseconds,
                          int connectionsPerPeer = TCPServerSettings().maximumConnectionsPerPeer,
                          int incompleteMessageMilliseconds = XTCPProcessor::defaultIncompleteMessageMilliseconds,
                          int messagePauseMilliseconds = loopbackSettings().messagePauseMilliseconds)
        {
            stopServer();

            port = XFreePort::pickFreeTcpPort();
            ASSERT_GT (port, 0);

            auto settings = loopbackSettings();
            settings.maximumConnectionsPerPeer = connectionsPerPeer;
            settings.incompleteMessageMilliseconds = incompleteMessageMilliseconds;
            settings.messagePauseMilliseconds = messagePauseMilliseconds;
            bool ok = false;
            server = std::make_unique<XTCPServer> (port, kind, ok, settings);
            ASSERT_TRUE (ok);

            // Added before the thread starts, so that not even the first connection is accepted
            // unheard.
            server->XaddListener (&listener);
            server->XsetIdleTimeout (idleTimeout);
            ASSERT_TRUE (server->startThread());
        }

        // Does nothing without a server, so a test may stop its own and leave TearDown to call
        // this again. The listener is removed after the thread has ended and before the server is
        // destroyed.
        void stopServer()
        {
            if (server == nullptr)
                return;

            server->XstopServer();
            server->stopThread (5000);
            server->XremoveListener (&listener);
            server.reset();
        }

        // The argument is the number of connections created so far, this one included, and not the
        // number now open. Waiting for it fixes the order, so getProcessors()[0] belongs to the
        // client that connected first.
        std::unique_ptr<XLoopbackTcpClient> connect (size_t expectedConnections)
        {
            auto client = std::make_unique<XLoopbackTcpClient> (port);
            EXPECT_TRUE (client->isConnected());
            EXPECT_TRUE (listener.waitForCreated (expectedConnections));
            return client;
        }

        void tick (int count)
        {
            for (int i = 0; i < count; ++i)
                server->XnetworkTimerCallback();
        }

        // Gives null unless exactly one connection exists, so a test cannot go on with the wrong
        // processor.
        XTCPProcessor* onlyProcessor() const
        {
            const auto processors = server->getProcessors();
            return processors.size() == 1 ? processors.getFirst() : nullptr;
        }

        int port = 0;
        // Declared before the server so that it is destroyed after it.
        RecordingServerListener listener;
        std::unique_ptr<XTCPServer> server;
    };
}

//==============================================================================
TEST_F (TCPServerTest, EachKindHandsItsMessagesToTheListenersWithTheirLengths)
{
    struct Case
    {
        const char* name;
        int kind;
        std::string sent;
        std::vector<std::string> expected;
    };

    // In the compact case the field 00 05 counts 5 bytes from the start of the frame, which are
    // handed over, while the frame takes 5 + 2 = 7 bytes on the wire. The final CC 05 is therefore
    // consumed but not part of the message.
    const std::vector<Case> cases {
        { "rack: two frames of one write, noise dropped", 1, "41 1B 41 0D 1B 42 43 0D", { "3: 1B 41 0D", "4: 1B 42 43 0D" } },
        { "line: leading CR dropped, CR counted", 5, "0D 41 42 43 0D", { "4: 41 42 43 0D" } },
        { "compact: the length field's count", 0, "04 00 05 AA BB CC 05", { "5: 04 00 05 AA BB" } },
        { "controller: a line, then what came before the pause", 4, "41 0D 0A 42 43", { "3: 41 0D 0A", "2: 42 43" } },
        { "an unknown kind frames as compact", 7, "04 00 03 DD 05", { "3: 04 00 03" } },
    };

    for (const auto& c : cases)
    {
        // A listener of its own for each kind lets the checks compare whole lists and use index 0.
        RecordingServerListener fresh;
        startServer (c.kind);
        // The listeners are swapped before the client connects, so the connection is announced to
        // the fresh one.
        server->XremoveListener (&listener);
        server->XaddListener (&fresh);

        XLoopbackTcpClient client (port);
        ASSERT_TRUE (client.send (bytes (c.sent))) << c.name;
        EXPECT_TRUE (fresh.waitForMessages (c.expected.size())) << c.name;
        EXPECT_EQ (fresh.getMessages(), c.expected) << c.name;

        // The listening port, not the peer's; nobody numbered the connection.
        ASSERT_EQ (fresh.getCreated().size(), 1u) << c.name;
        EXPECT_EQ (fresh.getCreated()[0].port, port) << c.name;
        EXPECT_EQ (fresh.getConnectionIds()[0], -1) << c.name;

        server->XremoveListener (&fresh);
        stopServer();
    }
}

TEST_F (TCPServerTest, RepliesFollowEachKindsRules)
{
    struct Case
    {
        const char* name;
        int kind;
        std::string message;
        std::function<void (juce::MemoryBlock&, int&)> firstReply;
        size_t firstReplyBytes;         // zero bytes expected before the second reply
        const char* logged;
    };

    // Leaving the length alone is not the same as setting 0: kind 1 then sends its preset 1024
    // bytes, while kind 4 sends nothing.
    const auto leave = [] (juce::MemoryBlock&, int&) {};
    const auto claim = [] (int length) { return [length] (juce::MemoryBlock&, int& replyLength) { replyLength = length; }; };

    // 1025 is one more than the 1024-byte reply block holds, so nothing is sent and a line is
    // logged. Kind 5 tells 0 from a negative length: both send nothing, but only the negative one
    // is logged.
    const std::vector<Case> cases {
        { "rack, length left: the whole zero-filled block", 1, "1B 41 0D", leave, 1024, nullptr },
        { "controller, length left: nothing", 4, "41", leave, 0, nullptr },
        { "rack, 1025 bytes claimed", 1, "1B 41 0D", claim (1025), 0, "XTCPDravikProcessor->run: No reply message generated!" },
        { "controller, 1025 bytes claimed", 4, "41", claim (1025), 0, "XTCPControllerProcessor->run: No reply message generated!" },
        { "compact, no reply", 0, "04 00 03 DD 05", claim (0), 0, "XTCPHalvoranProcessor->run: No reply message generated!" },
        { "line, no reply", 5, "41 0D", claim (0), 0, nullptr },
        { "line, a negative length", 5, "41 0D", claim (-1), 0, "XTCPDravik3rdPartyControlProcessor->run: No reply message generated!" },
    };

    for (const auto& c : cases)
    {
        startServer (c.kind);
        XLogCapture capture;

        // The fixture's listener keeps the messages of earlier cases, so this case's first call
        // has the number before + 1.
        const auto before = listener.getMessages().size();

        listener.replyMaker = [&c, before] (int call, juce::MemoryBlock& reply, int& replyLength)
        {
            if (call == (int) before + 1)
                c.firstReply (reply, replyLength);
            else
                writeReply (reply, replyLength, "5A 0D");
        };

        XLoopbackTcpClient client (port);
        ASSERT_TRUE (client.send (bytes (c.message))) << c.name;
        ASSERT_TRUE (listener.waitForMessages (before + 1)) << c.name;

        // The second message only once the first is handled, so that a controller reads them apart.
        ASSERT_TRUE (client.send (bytes (c.message))) << c.name;
        ASSERT_TRUE (listener.waitForMessages (before + 2)) << c.name;

        // The second reply, 5A 0D, marks where the first one ended. For kind 1 with the length
        // left alone the client must get 1024 zero bytes and then the marker, 1026 in all; in the
        // other cases the marker comes first, so a single stray byte would shift it.
        Bytes expected (c.firstReplyBytes, 0x00);
        expected.push_back (0x5A);
        expected.push_back (0x0D);
        EXPECT_EQ (toHex (client.receive (expected.size()).data(), (int) expected.size()),
                   toHex (expected.data(), (int) expected.size())) << c.name;

        if (c.logged != nullptr)
        {
            EXPECT_TRUE (capture.hasMessage (c.logged)) << c.name;
        }
        else
        {
            EXPECT_FALSE (capture.getMessages().joinIntoString ("\n").contains ("No reply message generated!")) << c.name;
        }

        stopServer();
    }
}

TEST_F (TCPServerTest, AReplyLeftAtItsPresetLengthNeverCarriesAnEarlierReplysBytes)
{
    startServer (1);
    listener.replyMaker = [] (int call, juce::MemoryBlock& reply, int& replyLength)
    {
        if (call == 1)
        {
            reply.fillWith (0x41);
            replyLength = (int) reply.getSize();
        }
        else
        {
            // Changes one byte and leaves the length at its preset. The other 1023 bytes must be
            // zero again, although the first call filled the same range with 0x41.
            reply[0] = (char) 0x42;
        }
    };

    XLoopbackTcpClient client (port);
    ASSERT_TRUE (client.send (bytes ("1B 31 0D")));
    const auto first = client.receive (1024);
    ASSERT_TRUE (client.send (bytes ("1B 32 0D")));
    const auto second = client.receive (1024);

    ASSERT_EQ (first.size(), 1024u);
    EXPECT_EQ (std::count (first.begin(), first.end(), 0x41), 1024);

    ASSERT_EQ (second.size(), 1024u);
    EXPECT_EQ (second[0], 0x42);
    EXPECT_EQ (std::count (second.begin() + 1, second.end(), 0x00), 1023);
    EXPECT_EQ (listener.getPresetReplyLengths(), (std::vector<int> { 1024, 1024 }));
}

TEST_F (TCPServerTest, ASilentConnectionIsStoppedAndRemovedOnTheEleventhTick)
{
    startServer (1);
    const auto client = connect (1);
    auto* processor = onlyProcessor();
    ASSERT_NE (processor, nullptr);

    // Each tick adds 1000 ms of idle time, so ten of them give 10000, which is still allowed; only
    // the eleventh retires the connection.
    tick (10);
    EXPECT_EQ (server->getNumConnections(), 1);
    EXPECT_FALSE (processor->isClosed());
    EXPECT_EQ (processor->getIdleTime(), 10000);
    EXPECT_TRUE (listener.getRemoved().empty());

    tick (1);
    EXPECT_EQ (server->getNumConnections(), 0);
    ASSERT_EQ (listener.getRemoved().size(), 1u);
    EXPECT_EQ (listener.getRemoved()[0].processor, processor);
    EXPECT_EQ (listener.getRemoved()[0].port, port);

    // The clean-up manager stops and deletes it, which closes the connection.
    EXPECT_TRUE (client->waitForClose());
}

TEST_F (TCPServerTest, WithTimeOutZeroNoConnectionIsEverRetiredByTheTick)
{
    // With time-out 0 the tick keeps even a connection whose processor has already closed, which
    // the second client is there to show.
    startServer (1, 0);
    const auto silent = connect (1);
    auto closing = connect (2);

    closing->close();
    ASSERT_TRUE (waitUntil ([&] { return server->getProcessors()[1]->isClosed(); }, 2000));

    tick (30);
    EXPECT_EQ (server->getNumConnections(), 2);
    EXPECT_TRUE (listener.getRemoved().empty());
}

TEST_F (TCPServerTest, ABusyProcessorIsNeverStoppedByTheTick)
{
    startServer (5);
    // Holds the handler, and with it the busy state, while the ticks run.
    listener.closeGate();

    XLoopbackTcpClient client (port);
    ASSERT_TRUE (client.send (bytes ("41 0D")));
    ASSERT_TRUE (waitUntil ([&] { return listener.entered.load() == 1; }));

    auto* processor = onlyProcessor();
    ASSERT_NE (processor, nullptr);
    EXPECT_TRUE (processor->isBusy());

    // Far more than the eleven ticks that retire a silent connection, so only the busy state can
    // have kept this one.
    tick (30);
    EXPECT_FALSE (processor->isClosed());
    EXPECT_EQ (server->getNumConnections(), 1);
    EXPECT_TRUE (listener.getRemoved().empty());

    // Handling the message starts the idle count afresh.
    listener.openGate();
    // Waits for both conditions, since the idle count is to start from 0 once the message is
    // handled.
    ASSERT_TRUE (waitUntil ([&] { return ! processor->isBusy() && processor->getIdleTime() == 0; }));
    // Ten ticks are the most a freshly idle connection survives; had the 30 earlier ones counted,
    // it would be gone.
    tick (10);
    EXPECT_EQ (server->getNumConnections(), 1);
}

TEST_F (TCPServerTest, APeerThatClosesEndsItsProcessorWhichTheNextTickRemoves)
{
    startServer (1);
    auto client = connect (1);
    auto* processor = onlyProcessor();
    ASSERT_NE (processor, nullptr);

    client->close();
    // The processor notices the closed peer without a tick; the tick is needed only to take it off
    // the server's list and tell the listener.
    EXPECT_TRUE (waitUntil ([&] { return processor->isClosed(); }, 2000));

    tick (1);
    EXPECT_EQ (server->getNumConnections(), 0);
    EXPECT_EQ (listener.getRemoved().size(), 1u);
}

TEST_F (TCPServerTest, PushToAllTriesEveryConnectionAndFailsWhenOneFails)
{
    startServer (4);
    // With no connection nothing can fail, so the push reports success.
    EXPECT_TRUE (server->XsendMessageToAllConnections ("P", 1));

    auto failing = connect (1);
    const auto reading = connect (2);

    // The connection that fails is the first in the list, so the bytes reaching the second prove
    // that the push goes on after a failure.
    failing->close (true);
    ASSERT_TRUE (waitUntil ([&] { return server->getProcessors()[0]->isClosed(); }, 2000));

    const auto pushed = bytes ("50 51 52");
    EXPECT_FALSE (server->XsendMessageToAllConnections (pushed.data(), (int) pushed.size()));
    EXPECT_EQ (toHex (reading->receive (3).data(), 3), "50 51 52");
}

TEST_F (TCPServerTest, PushToOneReachesOnlyTheConnectionWithThatId)
{
    // Set before the start because ids are given when a connection is announced; the two clients
    // become 1 and 2, and 9 matches neither.
    listener.assignIds = true;
    startServer (4);
    const auto first = connect (1);
    const auto second = connect (2);

    const auto pushed = bytes ("41 42");
    EXPECT_TRUE (server->XsendMessageToConnection (2, pushed.data(), (int) pushed.size()));
    EXPECT_FALSE (server->XsendMessageToConnection (9, pushed.data(), (int) pushed.size()));

    EXPECT_EQ (toHex (second->receive (2).data(), 2), "41 42");
    EXPECT_TRUE (first->receiveFor (100).empty());
}

TEST_F (TCPServerTest, ASecondServerOnAHeldPortRetriesThreeTimesAndThenHasNoSocket)
{
    startServer (4);
    XLogCapture capture (1);

    // Starts as true so that the false checked next must come from the constructor.
    bool ok = true;
    XTCPServer second (port, 4, ok, loopbackSettings());
    EXPECT_FALSE (ok);
    EXPECT_FALSE (second.isListening());

    const juce::String p (port);
    juce::StringArray expected;

    // The logged count runs down from 3 to 1 and then the final failure line follows, four lines
    // in all. Comparing the filtered list as a whole checks their order and that there is no
    // further retry.
    for (const auto count : { 3, 2, 1 })
        expected.add ("XTCPServer->XTCPServer: ****** Listen failed on Port : " + p + "  retry count : " + juce::String (count));

    expected.add ("XTCPServer->XTCPServer: Server setup completed on Port : " + p + " *** FAILED ***");

    juce::StringArray found;

    for (const auto& message : capture.getMessages())
        if (message.contains ("Listen failed") || message.contains ("setup completed"))
            found.add (message);

    EXPECT_EQ (found, expected);

    // Without a socket it pushes nothing and its stop connects to nobody, the first server least of all.
    EXPECT_FALSE (second.XsendMessageToAllConnections ("P", 1));
    second.XstopServer();
    EXPECT_TRUE (capture.hasMessage ("XTCPServer->XsendMessageToAllConnections: No socket to send on port " + p));
    EXPECT_TRUE (capture.hasMessage ("XTCPServer->XstopServer: No socket to stop on port " + p));
    EXPECT_TRUE (listener.getCreated().empty());
}

TEST_F (TCPServerTest, StopDeletesEveryProcessorWithoutRemovedCallsAndEndsTheAcceptLoop)
{
    startServer (1);
    const auto client = connect (1);

    server->XstopServer();
    EXPECT_EQ (server->getNumConnections(), 0);
    // A stop takes the processors away without the removed calls that retirement by a tick makes.
    EXPECT_TRUE (listener.getRemoved().empty());
    EXPECT_TRUE (client->waitForClose());
    EXPECT_TRUE (server->waitForThreadToExit (1000));
}

TEST_F (TCPServerTest, StopWaitsForBusyProcessorsWithoutHoldingTheServerLock)
{
    startServer (1);
    listener.closeGate();

    XLoopbackTcpClient client (port);
    ASSERT_TRUE (client.send (bytes ("1B 41 0D")));
    ASSERT_TRUE (waitUntil ([&] { return listener.entered.load() == 1; }));

    // Runs on another thread because the stop cannot return while the listener's gate is closed.
    std::thread stopping ([this] { server->XstopServer(); });
    // The count falls to 0 before the stop returns: the processors leave the server's list first
    // and are waited for afterwards. The push below thus finds an empty list and succeeds without
    // waiting.
    ASSERT_TRUE (waitUntil ([&] { return server->getNumConnections() == 0; }));

    // The stop is waiting for the busy processor; a push meanwhile is not.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    EXPECT_TRUE (server->XsendMessageToAllConnections ("P", 1));
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 500.0);

    listener.openGate();
    stopping.join();
    EXPECT_TRUE (listener.getRemoved().empty());
}

TEST_F (TCPServerTest, TheTickPassesItsTurnWhileTheServerLockIsHeld)
{
    startServer (4);
    auto leaving = connect (1);
    const auto staying = connect (2);
    auto* stayingProcessor = server->getProcessors()[1];

    // A slow "removed" call holds the server lock, as a push waiting on a peer that does not read does.
    juce::WaitableEvent removedGate (true);
    std::atomic<bool> inRemoved { false };
    // Refers to locals of this test, while the listener belongs to the fixture and outlives them,
    // so it is cleared again before the test ends.
    listener.onRemoved = [&] { inRemoved = true; removedGate.wait (5000); };

    leaving->close();
    ASSERT_TRUE (waitUntil ([&] { return server->getProcessors()[0]->isClosed(); }));

    // The first tick finds the closed connection and stays inside the removed call, holding the
    // server lock until the gate is signalled.
    std::thread ticking ([this] { server->XnetworkTimerCallback(); });
    ASSERT_TRUE (waitUntil ([&] { return inRemoved.load(); }));
    // Read only once the first tick is held up, so any later change would come from the second
    // tick.
    const int idleBefore = stayingProcessor->getIdleTime();

    const auto start = juce::Time::getMillisecondCounterHiRes();
    // Must return without waiting for the lock and without doing part of its work: had it counted,
    // the idle time of the remaining connection would have risen.
    server->XnetworkTimerCallback();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 200.0);
    EXPECT_EQ (stayingProcessor->getIdleTime(), idleBefore);

    removedGate.signal();
    ticking.join();
    listener.onRemoved = nullptr;
    EXPECT_EQ (server->getNumConnections(), 1);
}

TEST_F (TCPServerTest, TheStopsWakeUpConnectsToTheBoundAddressOnly)
{
    port = XFreePort::pickFreeTcpPort();
    XGenericTcpPeer other (port);
    ASSERT_TRUE (other.isListening());

    TCPServerSettings settings;
    settings.bindAddress = "127.0.0.2";
    bool ok = false;
    server = std::make_unique<XTCPServer> (port, 1, ok, settings);
    ASSERT_TRUE (ok);
    ASSERT_TRUE (server->startThread());

    server->XstopServer();
    EXPECT_TRUE (server->waitForThreadToExit (1000));
    // Leaves time for a misdirected connection to be accepted before the count is read.
    juce::Thread::sleep (50);
    EXPECT_EQ (other.getAcceptedCount(), 0);

    server->stopThread (1000);
    server.reset();
}

TEST_F (TCPServerTest, AMessageBeyondItsKindsLimitClosesTheConnection)
{
    struct Case
    {
        const char* name;
        int kind;
        Bytes sent;
        juce::String logged;
    };

    // The logged 4294967297 is the value of the four FF bytes at 21 to 24, 4294967295, plus the
    // same 2 bytes by which a frame exceeds its count in the small cases. The connection must
    // close on the announcement alone, since only 25 bytes are sent.
    Bytes announcing4GB (25, 0x00);
    announcing4GB[0] = 0x04;
    std::fill (announcing4GB.begin() + 1, announcing4GB.begin() + 3, (juce::uint8) 0xFF);
    std::fill (announcing4GB.begin() + 21, announcing4GB.end(), (juce::uint8) 0xFF);

    const std::vector<Case> cases {
        { "compact frame announcing 4 GB", 0, announcing4GB,
          "XTCPHalvoranProcessor->run: Message of at least 4294967297 bytes exceeds the limit of 16777216 bytes on port " },
        { "line without CR past 1 MiB", 5, Bytes ((size_t) XTCPProcessor::maximumLineBytes + 1, 0x41),
          "XTCPDravik3rdPartyControlProcessor->run: Message of at least 1048577 bytes exceeds the limit of 1048576 bytes on port " },
    };

    for (const auto& c : cases)
    {
        startServer (c.kind);
        XLogCapture capture (1);

        XLoopbackTcpClient client (port);
        // The result is not checked, as the server may close the connection while bytes are still
        // on their way.
        client.send (c.sent);
        EXPECT_TRUE (client.waitForClose()) << c.name;
        EXPECT_TRUE (capture.hasMessage (c.logged + juce::String (port) + ". Connection closed.")) << c.name;
        EXPECT_TRUE (listener.getMessages().empty()) << c.name;

        stopServer();
    }
}

TEST_F (TCPServerTest, AConnectionBeyondSixtyFourIsClosedUntilAClosedOneIsRetired)
{
    // Every test peer is 127.0.0.1: here one peer may hold every slot.
    startServer (4, 0, XTCPServer::maximumConnections + 1);
    std::vector<std::unique_ptr<XLoopbackTcpClient>> clients;

    for (int i = 1; i <= XTCPServer::maximumConnections; ++i)
        clients.push_back (connect ((size_t) i));

    XLogCapture capture (1);
    XLoopbackTcpClient refused (port);
    EXPECT_TRUE (refused.waitForClose());
    EXPECT_TRUE (capture.hasMessage ("XTCPServer->run: Connection limit of 64 reached on port " + juce::String (port)
                                     + ". Connection from 127.0.0.1 closed."));

    // A peer that left makes room, even though no tick retires anything with time-out 0.
    auto* leaving = server->getProcessors()[0];
    clients.front()->close();
    ASSERT_TRUE (waitUntil ([&] { return leaving->isClosed(); }, 2000));

    // The new connection is the 65th announced. Admitting it retires the closed one, which is why
    // a removed call appears although no tick has run.
    const auto admitted = connect (XTCPServer::maximumConnections + 1);
    EXPECT_EQ (listener.getRemoved().size(), 1u);
    EXPECT_EQ (server->getNumConnections(), XTCPServer::maximumConnections);
}

TEST_F (TCPServerTest, PeersThatDoNotReadNeverHoldUpPushesNewConnectionsOrRequests)
{
    // 32 connections per peer leave room for the eight silent clients and the ninth that asks, all
    // from one address.
    startServer (4, 0, 32);
    std::vector<std::unique_ptr<XLoopbackTcpClient>> idle;

    for (size_t i = 1; i <= 8; ++i)
        idle.push_back (connect (i));

    // Pushes far beyond what the kernel buffers hold: none waits for a peer,
    // and a peer whose queue overflows is closed.
    const Bytes block ((size_t) 256 * 1024, 0x55);
    double slowest = 0.0;

    // The 24 pushes of 256 KiB come to 6 MiB for each client, none of which is read.
    for (int push = 0; push < 24; ++push)
    {
        const auto before = juce::Time::getMillisecondCounterHiRes();
        // The result is ignored because pushes are expected to fail once connections start to
        // close; only the time matters here.
        server->XsendMessageToAllConnections (block.data(), (int) block.size());
        slowest = juce::jmax (slowest, juce::Time::getMillisecondCounterHiRes() - before);
    }

    // Waiting for the peers took seconds per push; copying the block into
    // eight queues takes far less, even with a sanitizer on a busy machine.
    EXPECT_LT (slowest, 2000.0) << "a push waited for a peer that does not read";
    // The closed processors stay in the list, since time-out 0 keeps the tick from retiring them
    // and no new connection has yet needed room.
    EXPECT_TRUE (waitUntil ([&] { for (auto* p : server->getProcessors()) if (! p->isClosed()) return false; return true; }, 5000));

    // Meanwhile the server answers as ever.
    listener.replyMaker = [] (int, juce::MemoryBlock& reply, int& length) { writeReply (reply, length, "4F 4B"); };
    auto asking = connect (9);
    ASSERT_TRUE (asking->send (bytes ("51")));
    EXPECT_EQ (toHex (asking->receive (2).data(), 2), "4F 4B");
}

TEST_F (TCPServerTest, OnePeerAddressHoldsAtMostFourConnections)
{
    startServer (4, 0);
    std::vector<std::unique_ptr<XLoopbackTcpClient>> held;

    for (size_t i = 1; i <= 4; ++i)
        held.push_back (connect (i));

    // Repeated lines are held back for an interval, so the record is reset first; otherwise a line
    // from an earlier test could suppress the one expected here. The reset at the end does the
    // same for later tests.
    XUtility::XresetNetworkErrorLog();
    XLogCapture capture (1);

    for (int i = 0; i < 3; ++i)
    {
        XLoopbackTcpClient refused (port);
        EXPECT_TRUE (refused.waitForClose()) << i;
    }

    EXPECT_EQ (server->getNumConnections(), 4);
    // Equal first and last positions mean the text occurs at most once. Both would be -1 if it
    // were absent, so the check that follows is needed to prove it is there.
    EXPECT_EQ (capture.getMessages().joinIntoString ("\n").indexOf ("holds 4 connections"),
               capture.getMessages().joinIntoString ("\n").lastIndexOf ("holds 4 connections"))
        << "one line for the three refusals";
    EXPECT_TRUE (capture.hasMessage ("XTCPServer->run: 127.0.0.1 holds 4 connections on port " + juce::String (port)
                                     + " already. Connection closed."));

    // One that leaves makes room for the next.
    held.front()->close();
    ASSERT_TRUE (waitUntil ([&] { return server->getProcessors()[0]->isClosed(); }, 2000));
    XLoopbackTcpClient admitted (port);
    // Being still open after 300 ms shows that the connection was admitted, as a refused one is
    // closed by the server.
    EXPECT_FALSE (admitted.waitForClose (300));
    XUtility::XresetNetworkErrorLog();
}

TEST_F (TCPServerTest, ConnectChurnWritesOneLineOfEachKindPerInterval)
{
    // Every peer is 127.0.0.1 and each one leaves before the next comes: the per-peer limit is not met.
    startServer (4, 0, 64);
    XUtility::XresetNetworkErrorLog();
    XLogCapture capture (1);

    // Waiting for each connection to be announced before closing it makes sure that all twelve
    // pass through the accept loop and could each have written their lines.
    for (size_t i = 1; i <= 12; ++i)
    {
        auto client = connect (i);
        client->close();
    }

    const auto lines = capture.getMessages();
    const auto count = [&] (const juce::String& text)
    {
        int n = 0;

        for (const auto& line : lines)
            n += line.contains (text) ? 1 : 0;

        return n;
    };

    EXPECT_EQ (count ("XTCPServer->run: detected new connection from port " + juce::String (port)), 1);
    EXPECT_EQ (count ("XTCPServer->run: waiting for new connection from port " + juce::String (port)), 1);
    XUtility::XresetNetworkErrorLog();
}

TEST_F (TCPServerTest, AMessageNotCompleteInTimeClosesItsConnectionWhateverTheKind)
{
    struct Case
    {
        const char* name;
        int kind;
        std::string start, dribble, whole;
    };

    // Each dribbles a byte more often than the idle rules would notice, never ending its message.
    const std::vector<Case> cases {
        { "rack", 1, "1B", "41", "1B 4F 6B 20 0D" },
        { "line", 5, "", "41", "4F 6B 0D" },
        { "compact", 0, "04 00 10", "41", "04 00 03 DD 05" },
        { "controller, pausing less than it ends a message", 4, "", "41", "4F 6B 0D" },
    };

    for (const auto& c : cases)
    {
        // A message must be complete within 300 ms, while a pause has to last 1000 ms to end one.
        // With time-out 0 the idle rule plays no part, so only the 300 ms limit can close the
        // connection.
        startServer (c.kind, 0, 4, 300, 1000);

        XLoopbackTcpClient dribbling (port);

        if (! c.start.empty())
        {
            ASSERT_TRUE (dribbling.send (bytes (c.start))) << c.name;
        }

        bool closed = false;

        // Up to 20 rounds of 60 ms make 1200 ms, four times the limit. A byte every 60 ms never
        // leaves the 1000 ms pause that would end a message for kind 4.
        for (int i = 0; i < 20 && ! closed; ++i)
        {
            dribbling.send (bytes (c.dribble));
            closed = dribbling.waitForClose (60);
        }

        EXPECT_TRUE (closed) << c.name;
        EXPECT_TRUE (listener.getMessages().empty()) << c.name;

        // A whole message in good time is taken.
        XLoopbackTcpClient prompt (port);
        ASSERT_TRUE (prompt.send (bytes (c.whole))) << c.name;
        EXPECT_TRUE (listener.waitForMessages (1)) << c.name;

        stopServer();
        // The listener is shared by all the cases, and both the check for no messages and the wait
        // for one count from an empty list.
        listener.clearMessages();
    }
}

namespace
{
    /** A loopback TCP peer whose address is any of 127.0.0.0/8, so that a
        test can play several hosts. */
    class LoopbackPeerFrom
    {
    public:
        LoopbackPeerFrom (const juce::String& sourceAddress, int port)
            : handle (::socket (AF_INET, SOCK_STREAM, 0))
        {
            sockaddr_in source {}, target {};
            // The source port stays 0, so the system picks a free one and several peers can share
            // one source address.
            source.sin_family = target.sin_family = AF_INET;
            ::inet_pton (AF_INET, sourceAddress.toRawUTF8(), &source.sin_addr);
            ::inet_pton (AF_INET, "127.0.0.1", &target.sin_addr);
            target.sin_port = htons ((uint16_t) port);

            // The steps stop at the first failure, and a socket that could not be created is never
            // bound. Binding comes before connecting because it fixes the address that the server
            // sees as the peer's.
            connected = handle >= 0
                     && ::bind (handle, reinterpret_cast<const sockaddr*> (&source), sizeof (source)) == 0
                     && ::connect (handle, reinterpret_cast<const sockaddr*> (&target), sizeof (target)) == 0;
        }

        ~LoopbackPeerFrom()
        {
            if (handle >= 0)
                ::close (handle);
        }

        bool isConnected() const noexcept   { return connected; }

        bool send (const Bytes& data)
        {
            // MSG_NOSIGNAL turns a write to a closed connection into an error result; without it
            // the signal could end the whole test process. A partial write counts as a failure
            // too.
            return connected && ::send (handle, data.data(), data.size(), MSG_NOSIGNAL) == (ssize_t) data.size();
        }

        /** True once the server has closed the connection (checked without waiting). */
        bool isClosedByServer()
        {
            juce::uint8 byte = 0;
            const auto got = ::recv (handle, &byte, 1, MSG_DONTWAIT);
            // A result of 0 is an orderly close. EAGAIN and EWOULDBLOCK only mean that nothing has
            // arrived yet, while other errors, such as a reset, count as closed. A byte that did
            // arrive is consumed and gives false.
            return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
        }

    private:
        const int handle;
        bool connected = false;

        // A copy would close the same descriptor a second time.
        JUCE_DECLARE_NON_COPYABLE (LoopbackPeerFrom)
    };
}

TEST_F (TCPServerTest, PeersTricklingBytesFromSixteenAddressesLoseEverySlotToGenuinePeers)
{
    // The control-logic server as the application has it (idle time-out off:
    // "Never"), with its times shortened: four slots to an address, 64 in all.
    startServer (4, 0, 4, 1500, 1000);
    std::vector<std::unique_ptr<LoopbackPeerFrom>> slow;

    for (int address = 0; address < 16; ++address)
        for (int i = 0; i < 4; ++i)
        {
            slow.push_back (std::make_unique<LoopbackPeerFrom> ("127.0.0." + juce::String (10 + address), port));
            ASSERT_TRUE (slow.back()->isConnected());
        }

    // A connect can succeed before the server has accepted it, so the test waits until all 64 are
    // counted.
    ASSERT_TRUE (waitUntil ([&] { return server->getNumConnections() == XTCPServer::maximumConnections; }));

    // Each sends a byte every 50 ms, less than the pause that would end a message.
    const auto trickleFor = [&] (int milliseconds)
    {
        for (const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
             juce::Time::getMillisecondCounter() < end;)
        {
            for (auto& peer : slow)
                peer->send (bytes ("41"));

            juce::Thread::sleep (50);
        }
    };

    // Well below 1500 ms, so all the slots are still held when the next peer tries. That peer
    // comes from an unused address, so only the total can turn it away.
    trickleFor (200);
    LoopbackPeerFrom early ("127.0.0.40", port);
    EXPECT_TRUE (waitUntil ([&] { return early.isClosedByServer(); }, 2000)) << "every slot is held";

    // Together with the first 200 ms this goes well beyond the 1500 ms, although the bytes never
    // stop coming: each new byte must not start the time afresh.
    trickleFor (2500);
    int closed = 0;

    for (auto& peer : slow)
        closed += peer->isClosedByServer() ? 1 : 0;

    EXPECT_EQ (closed, XTCPServer::maximumConnections);
    EXPECT_TRUE (listener.getMessages().empty()) << "a trickle is no message";

    // Genuine peers are served now.
    LoopbackPeerFrom genuine ("127.0.0.41", port);
    ASSERT_TRUE (genuine.send (bytes ("50 52 45 53 45 54 0D 0A")));
    ASSERT_TRUE (listener.waitForMessages (1));
    EXPECT_EQ (listener.getMessages().front(), "8: 50 52 45 53 45 54 0D 0A");
}

TEST_F (TCPServerTest, AMessageWhoseListenerThrewIsNotHandedOverAgain)
{
    startServer (1);
    listener.throwingCall = 1;
    XLogCapture capture (1);

    XLoopbackTcpClient client (port);
    // Both frames go out in one write, so the second is likely to be waiting already when the
    // first one's handler throws. It must still be delivered, on the same connection.
    ASSERT_TRUE (client.send (bytes ("1B 41 0D 1B 42 0D")));
    ASSERT_TRUE (listener.waitForMessages (2));
    // Gives a repeated delivery of the first message time to appear before the whole list is
    // compared.
    juce::Thread::sleep (100);

    EXPECT_EQ (listener.getMessages(), (std::vector<std::string> { "3: 1B 41 0D", "3: 1B 42 0D" }));
    EXPECT_TRUE (capture.hasMessage ("XTCPDravikProcessor->run: Exception in Message Processing"));
}
