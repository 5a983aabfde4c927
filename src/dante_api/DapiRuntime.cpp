/*
 * Steps an event loop from outside, so that the application does the waiting and the loop only
 * works when called. dapi_runtime_get_sockets fills a record from the loop, dapi_sockets_wait cuts
 * that record down to the sockets poll() found ready, and dapi_runtime_process_sockets passes it
 * to runPass, which dispatches it and then runs deferred calls, timers and events. The environment
 * and the runtime share one loop pointer, and ownsLoop decides who deletes the loop. The busy flag
 * guards a running pass against re-entry and deletion.
 */
#include "dante_api/DapiRuntime.h"

#include "dante_api/AudClock.h"
#include "dante_api/AudErrors.h"

#include <poll.h>

#include <cerrno>
#include <new>

namespace
{
    // poll() reports hang-ups, errors and bad descriptors without being asked, so they count as
    // ready in both masks; otherwise a failed socket would be filtered out and its handler would
    // not hear of it.
    constexpr short readable = POLLIN | POLLHUP | POLLERR | POLLNVAL;
    constexpr short writable = POLLOUT | POLLHUP | POLLERR | POLLNVAL;

    aud_error_t collect (aud_event_loop_t* loop, int interest, aud_socket_array_t& array, uint32_t& total)
    {
        // The loop appends to what the array already holds, so the total rises by the growth
        // alone: 3 sockets before and 5 after add 2. The total is updated on an error too and
        // stays in step with the count.
        const auto before = array.count;
        const auto error = aud_event_loop_collect_sockets (loop, interest, &array);
        total += array.count - before;
        return error;
    }

    /** Keeps the sockets whose poll entries report any of the events. */
    void keepReady (aud_socket_array_t& array, const pollfd* entries, short events)
    {
        // Compacts in place and keeps the order. kept never passes i, so no socket is overwritten
        // before it has been looked at.
        uint32_t kept = 0;

        for (uint32_t i = 0; i < array.count; ++i)
            if ((entries[i].revents & events) != 0)
                array.sockets[kept++] = array.sockets[i];

        array.count = kept;
    }

    aud_error_t runPass (dapi_runtime_t& runtime, dapi_sockets_t* ready)
    {
        auto* loop = runtime.loop;
        aud_error_t error = AUD_SUCCESS;

        if (ready != nullptr)
        {
            error = aud_event_loop_dispatch_sockets (loop, AUD_INTEREST_READ, &ready->read);

            if (error == AUD_SUCCESS)
                error = aud_event_loop_dispatch_sockets (loop, AUD_INTEREST_WRITE, &ready->write);

            if (error == AUD_SUCCESS)
                error = aud_event_loop_finish_dispatch (loop);

            if (error != AUD_SUCCESS)
                return error;
        }

        error = aud_deferred_calls_run (&loop->deferred, 0, nullptr);

        if (error != AUD_SUCCESS)
            return error;

        aud_timeval_t now {};
        aud_clock_monotonic (&now);

        if (loop->timers != nullptr)
        {
            error = aud_timer_service_run (loop->timers, &now, nullptr);

            if (error != AUD_SUCCESS)
                return error;
        }

        error = aud_event_list_run (&loop->events);

        if (error != AUD_SUCCESS)
            return error;

        return aud_deferred_calls_run (&loop->deferred, 0, nullptr);
    }
}

//==============================================================================
aud_error_t dapi_runtime_new (aud_env_t* env, dapi_runtime_t** runtime)
{
    if (env == nullptr || runtime == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    *runtime = new (std::nothrow) dapi_runtime_t {};

    if (*runtime == nullptr)
        return AUD_ERR_NOMEMORY;

    auto& made = **runtime;
    made.env = env;

    if (env->loop == nullptr)
    {
        // The loop is stored straight into the environment, where a runtime made later on the same
        // environment finds it and does not own it.
        const auto error = aud_event_loop_new (&env->loop);

        if (error != AUD_SUCCESS)
        {
            // The output was already set, so it is cleared again to keep the caller from holding a
            // freed runtime.
            delete *runtime;
            *runtime = nullptr;
            return error;
        }

        made.ownsLoop = true;
    }

    made.loop = env->loop;
    return AUD_SUCCESS;
}

aud_error_t dapi_runtime_delete (dapi_runtime_t* runtime)
{
    if (runtime == nullptr)
        return AUD_ERR_NOTINITIALISED;

    if (runtime->busy)
        return AUD_ERR_INVALIDSTATE;

    if (runtime->ownsLoop)
    {
        // A failure leaves the runtime allocated and still owning the loop, so the caller keeps a
        // valid pointer.
        const auto error = aud_event_loop_delete (runtime->loop);

        if (error != AUD_SUCCESS)
            return error;

        // The environment must still exist here when the runtime owns the loop. Its pointer is
        // cleared only if it still names this loop, not one set since.
        if (runtime->env->loop == runtime->loop)
            runtime->env->loop = nullptr;
    }

    delete runtime;
    return AUD_SUCCESS;
}

aud_error_t dapi_runtime_get_sockets (dapi_runtime_t* runtime, dapi_sockets_t* sockets, aud_timeval_t* wait)
{
    if (runtime == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (runtime->loop == nullptr)
        return AUD_ERR_INVALIDSTATE;

    if (sockets != nullptr)
    {
        auto error = collect (runtime->loop, AUD_INTEREST_READ, sockets->read, sockets->total);

        if (error == AUD_SUCCESS)
            error = collect (runtime->loop, AUD_INTEREST_WRITE, sockets->write, sockets->total);

        if (error != AUD_SUCCESS)
            return error;
    }

    if (wait != nullptr)
    {
        aud_timeval_t now {};
        aud_clock_monotonic (&now);
        return aud_event_loop_get_wait (runtime->loop, &now, wait);
    }

    return AUD_SUCCESS;
}

aud_error_t dapi_runtime_process_sockets (dapi_runtime_t* runtime, dapi_sockets_t* ready)
{
    if (runtime == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (runtime->busy || runtime->loop == nullptr)
        return AUD_ERR_INVALIDSTATE;

    // Set across the whole pass, handlers included: a handler that starts another pass or deletes
    // the runtime gets INVALIDSTATE.
    runtime->busy = true;
    const auto error = runPass (*runtime, ready);
    runtime->busy = false;
    return error;
}

//==============================================================================
void dapi_sockets_clear (dapi_sockets_t* sockets)
{
    if (sockets == nullptr)
        return;

    sockets->total = 0;
    sockets->read.count = 0;
    sockets->write.count = 0;
}

aud_error_t dapi_sockets_wait (dapi_sockets_t* sockets, int timeoutMilliseconds)
{
    // These limits keep the entries within the fixed array below, which has room for two full
    // sets.
    if (sockets == nullptr || sockets->read.count > AUD_SOCKET_SET_SIZE || sockets->write.count > AUD_SOCKET_SET_SIZE)
        return AUD_ERR_INVALIDPARAMETER;

    pollfd entries[2 * AUD_SOCKET_SET_SIZE];
    // Saved because keepReady shrinks the read count before the write entries are located.
    const auto readCount = sockets->read.count;
    nfds_t count = 0;

    for (uint32_t i = 0; i < readCount; ++i)
        entries[count++] = { sockets->read.sockets[i], POLLIN, 0 };

    for (uint32_t i = 0; i < sockets->write.count; ++i)
        entries[count++] = { sockets->write.sockets[i], POLLOUT, 0 };

    // A negative time-out would make poll() wait without limit, so it becomes 0, a check that
    // returns at once.
    if (poll (entries, count, timeoutMilliseconds < 0 ? 0 : timeoutMilliseconds) < 0)
    {
        const auto error = aud_error_from_errno (errno);
        dapi_sockets_clear (sockets);
        return error;
    }

    keepReady (sockets->read, entries, readable);
    // Write entries follow the read ones: with 3 read and 2 write sockets they are entries 3 and
    // 4. A socket in both sets has two entries and is judged separately in each.
    keepReady (sockets->write, entries + readCount, writable);
    sockets->total = sockets->read.count + sockets->write.count;
    return AUD_SUCCESS;
}
