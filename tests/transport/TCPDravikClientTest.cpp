/*
 * Checks the rack client, its connections and the table behind them against a fake device that
 * records the frames it gets and sends back prepared ones. Blocking calls return the reply length
 * or -1, while requests started without waiting tell a handler instead, from the poller or at once
 * on the caller's thread. Tests tick the network timer by hand, because idle closing and the block
 * after a failed connect are counted in ticks. Connect, silence, total and send limits are real
 * time, so those tests measure durations. Timings must be set before the connection they are meant
 * for is formed, and stopping the client ends what is still pending.
 */
#include "transport/XTCPDravikClient.h"
#include "transport/SocketPoller.h"
#include "transport/XTCPDravikClientConnection.h"

#include "foundation/XNetworkErrorLog.h"

#include "XFakeRackDevice.h"
#include "XLogCapture.h"
#include "XTransportTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
    using Bytes = XFakeRackDevice::Bytes;
    using XTransportTest::toHex;

    // Part of what identifies a connection: tests use a different id with the same address to get
    // a connection of its own.
    constexpr juce::uint64 deviceId = 0x0011223344AAull;
    const juce::String loopback ("127.0.0.1");

    std::string hex (const Bytes& bytes)
    {
        return toHex (bytes.data(), (int) bytes.size());
    }

    std::string hex (const juce::MemoryBlock& block, int length)
    {
        return toHex (block.getData(), length);
    }

    // Takes the left side by value and appends to that copy, so shared constants such as okMute
    // can be joined without being changed.
    Bytes operator+ (Bytes first, const Bytes& second)
    {
        first.insert (first.end(), second.begin(), second.end());
        return first;
    }

    // Copies the characters as they are and adds no framing, which is what tests need for noise,
    // for half frames and for frames that never end.
    Bytes text (const std::string& characters)
    {
        return { characters.begin(), characters.end() };
    }

    const Bytes getMute = XFakeRackDevice::frame ("Get", "/Dev/Mute:");
    const Bytes okMute = XFakeRackDevice::frame ("Ok", "/Dev/Mute:1");
    const Bytes keepAlive = XFakeRackDevice::frame ("KeepAlive");

    /** Records what a rack protocol listener is handed, from any thread. */
    class RecordingListener final : public XDravikProtocolListener
    {
    public:
        void XdravikMessageHandler (juce::uint64 id, const juce::String& address, int port,
                                    const juce::MemoryBlock& message, int length) override
        {
            {
                // The sender is stored before the log entry. Tests wait for the log's count and
                // then read the senders, so with the opposite order they could read one too few.
                const std::lock_guard<std::mutex> guard (mutex);
                senders.push_back (juce::String (id) + " " + address + ":" + juce::String (port));
            }

            log.add (hex (message, length));
        }

        std::vector<juce::String> getSenders() const
        {
            const std::lock_guard<std::mutex> guard (mutex);
            return senders;
        }

        /** Connections formed on the poller are announced from its threads, several at once. */
        void connectionFormed (juce::uint64 id, const juce::String& address, int port) override
        {
            // Runs before the mutex is taken, so the callback may use this listener's getters
            // without locking the mutex twice. The endpoint is not yet in the formed list at that
            // moment.
            if (onFormed != nullptr)
                onFormed();

            const std::lock_guard<std::mutex> guard (mutex);
            formed.add (juce::String (id) + " " + address + ":" + juce::String (port));
        }

        /** The endpoints of the connections formed, in order. */
        juce::StringArray getFormed() const
        {
            const std::lock_guard<std::mutex> guard (mutex);
            return formed;
        }

        XTransportTest::MessageLog log;

        /** Runs as a connection is announced, on the thread that formed it. */
        std::function<void()> onFormed;

    private:
        mutable std::mutex mutex;
        std::vector<juce::String> senders;
        juce::StringArray formed;
    };

    /** Frames the device received whose command word is the given one. */
    std::vector<size_t> framesWithWord (const XFakeRackDevice& device, const std::string& word)
    {
        // The closing space makes the whole word match: "Update " does not find a frame that
        // begins with "UpdateStr". Positions are returned instead of frames so that they can also
        // index the device's list of frame times.
        const auto start = "\x1B" + word + " ";
        const auto frames = device.getFrames();
        std::vector<size_t> found;

        // The size is compared first, because std::equal reads as many bytes from the frame as the
        // start has and would run past a shorter one.
        for (size_t i = 0; i < frames.size(); ++i)
            if (frames[i].size() >= start.size() && std::equal (start.begin(), start.end(), frames[i].begin()))
                found.push_back (i);

        return found;
    }

    /** A started client with a recording listener, stopped at the end. */
    class RackClientTest : public ::testing::Test
    {
    protected:
        // Called by each test itself and not from SetUp, since the mode and the periodic message
        // differ and timings have to be set before the first connection. An empty periodic message
        // goes to the client with length 0.
        void start (bool asynchronous, const Bytes& periodic = {})
        {
            ASSERT_TRUE (device.isListening());
            client.XaddListener (&listener);
            client.XstartClient (asynchronous, periodic.data(), (int) periodic.size());
        }

        // Some tests have stopped the client already, so this may be the second stop. The listener
        // is removed only after it, when the client no longer runs.
        void TearDown() override
        {
            client.XstopClient();
            client.XremoveListener (&listener);
        }

        // A negative port means the fixture's own device; tests with a second peer pass its port.
        // The result is the length of the reply or -1.
        int request (const Bytes& bytes, juce::MemoryBlock& reply, int& replyLength, int port = -1)
        {
            return client.XsendMessageAndGetReply (deviceId, loopback, port < 0 ? device.getPort() : port,
                                                   bytes.data(), (int) bytes.size(), reply, replyLength);
        }

        bool send (const Bytes& bytes, bool closeWhenIdle = false)
        {
            return client.XsendMessage (deviceId, loopback, device.getPort(), closeWhenIdle,
                                        bytes.data(), (int) bytes.size());
        }

        bool hasConnection()
        {
            return client.XhasConnection (deviceId, loopback, device.getPort());
        }

        // Returns 0 when there is no active connection. Two connections to one endpoint differ in
        // their serial, which is how tests tell reuse from reconnecting.
        juce::uint64 serial()
        {
            return client.getConnectionSerial (deviceId, loopback, device.getPort());
        }

        /** A request answered "Ok" that goes only on the connection of that serial. */
        int requestOn (juce::uint64 connection)
        {
            juce::MemoryBlock reply;
            int replyLength = 0;
            return client.XsendMessageAndGetReply (deviceId, loopback, device.getPort(), getMute.data(),
                                                   (int) getMute.size(), reply, replyLength,
                                                   XTCPDravikClient::XreplyTimeoutMilliseconds, 0, nullptr, connection);
        }

        /** The device drops every connection; the client finds it out at its next request,
            which fails, and retires the connection at the tick after. */
        void dropConnections()
        {
            device.closeConnections (false);
            juce::MemoryBlock reply;
            int replyLength = 0;
            request (getMute, reply, replyLength);
            tick();
        }

        // The ticks follow one another without a pause. Limits counted in ticks can thus be
        // reached at once, while limits in milliseconds hardly move.
        void tick (int count = 1)
        {
            for (int i = 0; i < count; ++i)
                client.XnetworkTimerCallback();
        }

        // The device is declared first and so destroyed last. The listener goes before the client,
        // which is why TearDown has to take it off.
        XFakeRackDevice device;
        XTCPDravikClient client;
        RecordingListener listener;
    };
}

//==============================================================================
TEST_F (RackClientTest, PushedFramesReachTheListenersWholeAndInOrder)
{
    // Starts in the mode where the device may push frames at will. The subscribing send forms the
    // connection, and the wait for its frame makes sure the device has somebody to push to.
    start (true);
    ASSERT_TRUE (send (XFakeRackDevice::frame ("Subscribe", "/Dev/Mute:")));
    ASSERT_TRUE (device.waitForFrames (1));

    const auto first = XFakeRackDevice::frame ("Update", "/Dev/Mute:1");
    const auto second = XFakeRackDevice::frame ("UpdateStr", "/Dev/Name:Hall");
    // The two bytes before the first ESC belong to no frame and must vanish. The two frames arrive
    // in one piece and must still come out as two messages, each with its own sender entry.
    ASSERT_TRUE (device.sendToAll (text ("xy") + first + second)) << "noise, then two frames in one write";

    ASSERT_TRUE (listener.log.waitForCount (2));
    EXPECT_EQ (listener.log.get(), (std::vector<std::string> { hex (first), hex (second) }));

    const auto expectedSender = juce::String (deviceId) + " 127.0.0.1:" + juce::String (device.getPort());
    EXPECT_EQ (listener.getSenders(), (std::vector<juce::String> { expectedSender, expectedSender }));
}

TEST_F (RackClientTest, LongFramesAndFramesBehindFullBuffersArriveWhole)
{
    start (true);
    ASSERT_TRUE (send (XFakeRackDevice::frame ("Subscribe", "/Dev/Mute:")));
    ASSERT_TRUE (device.waitForAccepted (1));

    // 1023 bytes of noise put the ESC on the last byte of a full 1024-byte read.
    const auto behindNoise = XFakeRackDevice::frame ("Update", "/Dev/Mute:0");
    ASSERT_TRUE (device.sendToAll (Bytes (1023, 'x') + behindNoise));
    ASSERT_TRUE (listener.log.waitForCount (1));
    EXPECT_EQ (listener.log.get()[0], hex (behindNoise)) << "a frame starting at the end of a full buffer";

    // The 5000 characters of the name alone need at least five reads of 1024 bytes, so the pieces
    // have to be collected across reads before the listener is told.
    const auto longFrame = XFakeRackDevice::frame ("UpdateStr", "/Dev/Name:" + juce::String::repeatedString ("n", 5000));
    ASSERT_TRUE (device.sendToAll (longFrame));
    ASSERT_TRUE (listener.log.waitForCount (2));
    EXPECT_EQ (listener.log.get()[1], hex (longFrame)) << "longer than the 1024-byte buffer";
}

// With the limit cut to 400 ms, gaps of 100 ms keep a begun frame alive and a gap of 700 ms
// discards it. The late "Mute:1" has no ESC of its own and is dropped as noise, so the log ends
// with exactly two frames. The first check pins the default, which the shorter limit would
// otherwise hide.
TEST_F (RackClientTest, APushedFrameWaitsForItsRestUntilTheSilenceLimit)
{
    EXPECT_EQ (XTCPDravikClientConnection::Timing().frameSilenceLimit, 55000) << "the system's limit";

    XTCPDravikClientConnection::Timing timing;
    timing.frameSilenceLimit = 400;
    client.setConnectionTiming (timing);
    start (true);
    ASSERT_TRUE (send (XFakeRackDevice::frame ("Subscribe", "/Dev/Mute:")));
    ASSERT_TRUE (device.waitForAccepted (1));

    // TCP splits frames on real networks: pieces 100 ms apart make one frame.
    const auto split = XFakeRackDevice::frame ("Update", "/Dev/Mute:1");
    ASSERT_TRUE (device.sendToAll (Bytes (split.begin(), split.begin() + 5)));
    juce::Thread::sleep (100);
    ASSERT_TRUE (device.sendToAll (Bytes (split.begin() + 5, split.begin() + 9)));
    juce::Thread::sleep (100);
    ASSERT_TRUE (device.sendToAll (Bytes (split.begin() + 9, split.end())));

    ASSERT_TRUE (listener.log.waitForCount (1));
    EXPECT_EQ (listener.log.get()[0], hex (split));

    // A rest that comes after the silence limit finds nothing held.
    ASSERT_TRUE (device.sendToAll (text ("\x1B" "Update /Dev/")));
    juce::Thread::sleep (700);
    ASSERT_TRUE (device.sendToAll (text ("Mute:1\r")));

    const auto later = XFakeRackDevice::frame ("Update", "/Dev/Mute:0");
    ASSERT_TRUE (device.sendToAll (later));

    ASSERT_TRUE (listener.log.waitForCount (2));
    // Leaves time for an unwanted third message to arrive; without it the exact comparison could
    // pass too early.
    juce::Thread::sleep (100);
    EXPECT_EQ (listener.log.get(), (std::vector<std::string> { hex (split), hex (later) }));
}

//==============================================================================
TEST_F (RackClientTest, ARequestTakesTheNextFrameAsItsReply)
{
    start (false);
    device.queueReply (okMute);

    // A block of 4 bytes and a length of -7 are wrong on purpose: the call has to enlarge the one
    // and overwrite the other.
    juce::MemoryBlock reply (4);
    int replyLength = -7;
    EXPECT_EQ (request (getMute, reply, replyLength), (int) okMute.size());
    EXPECT_EQ (replyLength, (int) okMute.size());
    EXPECT_EQ (hex (reply, replyLength), hex (okMute)) << "the reply block grows to the frame";
    EXPECT_EQ (device.getFrames(), std::vector<Bytes> { getMute });
    EXPECT_EQ (listener.log.size(), 0u) << "replies to requests are not forwarded";
}

// The first answer carries okMute and a stray Ok frame in one write. The first request takes
// okMute, and the stray stays behind in the client. The second request must return the Hall frame,
// which comes after it was sent, and not the stray, although that too is a valid Ok frame.
TEST_F (RackClientTest, AFrameHeldFromBeforeARequestIsNotItsReply)
{
    start (false);
    const auto stray = XFakeRackDevice::frame ("Ok", "/Dev/Flash:1");
    const auto second = XFakeRackDevice::frame ("Ok", "/Dev/Name:Hall");
    device.queueReply (okMute + stray);
    device.queueReply (second);

    juce::MemoryBlock reply;
    int replyLength = 0;
    ASSERT_EQ (request (getMute, reply, replyLength), (int) okMute.size());
    EXPECT_EQ (hex (reply, replyLength), hex (okMute));

    ASSERT_EQ (request (XFakeRackDevice::frame ("GetStr", "/Dev/Name:"), reply, replyLength), (int) second.size());
    EXPECT_EQ (hex (reply, replyLength), hex (second)) << "the frame that came with the first reply was taken";
    EXPECT_TRUE (device.waitForFrames (2));
    // Gives a repeated request time to show up before the device's frames are counted.
    juce::Thread::sleep (50);
    EXPECT_EQ (device.getFrames().size(), 2u);
}

// The refusal comes after the connection has been formed: the device counts one accept but
// receives no byte. A caller who needs replies therefore has to start the client in the other
// mode.
TEST_F (RackClientTest, ARequestOnAnAsynchronousConnectionIsRefused)
{
    start (true);
    XLogCapture capture (1);

    juce::MemoryBlock reply;
    int replyLength = 0;
    EXPECT_EQ (request (getMute, reply, replyLength), -1);
    EXPECT_TRUE (capture.hasMessage ("XTCPDravikClientConnection->XsendMessageAndGetReply: Trying to send message and "
                                     "get reply on an async connection. This operation is NOT supported. Abort send!"));

    ASSERT_TRUE (device.waitForAccepted (1));
    juce::Thread::sleep (100);
    EXPECT_TRUE (device.getReceivedBytes().empty());
}

//==============================================================================
TEST (RackClientBusyReply, SendsOnceMoreAfterTheDelayOnlyForTheBusyError)
{
    struct Case
    {
        const char* name;
        std::vector<Bytes> replies;
        // How often the device must have been asked: 2 where the busy error leads to a second try,
        // 1 elsewhere.
        size_t expectedRequests;
        // Index into replies of the answer the call must return, so 1 means that the second answer
        // is the result.
        size_t finalReply;
    };

    const auto busy = XFakeRackDevice::frame ("Error", "/Int/Error:10");
    // The busy error is an Error frame whose first target is /Int/Error with the value 10, with or
    // without a message id in front. The values 100 and 1 guard against comparing only part of the
    // number. The same pair in second place or in an Ok frame does not count. There is one retry
    // at most, so a second busy answer goes back to the caller as it is.
    const Case cases[] = {
        { "busy, then ok",              { busy, okMute },                                                     2, 1 },
        { "busy with a message id",     { XFakeRackDevice::frame ("Error", "<7>/Int/Error:10;/Dev/Mute:1"), okMute }, 2, 1 },
        { "busy twice: the second is returned", { busy, busy },                                               2, 1 },
        { "value 100",                  { XFakeRackDevice::frame ("Error", "/Int/Error:100") },               1, 0 },
        { "value 1",                    { XFakeRackDevice::frame ("Error", "/Int/Error:1") },                 1, 0 },
        { "empty value",                { XFakeRackDevice::frame ("Error", "/Int/Error:") },                  1, 0 },
        { "another target first",       { XFakeRackDevice::frame ("Error", "/Int/TcpTest:10;/Int/Error:10") }, 1, 0 },
        { "Ok carrying the busy value", { XFakeRackDevice::frame ("Ok", "/Int/Error:10") },                   1, 0 },
    };

    for (const auto& c : cases)
    {
        XFakeRackDevice device;
        ASSERT_TRUE (device.isListening()) << c.name;

        for (const auto& reply : c.replies)
            device.queueReply (reply);

        XTCPDravikClient client;
        // Keeps the test short; the elapsed time below must be at least these 60 ms when a retry
        // took place.
        client.setBusyRetryDelay (60);
        client.XstartClient (false, nullptr, 0);
        XLogCapture capture (1);

        juce::MemoryBlock reply;
        int replyLength = 0;
        const auto started = juce::Time::getMillisecondCounterHiRes();
        const int result = client.XsendMessageAndGetReply (deviceId, loopback, device.getPort(), getMute.data(),
                                                           (int) getMute.size(), reply, replyLength);
        const auto elapsed = juce::Time::getMillisecondCounterHiRes() - started;

        EXPECT_EQ (result, (int) c.replies[c.finalReply].size()) << c.name;
        EXPECT_EQ (hex (reply, replyLength), hex (c.replies[c.finalReply])) << c.name;

        // The device records every request before it answers it, and the call returned after the last answer.
        EXPECT_EQ (device.getFrames(), std::vector<Bytes> (c.expectedRequests, getMute)) << c.name;

        const bool busyExpected = c.expectedRequests == 2;
        // Compared in both directions: the line must be there for the busy cases and must be
        // missing for the others.
        EXPECT_EQ (capture.hasMessage ("XTCPDravikClient->XsendMessageAndGetReply: Detect device busy and temperory "
                                       "not accepting command. IP:127.0.0.1:" + juce::String (device.getPort())),
                   busyExpected) << c.name;

        if (busyExpected)
        {
            EXPECT_GE (elapsed, 60.0) << c.name;
        }

        client.XstopClient();
    }
}

//==============================================================================
TEST_F (RackClientTest, AFailedConnectBlocksTheEndpointFor30TicksWithoutReconnecting)
{
    // The port first refuses and later listens under the same number, so after the first failure
    // only the client's own block can make a request fail. Requests after ticks 1 to 29 must fail
    // without a connect, and the one after tick 30 connects and gets its answer.
    XRefusingTcpPort refusing;
    ASSERT_GT (refusing.getPort(), 0);
    const int port = refusing.getPort();
    start (false);

    juce::MemoryBlock reply;
    // Starts at 5 so that the check for 0 shows that a failed request resets the length.
    int replyLength = 5;

    {
        XLogCapture capture (1);
        EXPECT_EQ (request (getMute, reply, replyLength, port), -1);
        EXPECT_EQ (replyLength, 0);
        EXPECT_TRUE (capture.hasMessage ("XTCPDravikClientConnection->XTCPDravikClientConnection: Cannot form "
                                         "connection to remore host 127.0.0.1:" + juce::String (port)));
        EXPECT_TRUE (capture.hasMessage ("XTCPDravikClient->XsendMessageAndGetReply: Failed to get connection to IP :"
                                         "127.0.0.1:" + juce::String (port)));
    }

    // From now on the port would accept: only the block keeps the client away.
    refusing.release();
    XFakeRackDevice reopened (port);
    ASSERT_TRUE (reopened.isListening());

    for (int ticks = 1; ticks <= 29; ++ticks)
    {
        tick();
        XLogCapture capture (1);
        const auto started = juce::Time::getMillisecondCounterHiRes();

        EXPECT_EQ (request (getMute, reply, replyLength, port), -1) << "after tick " << ticks;
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 500.0) << "after tick " << ticks;
        // The whole list is compared: a real connect attempt that failed would add its own "Cannot
        // form" line, so a single line shows that none was made.
        EXPECT_EQ (capture.getMessages(), juce::StringArray ("XTCPDravikClient->XsendMessageAndGetReply: Failed to get "
                                                             "connection to IP :127.0.0.1:" + juce::String (port)))
            << "after tick " << ticks;
    }

    EXPECT_EQ (reopened.getAcceptedCount(), 0);

    tick();
    reopened.queueReply (okMute);
    EXPECT_EQ (request (getMute, reply, replyLength, port), (int) okMute.size()) << "tried again after tick 30";
    EXPECT_EQ (reopened.getAcceptedCount(), 1);
}

// The constructor connects by itself, and when the port refuses, the object still exists but is
// inactive. Each way in then has to end with a failure and its own log line: the thread stops, the
// send returns false and the request returns -1.
TEST (RackClientConnection, AConnectionWithoutSocketRefusesEverything)
{
    XRefusingTcpPort refusing;
    ASSERT_GT (refusing.getPort(), 0);
    XLogCapture capture (1);

    XTCPDravikClientConnection connection (deviceId, loopback, refusing.getPort(), false, nullptr, 0);
    EXPECT_FALSE (connection.XisActive());

    ASSERT_TRUE (connection.startThread());
    EXPECT_TRUE (XTransportTest::waitUntil ([&] { return ! connection.isThreadRunning(); }));
    EXPECT_TRUE (capture.hasMessage ("XTCPDravikClientConnection->run: Not able to run background processing Thread "
                                     "on TCP port " + juce::String (refusing.getPort())));

    EXPECT_FALSE (connection.XsendMessage (getMute.data(), (int) getMute.size()));
    EXPECT_TRUE (capture.hasMessage ("XTCPDravikClientConnection->XsendMessage: Connective already inactive. "
                                     "Waiting for cleanup"));

    juce::MemoryBlock reply;
    int replyLength = 0;
    EXPECT_EQ (connection.XsendMessageAndGetReply (getMute.data(), (int) getMute.size(), reply, replyLength, 100), -1);
    EXPECT_TRUE (capture.hasMessage ("XTCPDravikClientConnection->XsendMessageAndGetReply: Connection already "
                                     "inactive. Waiting for cleanup"));
}

// The limit is 300 ms of silence, checked from 280 to allow for timer inaccuracy. After the
// time-out the connection is inactive and its socket closed, so an answer that comes late can no
// longer be taken for the reply to another request.
TEST (RackClientConnection, ASilentDeviceEndsTheRequestAfterTheSilenceTimeOut)
{
    XFakeRackDevice device;
    ASSERT_TRUE (device.isListening());
    XTCPDravikClientConnection connection (deviceId, loopback, device.getPort(), false, nullptr, 0);
    ASSERT_TRUE (connection.XisActive());

    XLogCapture capture (1);
    juce::MemoryBlock reply;
    int replyLength = 0;
    const auto started = juce::Time::getMillisecondCounterHiRes();

    EXPECT_EQ (connection.XsendMessageAndGetReply (getMute.data(), (int) getMute.size(), reply, replyLength, 300), -1);
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - started, 280.0);
    EXPECT_TRUE (capture.hasMessage ("XTCPDravikClientConnection->XsendMessageAndGetReply: Timeout on Read. Abort Read!"));
    EXPECT_FALSE (connection.XisActive());
    EXPECT_TRUE (device.waitForOpenCount (0)) << "the socket is closed at once";
    EXPECT_EQ (device.getFrames(), std::vector<Bytes> { getMute });
}

//==============================================================================
TEST_F (RackClientTest, AnIdleConnectionClosesOnTheThirdTickAfterItsLastSend)
{
    // Idleness is counted from the last send. Two ticks, a send and two more ticks leave the
    // connection open although four have passed, because only two of them came after the send. The
    // next tick is the third and closes it.
    start (false);
    ASSERT_TRUE (send (getMute, true));
    ASSERT_TRUE (device.waitForAccepted (1));

    tick (2);
    EXPECT_TRUE (hasConnection());
    ASSERT_TRUE (send (getMute, true)) << "a send makes it young again";

    tick (2);
    EXPECT_TRUE (hasConnection());
    EXPECT_EQ (device.getOpenCount(), 1);

    tick();
    EXPECT_FALSE (hasConnection());
    EXPECT_TRUE (device.waitForOpenCount (0));
    EXPECT_EQ (device.getAcceptedCount(), 1);
}

// Twenty ticks are far more than the three that close an idle connection, so only the false passed
// to send keeps this one open.
TEST_F (RackClientTest, AConnectionKeptOpenIgnoresIdleness)
{
    start (false);
    ASSERT_TRUE (send (getMute, false));
    ASSERT_TRUE (device.waitForAccepted (1));
    tick (20);
    EXPECT_TRUE (hasConnection());
    EXPECT_EQ (device.getOpenCount(), 1);
}

// The second connection has another device id and stays lent out during the first tick, so it
// survives while the returned one goes, even though that was asked to stay open. After the release
// the next tick takes it as well.
TEST_F (RackClientTest, IdleTimeoutMinusOneRetiresEveryUnusedConnectionAtTheNextTick)
{
    XFakeRackDevice second;
    client.XsetIdleTimeout (-1);
    start (false);

    bool created = false;
    auto* inUse = client.xgetConnection (deviceId + 1, loopback, second.getPort(), false, true, created);
    ASSERT_NE (inUse, nullptr);
    EXPECT_TRUE (created);
    ASSERT_TRUE (send (getMute, false));
    ASSERT_TRUE (device.waitForAccepted (1));
    ASSERT_TRUE (second.waitForAccepted (1));

    tick();
    EXPECT_FALSE (hasConnection()) << "unused";
    EXPECT_TRUE (client.XhasConnection (deviceId + 1, loopback, second.getPort())) << "still lent out";

    client.XreleaseConnection (inUse);
    tick();
    EXPECT_FALSE (client.XhasConnection (deviceId + 1, loopback, second.getPort()));
    EXPECT_TRUE (device.waitForOpenCount (0));
    EXPECT_TRUE (second.waitForOpenCount (0));
}

// Deactivating only marks the connection: it is still listed, its socket stays open and it is not
// lent any more. Until the tick removes it, sends fail and do not reconnect, because the old entry
// still holds the endpoint.
TEST_F (RackClientTest, ADeactivatedConnectionKeepsItsSocketUntilTheTickRetiresIt)
{
    start (false);
    ASSERT_TRUE (send (getMute, false));
    ASSERT_TRUE (device.waitForAccepted (1));

    client.XdeactivateConnection (deviceId, loopback, device.getPort());
    EXPECT_TRUE (hasConnection());

    XLogCapture capture (1);
    EXPECT_FALSE (send (getMute)) << "an inactive connection is not lent out";
    EXPECT_TRUE (capture.hasMessage ("XTCPDravikClient->XsendMessage: Failed to get connection! Aborted!"));
    juce::Thread::sleep (50);
    EXPECT_EQ (device.getOpenCount(), 1);

    tick();
    EXPECT_FALSE (hasConnection());
    EXPECT_TRUE (device.waitForOpenCount (0));

    ASSERT_TRUE (send (getMute)) << "the next send forms a new connection";
    EXPECT_TRUE (device.waitForAccepted (2));
}

// The serial is 0 without a connection, stays the same while a connection is reused, and changes
// after a reconnect. The list of formed endpoints grows only when a connection is formed, so it
// has one entry after two requests and two after the drop.
TEST_F (RackClientTest, EveryConnectionFormedIsAnnouncedBeforeItIsUsedAndNumberedApartFromTheOneBefore)
{
    start (false);
    std::vector<size_t> receivedWhenFormed;
    // Notes how many bytes the device had received when the connection was announced. A single 0
    // proves that a listener hears of a connection before the first request goes out on it.
    listener.onFormed = [&] { receivedWhenFormed.push_back (device.getReceivedBytes().size()); };
    EXPECT_EQ (serial(), 0u) << "no connection yet";

    juce::MemoryBlock reply;
    int replyLength = 0;
    device.setStandingReply ("Get", okMute);
    ASSERT_GT (request (getMute, reply, replyLength), 0);
    const auto first = serial();
    const auto endpoint = juce::String (deviceId) + " 127.0.0.1:" + juce::String (device.getPort());
    EXPECT_NE (first, 0u);
    EXPECT_EQ (listener.getFormed(), juce::StringArray (endpoint));
    EXPECT_EQ (receivedWhenFormed, std::vector<size_t> { 0 }) << "announced before the request went out";

    ASSERT_GT (request (getMute, reply, replyLength), 0);
    EXPECT_EQ (serial(), first) << "the same connection serves the next request";
    EXPECT_EQ (listener.getFormed().size(), 1);

    // The device drops the connection, as one that restarts: the next one is another.
    dropConnections();
    EXPECT_EQ (serial(), 0u) << "no active connection after the drop";
    ASSERT_GT (request (getMute, reply, replyLength), 0);
    EXPECT_EQ (listener.getFormed(), juce::StringArray (endpoint, endpoint));
    EXPECT_NE (serial(), 0u);
    EXPECT_NE (serial(), first);
}

// A request with a serial goes out only if the endpoint's current connection has that serial.
// Neither a wrong serial nor a lost connection makes the client reconnect, so the accept count
// stays at 1 and the device gets no further frame.
TEST_F (RackClientTest, ARequestBoundToAConnectionGoesOnItAloneAndFormsNone)
{
    start (false);
    device.setStandingReply ("Get", okMute);
    juce::MemoryBlock reply;
    int replyLength = 0;
    ASSERT_GT (request (getMute, reply, replyLength), 0);
    const auto first = serial();

    EXPECT_GT (requestOn (first), 0);
    EXPECT_EQ (requestOn (first + 1), -1) << "another serial: not sent";
    EXPECT_EQ (device.getFrames().size(), 2u);

    dropConnections();
    // Counted after the drop, because dropConnections sends a request of its own.
    const auto framesBefore = device.getFrames().size();
    EXPECT_EQ (requestOn (first), -1) << "the connection is gone";
    EXPECT_EQ (device.getAcceptedCount(), 1) << "a bound request formed a connection";
    EXPECT_EQ (device.getFrames().size(), framesBefore);
    EXPECT_FALSE (hasConnection());
}

//==============================================================================
TEST_F (RackClientTest, TheKeepAliveGoesOutAtOnceAndThenOncePerPeriod)
{
    // The default period is pinned first, then shortened to 300 ms so that two keep-alives arrive
    // quickly. The startup message goes out once, so among three frames at least two are
    // keep-alives, and the distance between the first two is the period.
    EXPECT_EQ (XTCPDravikClientConnection::Timing().keepAlivePeriod, 5000) << "the system's period";

    XTCPDravikClientConnection::Timing timing;
    timing.keepAlivePeriod = 300;
    client.setConnectionTiming (timing);
    start (true, keepAlive);
    ASSERT_TRUE (client.XsendStartupMessage (deviceId, loopback, device.getPort(), getMute.data(), (int) getMute.size()));

    ASSERT_TRUE (device.waitForFrames (3));
    const auto keepAlives = framesWithWord (device, "KeepAlive");
    ASSERT_GE (keepAlives.size(), 2u);

    const auto times = device.getFrameTimes();
    const auto period = times[keepAlives[1]] - times[keepAlives[0]];
    // Stamped as the fake reads them: a late read of the first shortens the period seen.
    EXPECT_GE (period, 200.0);
    EXPECT_LE (period, 700.0);
    EXPECT_EQ (device.getFrames()[keepAlives[0]], keepAlive);
}

// Here nobody waits for the keep-alive's answer, so it goes to the listeners, even in the mode
// where a request's own reply is kept from them. The standing reply is set before the start
// because the first keep-alive goes out soon after connecting.
TEST_F (RackClientTest, TheReplyToASynchronousKeepAliveReachesTheListeners)
{
    device.setStandingReply ("KeepAlive", okMute);
    start (false, keepAlive);
    ASSERT_TRUE (send (getMute));

    ASSERT_TRUE (listener.log.waitForCount (1));
    EXPECT_EQ (listener.log.get()[0], hex (okMute));
    EXPECT_EQ (framesWithWord (device, "KeepAlive").size(), 1u);
}

//==============================================================================
TEST_F (RackClientTest, ALargeSendGoesOutWholeAndOnceToAPeerThatReadsInSmallPieces)
{
    // The reader takes 4096 bytes at a time, so the client cannot hand over the whole message in
    // one go and has to continue from where a partial write ended. Lost, doubled or swapped pieces
    // would show in the comparison at the end.
    XFakeRackDevice slowReader (0, 4096);
    ASSERT_TRUE (slowReader.isListening());
    slowReader.setReadPieceSize (4096);
    slowReader.queueReply (okMute);
    start (false);

    // A reply first, so that the socket has been read from before the large write.
    juce::MemoryBlock reply;
    int replyLength = 0;
    ASSERT_EQ (request (getMute, reply, replyLength, slowReader.getPort()), (int) okMute.size());

    // Far beyond what the kernel buffers of both sides hold at once.
    Bytes body (2 * 1024 * 1024);

    // Gives 'a', 'h', 'o' and so on, repeating every 26 bytes, and moves on by one letter after
    // every 4093 bytes. A lost or doubled piece of 4096 bytes therefore does not line up with the
    // bytes expected. Only letters occur, so the body holds neither an ESC nor a carriage return.
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = (juce::uint8) ('a' + (i * 7 + i / 4093) % 26);

    const auto large = text ("\x1B" "UploadFile /CPU/File/Upload:") + body + text ("\r");
    EXPECT_TRUE (client.XsendMessage (deviceId, loopback, slowReader.getPort(), false, large.data(), (int) large.size()));

    ASSERT_TRUE (slowReader.waitForReceivedBytes (getMute.size() + large.size(), 30000));
    // A piece sent twice could still be on its way; the pause lets it arrive before the exact size
    // is checked.
    juce::Thread::sleep (100);
    const auto received = slowReader.getReceivedBytes();
    ASSERT_EQ (received.size(), getMute.size() + large.size());
    EXPECT_TRUE (std::equal (large.begin(), large.end(), received.begin() + (std::ptrdiff_t) getMute.size()))
        << "every byte once, in order";
}

// The answer begins with ESC and goes on for 4096 bytes more than the limit without an end.
// Without a limit the client would go on collecting for as long as the device sends. It must give
// up, log the limit and close the socket, and the tick then removes the entry.
TEST_F (RackClientTest, AFrameBeyondTheBufferLimitDropsTheConnection)
{
    start (false);
    device.queueReply (Bytes { 0x1B } + Bytes ((size_t) XTCPDravikClientConnection::XmaximumFrameBytes + 4096, 'A'));
    XLogCapture capture (1);

    juce::MemoryBlock reply;
    int replyLength = 0;
    EXPECT_EQ (request (getMute, reply, replyLength), -1);
    EXPECT_TRUE (capture.hasMessage ("XTCPDravikClientConnection::xreadNextStartStopFramingMessage: Frame longer than "
                                     "8388608 bytes from 127.0.0.1:" + juce::String (device.getPort())
                                     + ". Dropping the connection."));
    EXPECT_TRUE (device.waitForOpenCount (0));

    tick();
    EXPECT_FALSE (hasConnection());
}

TEST_F (RackClientTest, FailedWritesInactivateTheConnectionAndLogNoFrameBytes)
{
    start (false);
    const auto password = XFakeRackDevice::frame ("SetStr", juce::String ("/Dev/Password:hunter2") + juce::String::charToString (0));
    ASSERT_TRUE (send (password));
    ASSERT_TRUE (device.waitForFrames (1));

    device.closeConnections (true);
    // Lets the reset reach the client's socket; a write made before that could still succeed, and
    // no retry would be logged.
    juce::Thread::sleep (50);

    XLogCapture capture (4);
    EXPECT_FALSE (send (password));

    const auto messages = capture.getMessages();
    // The system's error text follows this prefix and is not fixed, so each line is matched by its
    // beginning and by its retry count at the end. The count runs down from 2 to 0, which makes
    // three lines.
    const auto prefix = "XTCPDravikClientConnection->XsendMessage: Error writing TCP message to " + juce::String (deviceId)
                        + "@127.0.0.1:" + juce::String (device.getPort()) + " : error =";

    for (const juce::String retry : { ". Retry 2...", ". Retry 1...", ". Retry 0..." })
        EXPECT_TRUE (std::any_of (messages.begin(), messages.end(), [&] (const juce::String& m)
                                  { return m.startsWith (prefix) && m.endsWith (retry); })) << retry;

    EXPECT_TRUE (capture.hasMessage ("XTCPDravikClientConnection->XsendMessage: All retry failed writing TCP message to "
                                     "127.0.0.1:" + juce::String (device.getPort()) + ". Inactivating the connection."));
    // Looks through every captured line, since the frame that failed carries a password and an
    // error line must not repeat its content.
    EXPECT_FALSE (messages.joinIntoString ("\n").contains ("hunter2"));

    tick();
    EXPECT_FALSE (hasConnection()) << "retired at the next tick";
}

//==============================================================================
TEST_F (RackClientTest, TheStartupMessageGoesOnlyOnANewConnection)
{
    // Two calls with the same message must leave one frame at the device. The second still returns
    // true, because an existing connection counts as success. False is left for the case where no
    // connection could be had.
    start (false);
    const auto subscribe = XFakeRackDevice::frame ("Subscribe", "/Dev/Mute:");

    EXPECT_TRUE (client.XsendStartupMessage (deviceId, loopback, device.getPort(), subscribe.data(), (int) subscribe.size()));
    EXPECT_TRUE (client.XsendStartupMessage (deviceId, loopback, device.getPort(), subscribe.data(), (int) subscribe.size()))
        << "the connection exists: nothing to send";

    ASSERT_TRUE (device.waitForFrames (1));
    juce::Thread::sleep (100);
    EXPECT_EQ (device.getFrames(), std::vector<Bytes> { subscribe });

    XRefusingTcpPort refusing;
    XLogCapture capture (1);
    EXPECT_FALSE (client.XsendStartupMessage (deviceId, loopback, refusing.getPort(), subscribe.data(), (int) subscribe.size()));
    EXPECT_TRUE (capture.hasMessage ("XTCPDravikClient->XsendStartupMessage: Failed to get connection! Aborted!"));
}

// Goes through the whole life of one client: before the start nothing is connected, the start
// allows it, and the stop closes the sockets and refuses again. The accept count of 1 at the end
// shows that the refused send did not even try to connect.
TEST (RackClientLife, NothingIsFormedBeforeTheStartOrAfterTheStop)
{
    XFakeRackDevice device;
    XFakeRackDevice other;
    XTCPDravikClient client;

    {
        XLogCapture capture (2);
        juce::MemoryBlock reply;
        // Set to 3 so that the following check for 0 shows that the length is reset even though
        // the client is not running.
        int replyLength = 3;
        EXPECT_EQ (client.XsendMessageAndGetReply (deviceId, loopback, device.getPort(), getMute.data(),
                                                   (int) getMute.size(), reply, replyLength), -1);
        EXPECT_EQ (replyLength, 0);
        EXPECT_TRUE (capture.hasMessage ("XTCPDravikClient->xgetConnection: TCP client service NOT running or exiting!"));
        EXPECT_FALSE (client.XsendMessage (deviceId, loopback, device.getPort(), false, getMute.data(), (int) getMute.size()));
        EXPECT_EQ (device.getAcceptedCount(), 0);
    }

    client.XstartClient (true, keepAlive.data(), (int) keepAlive.size());
    ASSERT_TRUE (client.XsendMessage (deviceId, loopback, device.getPort(), false, getMute.data(), (int) getMute.size()));
    // Same device id but another port: this is a second connection, and the stop has to close
    // both.
    ASSERT_TRUE (client.XsendMessage (deviceId, loopback, other.getPort(), true, getMute.data(), (int) getMute.size()));
    EXPECT_TRUE (client.XhasConnection (deviceId, loopback, other.getPort()));

    client.XstopClient();
    EXPECT_FALSE (client.XhasConnection (deviceId, loopback, device.getPort()));
    EXPECT_TRUE (device.waitForOpenCount (0));
    EXPECT_TRUE (other.waitForOpenCount (0));

    EXPECT_FALSE (client.XsendMessage (deviceId, loopback, device.getPort(), false, getMute.data(), (int) getMute.size()));
    EXPECT_EQ (device.getAcceptedCount(), 1);
}

//==============================================================================
namespace
{
    double millisecondsSince (double start)
    {
        return juce::Time::getMillisecondCounterHiRes() - start;
    }

    /** Runs a call on a thread of its own and keeps its result. */
    template <typename Result>
    class Background
    {
    public:
        explicit Background (std::function<Result()> call)
            : thread ([this, call] { result = call(); done = true; }) {}

        // Destroying a std::thread that is still joinable ends the process, so a test that returns
        // early has to be joined here as well.
        ~Background() { join(); }

        // May be called again, by a test and then by the destructor: the second call finds nothing
        // to join. The result is read only after the thread has ended, so it needs no lock.
        Result join()
        {
            if (thread.joinable())
                thread.join();

            return result;
        }

        bool isDone() const { return done; }

    private:
        // Declared before the thread, because members are built in order and the thread starts the
        // call at once: result and done must exist when it writes to them.
        Result result {};
        std::atomic<bool> done { false };
        std::thread thread;
    };
}

TEST_F (RackClientTest, NeitherTheTickNorOtherEndpointsWaitForConnectsToSilentDevices)
{
    // The limits add up to less than the connect time-out: 100 ms of waiting, 200 for the tick and
    // 500 for the request make 800 of 1200 ms. The three connects must therefore still be pending
    // when isDone is asked. A lock held during a connect would show in one of the two
    // measurements.
    XTCPDravikClientConnection::Timing timing;
    timing.connectTimeout = 1200;
    client.setConnectionTiming (timing);
    start (false);

    XUnacceptingTcpPort silent[3];
    std::vector<std::unique_ptr<Background<bool>>> senders;

    for (auto& port : silent)
    {
        ASSERT_GT (port.getPort(), 0);
        senders.push_back (std::make_unique<Background<bool>> ([this, p = port.getPort()]
        {
            return client.XsendMessage (deviceId, loopback, p, false, getMute.data(), (int) getMute.size());
        }));
    }

    juce::Thread::sleep (100);
    const auto started = juce::Time::getMillisecondCounterHiRes();
    tick();
    EXPECT_LT (millisecondsSince (started), 200.0) << "the tick waited for a connect";

    device.queueReply (okMute);
    juce::MemoryBlock reply;
    int replyLength = 0;
    const auto requested = juce::Time::getMillisecondCounterHiRes();
    EXPECT_EQ (request (getMute, reply, replyLength), (int) okMute.size());
    EXPECT_LT (millisecondsSince (requested), 500.0) << "a request to a live device waited for the silent ones";

    for (size_t i = 0; i < senders.size(); ++i)
        EXPECT_FALSE (senders[i]->isDone()) << "connect " << i << " ended before its time-out";

    for (size_t i = 0; i < senders.size(); ++i)
        EXPECT_FALSE (senders[i]->join()) << "send " << i;
}

// Three sends go to a silent port and three to the live device, all at the same time. Callers for
// one endpoint wait for the connect already begun, so the log has one failed connect and the
// device counts one accept, while all three frames reach it. Senders 0 to 2 must fail and 3 to 5
// succeed, hence the comparison with i >= 3.
TEST_F (RackClientTest, CallersForOneEndpointShareOneConnect)
{
    XTCPDravikClientConnection::Timing timing;
    timing.connectTimeout = 600;
    client.setConnectionTiming (timing);
    start (false);

    XUnacceptingTcpPort silent;
    ASSERT_GT (silent.getPort(), 0);
    XLogCapture capture (1);
    std::vector<std::unique_ptr<Background<bool>>> senders;

    for (int i = 0; i < 3; ++i)
        senders.push_back (std::make_unique<Background<bool>> ([this, &silent]
        {
            return client.XsendMessage (deviceId, loopback, silent.getPort(), false, getMute.data(), (int) getMute.size());
        }));

    for (int i = 0; i < 3; ++i)
        senders.push_back (std::make_unique<Background<bool>> ([this]
        {
            return client.XsendMessage (deviceId, loopback, device.getPort(), false, getMute.data(), (int) getMute.size());
        }));

    for (size_t i = 0; i < senders.size(); ++i)
        EXPECT_EQ (senders[i]->join(), i >= 3) << "sender " << i;

    const auto messages = capture.getMessages();
    EXPECT_EQ (std::count_if (messages.begin(), messages.end(), [] (const juce::String& m)
                              { return m.startsWith ("XTCPDravikClientConnection->XTCPDravikClientConnection: Cannot form"); }), 1)
        << "one connect to the silent device";
    EXPECT_EQ (device.getAcceptedCount(), 1) << "one connection to the live device";
    EXPECT_TRUE (device.waitForFrames (3));
}

// The request would wait 3000 ms for a device that does not answer, and holds the send lock
// meanwhile. The ticks must get by without that lock, and retiring must also end the request: it
// has to return within 1500 ms, half of its own time-out.
TEST_F (RackClientTest, TheTickRetiresAConnectionBusyOnItsSocketWithoutWaitingForIt)
{
    start (false);
    bool created = false;
    auto* connection = client.xgetConnection (deviceId, loopback, device.getPort(), true, true, created);
    ASSERT_NE (connection, nullptr);

    // Given back at once but still used: the moment a tick meets when a
    // connection's thread takes its send lock right after the use-count check.
    client.XreleaseConnection (connection);
    Background<int> requester ([connection]
    {
        juce::MemoryBlock reply;
        int replyLength = 0;
        return connection->XsendMessageAndGetReply (getMute.data(), (int) getMute.size(), reply, replyLength, 3000);
    });

    ASSERT_TRUE (device.waitForFrames (1));
    const auto started = juce::Time::getMillisecondCounterHiRes();
    tick (3);
    EXPECT_LT (millisecondsSince (started), 500.0) << "the tick waited for the send lock";
    EXPECT_FALSE (hasConnection());

    EXPECT_EQ (requester.join(), -1);
    EXPECT_LT (millisecondsSince (started), 1500.0) << "the retired connection's request went on";
    EXPECT_TRUE (device.waitForOpenCount (0));
}

// The peer accepts but does not read, so once the kernel buffers are full the send cannot go on.
// The stop must return within its grace time plus a second of slack, and the blocked send must
// fail with the usual message and not hang.
TEST_F (RackClientTest, StoppingEndsASendBlockedByAPeerThatDoesNotRead)
{
    XFakeRackDevice stuck (0, 4096);
    ASSERT_TRUE (stuck.isListening());
    stuck.setReading (false);
    start (false);
    XLogCapture capture (1);

    // More than the kernel buffers of both sides together can take.
    const auto large = text ("\x1B" "UploadFile /CPU/File/Upload:") + Bytes (8 * 1024 * 1024, 'u') + text ("\r");
    Background<bool> sender ([&]
    {
        return client.XsendMessage (deviceId, loopback, stuck.getPort(), false, large.data(), (int) large.size());
    });

    ASSERT_TRUE (stuck.waitForAccepted (1));
    juce::Thread::sleep (200);
    // Makes sure that the send is really stuck; if it had ended already, the stop would have
    // nothing to interrupt.
    ASSERT_FALSE (sender.isDone());

    const auto started = juce::Time::getMillisecondCounterHiRes();
    client.XstopClient();
    const auto elapsed = millisecondsSince (started);

    EXPECT_LT (elapsed, XTCPDravikClient::stopGraceMilliseconds + 1000.0);
    EXPECT_FALSE (sender.join());
    EXPECT_TRUE (capture.hasMessage ("XTCPDravikClientConnection->XsendMessage: All retry failed writing TCP message to "
                                     "127.0.0.1:" + juce::String (stuck.getPort()) + ". Inactivating the connection."));

    // Only a reading peer notices the close.
    stuck.setReading (true);
    EXPECT_TRUE (stuck.waitForOpenCount (0));
}

// The device answers busy each time, and by 100 ms after the request the caller sits in the pause
// before the retry. The stop must cut that pause short. The caller then gets -1 and not the busy
// frame.
TEST_F (RackClientTest, StoppingEndsABusyRetryPause)
{
    device.setStandingReply ("Get", XFakeRackDevice::frame ("Error", "/Int/Error:10"));
    start (false);

    Background<int> requester ([this]
    {
        juce::MemoryBlock reply;
        int replyLength = 0;
        return request (getMute, reply, replyLength);
    });

    ASSERT_TRUE (device.waitForFrames (1));
    juce::Thread::sleep (100);
    const auto started = juce::Time::getMillisecondCounterHiRes();
    client.XstopClient();

    EXPECT_LT (millisecondsSince (started), 1000.0) << "the stop waited out the 5000 ms pause";
    EXPECT_EQ (requester.join(), -1);
}

// A blocking connect is not broken off: the stop waits until it has run into its 500 ms limit. The
// lower bound is 300 because some of that time has passed before the measurement starts. Connects
// made on the poller behave differently and end at once when the client stops.
TEST_F (RackClientTest, StoppingWaitsForConnectsUnderWay)
{
    XTCPDravikClientConnection::Timing timing;
    timing.connectTimeout = 500;
    client.setConnectionTiming (timing);
    start (false);

    XUnacceptingTcpPort silent;
    ASSERT_GT (silent.getPort(), 0);
    Background<bool> sender ([&]
    {
        return client.XsendMessage (deviceId, loopback, silent.getPort(), false, getMute.data(), (int) getMute.size());
    });

    // The connect is under way: its handshake waits at the port.
    ASSERT_TRUE (XTransportTest::waitUntil ([&] { return silent.countConnectsUnderWay() > 0; }));
    const auto started = juce::Time::getMillisecondCounterHiRes();
    client.XstopClient();
    const auto elapsed = millisecondsSince (started);

    EXPECT_GE (elapsed, 300.0) << "the stop returned while a connect was under way";
    EXPECT_LT (elapsed, 1500.0);
    EXPECT_FALSE (sender.join());
}

namespace
{
    /** A table's forwarding link that forwards nowhere. */
    class SilentLink final : public XDravikProtocolListener
    {
    public:
        void XdravikMessageHandler (juce::uint64, const juce::String&, int, const juce::MemoryBlock&, int) override {}
        void cut() {}
    };

    class NoTimerOwner final : public XNetworkTimerListener
    {
    public:
        void XnetworkTimerCallback() override {}
    };
}

// The stop is what lets an owner go: a lender still being told that its connect
// failed may yet call into its owner, so the stop waits for it as for a connect.
TEST (RackClientTable, StoppingWaitsForALenderBeingToldOfAFailedConnect)
{
    // Uses the table without a client around it, so that the test supplies the callback that tells
    // the lender. Owner and listener do nothing here; only the order of the callback's end and the
    // return of stop matters.
    NoTimerOwner owner;
    TCPClientTable<XTCPDravikClientConnection, SilentLink> table ("RackClientTable", owner, nullptr);
    table.start();

    XRefusingTcpPort refusing;
    ASSERT_GT (refusing.getPort(), 0);
    juce::WaitableEvent entered;
    std::atomic<bool> finished { false }, lentNothing { false };

    // The first callable makes the connection when the table asks for it. The port refuses, so the
    // last callable is told with null, while the one between, which takes a connection by
    // reference, does nothing in this test.
    table.lendWhenConnected (
        "refused", false,
        [&] (const XTCPDravikClientConnection::Timing& timing)
        {
            return std::make_unique<XTCPDravikClientConnection> (deviceId, loopback, refusing.getPort(), false, nullptr, 0,
                                                                 timing, XTCPDravikClientConnection::Connect::onPoller);
        },
        [] (XTCPDravikClientConnection&) {},
        [&] (XTCPDravikClientConnection* connection)
        {
            lentNothing = connection == nullptr;
            // Lets the test call stop while this callback still has 300 ms to run. finished is set
            // as the last step, so a stop that did not wait would find it false.
            entered.signal();
            juce::Thread::sleep (300);
            finished = true;
        });

    ASSERT_TRUE (entered.wait (10000));
    table.stop();
    EXPECT_TRUE (finished) << "the stop returned while a lender was still being told";
    EXPECT_TRUE (lentNothing);
}

//==============================================================================
TEST (RackClientConnection, ASendToAPeerReadingOneByteASecondEndsAtItsDeadline)
{
    // The peer takes one byte a second, so the send is slow but never quite stuck. A limit on
    // silence alone might be renewed by each byte; the 600 ms deadline covers the whole send. The
    // checks allow from 550 to 1500 ms.
    XFakeRackDevice slowReader (0, 4096);
    ASSERT_TRUE (slowReader.isListening());
    slowReader.setReadPieceSize (1);
    slowReader.setReadInterval (1000);

    XTCPDravikClientConnection::Timing timing;
    timing.sendDeadline = 600;
    XTCPDravikClientConnection connection (deviceId, loopback, slowReader.getPort(), false, nullptr, 0, timing);
    ASSERT_TRUE (connection.XisActive());
    XLogCapture capture (1);

    const auto large = text ("\x1B" "UploadFile /CPU/File/Upload:") + Bytes (4 * 1024 * 1024, 'u') + text ("\r");
    const auto started = juce::Time::getMillisecondCounterHiRes();
    EXPECT_FALSE (connection.XsendMessage (large.data(), (int) large.size()));
    const auto elapsed = millisecondsSince (started);

    EXPECT_GE (elapsed, 550.0);
    EXPECT_LT (elapsed, 1500.0);
    EXPECT_TRUE (capture.hasMessage ("XTCPDravikClientConnection->XsendMessage: Send to 127.0.0.1:"
                                     + juce::String (slowReader.getPort()) + " not done within 600 ms. No further retry."));
    EXPECT_TRUE (capture.hasMessage ("XTCPDravikClientConnection->XsendMessage: All retry failed writing TCP message to "
                                     "127.0.0.1:" + juce::String (slowReader.getPort()) + ". Inactivating the connection."));
    EXPECT_FALSE (connection.XisActive());
    EXPECT_GE (slowReader.getReceivedBytes().size(), 1u) << "the peer did read";
}

// With a silence time-out of 300 ms the whole reply may take 600 ms, or the given total if that is
// shorter. No total and a total of 5000 both end near 600, and a total of 350 ends near 350. Each
// byte comes 100 ms after the last, so silence alone would not end the wait.
TEST (RackClientConnection, AReplyTricklingInEndsAtTwiceTheSilenceTimeOutOrItsTotalTimeWhenSooner)
{
    struct Case
    {
        const char* name;
        // 0 means that no total time is given.
        int total;
        double atLeast, below;
    };

    const Case cases[] = {
        { "without total: twice the silence time-out", 0, 550.0, 1500.0 },
        { "a total shorter than that", 350, 330.0, 550.0 },
        { "a total longer than that", 5000, 550.0, 1500.0 },
    };

    for (const auto& c : cases)
    {
        XFakeRackDevice device;
        ASSERT_TRUE (device.isListening());
        XTCPDravikClientConnection connection (deviceId, loopback, device.getPort(), false, nullptr, 0);
        ASSERT_TRUE (connection.XisActive());
        // Sent first so that the device surely has the connection before the trickling thread
        // writes to it; otherwise the begun frame could go nowhere.
        ASSERT_TRUE (connection.XsendMessage (getMute.data(), (int) getMute.size()));
        ASSERT_TRUE (device.waitForFrames (1));

        // A frame begun and never ended, a byte every 100 ms: never silent for 300 ms.
        std::atomic<bool> trickling { true };
        std::thread trickle ([&]
        {
            device.sendToAll (text ("\x1B" "Ok "));

            // Forty bytes at 100 ms make about 4 seconds, longer than the largest time allowed, so
            // the device does not fall silent before the client gives up. The flag ends the loop
            // early once it has.
            for (int i = 0; trickling && i < 40; ++i)
            {
                juce::Thread::sleep (100);
                device.sendToAll (text ("x"));
            }
        });

        XLogCapture capture (1);
        juce::MemoryBlock reply;
        int replyLength = 0;
        const auto started = juce::Time::getMillisecondCounterHiRes();
        EXPECT_EQ (connection.XsendMessageAndGetReply (getMute.data(), (int) getMute.size(), reply, replyLength, 300,
                                                       c.total), -1) << c.name;
        const auto elapsed = millisecondsSince (started);
        trickling = false;
        // Joined before the checks, because the thread uses device and trickling, which end with
        // this pass of the loop.
        trickle.join();

        EXPECT_GE (elapsed, c.atLeast) << c.name;
        EXPECT_LT (elapsed, c.below) << c.name;
        EXPECT_TRUE (capture.hasMessage ("XTCPDravikClientConnection->XsendMessageAndGetReply: Timeout on Read. Abort Read!")) << c.name;
        EXPECT_FALSE (connection.XisActive()) << c.name;
    }
}

TEST (RackClientConnection, APassThatFindsARequestUnderWayComesBackLaterInsteadOfAtOnce)
{
    // The keep-alive falls due while a request waits for its reply: the
    // pass that would send it cannot take the send lock.
    XFakeRackDevice device;
    ASSERT_TRUE (device.isListening());
    device.setStandingReply ("KeepAlive", XFakeRackDevice::frame ("KeepAlive"));

    XTCPDravikClientConnection::Timing timing;
    timing.keepAlivePeriod = 100;
    // A poller of its own, so that the wake-ups counted belong to this connection and not to other
    // users of the shared one.
    auto poller = std::make_shared<SocketPoller> (1);
    XTCPDravikClientConnection connection (deviceId, loopback, device.getPort(), false, keepAlive.data(),
                                           (int) keepAlive.size(), timing);
    ASSERT_TRUE (connection.XisActive());
    connection.startServing (poller);
    ASSERT_TRUE (device.waitForFrames (1));
    // Lets the first keep-alive and its answer pass, so that the count starts in a quiet state.
    juce::Thread::sleep (200);

    // The device never answers the request: it holds the send lock for its whole time-out.
    const auto wakeUpsBefore = poller->getNumWakeUps();
    juce::MemoryBlock reply;
    int replyLength = 0;
    // With a period of 100 ms the next keep-alive falls due early in this 1000 ms wait. Trying
    // again every 50 ms makes about 20 wake-ups, well under the 200 allowed.
    EXPECT_EQ (connection.XsendMessageAndGetReply (getMute.data(), (int) getMute.size(), reply, replyLength, 1000), -1);
    const auto wakeUps = poller->getNumWakeUps() - wakeUpsBefore;

    // A retry every 50 ms or so makes a few dozen; a due time asked for again at once, thousands.
    EXPECT_LT (wakeUps, 200u) << "the poller spun while the request held the connection";
}

TEST (RackClientConnection, ARequestAfterTheKeepAliveIsAnsweredWithoutWaitingForItsReplyAgain)
{
    // The keep-alive's reply is read by the connection itself: the request
    // that follows owes nothing and is answered as soon as the device answers.
    XFakeRackDevice device;
    ASSERT_TRUE (device.isListening());
    device.setStandingReply ("KeepAlive", XFakeRackDevice::frame ("KeepAlive"));

    auto poller = std::make_shared<SocketPoller> (1);
    XTCPDravikClientConnection connection (deviceId, loopback, device.getPort(), false, keepAlive.data(),
                                           (int) keepAlive.size());
    ASSERT_TRUE (connection.XisActive());
    connection.startServing (poller);
    ASSERT_TRUE (device.waitForFrames (1));
    // Gives the connection time to read the keep-alive's answer before the request starts. The
    // default period is 5000 ms, so no second keep-alive falls into the short measurement.
    juce::Thread::sleep (100);

    device.queueReply (okMute);
    juce::MemoryBlock reply;
    int replyLength = 0;
    const auto started = juce::Time::getMillisecondCounterHiRes();
    ASSERT_EQ (connection.XsendMessageAndGetReply (getMute.data(), (int) getMute.size(), reply, replyLength, 3000),
               (int) okMute.size());
    const auto took = juce::Time::getMillisecondCounterHiRes() - started;

    EXPECT_EQ (hex (reply, replyLength), hex (okMute));
    EXPECT_LT (took, 700.0) << "the request waited for the keep-alive's reply, already read";
}

//==============================================================================
namespace
{
    // On Linux the folder /proc/self/task holds one entry per thread and /proc/self/fd one per
    // open descriptor, so counting entries gives the process's present use of both.
    int countEntries (const char* folder)
    {
        return juce::File (folder).getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles);
    }
}

// Compares the threads and descriptors after one round with those after fifty more. A single
// leaked one per round would add fifty, too many to be mistaken for normal variation. The final
// counts may be lower than the first ones but not higher.
TEST (RackClientLife, FiftyStartsAndStopsGiveBackEveryThreadAndDescriptor)
{
    XFakeRackDevice device;
    ASSERT_TRUE (device.isListening());

    const auto cycle = [&device]
    {
        XTCPDravikClient client;
        client.XstartClient (true, keepAlive.data(), (int) keepAlive.size());
        const bool sent = client.XsendMessage (deviceId, loopback, device.getPort(), false, getMute.data(), (int) getMute.size());
        client.XstopClient();
        // Waits until the device has seen the close, so that a round does not leave its socket on
        // the device's side to be counted in the next.
        return sent && device.waitForOpenCount (0);
    };

    // The process's poller is held throughout and its threads left out: its pass
    // threads come and go with its work (an idle one ends after ten seconds), not
    // with the clients.
    const auto poller = SocketPoller::getShared();
    const auto threadsBesideThePoller = [&] { return countEntries ("/proc/self/task") - poller->getNumThreads(); };

    // The first round starts what the process keeps (the thread clean-up manager).
    ASSERT_TRUE (cycle());
    const int threads = threadsBesideThePoller();
    const int descriptors = countEntries ("/proc/self/fd");

    for (int round = 1; round <= 50; ++round)
        ASSERT_TRUE (cycle()) << "round " << round;

    // Polled instead of checked once, because threads may need a moment to disappear after the
    // stop has returned.
    EXPECT_TRUE (XTransportTest::waitUntil ([&] { return threadsBesideThePoller() <= threads; }))
        << threadsBesideThePoller() << " threads, " << threads << " before";
    EXPECT_TRUE (XTransportTest::waitUntil ([&] { return countEntries ("/proc/self/fd") <= descriptors; }))
        << countEntries ("/proc/self/fd") << " descriptors, " << descriptors << " before";
    // The device may take a connection from its backlog after the client has gone.
    EXPECT_TRUE (XTransportTest::waitUntil ([&] { return device.getAcceptedCount() >= 51; }))
        << device.getAcceptedCount() << " connections accepted";
}

//==============================================================================
namespace
{
    /** What requests started without waiting were told, from whatever thread told them. */
    class ReplyCatcher
    {
    public:
        // A failed request has length -1 and an empty reply text. The time is taken inside the
        // handler, so a test that looks later still measures the moment the request ended.
        struct Outcome
        {
            int length = 0;
            std::string reply;
            bool closedByPeer = false;
            bool onCallersThread = false;
            double at = 0.0;
        };

        XTCPDravikClient::ReplyHandler handler()
        {
            // Remembers the thread on which handler() is called, so it has to be called by the
            // thread that starts the request. The handler also keeps a pointer to this catcher,
            // which must therefore outlive the requests it is given to.
            return [this, caller = std::this_thread::get_id()] (int length, const juce::MemoryBlock& reply, bool closed)
            {
                const std::lock_guard<std::mutex> guard (mutex);
                outcomes.push_back ({ length, length > 0 ? hex (reply, length) : std::string(), closed,
                                      std::this_thread::get_id() == caller, juce::Time::getMillisecondCounterHiRes() });
            };
        }

        // Returns a copy made under the lock, since handlers may still add outcomes from other
        // threads while a test reads.
        std::vector<Outcome> get() const
        {
            const std::lock_guard<std::mutex> guard (mutex);
            return outcomes;
        }

        bool waitFor (size_t count, int timeoutMilliseconds = 5000) const
        {
            return XTransportTest::waitUntil ([&] { return get().size() >= count; }, timeoutMilliseconds);
        }

    private:
        mutable std::mutex mutex;
        std::vector<Outcome> outcomes;
    };
}

// The caller must get control back before the answer, which then arrives on another thread.
// Afterwards the connection is treated like one used by a waiting request: it stays listed, its
// keep-alive goes out, and the device counts no second accept.
TEST_F (RackClientTest, ARequestStartedWithoutWaitingIsAnsweredOnThePollerAndKeepsItsConnection)
{
    device.setStandingReply ("KeepAlive", keepAlive);
    device.queueReply (okMute);
    start (false, keepAlive);
    ReplyCatcher replies;

    const auto started = juce::Time::getMillisecondCounterHiRes();
    client.startRequest (deviceId, loopback, device.getPort(), getMute.data(), (int) getMute.size(), 3000, 3000,
                         replies.handler());
    EXPECT_LT (millisecondsSince (started), 500.0) << "the caller waited for the reply";

    ASSERT_TRUE (replies.waitFor (1));
    const auto outcome = replies.get().front();
    EXPECT_EQ (outcome.length, (int) okMute.size());
    EXPECT_EQ (outcome.reply, hex (okMute));
    EXPECT_FALSE (outcome.onCallersThread);
    EXPECT_EQ (framesWithWord (device, "Get").size(), 1u);

    // The connection stays and is kept alive, as after a request that waited.
    EXPECT_TRUE (hasConnection());
    EXPECT_TRUE (XTransportTest::waitUntil ([&] { return ! framesWithWord (device, "KeepAlive").empty(); }));
    EXPECT_EQ (device.getAcceptedCount(), 1);
    // The listeners may have received answers to keep-alives, so the test counts only okMute,
    // which belongs to the request's handler alone.
    const auto delivered = listener.log.get();
    EXPECT_EQ (std::count (delivered.begin(), delivered.end(), hex (okMute)), 0) << "the reply went to the listeners";
}

TEST_F (RackClientTest, ARequestStartedWithoutWaitingEndsAsARequestThatWaitsDoes)
{
    struct Case
    {
        const char* name;
        // What the peer answers with, for as long as the Answering given back lives.
        std::function<XFakeRackDevice::Answering (XFakeRackDevice&)> prepare;
        // timeout limits the silence and total the whole request; a total of 0 sets no limit of
        // its own. In the second case 250 is less than 300, so the total time is what ends the
        // request.
        int timeout, total;
        double atLeast, below;
        bool closedByPeer;
        const char* line;
    };

    // Answers with the beginning of a frame and no end, so the client has received something but
    // never a complete reply.
    const auto trickle = [] (XFakeRackDevice& d) { return d.answerWith ([] (const Bytes&) { return text ("\x1B" "Ok "); }); };
    const Case cases[] = {
        { "a silent device: its silence time-out", [] (XFakeRackDevice&) { return XFakeRackDevice::Answering(); }, 300, 0, 280.0, 1000.0, false,
          "XTCPDravikClientConnection->startRequest: Timeout on Read. Abort Read!" },
        { "a frame never ended: its total time", trickle, 300, 250, 230.0, 1000.0, false,
          "XTCPDravikClientConnection->startRequest: Timeout on Read. Abort Read!" },
        { "a device that hangs up", [] (XFakeRackDevice& d) { d.hangUpOnFramesStarting ("Get"); return XFakeRackDevice::Answering(); }, 3000, 0, 0.0, 1000.0, true,
          "XTCPDravikClientConnection->startRequest: Connection closed by the device. Abort Read!" },
    };

    for (const auto& c : cases)
    {
        XFakeRackDevice peer;
        ASSERT_TRUE (peer.isListening()) << c.name;
        // Held in a variable until the end of the pass; the peer answers in this way only while it
        // lives.
        const auto answering = c.prepare (peer);
        XTCPDravikClient rackClient;
        rackClient.XstartClient (false, nullptr, 0);
        XUtility::XresetNetworkErrorLog();     // the lines are rate-limited per peer: the cases share one
        XLogCapture capture (1);
        ReplyCatcher replies;

        const auto started = juce::Time::getMillisecondCounterHiRes();
        rackClient.startRequest (deviceId, loopback, peer.getPort(), getMute.data(), (int) getMute.size(), c.timeout,
                                 c.total, replies.handler());
        ASSERT_TRUE (replies.waitFor (1)) << c.name;
        const auto outcome = replies.get().front();

        EXPECT_EQ (outcome.length, -1) << c.name;
        // Only the hang-up counts as closed by the peer. It also has to be told in under 1000 ms,
        // although its time-out is 3000, because the close itself ends the wait.
        EXPECT_EQ (outcome.closedByPeer, c.closedByPeer) << c.name;
        EXPECT_GE (outcome.at - started, c.atLeast) << c.name;
        EXPECT_LT (outcome.at - started, c.below) << c.name;
        EXPECT_TRUE (capture.hasMessage (c.line)) << c.name << "\n" << capture.getMessages().joinIntoString ("\n");
        // A request that failed must not leave its connection behind for the next one, whichever
        // way it ended.
        EXPECT_TRUE (XTransportTest::waitUntil ([&] { return peer.getOpenCount() == 0; })) << c.name << ": the connection stayed open";
        rackClient.XstopClient();
    }
}

// The pause before the retry is 150 ms. A total of 2000 leaves room for it, so the device is asked
// twice and okMute comes back. A total of 100 does not: the device is asked once, and the handler
// is told -1 and not handed the busy frame.
TEST (RackClientStartedRequest, ABusyDeviceIsAskedOnceMoreAfterTheDelayWhenTheTotalTimeLeavesRoom)
{
    const auto busy = XFakeRackDevice::frame ("Error", "/Int/Error:10");

    struct Case { const char* name; int total; size_t requests; int length; };
    const Case cases[] = {
        { "room for the retry", 2000, 2, (int) okMute.size() },
        { "no room for the retry", 100, 1, -1 },
    };

    for (const auto& c : cases)
    {
        XFakeRackDevice device;
        ASSERT_TRUE (device.isListening());
        device.queueReply (busy);
        device.queueReply (okMute);
        XTCPDravikClient client;
        client.setBusyRetryDelay (150);
        client.XstartClient (false, nullptr, 0);
        ReplyCatcher replies;

        const auto started = juce::Time::getMillisecondCounterHiRes();
        client.startRequest (deviceId, loopback, device.getPort(), getMute.data(), (int) getMute.size(), 1000, c.total,
                             replies.handler());
        ASSERT_TRUE (replies.waitFor (1)) << c.name;

        EXPECT_EQ (replies.get().front().length, c.length) << c.name;
        EXPECT_EQ (device.getFrames().size(), c.requests) << c.name;

        if (c.requests == 2)
            EXPECT_GE (replies.get().front().at - started, 150.0) << c.name;

        client.XstopClient();
    }
}

// The plain send leaves an answer owed by the device. Answers are matched by their order and not
// by their content: okMute settles the send, and okGain, the second, goes to the request, although
// both asked the same question.
TEST_F (RackClientTest, TheAnswersOwedComeBeforeTheReplyOfARequestStartedWithoutWaiting)
{
    const auto okGain = XFakeRackDevice::frame ("Ok", "/Dev/Gain:3");
    device.queueReply (okMute);
    device.queueReply (okGain);
    start (false);
    ReplyCatcher replies;

    ASSERT_TRUE (send (getMute));
    client.startRequest (deviceId, loopback, device.getPort(), getMute.data(), (int) getMute.size(), 3000, 3000,
                         replies.handler());

    ASSERT_TRUE (replies.waitFor (1));
    EXPECT_EQ (replies.get().front().reply, hex (okGain));
}

// The fifty ids share one address and port but each has a connection of its own, so fifty frames
// reach the device while not one request has been answered. Requests run one after another would
// need up to 2000 ms each.
TEST_F (RackClientTest, ManyRequestsToSilentDevicesAreUnderWayAtOnceAndStoppingEndsThem)
{
    // Fifty devices behind one silent endpoint, as forged reports name them.
    start (false);
    ReplyCatcher replies;
    const auto started = juce::Time::getMillisecondCounterHiRes();

    for (juce::uint64 id = 1; id <= 50; ++id)
        client.startRequest (id, loopback, device.getPort(), getMute.data(), (int) getMute.size(), 2000, 2000,
                             replies.handler());

    EXPECT_LT (millisecondsSince (started), 1000.0) << "a request waited for another's reply";
    ASSERT_TRUE (device.waitForFrames (50));
    EXPECT_TRUE (replies.get().empty());

    // The stop tells every one of them, within its grace, not their time-outs.
    const auto stopping = juce::Time::getMillisecondCounterHiRes();
    client.XstopClient();
    // Less than the requests' own 2000 ms, so it must be the stop that ended them. The outcomes
    // are counted straight away without waiting: all handlers have been told by the time the stop
    // returns.
    EXPECT_LT (millisecondsSince (stopping), 1900.0);
    ASSERT_EQ (replies.get().size(), 50u);

    for (const auto& outcome : replies.get())
        EXPECT_EQ (outcome.length, -1);
}

// Twenty connects that get no answer are started first, and a live device after them. If the
// connects used up the threads or ran in turn, the live request would be late. Its callback list
// again holds a single 0, as it was announced before any byte was sent.
TEST_F (RackClientTest, RequestsStartedWithoutWaitingWaitForNoPeerThatDropsConnectionAttempts)
{
    // Peers where every connection attempt is dropped unanswered, as at an address routed to no host.
    constexpr int dropping = 20;
    std::vector<std::unique_ptr<XUnacceptingTcpPort>> ports;

    for (int i = 0; i < dropping; ++i)
    {
        ports.push_back (std::make_unique<XUnacceptingTcpPort>());
        ASSERT_GT (ports.back()->getPort(), 0);
    }

    device.queueReply (okMute);
    start (false);
    std::vector<size_t> receivedWhenFormed;
    listener.onFormed = [&] { receivedWhenFormed.push_back (device.getReceivedBytes().size()); };
    XUtility::XresetNetworkErrorLog();     // the connect failures' lines are rate-limited per peer
    XLogCapture capture (1);
    ReplyCatcher dropped, live;

    const auto started = juce::Time::getMillisecondCounterHiRes();

    for (auto& port : ports)
        client.startRequest (deviceId, loopback, port->getPort(), getMute.data(), (int) getMute.size(), 3000, 5000,
                             dropped.handler());

    EXPECT_LT (millisecondsSince (started), 2500.0) << "a caller waited for a connect";

    // A live device started after them is asked at once, its connection announced before the request goes.
    client.startRequest (deviceId, loopback, device.getPort(), getMute.data(), (int) getMute.size(), 3000, 5000,
                         live.handler());
    ASSERT_TRUE (live.waitFor (1));
    EXPECT_LT (live.get().front().at - started, 2500.0) << "the live device waited for the dropping peers";
    EXPECT_EQ (live.get().front().reply, hex (okMute));
    EXPECT_EQ (receivedWhenFormed, std::vector<size_t> { 0 });
    // The live request is answered while all twenty connects are still pending, which shows that
    // it did not merely come after them.
    EXPECT_TRUE (dropped.get().empty());

    // Each dropping peer fails at its own connect time-out, all at once, and is then blocked.
    ASSERT_TRUE (dropped.waitFor ((size_t) dropping, 15000));
    const int connectTimeout = XTCPDravikClientConnection::Timing().connectTimeout;

    for (const auto& outcome : dropped.get())
    {
        EXPECT_EQ (outcome.length, -1);
        // The connects run side by side, so each ends after about one time-out, with 100 ms
        // allowed for inaccuracy. In a row the last would need twenty time-outs, far more than the
        // three allowed here.
        EXPECT_GE (outcome.at - started, connectTimeout - 100.0);
        EXPECT_LT (outcome.at - started, 3.0 * connectTimeout) << "the connects ran one after another";
    }

    const auto messages = capture.getMessages();
    EXPECT_TRUE (std::any_of (messages.begin(), messages.end(), [] (const juce::String& m)
                              { return m.startsWith ("XTCPDravikClientConnection->XTCPDravikClientConnection: Cannot form "
                                                     "connection to remore host 127.0.0.1:"); }))
        << messages.joinIntoString ("\n");
    // Only the live device is announced; a connect that fails does not reach connectionFormed.
    EXPECT_EQ (listener.getFormed().size(), 1);

    // Told at once on the caller's thread: no connect was begun.
    ReplyCatcher blocked;
    client.startRequest (deviceId, loopback, ports.front()->getPort(), getMute.data(), (int) getMute.size(), 3000, 5000,
                         blocked.handler());
    // Checked without waiting: for a blocked endpoint the handler runs before startRequest
    // returns. A caller must therefore not hold a lock that its own handler needs.
    ASSERT_EQ (blocked.get().size(), 1u) << "a blocked endpoint was tried again";
    EXPECT_TRUE (blocked.get().front().onCallersThread);
    EXPECT_EQ (blocked.get().front().length, -1);
}

TEST_F (RackClientTest, StoppingEndsConnectsUnderWayOnThePollerAtOnce)
{
    XUnacceptingTcpPort ports[5];
    start (false);
    ReplyCatcher replies;

    for (auto& port : ports)
    {
        ASSERT_GT (port.getPort(), 0);
        client.startRequest (deviceId, loopback, port.getPort(), getMute.data(), (int) getMute.size(), 3000, 5000,
                             replies.handler());
    }

    // Five connects under way: each endpoint has its connection, and no request was told anything yet.
    ASSERT_TRUE (XTransportTest::waitUntil ([&]
    {
        // An endpoint counts as having a connection while its connect is still under way, so this
        // tells that all five were begun, not that any was formed.
        return std::all_of (std::begin (ports), std::end (ports), [&] (const XUnacceptingTcpPort& port)
                            { return client.XhasConnection (deviceId, loopback, port.getPort()); });
    }));
    ASSERT_TRUE (replies.get().empty());
    const auto stopping = juce::Time::getMillisecondCounterHiRes();
    client.XstopClient();
    EXPECT_LT (millisecondsSince (stopping), 2500.0) << "the stop waited for the connects' time-out";
    // All five handlers must have been told by the time the stop returns, so no wait is needed.
    // They get -1, as after any other failure.
    ASSERT_EQ (replies.get().size(), 5u);

    for (const auto& outcome : replies.get())
        EXPECT_EQ (outcome.length, -1);
}

TEST_F (RackClientTest, AStartupMessageStartedWithoutWaitingGoesOnlyOnTheConnectionItForms)
{
    start (true);
    const auto subscribe = XFakeRackDevice::frame ("Subscribe", "/Dev/Mute:");
    const auto other = XFakeRackDevice::frame ("Subscribe", "/Dev/Gain:");
    // The caller supplies this text, and the client logs it when no connection could be formed. It
    // serves in place of a return value, as the call does not wait.
    const juce::String failureLine ("the caller's failure line");

    // Two callers at once, the second while the first one's connect is under way: one connection, one message.
    client.startStartupMessage (deviceId, loopback, device.getPort(), subscribe.data(), (int) subscribe.size(), failureLine);
    EXPECT_TRUE (hasConnection()) << "a connect under way was not counted as a connection";
    client.startStartupMessage (deviceId, loopback, device.getPort(), other.data(), (int) other.size(), failureLine);

    ASSERT_TRUE (device.waitForFrames (1));
    // Leaves time for the second caller's message to appear if it was sent after all. It carries a
    // different frame, so the list would show which of the two went out.
    juce::Thread::sleep (100);
    EXPECT_EQ (device.getFrames(), std::vector<Bytes> { subscribe });
    EXPECT_EQ (device.getAcceptedCount(), 1);
    EXPECT_EQ (listener.getFormed().size(), 1);

    // A peer that never takes the connection holds no caller, and is logged once its connect has ended.
    XUnacceptingTcpPort dropping;
    ASSERT_GT (dropping.getPort(), 0);
    XUtility::XresetNetworkErrorLog();     // the lines are rate-limited per peer
    XLogCapture capture (1);
    const auto started = juce::Time::getMillisecondCounterHiRes();
    client.startStartupMessage (deviceId, loopback, dropping.getPort(), subscribe.data(), (int) subscribe.size(), failureLine);
    EXPECT_LT (millisecondsSince (started), 2500.0) << "the caller waited for the connect";

    // Allows 10 seconds, because the line comes only when the connect has run into its default
    // time-out.
    ASSERT_TRUE (XTransportTest::waitUntil ([&] { return capture.hasMessage (failureLine); }, 10000));
    EXPECT_TRUE (capture.hasMessage ("XTCPDravikClient->XsendStartupMessage: Failed to get connection! Aborted!"));
}
