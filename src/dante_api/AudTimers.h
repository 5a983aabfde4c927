#pragma once

#include "dante_api/AudChangeNotifier.h"
#include "dante_api/AudList.h"
#include "dante_api/AudTypes.h"

/**
    The timer service of an event loop: timers sorted by deadline whose
    callbacks run during the loop's processing pass (aud_timer_service_run),
    and the earliest deadline that the loop's wait is computed from.

    Deadlines are times of the monotonic clock (aud_clock_monotonic). A
    timer is one-shot (interval zero) or recurring; a recurring timer that
    runs late is next due one interval after the time of the run, not after
    its old deadline. A reusable timer is created stopped and can be started
    and stopped again; a one-shot that is not reusable is freed after its
    callback.

    Callbacks may create, start, stop and delete timers during a run: those
    changes are collected and applied when the run ends, so no timer fires
    twice in one run, a timer deleted in a run does not fire in it, and the
    list is never changed under the walk. Deleting the service during a run
    is refused.

    Ownership and thread: the event loop owns its service and the service
    owns its timers, which an API object creates and deletes through these
    functions; deleting the service frees every timer still there. Only the
    thread that runs the loop calls them; nothing is locked. Failures are
    returned as codes: INVALIDPARAMETER for bad arguments, NOMEMORY,
    INVALIDSTATE.
*/

struct aud_event_loop_t;
struct aud_timer_t;

/** Called as callback (cause, timer) on the loop's thread; cause is
    AUD_TIMER_FIRED when the deadline passed. */
using aud_timer_callback_t = void (*) (int cause, aud_timer_t* timer);

enum : int
{
    AUD_TIMER_FIRED = 0
};

enum : uint32_t
{
    AUD_TIMER_FLAG_REUSABLE = 1
};

enum aud_timer_state : uint32_t
{
    AUD_TIMER_SCHEDULED = 0,
    AUD_TIMER_CREATED_IN_RUN = 1,
    AUD_TIMER_TO_BE_FREED = 2,
    AUD_TIMER_FIRED_RECURRING = 3,
    AUD_TIMER_REARMED_IN_RUN = 4,
    AUD_TIMER_STOPPED = 5
};

struct aud_timer_service_t
{
    aud_list_t timers;                  // scheduled timers, by deadline; equal ones in the order scheduled
    aud_change_notifier_t* notifier;    // told of a new earliest timer outside a run
    aud_list_t* pending;                // during a run, the timers changed in it; null outside a run
    aud_list_t stopped;                 // stopped timers, so that deleting the service reaches them
};

struct aud_timer_t
{
    aud_timer_service_t* service;
    aud_timer_callback_t callback;
    void* context;
    uint32_t flags;
    aud_timeval_t deadline;
    aud_timeval_t interval;             // zero for a one-shot
    uint32_t state;                     // an aud_timer_state
    aud_list_node_t node;
};

//==============================================================================
/** Creates the loop's empty service; INVALIDSTATE when it has one. */
aud_error_t aud_timer_service_new (aud_event_loop_t* loop);

/** Frees every timer and the service; INVALIDPARAMETER without a service,
    INVALIDSTATE during a run. */
aud_error_t aud_timer_service_delete (aud_event_loop_t* loop);

/** Lowers *time to the earliest deadline when that is earlier. */
aud_error_t aud_timer_service_earliest (aud_timer_service_t* service, aud_timeval_t* time);

/** Runs every timer due at now, in deadline order, and applies the changes
    made during the run; count (optional) gets the number of callbacks made.
    INVALIDSTATE when called from inside a run, or when the run's changes
    were found inconsistent. */
aud_error_t aud_timer_service_run (aud_timer_service_t* service, const aud_timeval_t* now, unsigned int* count);

//==============================================================================
/** A scheduled recurring timer, first due at firstDeadline (absolute) or,
    when that is null, one interval from now. The interval must be positive. */
aud_error_t aud_timer_new_recurring (aud_event_loop_t* loop, aud_timer_callback_t callback,
                                     const aud_timeval_t* firstDeadline, const aud_timeval_t* interval,
                                     void* context, aud_timer_t** timer);

/** A scheduled one-shot timer due at (deadline, or now when null) + delay
    (when given); at least one of the two must be given. */
aud_error_t aud_timer_new_once (aud_event_loop_t* loop, aud_timer_callback_t callback,
                                const aud_timeval_t* deadline, const aud_timeval_t* delay,
                                void* context, aud_timer_t** timer);

/** A reusable timer, stopped. */
aud_error_t aud_timer_new_stopped (aud_event_loop_t* loop, aud_timer_callback_t callback, void* context,
                                   aud_timer_t** timer);

/** (Re)starts a timer as recurring with the interval, first due at
    firstDeadline or one interval from now. */
aud_error_t aud_timer_start_recurring (aud_timer_t* timer, const aud_timeval_t* firstDeadline,
                                       const aud_timeval_t* interval);

/** (Re)starts a timer as one-shot, due at (deadline, or now) + delay (when
    given); at least one of the two must be given. */
aud_error_t aud_timer_start_once (aud_timer_t* timer, const aud_timeval_t* deadline, const aud_timeval_t* delay);

/** Stops a reusable timer (others: INVALIDPARAMETER); 0 when it is stopped already. */
aud_error_t aud_timer_stop (aud_timer_t* timer);

/** Frees the timer; during a run a scheduled one is freed when the run ends
    and does not fire before. */
aud_error_t aud_timer_delete (aud_timer_t* timer);

/** 1 for a reusable timer that is scheduled, else 0 (always 0 for timers
    that are not reusable). */
int aud_timer_is_running (const aud_timer_t* timer);

/** The deadline; null for a stopped timer. */
const aud_timeval_t* aud_timer_get_deadline (const aud_timer_t* timer);

/** The context given at creation. */
void* aud_timer_get_context (const aud_timer_t* timer);
