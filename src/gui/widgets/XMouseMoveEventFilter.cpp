/*
 * Posting overwrites a single slot and starts the timer when nothing is pending, so later posts of
 * a burst do not put the delivery off. The timer callback empties the slot under the lock and then
 * calls the listeners without it. A post made during that delivery finds nothing pending and
 * begins a wait of its own.
 */
#include "gui/widgets/XMouseMoveEventFilter.h"

namespace
{
    constexpr int burstDelayMs = 40;
}

XMouseMoveEventFilter::~XMouseMoveEventFilter()
{
    stopTimer();
}

XMouseMoveEventFilter* XMouseMoveEventFilter::XgetInstance()
{
    if (instance == nullptr)
        instance = new XMouseMoveEventFilter();

    return instance;
}

void XMouseMoveEventFilter::XdeleteInstance()
{
    // The pointer is cleared before the delete, so it never names a filter that is being
    // destroyed.
    delete std::exchange (instance, nullptr);
}

void XMouseMoveEventFilter::XpostMouseEvent (int kind, int value1, int value2, int value3, int value4)
{
    const juce::ScopedLock sl (lock);

    eventKind = kind;
    values[0] = value1;
    values[1] = value2;
    values[2] = value3;
    values[3] = value4;

    // Posts at 0, 15 and 30 ms give one delivery at about 40 ms, with the values of the third.
    if (! pending)
    {
        pending = true;
        startTimer (burstDelayMs);
    }
}

void XMouseMoveEventFilter::XcancelPendingEvent()
{
    const juce::ScopedLock sl (lock);

    eventKind = 0;
    pending = false;
    std::fill (std::begin (values), std::end (values), 0);
    stopTimer();
}

void XMouseMoveEventFilter::XaddListener (XMouseFilterEventListener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void XMouseMoveEventFilter::XremoveListener (XMouseFilterEventListener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

int XMouseMoveEventFilter::currentKind() const
{
    const juce::ScopedLock sl (lock);
    return eventKind;
}

void XMouseMoveEventFilter::timerCallback()
{
    // A juce::Timer repeats until stopped; each burst needs one call.
    stopTimer();

    bool wasPending;
    int delivered[4];

    {
        const juce::ScopedLock sl (lock);
        wasPending = std::exchange (pending, false);
        std::copy (std::begin (values), std::end (values), std::begin (delivered));
    }

    // A cancel may have emptied the slot after the timer fired.
    if (! wasPending)
        return;

    // Outside the lock: a listener may post the next event. The kind is
    // read afresh for each listener, so such a post is seen by the rest.
    for (int i = listeners.size() - 1; i >= 0; --i)
    {
        i = juce::jmin (i, listeners.size() - 1);

        if (i < 0)
            break;

        listeners.getUnchecked (i)->XfilteredMouseEvent (currentKind(), delivered[0], delivered[1], delivered[2], delivered[3]);
    }
}
