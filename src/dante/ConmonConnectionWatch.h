#pragma once

#include <juce_core/juce_core.h>

/**
    Whether Dante monitoring is reachable, and when the control-and-monitoring
    processor should try the local server again or check that it is still
    there.

    This platform has no local control-and-monitoring server unless one is
    installed, so a refused or reset connection, a connect answered with an
    error status (another program on the port, a server of a wrong version)
    or a connect that no answer follows within answerWithinMs are ordinary
    states, not fatal errors: monitoring is unavailable, the next connect is
    due after a wait that starts at one second and doubles up to sixty, and
    the loss is logged once until monitoring is available again, which is
    logged once too. While available, a keep-alive is due every few seconds,
    so that a server that stops is noticed.

    Times are the caller's monotonic milliseconds. A plain value owned by the
    processor; its thread only. Logs at XlogError (loss) and XlogInfo
    (recovery).
*/
class ConmonConnectionWatch
{
public:
    static constexpr juce::int64 firstRetryMs = 1000;
    static constexpr juce::int64 longestRetryMs = 60000;
    static constexpr juce::int64 keepAliveEveryMs = 5000;
    static constexpr juce::int64 answerWithinMs = 3000;

    enum class State { connecting, available, unavailable };

    /** The first connect went out; its answer is due within answerWithinMs. */
    void connecting (juce::int64 now);

    /** The server answered a connect. True when monitoring was not available before. */
    bool connected (juce::int64 now);

    /** The connect failed (refused, reset, answered with an error) or the
        connection broke. True when monitoring was not unavailable before. */
    bool lost (juce::int64 now, const juce::String& reason);

    /** True once when the first connect has gone unanswered for answerWithinMs. */
    bool takeOverdueAnswer (juce::int64 now);

    /** True once when a connect is due; the wait after it is then in force. */
    bool takeRetry (juce::int64 now);

    /** True once per keep-alive interval while available. */
    bool takeKeepAlive (juce::int64 now);

    State getState() const noexcept          { return state; }
    juce::int64 getRetryWaitMs() const noexcept { return retryWaitMs; }

private:
    State state = State::connecting;
    juce::int64 retryWaitMs = firstRetryMs;
    juce::int64 retryDue = 0;
    juce::int64 keepAliveDue = 0;
    juce::int64 answerDue = -1;
};
