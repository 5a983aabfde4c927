/*
 * Checks version comparison, version display text, date-time formatting, the clock tolerance,
 * seeded random numbers and the at-sign join by calling the XUtility functions with fixed inputs.
 * The comparisons and the tolerance run over tables of cases whose failure messages print the
 * inputs. The tolerance check takes its reference moment as an argument, so its results do not
 * depend on when the tests run. One test repeats the clock checks from sixteen threads at once,
 * each round in a child process whose exit code carries the result back.
 */
#include "foundation/XVersionAndClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

TEST (Versions, AtLeastComparesMajorMinorAndThird)
{
    struct Case { const char* required; const char* actual; bool atLeast; };
    // The required version comes first, the actual one second. Numbers are compared in order of
    // weight: 4.1.0 against 4.0.1 is settled at the minor number, 1 over 0, and the larger third
    // number does not make up for it. Missing numbers count as 0, so an empty version equals
    // 0.0.0.
    const Case cases[] = {
        { "",          "",        true },
        { "",          "1.0.0",   true },
        { "1.0.0",     "",        false },
        { "4.0.0",     "4_0_0",   true },
        { "3.9.9",     "4_0_0",   true },
        { "4.1.0",     "4.0.1",   false },
        { "4.0.1",     "4.0.1",   true },
        { "4.0.2",     "4.0.1",   false },
        { "4",         "4.0.0",   true },
        { "4.0.0",     "4",       true },
        { "1.2.3",     "1.2.3-beta", true },
        { "1.2.4",     "1.2.3-beta", false },
        { "V2.0.0",    "1.0.0",   true },     // a leading letter reads major 0
        { "1.0.0",     "V2.0.0",  false },
        { " 4.1",      "0.2",     false },    // a leading blank is the first separator: major 0, minor 4
        { " 4.1",      "0.4.1",   true },
        { "4.2",       "4.2.0",   true },     // one separator: the third number is 0
        { "4.2.1",     "4.2",     false },
        { "99999999999.0.0", "2147483647.0.0", true },   // saturates instead of overflowing
    };

    for (const auto& c : cases)
        EXPECT_EQ (XUtility::XisVersionAtLeast (c.required, c.actual), c.atLeast)
            << "required \"" << c.required << "\", actual \"" << c.actual << "\"";
}

TEST (Versions, MajorAtLeastIgnoresTheRest)
{
    struct Case { const char* required; const char* actual; bool atLeast; };
    // Only the first number counts, so 2.9 is met by 2.0. A hyphen ends that number just as an
    // underscore does.
    const Case cases[] = {
        { "",      "",       true },
        { "2",     "",       false },
        { "2.9",   "2.0",    true },
        { "3",     "2.9.9",  false },
        { "4_0_0", "4-9-9",  true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (XUtility::XisMajorVersionAtLeast (c.required, c.actual), c.atLeast)
            << "required \"" << c.required << "\", actual \"" << c.actual << "\"";
}

TEST (Versions, DisplayTextJoinsTheNumbersWithPoints)
{
    // Underscores become points, but no number is added: "4.2" stays at two, and a suffix such as
    // "-beta" is kept.
    EXPECT_EQ (XUtility::versionForDisplay ("4_0_0"), "4.0.0");
    EXPECT_EQ (XUtility::versionForDisplay ("4.2"), "4.2");
    EXPECT_EQ (XUtility::versionForDisplay ("1_2_3-beta"), "1.2.3-beta");
    EXPECT_EQ (XUtility::versionForDisplay (""), "");
}

TEST (Clock, DateTimeTextHasFixedWidthFields)
{
    const juce::Time moment (2024, 2, 5, 7, 8, 9, 0, true);   // 5 March 2024, months count from 0
    EXPECT_EQ (XUtility::XformatDateTime (moment), "2024-03-05 07:08:09");

    // The value changes with the clock, so only the width is checked: 10 characters of date, a
    // blank and 8 of time make 19.
    const auto now = XUtility::XgetCurrentDateTimeString();
    EXPECT_EQ (now.length(), 19) << now;
}

TEST (Clock, ToleranceIsStrictlyThirtySeconds)
{
    const juce::Time now (2024, 0, 15, 10, 0, 0, 0, true);
    const auto at = [&] (int seconds) { return XUtility::XformatDateTime (now + juce::RelativeTime::seconds (seconds)); };

    struct Case { int offset; bool within; bool later; };
    // At exactly 30 seconds either way the time is out of tolerance, yet not called later; 31
    // seconds ahead is later. Times in the past never set the flag, however far back they are.
    const Case cases[] = {
        { 0, true, false }, { 29, true, false }, { 30, false, false }, { 31, false, true },
        { -29, true, false }, { -30, false, false }, { -31, false, false }, { 3600, false, true },
    };

    for (const auto& c : cases)
    {
        // Starting from the opposite of the expected answer makes the case fail if the call leaves
        // the flag unwritten.
        bool later = ! c.later;
        EXPECT_EQ (XUtility::XisDateTimeWithinTolerance (at (c.offset), later, now), c.within) << c.offset << " s";
        EXPECT_EQ (later, c.later) << c.offset << " s";
    }

    bool later = true;
    EXPECT_FALSE (XUtility::XisDateTimeWithinTolerance ("", later, now));
    EXPECT_FALSE (later);
}

namespace
{
    /** Clock checks of one moment from many threads started together; the
        number of answers that were not the expected ones. */
    int wrongAnswersOfClockChecksTogether()
    {
        const juce::Time now (2024, 0, 15, 10, 0, 0, 0, true);
        // Ten seconds after the reference moment: inside the tolerance and not later, so a right
        // answer is true with the flag cleared.
        const auto deviceTime = "2024-01-15 10:00:10";

        constexpr int threads = 16, checksPerThread = 50;
        std::atomic<int> ready { 0 };
        std::atomic<bool> go { false };
        std::atomic<int> wrong { 0 };
        std::vector<std::thread> checkers;

        for (int t = 0; t < threads; ++t)
            checkers.emplace_back ([&]
            {
                // Each thread counts itself in and then spins, without sleeping, until the main
                // thread has seen all sixteen. Their first calls then fall as close together as
                // possible.
                ++ready;

                while (! go)
                {
                }

                for (int i = 0; i < checksPerThread; ++i)
                {
                    bool later = true;

                    if (! XUtility::XisDateTimeWithinTolerance (deviceTime, later, now) || later
                        || XUtility::XformatDateTime (now) != "2024-01-15 10:00:00")
                        ++wrong;
                }
            });

        while (ready < threads)
            std::this_thread::yield();

        go = true;

        for (auto& c : checkers)
            c.join();

        return wrong;
    }
}

TEST (ClockDeathTest, ClockChecksFromManyThreadsAtOnceAgreeAndLeaveTheHeapWhole)
{
    // Two site managers check their units' clocks on worker threads of their own.
    // What two threads met was the first formatting of a process, and only at
    // times: each round is a fresh process, every thread of it starting at once.
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    // The "threadsafe" style runs the test binary anew for each round, so no state of an earlier
    // round is carried over. A child that dies from a signal fails the round too, because only a
    // normal exit with code 0 is accepted.
    for (int round = 0; round < 20; ++round)
        EXPECT_EXIT (std::exit (wrongAnswersOfClockChecksTogether() == 0 ? 0 : 1), testing::ExitedWithCode (0), "")
            << "round " << round;
}

TEST (Random, SeededSequenceIsTheFrameworkGenerators)
{
    // The same seed must give the same number in each run, and results may be negative.
    EXPECT_EQ (XUtility::XgetRandomNumberForSeed (0), 4232237);
    EXPECT_EQ (XUtility::XgetRandomNumberForSeed (1000), -134141098);
}

TEST (AtSignJoin, JoinsAndTestsExactly)
{
    EXPECT_EQ (XUtility::XjoinWithAtSign ("a", "b"), "a@b");
    EXPECT_EQ (XUtility::XjoinWithAtSign ("", ""), "@");
    EXPECT_TRUE (XUtility::XisJoinedWithAtSign ("a@b", "a", "b"));
    // Case counts, and a trailing blank is not trimmed away.
    EXPECT_FALSE (XUtility::XisJoinedWithAtSign ("a@b", "a", "B"));
    EXPECT_FALSE (XUtility::XisJoinedWithAtSign ("a@b ", "a", "b"));
}
