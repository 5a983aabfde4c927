/*
 * Spaces requests out by handing each one a send time and sleeping until it, with a stop flag and
 * an event that cut the sleep short.
 */
#include "dante/DanteRequestPacer.h"

juce::int64 DanteRequestPacer::now() const
{
    return clock ? clock() : (juce::int64) juce::Time::getMillisecondCounterHiRes();
}

juce::int64 DanteRequestPacer::reserve()
{
    const auto time = now();
    // With a spacing of 20 and the last send at 100, a call at 105 gets 120 and one at 130 gets
    // 130.
    const auto due = hasSent && lastSendTime + spacing > time ? lastSendTime + spacing : time;
    lastSendTime = due;
    hasSent = true;
    return due;
}

void DanteRequestPacer::wait (juce::int64 due)
{
    for (auto left = due - now(); left > 0 && ! stopping; left = due - now())
        stopEvent.wait ((int) juce::jmin<juce::int64> (left, spacing));
}

void DanteRequestPacer::stop() noexcept
{
    stopping = true;
    stopEvent.signal();
}

void DanteRequestPacer::restart()
{
    stopping = false;
    stopEvent.reset();
}
