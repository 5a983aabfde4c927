/*
 * Checks time arithmetic, comparison, date text and the choice of clock source. The arithmetic and
 * formatting tests use fixed times and read no clock. The last test reads a fake clock, which is
 * in force while its object lives, and then the system's clocks once that object is gone.
 */
#include "dante_api/AudClock.h"
#include "dante_api/AudErrors.h"

#include "DanteApiTestSupport.h"
#include "FakeDanteClock.h"

#include <gtest/gtest.h>

#include <string>

using namespace DanteApiTest;

namespace
{
    // The result is computed while the table is built, so the loop has nothing left to do but
    // compare.
    struct ArithmeticCase
    {
        const char* name;
        aud_timeval_t result;
        aud_timeval_t expected;
    };
}

TEST (AudClock, ArithmeticKeepsMicrosecondsBelowOneSecond)
{
    // aud_timeval_normalise changes its argument in place, hence the lambdas that return the
    // changed time. A negative time keeps its microseconds positive: 1 s less 2.5 s is -1.5 s,
    // stored as { -2, 500000 }.
    const ArithmeticCase cases[] = {
        { "normalising a second and a half", [] { aud_timeval_t t { 1, 1500000 }; aud_timeval_normalise (&t); return t; }(), { 2, 500000 } },
        { "normalising many seconds at once", [] { aud_timeval_t t { 0, 7000001 }; aud_timeval_normalise (&t); return t; }(), { 7, 1 } },
        { "normalising a negative remainder", [] { aud_timeval_t t { 1, -1 }; aud_timeval_normalise (&t); return t; }(), { 0, 999999 } },
        { "adding with a carry", aud_timeval_add ({ 0, 600000 }, { 0, 700000 }), { 1, 300000 } },
        { "adding an interval to a time", aud_timeval_add ({ 1000, 999999 }, { 1, 1 }), { 1002, 0 } },
        { "subtracting with a borrow", aud_timeval_subtract ({ 1, 0 }, { 0, 1 }), { 0, 999999 } },
        { "subtracting a later time", aud_timeval_subtract ({ 1, 0 }, { 2, 500000 }), { -2, 500000 } },
        { "milliseconds", aud_timeval_from_milliseconds (2500), { 2, 500000 } },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.result.seconds, c.expected.seconds) << c.name;
        EXPECT_EQ (c.result.microseconds, c.expected.microseconds) << c.name;
    }
}

TEST (AudClock, ComparesSecondsFirstAndKnowsUnsetAndPositiveTimes)
{
    EXPECT_LT (aud_timeval_compare ({ 1, 999999 }, { 2, 0 }), 0);
    EXPECT_GT (aud_timeval_compare ({ 2, 1 }, { 2, 0 }), 0);
    EXPECT_EQ (aud_timeval_compare ({ 2, 5 }, { 2, 5 }), 0);

    EXPECT_FALSE (aud_timeval_is_set ({ 0, 0 }));
    EXPECT_TRUE (aud_timeval_is_set ({ 0, 1 }));

    EXPECT_TRUE (aud_timeval_is_positive ({ 0, 1 }));
    EXPECT_FALSE (aud_timeval_is_positive ({ 0, 0 }));
    // -1 s plus 999999 microseconds is just below zero, so the sign has to come from the whole
    // time. The next case gives the same total without being normalised.
    EXPECT_FALSE (aud_timeval_is_positive ({ -1, 999999 }));
    EXPECT_FALSE (aud_timeval_is_positive ({ 1, -1000001 }));
}

TEST (AudClock, FormatsTheRuntimeDateWithABlankBeforeSingleDigitDays)
{
    ScopedUtc utc;
    aud_clock_text_t text;

    // One day and 11045 seconds, which is 3 h, 4 min and 5 s into 2 January.
    const aud_timeval_t second { 97445, 0 };
    EXPECT_EQ (std::string (aud_clock_format (&second, text)), "Fri Jan  2 03:04:05 1970\n");

    // Eleven whole days after 1 January and two seconds before midnight; the two-digit day fills
    // the blank's column.
    const aud_timeval_t twelfth { 11 * 86400 + 86398, 0 };
    EXPECT_EQ (std::string (aud_clock_format (&twelfth, text)), "Mon Jan 12 23:59:58 1970\n");

    // 2021-03-04 05:06:07 UTC.
    const aud_timeval_t later { 1614834367, 0 };
    EXPECT_EQ (std::string (aud_clock_format (&later, text)), "Thu Mar  4 05:06:07 2021\n");
}

TEST (AudClock, ReadsTheRegisteredSourceAndTheSystemsOtherwise)
{
    ScopedUtc utc;

    {
        FakeDanteClock clock;
        clock.advance (1500);

        aud_timeval_t wall {};
        aud_timeval_t monotonic {};
        EXPECT_EQ (aud_clock_now (&wall), AUD_SUCCESS);
        EXPECT_EQ (aud_clock_monotonic (&monotonic), AUD_SUCCESS);
        // The fake starts at 97445 s and 1000 s, so 1500 ms later it reads 97446.5 and 1001.5.
        EXPECT_EQ (wall.seconds, 97446);
        EXPECT_EQ (wall.microseconds, 500000);
        EXPECT_EQ (monotonic.seconds, 1001);
        EXPECT_EQ (monotonic.microseconds, 500000);

        aud_clock_text_t text;
        // A null time stands for the current one, and its half second is dropped.
        EXPECT_EQ (std::string (aud_clock_format (nullptr, text)), "Fri Jan  2 03:04:06 1970\n");
    }

    // The system's again: the wall clock is past 2020, the monotonic one moves forward.
    aud_timeval_t wall {};
    aud_clock_now (&wall);
    EXPECT_GT (wall.seconds, 1577836800);

    aud_timeval_t first {};
    aud_timeval_t second {};
    aud_clock_monotonic (&first);
    aud_clock_monotonic (&second);
    // Equal readings are allowed, as both calls can fall within the same microsecond.
    EXPECT_LE (aud_timeval_compare (first, second), 0);

    EXPECT_EQ (aud_clock_now (nullptr), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (aud_clock_monotonic (nullptr), AUD_ERR_INVALIDPARAMETER);
}
