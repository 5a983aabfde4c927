/*
 * Builds and tears down the event loop and works out how long the application may wait before the
 * next pass. Creation makes the parts in turn and shares its teardown with deletion, which first
 * checks that no pass is using them. The wait starts from a 60 second limit that timers and
 * per-pass events can shorten.
 */
#include "dante_api/AudEventLoop.h"

#include "dante_api/AudClock.h"
#include "dante_api/AudErrors.h"

#include <new>

namespace
{
    constexpr aud_timeval_t longestWait { 60, 0 };

    // Also takes a loop whose creation stopped half way, hence the null checks.
    void freeParts (aud_event_loop_t* loop)
    {
        if (loop->timers != nullptr)
            aud_timer_service_delete (loop);

        aud_event_list_clear (&loop->events);

        if (loop->sockets != nullptr)
            aud_socket_set_delete (loop->sockets);

        // Cleared before the queue is released, since that runs the calls still queued and the set
        // is gone by then.
        loop->sockets = nullptr;
        aud_deferred_queue_release (&loop->deferred);
    }
}

aud_error_t aud_event_loop_new (aud_event_loop_t** loop)
{
    if (loop == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    *loop = nullptr;
    auto* made = new (std::nothrow) aud_event_loop_t {};

    if (made == nullptr)
        return AUD_ERR_NOMEMORY;

    aud_error_t error = aud_timer_service_new (made);

    if (error == AUD_SUCCESS)
        error = aud_socket_set_new (&made->sockets);

    if (error == AUD_SUCCESS)
        error = aud_deferred_queue_init (&made->deferred, made, AUD_DEFERRED_CALL_CAPACITY);

    // Whichever part failed, the caller gets NOMEMORY and a null loop.
    if (error != AUD_SUCCESS)
    {
        freeParts (made);
        delete made;
        return AUD_ERR_NOMEMORY;
    }

    *loop = made;
    return AUD_SUCCESS;
}

aud_error_t aud_event_loop_delete (aud_event_loop_t* loop)
{
    if (loop == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (aud_event_loop_is_busy (loop))
        return AUD_ERR_INVALIDSTATE;

    freeParts (loop);
    delete loop;
    return AUD_SUCCESS;
}

aud_error_t aud_event_loop_set_change_callback (aud_event_loop_t* loop, aud_change_callback_t callback,
                                                void* context, uint32_t mask)
{
    if (loop == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    loop->change.callback = callback;
    loop->change.context = context;
    loop->change.mask = mask;
    return AUD_SUCCESS;
}

aud_error_t aud_event_loop_get_wait (aud_event_loop_t* loop, const aud_timeval_t* now, aud_timeval_t* wait)
{
    if (loop == nullptr || now == nullptr || wait == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // Queued calls need a pass at once, so events are not given deadlines here.
    if (aud_deferred_calls_pending (&loop->deferred))
    {
        *wait = {};
        return AUD_SUCCESS;
    }

    aud_timeval_t deadline = aud_timeval_add (*now, longestWait);

    if (loop->timers != nullptr)
        aud_timer_service_earliest (loop->timers, &deadline);

    aud_event_list_earliest (&loop->events, now, &deadline);

    *wait = aud_timeval_subtract (deadline, *now);

    // With now at 100 s, a deadline of 102 s gives a wait of 2 s; one of 99 s gives -1 s, which
    // becomes 0.
    if (aud_timeval_compare (*wait, {}) < 0)
        *wait = {};

    return AUD_SUCCESS;
}

bool aud_event_loop_is_busy (const aud_event_loop_t* loop)
{
    if (loop == nullptr)
        return false;

    // events.busy stays set throughout aud_event_list_run, so a per-pass callback that tries to
    // delete its loop gets INVALIDSTATE.
    return (loop->timers != nullptr && loop->timers->pending != nullptr)
           || (loop->sockets != nullptr && loop->sockets->dispatching > 0)
           || loop->events.busy != 0
           || loop->deferred.running;
}
