// A wait on a framework timer that never ends before its span has passed by the clock.

#include "foundation/DeadlineTimer.h"

#include "XMessageLoop.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    /** A message manager on the test's thread, and a clock the test moves. */
    class DeadlineTimerTest : public ::testing::Test
    {
    protected:
        void SetUp() override       { juce::MessageManager::getInstance(); }

        void TearDown() override
        {
            juce::DeletedAtShutdown::deleteAll();
            juce::MessageManager::deleteInstance();
        }

        double now = 0.0;
        int clockReads = 0;
        int calls = 0;
        DeadlineTimer::Clock clock = [this] { ++clockReads; return now; };
    };
}

TEST_F (DeadlineTimerTest, CallsBackOnceTheSpanHasPassedByTheClockHoweverEarlyOrLateTheTimerFires)
{
    struct Case
    {
        const char* name;
        std::vector<double> firedAt;     // the clock when the timer fires, in turn
        int calls;
    };

    const Case cases[] = {
        { "early by as long as its thread slept", { 920.0 },                 0 },
        { "just inside the span",                 { 999.5 },                 0 },
        { "early, then when the rest has passed", { 920.0, 1000.0 },         1 },
        { "on time",                              { 1000.0 },                1 },
        { "late",                                 { 1350.0 },                1 },
        { "again once it has called back",        { 1000.0, 2000.0, 3000.0 }, 1 },
    };

    for (const auto& c : cases)
    {
        calls = 0;
        now = 0.0;
        DeadlineTimer timer ([this] { ++calls; }, clock);
        timer.start (1000);

        for (const auto firing : c.firedAt)
        {
            now = firing;
            timer.timerFired();
        }

        EXPECT_EQ (calls, c.calls) << c.name;
        EXPECT_EQ (timer.isWaiting(), c.calls == 0) << c.name;
    }
}

TEST_F (DeadlineTimerTest, AWaitStoppedOrReplacedNeverCallsBackForItsOldSpan)
{
    DeadlineTimer timer ([this] { ++calls; }, clock);
    timer.start (1000);
    timer.stop();
    now = 1000.0;
    timer.timerFired();
    EXPECT_EQ (calls, 0) << "stopped";
    EXPECT_FALSE (timer.isWaiting());

    // Started again at 1000 for 500: the first span's end at 2000 is not what counts.
    timer.start (500);
    now = 1499.0;
    timer.timerFired();
    EXPECT_EQ (calls, 0) << "before the new span passed";
    now = 1500.0;
    timer.timerFired();
    EXPECT_EQ (calls, 1);
}

TEST_F (DeadlineTimerTest, TheFrameworkTimerFiringBeforeTheSpanHasPassedIsSetAgainUntilItHas)
{
    constexpr int span = 20;
    DeadlineTimer timer ([this] { ++calls; }, clock);
    timer.start (span);
    const auto readsAtStart = clockReads;

    // The clock stands just short of the span while the timer fires: it waits on for the rest.
    now = span - 0.5;
    ASSERT_TRUE (runUntil ([&] { return clockReads >= readsAtStart + 3; }, 10000)) << "the timer did not fire again";
    EXPECT_EQ (calls, 0);
    EXPECT_TRUE (timer.isWaiting());

    now = span;
    ASSERT_TRUE (runUntil ([&] { return calls > 0; }, 10000)) << "the timer was not set again for the rest";
    EXPECT_EQ (calls, 1);
    EXPECT_FALSE (timer.isWaiting());
}
