/*
 * Drives the connection watch with millisecond values chosen by the test, so no case has to wait
 * for real time. Each case reports what happened to the connection (connecting, connected, lost)
 * and then asks the take methods whether a retry, a keepalive or an overdue answer is due. A take
 * method that says yes uses up that due moment, so asking again at the same time gets a no. The
 * watch writes its own log lines, which one case captures and counts.
 */
#include "dante/ConmonConnectionWatch.h"

#include "XLogCapture.h"

#include <gtest/gtest.h>

TEST (ConmonConnectionWatch, RetriesWaitFromOneSecondDoublingUpToAMinute)
{
    ConmonConnectionWatch watch;
    juce::int64 now = 0;
    watch.lost (now, "connection refused");

    // After 32000 another doubling would give 64000, which the cap cuts to 60000. The second 60000
    // shows that the wait then stays there.
    const juce::int64 waits[] { 1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000 };

    for (const auto wait : waits)
    {
        // Both sides of the limit are asked: the second try is due at 1000 + 2000 = 3000, so 2999
        // must still get a no.
        EXPECT_FALSE (watch.takeRetry (now + wait - 1)) << "before " << wait << " ms";
        now += wait;
        EXPECT_TRUE (watch.takeRetry (now)) << "after " << wait << " ms";
        EXPECT_FALSE (watch.takeRetry (now)) << "once";

        // The try is refused again.
        watch.lost (now, "connection refused");
    }

    EXPECT_EQ (ConmonConnectionWatch::State::unavailable, watch.getState());
}

TEST (ConmonConnectionWatch, TheLossAndTheRecoveryAreLoggedOnceEach)
{
    XLogCapture log (3);
    ConmonConnectionWatch watch;
    EXPECT_EQ (ConmonConnectionWatch::State::connecting, watch.getState());

    // Four losses with no connect between them leave one log line, because only the change to
    // unavailable is logged.
    for (int attempt = 0; attempt < 4; ++attempt)
        watch.lost (attempt * 1000, "connection refused");

    watch.connected (10000);
    watch.connected (20000);
    EXPECT_EQ (ConmonConnectionWatch::State::available, watch.getState());

    const auto lines = log.getMessages();
    ASSERT_EQ (2, lines.size()) << lines.joinIntoString ("\n");
    EXPECT_EQ (lines[0], juce::String ("XDanteConmonProcessor: Dante monitoring is unavailable (connection refused); "
                                       "browsing and routing go on and the server is tried again"));
    EXPECT_EQ (juce::String ("XDanteConmonProcessor: Dante monitoring is available again"), lines[1]);

    // A later loss is a new one; its waits start again at one second.
    watch.lost (30000, "connection reset");
    EXPECT_EQ (3, log.getMessages().size());
    EXPECT_FALSE (watch.takeRetry (30999));
    EXPECT_TRUE (watch.takeRetry (31000));
}

TEST (ConmonConnectionWatch, KeepAlivesAreDueOnlyWhileAvailable)
{
    ConmonConnectionWatch watch;
    EXPECT_FALSE (watch.takeKeepAlive (100000)) << "not while connecting";

    watch.connected (0);
    EXPECT_FALSE (watch.takeRetry (100000)) << "no retries while available";
    EXPECT_FALSE (watch.takeKeepAlive (ConmonConnectionWatch::keepAliveEveryMs - 1));
    EXPECT_TRUE (watch.takeKeepAlive (ConmonConnectionWatch::keepAliveEveryMs));
    // Taking the keepalive starts a new interval, so nothing is due at the same moment.
    EXPECT_FALSE (watch.takeKeepAlive (ConmonConnectionWatch::keepAliveEveryMs));

    watch.lost (6000, "connection reset");
    EXPECT_FALSE (watch.takeKeepAlive (100000));
}

TEST (ConmonConnectionWatch, AnUnansweredFirstConnectCountsAsLostOnceItsAnswerIsOverdue)
{
    ConmonConnectionWatch watch;
    watch.connecting (1000);

    EXPECT_FALSE (watch.takeOverdueAnswer (1000 + ConmonConnectionWatch::answerWithinMs - 1));
    EXPECT_TRUE (watch.takeOverdueAnswer (1000 + ConmonConnectionWatch::answerWithinMs));
    EXPECT_FALSE (watch.takeOverdueAnswer (100000)) << "once";

    // Lost then, the tries follow with their growing waits.
    const auto lostAt = 1000 + ConmonConnectionWatch::answerWithinMs;
    // The result tells whether this call changed the state, as it does for connected below.
    EXPECT_TRUE (watch.lost (lostAt, "no answer"));
    EXPECT_FALSE (watch.lost (lostAt, "no answer")) << "already unavailable";
    EXPECT_TRUE (watch.takeRetry (lostAt + 1000));
    // No further loss is reported here: taking the try at 1000 starts the wait of 2000 by itself,
    // so the next is due at 3000.
    EXPECT_FALSE (watch.takeRetry (lostAt + 2999));
    EXPECT_TRUE (watch.takeRetry (lostAt + 3000));

    // A connect answered in time is never overdue.
    ConmonConnectionWatch answered;
    answered.connecting (0);
    EXPECT_TRUE (answered.connected (10));
    EXPECT_FALSE (answered.connected (20)) << "already available";
    EXPECT_FALSE (answered.takeOverdueAnswer (100000));
}
