#pragma once

#include "dante_api/AudTypes.h"

/**
    The deferred-call queue of an event loop: calls that API objects queue
    to run later in the loop's pass, outside whatever callback they are in.

    Two arrays take turns: new calls go to the active one; a run swaps the
    two and calls what the other holds, so a call queued during a run waits
    for the next run. A call id is the entry's index plus 1, with bit 31 set
    for entries of the second array. A cancelled call stays in its array
    without a callback and is skipped. Releasing the queue runs the pending
    calls once with argument 1, so their owners can free what they hold.

    Ownership and thread: the event loop owns its queue. Only the thread
    that runs the loop calls these functions; nothing is locked. A queue
    that was never set up answers NOTINITIALISED.
*/

struct aud_event_loop_t;

/** Called as callback (argument, owner, id, context) on the loop's thread:
    argument 0 in a run of the loop, 1 when the queue is released. */
using aud_deferred_callback_t = void (*) (int argument, aud_event_loop_t* owner, uint32_t id, void* context);

constexpr uint32_t AUD_DEFERRED_CALL_CAPACITY = 16;
constexpr uint32_t AUD_DEFERRED_CALL_SECOND_ARRAY = 0x80000000u;

struct aud_deferred_entry_t
{
    aud_deferred_callback_t callback;   // null once called or cancelled
    void* context;
};

struct aud_deferred_array_t
{
    aud_deferred_entry_t* entries;      // allocated on first use
    uint32_t capacity;
    uint32_t count;
};

struct aud_deferred_queue_t
{
    aud_event_loop_t* owner;
    aud_deferred_array_t arrays[2];
    aud_deferred_array_t* active;       // receives new calls
    aud_deferred_array_t* other;
    bool running;
};

//==============================================================================
/** Sets up an empty queue whose arrays start with room for capacity calls. */
aud_error_t aud_deferred_queue_init (aud_deferred_queue_t* queue, aud_event_loop_t* owner, uint32_t capacity);

/** Runs the pending calls once with argument 1, then frees both arrays;
    INVALIDSTATE during a run. */
aud_error_t aud_deferred_queue_release (aud_deferred_queue_t* queue);

/** True when calls wait for the next run. */
bool aud_deferred_calls_pending (const aud_deferred_queue_t* queue);

//==============================================================================
/** Queues a call and gives its id (optional). INVALIDPARAMETER without a
    callback; NOMEMORY when the array cannot grow. */
aud_error_t aud_deferred_call_add (aud_deferred_queue_t* queue, uint32_t* id, aud_deferred_callback_t callback,
                                   void* context);

/** Cancels a queued call. INVALIDPARAMETER for id 0 or no callback;
    NOTFOUND when the id names no queued call with that callback and
    context (the call then still runs). */
aud_error_t aud_deferred_call_cancel (aud_deferred_queue_t* queue, uint32_t id, aud_deferred_callback_t callback,
                                      void* context);

/** Runs the calls queued before this run, in order, with the argument;
    count (optional) gets the number made. INVALIDSTATE from inside a run. */
aud_error_t aud_deferred_calls_run (aud_deferred_queue_t* queue, int argument, unsigned int* count);
