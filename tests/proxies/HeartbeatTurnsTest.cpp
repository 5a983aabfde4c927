#include "proxies/HeartbeatTurns.h"

#include <gtest/gtest.h>

namespace
{
    constexpr juce::int64 duplicateTime = 100, interval = 10000;
    constexpr juce::uint64 device = 0x001DC1000001ULL, otherDevice = 0x001DC1000002ULL;
    constexpr juce::int64 start = 1700000000000;

    juce::uint32 host (int n)
    {
        return 0x7F000000u + (juce::uint32) n;
    }
}

TEST (HeartbeatTurns, EachHostOfADeviceHasItsOwnDuplicatesAndTurns)
{
    HeartbeatTurns turns (duplicateTime, interval);

    EXPECT_TRUE (turns.take (device, host (1), start));
    EXPECT_TRUE (turns.takeInformationTurn (device, host (1), start));
    EXPECT_TRUE (turns.take (device, host (2), start + 10)) << "another host's heartbeat is no duplicate";
    EXPECT_TRUE (turns.takeInformationTurn (device, host (2), start + 10)) << "nor does it wait for the other's turn";
    EXPECT_TRUE (turns.take (otherDevice, host (1), start + 20)) << "nor does another device's";

    EXPECT_FALSE (turns.take (device, host (1), start + 99));
    EXPECT_TRUE (turns.take (device, host (1), start + 100));
    EXPECT_FALSE (turns.takeInformationTurn (device, host (1), start + interval));
    EXPECT_TRUE (turns.takeInformationTurn (device, host (1), start + interval + 1));

    // A reset makes every host's next turn due.
    turns.resetInformationTurns (device);
    EXPECT_TRUE (turns.takeInformationTurn (device, host (1), start + interval + 2));
    EXPECT_TRUE (turns.takeInformationTurn (device, host (2), start + interval + 2));
}

TEST (HeartbeatTurns, AHostBeyondTheBoundTakesThePlaceOfTheOneHeardLongestAgo)
{
    HeartbeatTurns turns (duplicateTime, interval);

    for (int n = 0; n < HeartbeatTurns::maximumHostsPerDevice; ++n)
    {
        ASSERT_TRUE (turns.take (device, host (n), start + n));
        ASSERT_TRUE (turns.takeInformationTurn (device, host (n), start + n));
    }

    ASSERT_TRUE (turns.take (device, host (100), start + 50));

    // The others keep their times; host 0, come again, starts afresh.
    EXPECT_FALSE (turns.takeInformationTurn (device, host (1), start + 60));
    EXPECT_FALSE (turns.take (device, host (2), start + 60));
    EXPECT_TRUE (turns.takeInformationTurn (device, host (0), start + 60));
}

TEST (HeartbeatTurns, ADeviceQuietForLongerThanTheIntervalIsForgottenAndAnsweredAsBefore)
{
    HeartbeatTurns turns (duplicateTime, interval);
    ASSERT_TRUE (turns.take (device, host (1), start));
    ASSERT_TRUE (turns.takeInformationTurn (device, host (1), start));

    // Another device's heartbeats go on past the interval: the quiet one's times go.
    for (juce::int64 time = start; time <= start + 3 * interval; time += 1000)
        ASSERT_TRUE (turns.take (otherDevice, host (2), time));

    EXPECT_TRUE (turns.take (device, host (1), start + 3 * interval));
    EXPECT_TRUE (turns.takeInformationTurn (device, host (1), start + 3 * interval));
    EXPECT_FALSE (turns.take (device, host (1), start + 3 * interval + 1));
}
