#pragma once

#include <juce_core/juce_core.h>

/**
    Stopping a network or service thread at shut-down.

    Every loop of ours checks its exit flag and ends within about 100 ms of
    being told to, so the long time-outs of the shut-down are only a last
    resort: juce::Thread::stopThread kills a thread that is still running when
    its time-out ends. Such a kill leaves locks and sockets in unknown states
    (on some platforms it ends the whole process), so it must not pass
    unnoticed: the line is written before the kill.

    Call on the thread that owns the stopped thread (never on the stopped
    thread itself).
*/
namespace ThreadStopping
{
    /** Stops the thread, waiting up to timeoutMilliseconds. True when it
        ended by itself (or was not running); false, after an error line naming
        the thread, when it had to be killed. */
    bool stopOrLogKill (juce::Thread& thread, int timeoutMilliseconds);
}
