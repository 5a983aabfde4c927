#include "transport/XSocketWriting.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    /** A connected loopback pair: the side under test and its peer. */
    struct LoopbackPair
    {
        LoopbackPair()
        {
            if (listener.createListener (0, "127.0.0.1")
                 && local.connect ("127.0.0.1", listener.getBoundPort(), 2000))
                peer.reset (listener.waitForNextConnection());
        }

        bool isReady() const { return local.isConnected() && peer != nullptr; }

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
    ASSERT_EQ (XUtility::readWhenReady (pair.local, buffer, 4, 2000), 4);
    EXPECT_EQ (juce::String (buffer, 4), "abcd");

    ASSERT_EQ (XUtility::readWhenReady (pair.local, buffer, 4, 2000), 2);
    EXPECT_EQ (juce::String (buffer, 2), "ef");
}

TEST (SocketReading, NothingWithinTheTimeGivesZeroAfterWaiting)
{
    LoopbackPair pair;
    ASSERT_TRUE (pair.isReady());

    char buffer[4] {};
    const auto started = juce::Time::getMillisecondCounterHiRes();
    EXPECT_EQ (XUtility::readWhenReady (pair.local, buffer, 4, 50), 0);
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - started, 40.0);
}

TEST (SocketReading, AGonePeerAnUnconnectedSocketAndNoRoomFail)
{
    char buffer[4] {};

    {
        LoopbackPair pair;
        ASSERT_TRUE (pair.isReady());
        pair.peer->close();
        EXPECT_EQ (XUtility::readWhenReady (pair.local, buffer, 4, 2000), -1) << "the peer has gone";
    }

    {
        LoopbackPair pair;
        ASSERT_TRUE (pair.isReady());
        XUtility::interruptSocket (pair.local);
        EXPECT_EQ (XUtility::readWhenReady (pair.local, buffer, 4, 2000), -1) << "shut down";

        EXPECT_EQ (XUtility::readWhenReady (*pair.peer, buffer, 0, 0), -1) << "no room";
    }

    juce::StreamingSocket unconnected;
    EXPECT_EQ (XUtility::readWhenReady (unconnected, buffer, 4, 0), -1);
}
