#pragma once

#include "dante_api/AudList.h"
#include "dante_api/AudTypes.h"

/**
    The per-pass events of an event loop: callbacks that run once in every
    processing pass, after the due timers. An event with an interval also
    bounds the application's wait: while it has no deadline, the wait
    computation gives it one interval from then, so the loop is woken in
    time for it; each run clears that deadline again.

    An event removed while the list runs is freed after the run.

    Ownership and thread: the event loop owns its list and the list its
    events, which API objects add and remove through these functions. Only
    the thread that runs the loop calls them; nothing is locked.
*/

struct aud_event_loop_t;
struct aud_event_t;

/** Called as callback (0, event) on the loop's thread, once per pass. */
using aud_event_callback_t = void (*) (int cause, aud_event_t* event);

enum aud_event_state : uint32_t
{
    AUD_EVENT_ARMED = 0,
    AUD_EVENT_REMOVAL_PENDING = 2,
    AUD_EVENT_RAN = 3
};

struct aud_event_list_t
{
    aud_list_t events;
    uint32_t busy;
};

struct aud_event_t
{
    void* owner;
    aud_event_callback_t callback;
    aud_timeval_t deadline;             // not set, or when the loop must wake for it
    aud_timeval_t interval;             // zero: none
    uint32_t state;                     // an aud_event_state
    aud_event_list_t* list;
    aud_list_node_t node;
};

/** Adds an event to the loop; interval is optional. */
aud_error_t aud_event_list_add (aud_event_loop_t* loop, aud_event_callback_t callback, void* owner,
                                const aud_timeval_t* interval, aud_event_t** event);

/** Removes an event: at once, or after the run when the list is running. */
aud_error_t aud_event_list_remove (aud_event_t* event);

/** Calls every armed event, then frees those removed meanwhile; INVALIDSTATE from inside a run. */
aud_error_t aud_event_list_run (aud_event_list_t* list);

/** Lowers *deadline to the earliest event deadline with positive seconds,
    first giving each event that has an interval but no deadline the
    deadline now + interval. */
aud_error_t aud_event_list_earliest (aud_event_list_t* list, const aud_timeval_t* now, aud_timeval_t* deadline);

/** Frees every event; INVALIDSTATE while the list runs. */
aud_error_t aud_event_list_clear (aud_event_list_t* list);
