#pragma once

#include "dante_api/AudTypes.h"

struct aud_log_t;
struct aud_event_loop_t;

/**
    An environment of the Dante API: what the API objects made in it share,
    namely the logger that receives their lines (null: they log nothing) and
    the event loop that drives their sockets and timers.

    There is one process-wide shared environment, counted by
    aud_env_acquire_shared and aud_env_release: the first acquire starts the
    platform layer and creates the shared logger, the last release frees the
    logger and shuts the platform layer down. Any number of further
    environments are made with aud_env_new and freed with aud_env_delete; they
    own what they created. aud_env_release refuses them with a line on the
    standard error stream, as they are not counted.

    Thread: acquiring and releasing the shared environment may happen on any
    thread (they are serialised); everything else in an environment belongs
    to the thread that runs the API. A caller may also fill a record of its
    own (flags 0) to lend a logger to an operation.
*/
struct aud_env_t
{
    aud_log_t* log;
    aud_event_loop_t* loop;
    uint32_t references;
    uint32_t flags;
};

/** Flags of an environment record. */
enum : uint32_t
{
    AUD_ENV_ALLOCATED = 1,              // made by aud_env_new
    AUD_ENV_OWNS_LOG = 2,
    AUD_ENV_OWNS_LOOP = 4,
    AUD_ENV_NOT_RELEASABLE = 8          // freed by aud_env_delete, never by aud_env_release
};

/** What aud_env_new creates. */
enum : uint32_t
{
    AUD_ENV_CREATE_LOG = 2,
    AUD_ENV_CREATE_LOOP = 4
};

/** A new environment with a logger and an event loop when the flags ask for
    them, and a reference count of 1. NOMEMORY when any part cannot be made,
    with nothing left behind. */
aud_error_t aud_env_new (uint32_t flags, aud_env_t** env);

/** Frees an environment made by aud_env_new with what it owns.
    INVALIDPARAMETER for any other record; INVALIDSTATE, freeing nothing,
    while its event loop is in the middle of a pass. */
aud_error_t aud_env_delete (aud_env_t* env);

/** Takes a reference on the shared environment; the first one starts the
    platform layer and creates the shared logger (NOMEMORY when it cannot). */
aud_error_t aud_env_acquire_shared (aud_env_t** env);

/** Gives back a reference on the shared environment; the last one frees its
    logger and shuts the platform layer down. An environment made by
    aud_env_new is refused with "Error: This env cannot be cleaned up using
    aud_env_release!" on the standard error stream. Null: nothing. */
void aud_env_release (aud_env_t* env);
