/*
 * Creates, counts and frees environments, with flags in each record that tell what it owns. Heap
 * records are built and freed whole by a pair of calls; the one static record is filled by the
 * first acquire and emptied by the last release, its count changing under a mutex. Both kinds are
 * torn down by one helper that clears the flags it acts on, so the static record can be filled
 * again.
 */
#include "dante_api/AudEnv.h"

#include "dante_api/AudErrors.h"
#include "dante_api/AudEventLoop.h"
#include "dante_api/AudLog.h"
#include "dante_api/AudPlatform.h"

#include <cstdio>
#include <mutex>
#include <new>

namespace
{
    aud_env_t sharedEnvironment {};
    std::mutex sharedEnvironmentLock;

    void freeOwnedParts (aud_env_t& env)
    {
        if ((env.flags & AUD_ENV_OWNS_LOOP) != 0)
        {
            aud_event_loop_delete (env.loop);
            env.loop = nullptr;
            env.flags &= ~AUD_ENV_OWNS_LOOP;
        }

        if ((env.flags & AUD_ENV_OWNS_LOG) != 0)
        {
            aud_log_delete (env.log);
            env.log = nullptr;
            env.flags &= ~AUD_ENV_OWNS_LOG;
        }
    }
}

aud_error_t aud_env_new (uint32_t flags, aud_env_t** env)
{
    if (env == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    *env = nullptr;
    auto* made = new (std::nothrow) aud_env_t {};

    if (made == nullptr)
        return AUD_ERR_NOMEMORY;

    made->references = 1;
    made->flags = AUD_ENV_ALLOCATED | AUD_ENV_NOT_RELEASABLE;
    bool complete = true;

    // Ownership is flagged only after a part is made. If the logger succeeds and the loop fails,
    // the cleanup below frees just the logger.
    if ((flags & AUD_ENV_CREATE_LOG) != 0)
    {
        complete = aud_log_new (&made->log) == AUD_SUCCESS;

        if (complete)
            made->flags |= AUD_ENV_OWNS_LOG;
    }

    if (complete && (flags & AUD_ENV_CREATE_LOOP) != 0)
    {
        complete = aud_event_loop_new (&made->loop) == AUD_SUCCESS;

        if (complete)
            made->flags |= AUD_ENV_OWNS_LOOP;
    }

    if (! complete)
    {
        freeOwnedParts (*made);
        delete made;
        return AUD_ERR_NOMEMORY;
    }

    *env = made;
    return AUD_SUCCESS;
}

aud_error_t aud_env_delete (aud_env_t* env)
{
    if (env == nullptr || (env->flags & AUD_ENV_ALLOCATED) == 0)
        return AUD_ERR_INVALIDPARAMETER;

    if ((env->flags & AUD_ENV_OWNS_LOOP) != 0 && aud_event_loop_is_busy (env->loop))
        return AUD_ERR_INVALIDSTATE;

    freeOwnedParts (*env);
    delete env;
    return AUD_SUCCESS;
}

aud_error_t aud_env_acquire_shared (aud_env_t** env)
{
    if (env == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    const std::lock_guard<std::mutex> lock (sharedEnvironmentLock);

    if (sharedEnvironment.references == 0)
    {
        // The count is still 0 if a step fails, so the next acquire starts from the beginning; a
        // failed logger also undoes the platform start.
        const auto error = aud_platform_startup();

        if (error != AUD_SUCCESS)
            return error;

        if (aud_log_new (&sharedEnvironment.log) != AUD_SUCCESS)
        {
            aud_platform_shutdown();
            return AUD_ERR_NOMEMORY;
        }

        sharedEnvironment.flags |= AUD_ENV_OWNS_LOG;
    }

    ++sharedEnvironment.references;
    *env = &sharedEnvironment;
    return AUD_SUCCESS;
}

void aud_env_release (aud_env_t* env)
{
    if (env == nullptr)
        return;

    if ((env->flags & AUD_ENV_NOT_RELEASABLE) != 0)
    {
        std::fputs ("Error: This env cannot be cleaned up using aud_env_release!\n", stderr);
        return;
    }

    // A record the caller filled in itself has no count kept here, so it is left untouched.
    if (env != &sharedEnvironment)
        return;

    const std::lock_guard<std::mutex> lock (sharedEnvironmentLock);

    // Without this check a surplus release would wrap the unsigned count to 4294967295.
    if (sharedEnvironment.references == 0)
        return;

    if (--sharedEnvironment.references > 0)
        return;

    // Undone in reverse order and still under the lock, so an acquire on another thread waits and
    // then starts everything anew.
    freeOwnedParts (sharedEnvironment);
    aud_platform_shutdown();
}
