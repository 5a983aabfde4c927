#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <optional>

/**
    Calls back once a span of time has passed by a monotonic clock, waiting
    for it on a framework timer. The framework's timer can fire early, by as
    long as its thread slept before the timer was set; a firing that comes
    before the span has passed by the clock sets the timer again for the
    rest. So the call never comes early, and late only by the timer's own
    lateness.

    The clock is juce::Time::getMillisecondCounterHiRes unless another is
    given (a test drives its own). Owned by its user; a wait still under way
    ends with it, without a call.

    Thread: message thread only, where whenPassed runs; without a message
    loop the timer never fires.
*/
class DeadlineTimer : private juce::Timer
{
public:
    /** Milliseconds on a clock that never goes back. */
    using Clock = std::function<double()>;

    explicit DeadlineTimer (std::function<void()> whenPassed, Clock clock = {});
    ~DeadlineTimer() override;

    /** Waits this many milliseconds from now, in place of any wait under way. */
    void start (int milliseconds);

    /** Ends the wait under way without a call. */
    void stop();

    /** Whether a wait is under way. */
    bool isWaiting() const noexcept                     { return deadline.has_value(); }

    /** What the framework timer's firing does: when the span has passed by
        the clock, the wait ends and whenPassed runs (the timer may be deleted
        inside it); otherwise the timer is set again for the rest. Nothing
        while no wait is under way. A test may call it in the timer's place. */
    void timerFired();

private:
    void timerCallback() override                       { timerFired(); }

    const std::function<void()> whenPassed;
    const Clock clock;
    std::optional<double> deadline;

    JUCE_DECLARE_NON_COPYABLE (DeadlineTimer)
};
