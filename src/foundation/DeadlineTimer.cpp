/*
 * Keeps the end of a wait as a clock time in deadline; the framework timer only prompts
 * timerFired() to check it, which ends the wait or sets the timer for what is left.
 */
#include "foundation/DeadlineTimer.h"

#include <cmath>

DeadlineTimer::DeadlineTimer (std::function<void()> whenPassedToCall, Clock clockToRead)
    : whenPassed (std::move (whenPassedToCall)),
      clock (clockToRead != nullptr ? std::move (clockToRead) : Clock (&juce::Time::getMillisecondCounterHiRes))
{
}

DeadlineTimer::~DeadlineTimer()
{
    stopTimer();
}

void DeadlineTimer::start (int milliseconds)
{
    JUCE_ASSERT_MESSAGE_THREAD

    deadline = clock() + milliseconds;
    startTimer (juce::jmax (1, milliseconds));
}

void DeadlineTimer::stop()
{
    deadline.reset();
    stopTimer();
}

void DeadlineTimer::timerFired()
{
    if (! deadline.has_value())
    {
        stopTimer();
        return;
    }

    const auto rest = *deadline - clock();

    if (rest > 0.0)
    {
        // Rounded up to whole milliseconds: 2.3 left waits 3, so the next check is not too soon.
        startTimer (juce::jmax (1, (int) std::ceil (rest)));
        return;
    }

    // The wait ends before the call, so whenPassed may start() a new one without it being cleared
    // here.
    stop();

    if (whenPassed != nullptr)
        whenPassed();
}
