#pragma once

#include <juce_events/juce_events.h>

/**
    Wakes the message loop once it has been told to quit.

    The framework's Linux loop looks at its quit flag only after a dispatch that it counts as
    having done something. A dispatch that ran a modal loop (a question box answered just before
    the quit, as on the start-up's "no interface" road) counts as idle even when it took the quit
    message, and the loop then sleeps until the next event from outside: an idle application
    would never end. wake() is that event: a byte on a pipe of our own that the loop watches.
*/
class QuitWakeUp
{
public:
    /** Watches a new pipe from the message loop; make it once the message manager exists. */
    QuitWakeUp();
    ~QuitWakeUp();

    /** Makes the message loop's next wait end at once. Callable from any thread. */
    void wake() noexcept;

private:
    int readEnd = -1;
    int writeEnd = -1;

    JUCE_DECLARE_NON_COPYABLE (QuitWakeUp)
};
