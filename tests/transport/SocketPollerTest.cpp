#include "transport/SocketPoller.h"

#include "XTransportTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sys/socket.h>
#include <unistd.h>
#include <memory>
#include <vector>

namespace
{
    using namespace XTransportTest;

    /** A connection with no socket whose passes wait until the gate opens. */
    class GatedConnection final : public SocketPoller::Connection
    {
    public:
        explicit GatedConnection (juce::WaitableEvent& gateToUse, std::atomic<int>& insideCount)
            : gate (gateToUse), inside (insideCount) {}

        SocketPoller::Next servePass (bool) override
        {
            ++inside;
            gate.wait (10000);
            --inside;
            ++passes;
            return {};
        }

        std::atomic<int> passes { 0 };

    private:
        juce::WaitableEvent& gate;
        std::atomic<int>& inside;
    };

    constexpr int poolSize = 3;
}

TEST (SocketPoller, RunsOnlyItsWaitingThreadUntilPassesComeAndThenNoMorePassThreadsThanItsPool)
{
    SocketPoller poller (poolSize);
    EXPECT_EQ (poller.getNumThreads(), 1) << "no pass has asked for a thread yet";

    juce::WaitableEvent gate (true);
    std::atomic<int> inside { 0 };
    std::vector<std::unique_ptr<GatedConnection>> connections;

    for (int i = 0; i < 3 * poolSize; ++i)
    {
        connections.push_back (std::make_unique<GatedConnection> (gate, inside));
        poller.add (*connections.back(), -1, {});
        poller.wake (*connections.back());
    }

    ASSERT_TRUE (waitUntil ([&] { return inside == poolSize; }));
    juce::Thread::sleep (100);
    EXPECT_EQ (inside.load(), poolSize) << "the others wait for a pool thread";
    EXPECT_EQ (poller.getNumThreads(), 1 + poolSize);

    gate.signal();

    for (auto& connection : connections)
        EXPECT_TRUE (waitUntil ([&] { return connection->passes == 1; }));

    EXPECT_LE (poller.getNumThreads(), 1 + poolSize);

    for (auto& connection : connections)
        poller.remove (*connection);
}

namespace
{
    /** A connection with no socket whose passes end at once, counted. */
    class QuickConnection final : public SocketPoller::Connection
    {
    public:
        SocketPoller::Next servePass (bool) override
        {
            ++passes;
            return {};
        }

        std::atomic<int> passes { 0 };
    };
}

TEST (SocketPoller, ABurstOfShortPassesRunsOnOneThreadWhileNoneWaitsLong)
{
    // Waiting up to a second for a second thread: the first one clears the burst long before.
    SocketPoller poller (poolSize, 1000.0);
    std::vector<std::unique_ptr<QuickConnection>> connections;

    for (int i = 0; i < 50; ++i)
    {
        connections.push_back (std::make_unique<QuickConnection>());
        poller.add (*connections.back(), -1, {});
    }

    for (auto& connection : connections)
        poller.wake (*connection);

    for (auto& connection : connections)
        ASSERT_TRUE (waitUntil ([&] { return connection->passes == 1; }));

    EXPECT_EQ (poller.getNumThreads(), 2) << "a pass thread was started per pass waiting a moment";

    for (auto& connection : connections)
        poller.remove (*connection);
}

TEST (SocketPoller, APassHeldUpBehindABlockedOneGetsAThreadOnceItHasWaitedItsTime)
{
    constexpr double passWait = 200.0;
    SocketPoller poller (poolSize, passWait);

    juce::WaitableEvent gate (true);
    std::atomic<int> inside { 0 };
    GatedConnection blocked (gate, inside);
    QuickConnection waiting;
    poller.add (blocked, -1, {});
    poller.add (waiting, -1, {});

    poller.wake (blocked);
    ASSERT_TRUE (waitUntil ([&] { return inside == 1; }));

    const auto wokenAt = juce::Time::getMillisecondCounterHiRes();
    poller.wake (waiting);
    ASSERT_TRUE (waitUntil ([&] { return waiting.passes == 1; }));
    const auto waited = juce::Time::getMillisecondCounterHiRes() - wokenAt;

    EXPECT_GE (waited, passWait - 60.0) << "a thread was started before the pass had waited";
    EXPECT_EQ (poller.getNumThreads(), 3);

    gate.signal();
    ASSERT_TRUE (waitUntil ([&] { return blocked.passes == 1; }));
    poller.remove (blocked);
    poller.remove (waiting);
}

namespace
{
    /** A connection on one end of a socket pair that asks for a pass every 20 ms
        and for its socket to be watched, noting which passes came by readability.
        It reads its socket only when told to. */
    class TimedWatchingConnection final : public SocketPoller::Connection
    {
    public:
        explicit TimedWatchingConnection (int handleToRead) : handle (handleToRead) {}

        SocketPoller::Next servePass (bool readable) override
        {
            (readable ? readablePasses : timedPasses)++;

            if (readable && drain)
            {
                char byte = 0;

                if (::recv (handle, &byte, 1, MSG_DONTWAIT) == 1)
                    drained = true;
            }

            return { juce::Time::getMillisecondCounterHiRes() + 20.0, true };
        }

        std::atomic<int> timedPasses { 0 }, readablePasses { 0 };
        std::atomic<bool> drain { false }, drained { false };

    private:
        const int handle;
    };
}

TEST (SocketPoller, TimedPassesKeepTheSocketWatchedAndAnUnreadByteStartsPassesUntilRead)
{
    int pair[2] = { -1, -1 };
    ASSERT_EQ (::socketpair (AF_UNIX, SOCK_STREAM, 0, pair), 0);

    SocketPoller poller (poolSize);
    TimedWatchingConnection connection (pair[0]);
    poller.add (connection, pair[0], { juce::Time::getMillisecondCounterHiRes() + 20.0, true });

    ASSERT_TRUE (waitUntil ([&] { return connection.timedPasses >= 5; }));
    EXPECT_EQ (connection.readablePasses.load(), 0);

    const char byte = 'x';
    ASSERT_EQ (::send (pair[1], &byte, 1, 0), 1);
    EXPECT_TRUE (waitUntil ([&] { return connection.readablePasses >= 3; }, 2000))
        << "a byte left unread reports itself after every pass";

    connection.drain = true;
    ASSERT_TRUE (waitUntil ([&] { return connection.drained.load(); }));

    // A pass may have been under way as the byte went; then only timed ones come.
    juce::Thread::sleep (100);
    const int readableAfterDrain = connection.readablePasses;
    const int timedAfterDrain = connection.timedPasses;
    juce::Thread::sleep (500);
    EXPECT_EQ (connection.readablePasses.load(), readableAfterDrain) << "nothing more to read";
    EXPECT_GT (connection.timedPasses.load(), timedAfterDrain + 3) << "passes every 20 ms, in 50 ms steps";

    ASSERT_EQ (::send (pair[1], &byte, 1, 0), 1);
    EXPECT_TRUE (waitUntil ([&] { return connection.readablePasses > readableAfterDrain; }, 2000))
        << "still watched after the timed passes";

    poller.remove (connection);
    ::close (pair[0]);
    ::close (pair[1]);
}

namespace
{
    /** A connection on one end of a socket pair that never reads it and asks
        for its socket to be watched only while told to. */
    class SwitchingConnection final : public SocketPoller::Connection
    {
    public:
        SocketPoller::Next servePass (bool readable) override
        {
            (readable ? readablePasses : otherPasses)++;
            return { 0.0, watch.load() };
        }

        std::atomic<int> readablePasses { 0 }, otherPasses { 0 };
        std::atomic<bool> watch { true };
    };
}

TEST (SocketPoller, ASocketNoLongerWatchedAfterItsWaitFiredStaysQuietUntilWatchedAgain)
{
    int pair[2] = { -1, -1 };
    ASSERT_EQ (::socketpair (AF_UNIX, SOCK_STREAM, 0, pair), 0);

    SocketPoller poller (poolSize);
    SwitchingConnection connection;
    poller.add (connection, pair[0], { 0.0, true });

    // The byte fires the wait; the pass, as a reply awaited and come would, stops watching.
    connection.watch = false;
    const char byte = 'x';
    ASSERT_EQ (::send (pair[1], &byte, 1, 0), 1);
    ASSERT_TRUE (waitUntil ([&] { return connection.readablePasses == 1; }));

    // Unread, and then the peer gone: neither starts a pass while unwatched.
    ASSERT_EQ (::send (pair[1], &byte, 1, 0), 1);
    ::shutdown (pair[1], SHUT_WR);
    juce::Thread::sleep (200);
    EXPECT_EQ (connection.readablePasses.load(), 1);

    // Watched again from a woken pass: what waits reports itself.
    connection.watch = true;
    poller.wake (connection);
    EXPECT_TRUE (waitUntil ([&] { return connection.readablePasses >= 2; }, 2000));
    EXPECT_GE (connection.otherPasses.load(), 1);

    poller.remove (connection);
    ::close (pair[0]);
    ::close (pair[1]);
}
