/*
 * Tracks the connection as a state plus due times, which the take methods compare with the
 * caller's clock. Nothing runs by itself: the caller has to poll, and report each outcome through
 * connected or lost.
 */
#include "dante/ConmonConnectionWatch.h"

#include "foundation/XLog.h"

void ConmonConnectionWatch::connecting (juce::int64 now)
{
    if (state == State::connecting)
        answerDue = now + answerWithinMs;
}

bool ConmonConnectionWatch::connected (juce::int64 now)
{
    if (state == State::unavailable)
        XUtility::XlogMessage (XUtility::XlogInfo, "XDanteConmonProcessor: Dante monitoring is available again");

    const bool changed = state != State::available;
    state = State::available;
    retryWaitMs = firstRetryMs;
    keepAliveDue = now + keepAliveEveryMs;
    answerDue = -1;
    return changed;
}

bool ConmonConnectionWatch::lost (juce::int64 now, const juce::String& reason)
{
    const bool changed = state != State::unavailable;

    if (changed)
    {
        XUtility::XlogMessageString (XUtility::XlogError, "XDanteConmonProcessor: Dante monitoring is unavailable (" + reason
                                                              + "); browsing and routing go on and the server is tried again");
        state = State::unavailable;
        retryWaitMs = firstRetryMs;
    }

    answerDue = -1;
    // A loss at 0 makes a retry due at 1000. Taking it raises the wait to 2000, so a refusal at
    // 1500 moves the next try to 3500.
    retryDue = now + retryWaitMs;
    return changed;
}

bool ConmonConnectionWatch::takeOverdueAnswer (juce::int64 now)
{
    if (state != State::connecting || answerDue < 0 || now < answerDue)
        return false;

    // Disarms the deadline but leaves the state at connecting; retries start only after the caller
    // reports lost.
    answerDue = -1;
    return true;
}

bool ConmonConnectionWatch::takeRetry (juce::int64 now)
{
    if (state != State::unavailable || now < retryDue)
        return false;

    // Should this try not be answered at all, the next one still comes, later.
    retryWaitMs = juce::jmin (retryWaitMs * 2, longestRetryMs);
    retryDue = now + retryWaitMs;
    return true;
}

bool ConmonConnectionWatch::takeKeepAlive (juce::int64 now)
{
    if (state != State::available || now < keepAliveDue)
        return false;

    // Counted from now, so a late poll causes no burst of missed keep-alives.
    keepAliveDue = now + keepAliveEveryMs;
    return true;
}
