#pragma once

#include "dante_api/AudChangeNotifier.h"
#include "dante_api/AudDeferredCalls.h"
#include "dante_api/AudEventList.h"
#include "dante_api/AudSocketSet.h"
#include "dante_api/AudTimers.h"

/**
    The event loop that drives every socket and timer of the API objects of
    one environment: its timer service, per-pass events, socket set and
    deferred-call queue, and the change notifier that tells a waiting
    application of a new earliest timer.

    The application never blocks in here: the runtime (DapiRuntime.h) asks
    the loop for its sockets and for the longest wait, waits itself, and
    hands back the ready sockets for one processing pass.

    Ownership and thread: an environment that creates its loop owns it (see
    AudEnv.h); the loop owns its parts. Only the thread that runs the loop
    uses it; nothing is locked. A loop in the middle of a pass cannot be
    deleted (INVALIDSTATE).
*/
struct aud_event_loop_t
{
    aud_timer_service_t* timers;
    aud_event_list_t events;
    aud_socket_set_t* sockets;
    aud_deferred_queue_t deferred;
    aud_change_notifier_t change;
};

/** A loop with its timer service, event list, socket set and deferred-call
    queue (room for 16 calls per array); NOMEMORY when a part cannot be made,
    with nothing left behind. */
aud_error_t aud_event_loop_new (aud_event_loop_t** loop);

/** Frees the timer service, the events and the socket set, runs the queued
    deferred calls once with argument 1 and frees the queue and the loop.
    INVALIDSTATE while any part is in use by a pass; nothing is freed then. */
aud_error_t aud_event_loop_delete (aud_event_loop_t* loop);

/** Sets the callback told of the changes in mask (AUD_CHANGE_TIMERS); null: none. */
aud_error_t aud_event_loop_set_change_callback (aud_event_loop_t* loop, aud_change_callback_t callback,
                                                void* context, uint32_t mask);

/** The longest the application may wait at monotonic time now: 60 seconds,
    less when a timer or event falls due sooner (0 when one is overdue), and
    0 while deferred calls are queued. */
aud_error_t aud_event_loop_get_wait (aud_event_loop_t* loop, const aud_timeval_t* now, aud_timeval_t* wait);

/** True while a pass uses any part of the loop. */
bool aud_event_loop_is_busy (const aud_event_loop_t* loop);
