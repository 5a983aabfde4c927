/*
 * Checks socket reads that give up after a receive wait: they return the number of bytes that
 * came, 0 if none came in time, and -1 if the peer has gone, the socket is not connected or there
 * is no room. Each test has a real loopback pair, and isReady sets the wait on the side under test
 * before it reads. Elapsed times tell a read that waited from one that returned at once.
 */
#include "transport/XSocketWriting.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace
{
    /** A connected loopback pair: the side under test and its peer. */
    struct LoopbackPair
    {
        LoopbackPair()
        {
            // Port 0 lets the system choose a free port. The connect completes in the listener's
            // queue before the accept, so one thread can do both in turn.
            if (listener.createListener (0, "127.0.0.1")
                 && local.connect ("127.0.0.1", listener.getBoundPort(), 2000))
                peer.reset (listener.waitForNextConnection());
        }

        /** Connected, and the side under test gives up a read after the wait. */
        bool isReady (int receiveWaitMilliseconds = 2000)
        {
            return local.isConnected() && peer != nullptr && XUtility::setReceiveWait (local, receiveWaitMilliseconds);
        }

        juce::StreamingSocket listener, local;
        std::unique_ptr<juce::StreamingSocket> peer;
    };
}

TEST (SocketReading, TakesWhatHasComeUpToTheRoomGiven)
{
    LoopbackPair pair;
    ASSERT_TRUE (pair.isReady());
    ASSERT_EQ (pair.peer->write ("abcdef", 6), 6);

    char buffer[4] {};
    ASSERT_EQ (XUtility::readWithinReceiveWait (pair.local, buffer, 4), 4);
    EXPECT_EQ (juce::String (buffer, 4), "abcd");

    // Six bytes were sent and four taken, so two are left. The read returns these two instead of
    // waiting until the buffer is full.
    ASSERT_EQ (XUtility::readWithinReceiveWait (pair.local, buffer, 4), 2);
    EXPECT_EQ (juce::String (buffer, 2), "ef");
}

TEST (SocketReading, NothingWithinTheWaitGivesZeroAfterWaiting)
{
    LoopbackPair pair;
    ASSERT_TRUE (pair.isReady (50));

    char buffer[4] {};
    const auto started = juce::Time::getMillisecondCounterHiRes();
    EXPECT_EQ (XUtility::readWithinReceiveWait (pair.local, buffer, 4), 0);
    // 40 instead of 50 leaves room for coarse timers.
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - started, 40.0);
}

TEST (SocketReading, ABytesArrivalEndsTheWaitAtOnce)
{
    LoopbackPair pair;
    ASSERT_TRUE (pair.isReady (5000));

    std::thread writer ([&pair]
    {
        juce::Thread::sleep (50);
        pair.peer->write ("x", 1);
    });

    char buffer[4] {};
    const auto started = juce::Time::getMillisecondCounterHiRes();
    EXPECT_EQ (XUtility::readWithinReceiveWait (pair.local, buffer, 4), 1);
    // The byte comes after about 50 ms; half the wait of 5000 ms is a limit that even a slow
    // machine keeps.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 2500.0);
    writer.join();
}

TEST (SocketReading, TheWaitMakesANonBlockingSocketBlockAgain)
{
    LoopbackPair pair;
    ASSERT_TRUE (pair.local.isConnected() && pair.peer != nullptr);

    // The framework's non-blocking read leaves its socket non-blocking.
    char buffer[4] {};
    ASSERT_EQ (pair.local.read (buffer, 4, false), 0);
    // The wait has to be set after the non-blocking read, as it is this call that must make the
    // socket block again. Otherwise the read below would return at once and the elapsed time would
    // be near 0.
    ASSERT_TRUE (pair.isReady (50));

    const auto started = juce::Time::getMillisecondCounterHiRes();
    EXPECT_EQ (XUtility::readWithinReceiveWait (pair.local, buffer, 4), 0);
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - started, 40.0) << "it waited";
}

TEST (SocketReading, AGonePeerAnUnconnectedSocketAndNoRoomFail)
{
    char buffer[4] {};

    {
        LoopbackPair pair;
        ASSERT_TRUE (pair.isReady());
        pair.peer->close();
        EXPECT_EQ (XUtility::readWithinReceiveWait (pair.local, buffer, 4), -1) << "the peer has gone";
    }

    {
        LoopbackPair pair;
        ASSERT_TRUE (pair.isReady());
        XUtility::interruptSocket (pair.local);
        EXPECT_EQ (XUtility::readWithinReceiveWait (pair.local, buffer, 4), -1) << "shut down";

        // Having no room is an error and not 0, which would look like a wait that ran out.
        EXPECT_EQ (XUtility::readWithinReceiveWait (*pair.peer, buffer, 0), -1) << "no room";
    }

    juce::StreamingSocket unconnected;
    EXPECT_EQ (XUtility::readWithinReceiveWait (unconnected, buffer, 4), -1);
    EXPECT_FALSE (XUtility::setReceiveWait (unconnected, 50));
}
