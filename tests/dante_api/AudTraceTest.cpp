/*
 * Checks the exact text that aud_trace writes to standard error. The fixture pins the time zone
 * and the clock, so that stamps compare as plain strings, and captured() wraps one or more calls
 * and hands back what they wrote. The trace settings are one global that the tests change in
 * place, so the fixture copies it on construction and puts it back in TearDown.
 */
#include "dante_api/AudTrace.h"

#include "DanteApiTestSupport.h"
#include "FakeDanteClock.h"

#include <gtest/gtest.h>

#include <string>

using namespace DanteApiTest;

namespace
{
    /** The trace configuration comes back as it was after each test. */
    class AudTrace : public testing::Test
    {
    protected:
        void TearDown() override
        {
            aud_trace_config = saved;
        }

        /** What the calls wrote to the standard error stream. */
        template <typename Calls>
        static std::string captured (Calls calls)
        {
            testing::internal::CaptureStderr();
            calls();
            return testing::internal::GetCapturedStderr();
        }

        ScopedUtc utc;
        FakeDanteClock clock;
        const aud_trace_config_t saved = aud_trace_config;
    };
}

TEST_F (AudTrace, DropsANoticeAndWritesAWarningWithItsStamp)
{
    EXPECT_EQ (captured ([] { aud_trace (AUD_TRACE_NOTICE, "quiet %d", 3); }), "");
    EXPECT_EQ (captured ([] { aud_trace (AUD_TRACE_WARNING, "disk %s", "full"); }),
               "Jan  2 03:04:05 Warning: disk full\n");

    // Ten days and one second, in milliseconds, move the stamp from Jan 2 03:04:05 to Jan 12
    // 03:04:06. A one-digit day is padded with a second space.
    clock.advance (10 * 86400 * 1000LL + 1000);
    EXPECT_EQ (captured ([] { aud_trace (4, "later"); }), "Jan 12 03:04:06 Warning: later\n");
}

TEST_F (AudTrace, NamesEveryLevelAboveSevenUndefinedError)
{
    struct Case
    {
        unsigned int level;
        const char* expected;
    };

    const Case cases[] = {
        { 5, "Jan  2 03:04:05 Error: text\n" },
        { 6, "Jan  2 03:04:05 Critical error: text\n" },
        { 7, "Jan  2 03:04:05 Fatal error: text\n" },
        { 8, "Jan  2 03:04:05 Undefined error: text\n" },
        { 12, "Jan  2 03:04:05 Undefined error: text\n" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (captured ([&] { aud_trace (c.level, "text"); }), c.expected) << c.level;

    EXPECT_STREQ (aud_trace_level_name (1), "Debug");
    EXPECT_STREQ (aud_trace_level_name (0), "No error");
}

TEST_F (AudTrace, ATextEndingInALineEndGetsNoSecondAndAnEmptyOneWritesNothing)
{
    EXPECT_EQ (captured ([] { aud_trace (AUD_TRACE_ERROR, "%s: done\n", "op"); }), "Jan  2 03:04:05 Error: op: done\n");
    EXPECT_EQ (captured ([] { aud_trace (AUD_TRACE_ERROR, "%s", ""); }), "");
}

TEST_F (AudTrace, FollowsItsConfiguration)
{
    aud_trace_config.timestamps = false;
    EXPECT_EQ (captured ([] { aud_trace (AUD_TRACE_WARNING, "plain"); }), "Warning: plain\n");

    // A fixed buffer cuts the text to its size.
    char buffer[8];
    aud_trace_config.buffer = buffer;
    aud_trace_config.bufferSize = sizeof (buffer);
    // Eight bytes hold seven characters and the final zero, so the ten digits end after 6. The
    // level name and the line end are not counted in that size.
    EXPECT_EQ (captured ([] { aud_trace (AUD_TRACE_WARNING, "%s", "0123456789"); }), "Warning: 0123456\n");
    aud_trace_config.buffer = nullptr;

    aud_trace_config.minimumLevel = AUD_TRACE_DEBUG;
    EXPECT_EQ (captured ([] { aud_trace (AUD_TRACE_INFO, "below the streams"); }), "");
    // Two thresholds apply one after the other: lowering minimumLevel alone still wrote nothing
    // above, and the text appears once the streams' own minimum is lowered too.
    aud_trace_config.streamMinimumLevel = AUD_TRACE_DEBUG;
    EXPECT_EQ (captured ([] { aud_trace (AUD_TRACE_INFO, "info"); }), "Info: info\n");

    aud_trace_config.sinks = 0;
    EXPECT_EQ (captured ([] { aud_trace (AUD_TRACE_FATAL, "nowhere"); }), "");
}
