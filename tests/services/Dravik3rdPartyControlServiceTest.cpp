/*
 * Tests the numbering of control connections and the service that passes command lines to
 * listeners and sends their answers back. The fixture puts the service behind a real TCP server on
 * loopback, so a client's bytes travel through server and service to a recording listener, whose
 * script writes the reply the client then reads. The remaining service tests call its handlers or
 * its thread directly, without a server. Since events are recorded while a test runs on, the
 * recorder locks its list, and the fixture's tests wait for events or reply bytes before they
 * compare.
 */
#include "services/ConnectionIdPool.h"
#include "services/XDravik3rdPartyControlService.h"

#include "transport/XTCPServer.h"

#include "XFreePort.h"
#include "XLogCapture.h"
#include "XLoopbackTcpClient.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace
{
    using Bytes = std::vector<juce::uint8>;

    Bytes textBytes (const std::string& text) { return Bytes (text.begin(), text.end()); }
    std::string asText (const Bytes& bytes)   { return std::string (bytes.begin(), bytes.end()); }

    // Polls about every millisecond and checks the condition once more after the deadline, so one
    // that was met during the last sleep still counts.
    bool waitUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 3000)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMilliseconds;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounterHiRes() > end)
                return condition();

            juce::Thread::sleep (1);
        }

        return true;
    }

    /** Records connection events and lines as texts and answers each line by a script. */
    class RecordingCommandListener final : public XDravik3rdPartyControlCommandListener
    {
    public:
        using Answer = std::function<void (const std::string& line, juce::uint8* reply, int capacity, int& replyLength)>;

        // The name goes in front of line events only; connection events read the same for a
        // listener of any name.
        explicit RecordingCommandListener (std::string listenerName = "") : name (std::move (listenerName)) {}

        void XcontrolConnectionCreated (int connectionId) override    { add ("created " + std::to_string (connectionId)); }
        void XcontrolConnectionRemoved (int connectionId) override    { add ("removed " + std::to_string (connectionId)); }

        void XcontrolCommandReceived (int connectionId, const juce::uint8* line, int length, juce::uint8* reply,
                                      int capacity, int& replyLength) override
        {
            const std::string text (line, line + length);
            add (name + "line " + std::to_string (connectionId) + " " + std::to_string (length) + " "
                 + std::to_string (replyLength) + " " + std::to_string (capacity));

            if (answer)
                answer (text, reply, capacity, replyLength);
        }

        std::vector<std::string> getEvents() const
        {
            // Returns a copy, so the caller compares a fixed list while further events may still
            // be added.
            const std::lock_guard<std::mutex> sl (mutex);
            return events;
        }

        bool waitForEvents (size_t count) const
        {
            return waitUntil ([&] { return getEvents().size() >= count; });
        }

        // Not covered by the mutex: set it before a client sends a line. Left empty, the listener
        // records the line and leaves the reply untouched.
        Answer answer;

    private:
        void add (const std::string& event)
        {
            const std::lock_guard<std::mutex> sl (mutex);
            events.push_back (event);
        }

        const std::string name;
        mutable std::mutex mutex;
        std::vector<std::string> events;
    };

    // The text has to fit the reply buffer, as no capacity is passed in.
    void answerWith (const std::string& text, juce::uint8* reply, int& replyLength)
    {
        std::copy (text.begin(), text.end(), reply);
        replyLength = (int) text.size();
    }

    /** The service behind a server of the third-party control kind on 127.0.0.1 at a free port. */
    class Dravik3rdPartyControlServiceTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            port = XFreePort::pickFreeTcpPort();
            ASSERT_GT (port, 0);

            TCPServerSettings settings;
            settings.bindAddress = "127.0.0.1";

            bool ok = false;
            server = std::make_unique<XTCPServer> (port, 5, ok, settings);
            ASSERT_TRUE (ok);

            // Both listeners are in place before the server's thread starts, so the first
            // connection is already reported.
            service.XaddListener (&commands);
            server->XaddListener (&service);
            ASSERT_TRUE (server->startThread());
        }

        void TearDown() override
        {
            // The server's thread gets up to 5 seconds to end before the service is unregistered,
            // and the server is destroyed ahead of the service and the listener it reports to.
            server->XstopServer();
            server->stopThread (5000);
            server->XremoveListener (&service);
            server.reset();
        }

        XDravik3rdPartyControlService service;
        RecordingCommandListener commands;
        std::unique_ptr<XTCPServer> server;
        int port = 0;
    };
}

//==============================================================================
TEST (ConnectionIdPool, HandsOutReleasedIdsFirstThenTheLowestUnused)
{
    ConnectionIdPool pool;
    EXPECT_EQ (pool.takeNextId(), 1);
    EXPECT_EQ (pool.takeNextId(), 2);
    EXPECT_EQ (pool.takeNextId(), 3);

    pool.release (2);
    EXPECT_EQ (pool.takeNextId(), 2);

    // Released as 3 then 1, the ids come back as 1 then 3. The stray 7 does not turn up among
    // them, so the next new id is 4.
    pool.release (3);
    pool.release (1);
    pool.release (7);   // never handed out: ignored
    EXPECT_EQ (pool.takeNextId(), 1);
    EXPECT_EQ (pool.takeNextId(), 3);
    EXPECT_EQ (pool.takeNextId(), 4);
}

TEST_F (Dravik3rdPartyControlServiceTest, NumbersConnectionsOneTwoAndOneAgainAfterTheFirstCloses)
{
    auto first = std::make_unique<XLoopbackTcpClient> (port);
    ASSERT_TRUE (commands.waitForEvents (1));
    const XLoopbackTcpClient second (port);
    ASSERT_TRUE (commands.waitForEvents (2));

    auto* firstProcessor = server->getProcessors()[0];
    EXPECT_EQ (firstProcessor->XgetConnectionID(), 1);
    EXPECT_EQ (server->getProcessors()[1]->XgetConnectionID(), 2);

    first->close();
    ASSERT_TRUE (waitUntil ([&] { return firstProcessor->isClosed(); }));
    // Runs the server's periodic work by hand, so that the closed connection is removed and its 1
    // released before the third client connects; otherwise that client would be number 3.
    server->XnetworkTimerCallback();

    const XLoopbackTcpClient third (port);
    ASSERT_TRUE (commands.waitForEvents (4));
    EXPECT_EQ (commands.getEvents(), (std::vector<std::string> { "created 1", "created 2", "removed 1", "created 1" }));
    EXPECT_EQ (service.getNumConnections(), 2);
}

TEST_F (Dravik3rdPartyControlServiceTest, ALineReachesTheListenersAndTheFirstRegisteredAnswers)
{
    RecordingCommandListener later ("later ");
    later.answer = [] (const std::string&, juce::uint8* reply, int, int& replyLength) { answerWith ("NO\r", reply, replyLength); };
    commands.answer = [] (const std::string& line, juce::uint8* reply, int, int& replyLength)
    {
        answerWith (line == "GET\r" ? "OK\r" : "??\r", reply, replyLength);
    };
    service.XaddListener (&later);

    XLoopbackTcpClient client (port);
    // The leading carriage return ends an empty line, which is not passed on: the listeners see
    // one line, the four bytes of "GET\r".
    ASSERT_TRUE (client.send (textBytes ("\rGET\r")));
    EXPECT_EQ (asText (client.receive (3)), "OK\r");

    // The later one is called first, with nothing answered yet; capacity 1024 for both.
    const auto events = commands.getEvents();
    ASSERT_EQ (events.size(), 2u);
    // Length 4, then the 3 bytes of "NO\r" already answered by the other listener. This one is
    // called last and overwrites them, which is why the client reads "OK\r".
    EXPECT_EQ (events[1], "line 1 4 3 1024");
    EXPECT_EQ (later.getEvents(), (std::vector<std::string> { "created 1", "later line 1 4 0 1024" }));

    // The second listener is local to this test, so it is taken off the service before it goes out
    // of scope.
    service.XremoveListener (&later);
}

TEST_F (Dravik3rdPartyControlServiceTest, AnAnswerClaimedLargerThanTheBufferIsLoggedAndNotSent)
{
    commands.answer = [] (const std::string& line, juce::uint8* reply, int, int& replyLength)
    {
        // Claims one byte more than the reply buffer holds and writes nothing into it.
        if (line == "BIG\r")
            replyLength = XDravik3rdPartyControlService::replyCapacity + 1;
        else
            answerWith ("OK\r", reply, replyLength);
    };

    XLogCapture capture (1);
    XLoopbackTcpClient client (port);
    ASSERT_TRUE (client.send (textBytes ("BIG\r")));
    // Two events are the creation and the BIG line, so the second line is sent after the first has
    // reached the listener.
    ASSERT_TRUE (commands.waitForEvents (2));
    ASSERT_TRUE (client.send (textBytes ("SMALL\r")));

    // The first bytes to arrive answer the second line: nothing was written for the first.
    EXPECT_EQ (asText (client.receive (3)), "OK\r");
    EXPECT_TRUE (capture.hasMessage ("XDravik3rdPartyControlService::XtcpMessageHandler: reply message larger than provided buffer"));
}

TEST (Dravik3rdPartyControlService, AnswersFillTheReplyBlockAndGrowIt)
{
    XDravik3rdPartyControlService service;
    RecordingCommandListener listener;
    listener.answer = [] (const std::string&, juce::uint8* reply, int, int& replyLength)
    {
        std::fill (reply, reply + 1024, (juce::uint8) 0x5A);
        replyLength = 1024;
    };
    service.XaddListener (&listener);

    const juce::MemoryBlock line ("A\r", 2);
    // Starts at 10 bytes, so the handler has to enlarge the block to hold the 1024 bytes answered.
    juce::MemoryBlock reply (10, true);
    int replyLength = 10;
    juce::uint8 result = 0;

    service.XtcpMessageHandler (3, line, 2, reply, replyLength, result);
    EXPECT_EQ (replyLength, 1024);
    ASSERT_EQ (reply.getSize(), 1024u);
    EXPECT_EQ (reply[1023], (char) 0x5A);

    // No answer: nothing to send, whatever length came in.
    listener.answer = nullptr;
    replyLength = 1024;
    service.XtcpMessageHandler (3, line, 2, reply, replyLength, result);
    EXPECT_EQ (replyLength, 0);
}

TEST (Dravik3rdPartyControlService, IgnoresDuplicateAndUnknownConnectionsWithALogLine)
{
    XDravik3rdPartyControlService service;
    RecordingCommandListener listener;
    service.XaddListener (&listener);

    XTCPDravik3rdPartyControlProcessor processor (nullptr, nullptr);
    XTCPDravik3rdPartyControlProcessor stranger (nullptr, nullptr);
    // Set by hand to the number the service will give the other processor, so that the object
    // itself is what tells the two apart.
    stranger.XsetConnectionID (1);
    XLogCapture capture (1);

    service.XtcpConnectionCreatedHandler (&processor, 0);
    service.XtcpConnectionCreatedHandler (&processor, 0);
    EXPECT_TRUE (capture.hasMessage ("XDravik3rdPartyControlService::XtcpConnectionCreatedHandler: duplicate TCP connection detected. ignore this new one!"));

    // Another connection carrying the same number is not this service's: its removal leaves 1 in use.
    service.XtcpConnectionRemovedHandler (&stranger, 0);
    EXPECT_TRUE (capture.hasMessage ("XDravik3rdPartyControlService::XtcpConnectionRemovedHandler: unknown TCP connection. ignore it!"));
    EXPECT_EQ (service.getNumConnections(), 1);

    service.XtcpConnectionRemovedHandler (&processor, 0);
    EXPECT_EQ (service.getNumConnections(), 0);
    // One event of each kind: neither the duplicate nor the stranger was reported to the listener.
    EXPECT_EQ (listener.getEvents(), (std::vector<std::string> { "created 1", "removed 1" }));
}

TEST (Dravik3rdPartyControlService, AStopRightAfterTheStartEndsTheThread)
{
    // The stop comes before the new thread has run: it must hold all the same.
    for (int round = 0; round < 20; ++round)
    {
        // Each round takes a new service, because whether the stop overtakes the thread depends on
        // timing and one round may miss it.
        XDravik3rdPartyControlService service;
        service.startService();
        service.requestStop();
        EXPECT_TRUE (waitUntil ([&] { return ! service.isThreadRunning(); }, 2000)) << "round " << round;
    }
}
