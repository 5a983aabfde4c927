/*
 * Runs PolledExchanges against local TCP peers that answer, stay silent, close, refuse or never
 * accept, and checks that each exchange tells its handler exactly once. A request sends "ask" and
 * measures the reply by its first byte; an empty reply stands for failure, time-out or stop.
 * Outcomes collects what the handlers were told under a mutex, since they may run on another
 * thread, and lets the test wait for a number of them. The second test holds a hundred exchanges
 * open to show that they do not need a thread each and that stop() ends them.
 */
#include "transport/PolledExchanges.h"

#include "XFakeRackDevice.h"
#include "XGenericTcpPeer.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace
{
    using Bytes = std::vector<juce::uint8>;

    double now()
    {
        return juce::Time::getMillisecondCounterHiRes();
    }

    /** A reply's whole length in its first byte, as a frame's length field tells it. */
    int lengthInFirstByte (const juce::uint8* received, int count)
    {
        // Zero means that the length is not known yet. With 4, a, b, c, x, x received it gives 4,
        // and the two bytes beyond are not part of the reply.
        return count >= 1 ? received[0] : 0;
    }

    PolledExchanges::Request requestTo (int port, int timeoutMilliseconds, int replyRoom = 64)
    {
        PolledExchanges::Request request;
        request.address = "127.0.0.1";
        request.port = port;
        // Three bytes, the number the closing case waits for at its peer.
        request.bytes = juce::MemoryBlock ("ask", 3);
        request.replyRoom = replyRoom;
        request.measure = lengthInFirstByte;
        request.timeoutMilliseconds = timeoutMilliseconds;
        return request;
    }

    /** What the handlers of some exchanges were told, and when. */
    class Outcomes
    {
    public:
        PolledExchanges::Handler handler()
        {
            // The handler keeps a pointer to this object, so the object must still exist whenever
            // an exchange may tell it.
            return [this] (const juce::MemoryBlock& reply)
            {
                {
                    const std::lock_guard<std::mutex> guard (lock);
                    // The bytes are copied, as the reply is only a reference to the caller's
                    // block. The inner scope frees the lock before the notification, so a woken
                    // waiter need not block on it.
                    replies.push_back (Bytes (static_cast<const juce::uint8*> (reply.getData()),
                                              static_cast<const juce::uint8*> (reply.getData()) + reply.getSize()));
                    lastTold = now();
                }

                told.notify_all();
            };
        }

        bool waitFor (size_t count, int timeoutMilliseconds)
        {
            std::unique_lock<std::mutex> guard (lock);
            // The condition is checked before waiting and after each wake-up, so a handler that
            // was told before this call is not missed.
            return told.wait_for (guard, std::chrono::milliseconds (timeoutMilliseconds), [&] { return replies.size() >= count; });
        }

        std::vector<Bytes> getReplies() const
        {
            const std::lock_guard<std::mutex> guard (lock);
            return replies;
        }

        double getLastTold() const
        {
            const std::lock_guard<std::mutex> guard (lock);
            return lastTold;
        }

    private:
        mutable std::mutex lock;
        std::condition_variable told;
        std::vector<Bytes> replies;
        double lastTold = 0.0;
    };

    int countThreads()
    {
        std::ifstream status ("/proc/self/status");

        // On Linux the line reads like "Threads:", a tab and 12. The label is 8 characters long
        // and stoi skips the tab, giving 12. The result is -1 where no such line is found.
        for (std::string line; std::getline (status, line);)
            if (line.rfind ("Threads:", 0) == 0)
                return std::stoi (line.substr (8));

        return -1;
    }
}

TEST (PolledExchanges, EachPeerEndsItsExchangeWithItsWholeReplyOrNoneByTheTimeOut)
{
    constexpr int timeout = 500;

    struct Case
    {
        const char* name;
        // Called when the case's turn comes, so a peer is not created while the table is being
        // built.
        std::function<int()> makePeer;     // the peer's port
        int replyRoom;
        Bytes expected;
        bool endsByTheTimeOut;
        bool closesOnceAsked = false;
    };

    std::unique_ptr<XGenericTcpPeer> peer;
    std::unique_ptr<XRefusingTcpPort> refusing;
    std::unique_ptr<XUnacceptingTcpPort> unaccepting;

    const auto scripted = [&] (std::vector<Bytes> replies)
    {
        // replies is copied into the inner lambda because the parameter is gone when the outer one
        // returns; the test's own peer is reached by reference.
        return [&, replies]
        {
            peer = std::make_unique<XGenericTcpPeer>();

            for (const auto& reply : replies)
                peer->queueReply (reply);

            return peer->getPort();
        };
    };

    // The first byte promises the length. 9 with a room of 3 ends early with the three bytes that
    // fit, while 9 followed by a single byte never becomes whole and must give nothing at the
    // time-out.
    const Case cases[] = {
        { "answering with more than its frame", scripted ({ { 4, 'a', 'b', 'c', 'x', 'x' } }), 64,
          { 4, 'a', 'b', 'c' }, false },
        { "answering more than the room", scripted ({ { 9, 'a', 'b', 'c', 'd' } }), 3, { 9, 'a', 'b' }, false },
        { "silent", scripted ({}), 64, {}, true },
        { "answering half a frame", scripted ({ { 9, 'a' } }), 64, {}, true },
        { "closing without a reply", scripted ({}), 64, {}, false, true },
        { "refusing", [&] { refusing = std::make_unique<XRefusingTcpPort>(); return refusing->getPort(); }, 64, {}, false },
        { "dropping every connect", [&] { unaccepting = std::make_unique<XUnacceptingTcpPort>(); return unaccepting->getPort(); },
          64, {}, true },
    };

    for (const auto& c : cases)
    {
        PolledExchanges exchanges;
        exchanges.start();
        Outcomes outcomes;
        const int port = c.makePeer();
        ASSERT_GT (port, 0) << c.name;

        const auto begun = now();
        exchanges.begin (requestTo (port, timeout, c.replyRoom), outcomes.handler());

        // Waits for the request to arrive, so the close falls in the middle of the exchange and
        // not before it. The flag is tested first, since some cases have no scripted peer.
        if (c.closesOnceAsked && peer->waitForReceivedBytes (3))
            peer->closeConnections (false);

        ASSERT_TRUE (outcomes.waitFor (1, timeout + 2000)) << c.name << ": never told";
        // Uses the time noted in the handler, so a late wake-up of this thread does not count.
        const auto took = outcomes.getLastTold() - begun;

        EXPECT_EQ (outcomes.getReplies(), std::vector<Bytes> { c.expected }) << c.name;

        // With a time-out of 500 ms, a timed-out exchange must take at least 440 ms and the others
        // less than 400, so the two kinds cannot be confused.
        if (c.endsByTheTimeOut)
            EXPECT_GE (took, timeout - 60) << c.name << ": ended before its time-out";
        else
            EXPECT_LT (took, timeout - 100.0) << c.name << ": waited for the time-out";

        // Read right after the handler was told, so the exchange must have left the count by then.
        EXPECT_EQ (exchanges.getNumUnderWay(), 0) << c.name;
        exchanges.stop();
        // stop() tells the exchanges still under way, and one that has already ended must not be
        // among them.
        EXPECT_EQ (outcomes.getReplies().size(), 1u) << c.name << ": told twice";
        peer.reset();
    }
}

TEST (PolledExchanges, ManyWaitOnSilentPeersWithoutAThreadEachAndAStopEndsThemAll)
{
    constexpr int count = 100;
    XGenericTcpPeer silent;
    ASSERT_TRUE (silent.isListening());

    PolledExchanges exchanges;
    exchanges.start();
    Outcomes outcomes;
    // Taken after start(), so a thread started there is not held against the exchanges.
    const int threadsBefore = countThreads();

    // With a minute each, none can time out during the test; what ends them is the stop.
    for (int i = 0; i < count; ++i)
        exchanges.begin (requestTo (silent.getPort(), 60000), outcomes.handler());

    ASSERT_TRUE (silent.waitForAccepted (count));
    EXPECT_EQ (exchanges.getNumUnderWay(), count);
    EXPECT_LT (countThreads() - threadsBefore, 10) << "a thread for each exchange";
    EXPECT_TRUE (outcomes.getReplies().empty());

    const auto stopping = now();
    exchanges.stop();
    EXPECT_LT (now() - stopping, 1000.0);
    ASSERT_EQ (outcomes.getReplies().size(), (size_t) count) << "an exchange under way was not told";
    // The expected value is a hundred empty replies.
    EXPECT_EQ (outcomes.getReplies(), std::vector<Bytes> ((size_t) count)) << "a stopped exchange got a reply";

    // Stopped: a new one is told at once, and nothing connects.
    exchanges.begin (requestTo (silent.getPort(), 60000), outcomes.handler());
    // Checked without waiting, so begin() itself must have called the handler before it returned.
    EXPECT_EQ (outcomes.getReplies().size(), (size_t) count + 1);
    EXPECT_EQ (exchanges.getNumUnderWay(), 0);
}
