#include "dante/ConmonConnectionWatch.h"

#include "foundation/XLog.h"

void ConmonConnectionWatch::connected (juce::int64 now)
{
    if (state == State::unavailable)
        XUtility::XlogMessage (XUtility::XlogInfo, "XDanteConmonProcessor: Dante monitoring is available again");

    state = State::available;
    retryWaitMs = firstRetryMs;
    keepAliveDue = now + keepAliveEveryMs;
}

void ConmonConnectionWatch::lost (juce::int64 now, const juce::String& reason)
{
    if (state != State::unavailable)
    {
        XUtility::XlogMessageString (XUtility::XlogError, "XDanteConmonProcessor: Dante monitoring is unavailable, no local "
                                                          "control-and-monitoring server answers (" + reason
                                                          + "); browsing and routing go on and the server is tried again");
        state = State::unavailable;
        retryWaitMs = firstRetryMs;
    }

    retryDue = now + retryWaitMs;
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

    keepAliveDue = now + keepAliveEveryMs;
    return true;
}
