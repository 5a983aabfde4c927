#pragma once

#include <cstdint>

/**
    How an event loop tells the application that what it waits on changed:
    a callback, its context, the change bits it wants (its mask) and a flag
    held while it runs. The timer service raises AUD_CHANGE_TIMERS when a
    new earliest timer is scheduled outside a run, so that a waiting
    application can shorten its wait.

    The record lives in the event loop and is used by the thread that runs
    the loop; nothing is locked.
*/

using aud_change_callback_t = void (*) (void* context, uint32_t changes);

/** Change bits. */
enum : uint32_t
{
    AUD_CHANGE_TIMERS = 1u << 4     // a new earliest timer
};

struct aud_change_notifier_t
{
    aud_change_callback_t callback;
    void* context;
    uint32_t mask;
    bool inCallback;
};

/** Calls the callback with the changes its mask admits. Nothing happens
    without a callback, when none of the bits is admitted, or while the
    callback runs already (a change it causes is not reported back to it). */
void aud_runtime_notify_change (aud_change_notifier_t* notifier, uint32_t changes);
