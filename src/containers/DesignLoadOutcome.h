#pragma once

#include <juce_core/juce_core.h>

/**
    How the last design load queued on a device ended, as the going-online
    watch reads it: still under way, loaded, or failed and why.

    A failure tells whether the device refused (it answered a request with an
    error; the reason is its answer, or the step that failed when its answer
    could not be read), closed the connection instead of answering (the
    reason is the step), fell silent (a request went unanswered; the reason
    is the step) or failed otherwise (the design did not verify, a local file
    was missing; the reason is the step).
    Plain values, copied freely.
*/
struct DesignLoadFailure
{
    enum class Kind
    {
        refused,
        closed,
        silent,
        failed
    };

    Kind kind = Kind::failed;
    juce::String reason;
};

struct DesignLoadOutcome
{
    enum class State
    {
        none,       ///< no design load was queued on the device
        pending,    ///< a queued load has not ended yet
        loaded,
        failed
    };

    State state = State::none;
    DesignLoadFailure failure;      ///< when failed
};
