#pragma once

#include "dante_api/AudEnv.h"
#include "dante_api/AudEventLoop.h"

/**
    The runtime through which an application drives the Dante API without
    ever blocking inside it. Each turn of the application's loop:

    1. clear a sockets record and ask for the sockets to wait on and the
       longest wait (dapi_runtime_get_sockets);
    2. wait for them itself (dapi_sockets_wait, bounded by its own time-out);
    3. hand the ready sockets back for one processing pass
       (dapi_runtime_process_sockets): read and write dispatch, the end of
       dispatch, the deferred calls, the due timers and per-pass events, and
       the deferred calls queued meanwhile.

    Sockets records keep the select layout (a count and 1,024 slots per
    set) as our own record; the wait uses poll(), which has no limit on
    descriptor numbers.

    Ownership and thread: the API handle owns its runtime; the runtime uses
    the environment's event loop (creating and owning one when the
    environment has none). Everything runs on the one thread that calls
    dapi_runtime_process_sockets; a pass cannot be started from inside
    another (INVALIDSTATE).
*/

/** The sockets to wait on, or found ready: a total and a read and a write set. */
struct dapi_sockets_t
{
    uint32_t total;
    aud_socket_array_t read;
    aud_socket_array_t write;
};

struct dapi_runtime_t
{
    aud_env_t* env;
    aud_event_loop_t* loop;
    bool ownsLoop;
    bool busy;
};

//==============================================================================
/** A runtime over the environment's event loop; when the environment has
    none, the runtime makes one and records it there. */
aud_error_t dapi_runtime_new (aud_env_t* env, dapi_runtime_t** runtime);

/** Frees the runtime (and the loop it made). NOTINITIALISED for null;
    INVALIDSTATE from inside a pass. */
aud_error_t dapi_runtime_delete (dapi_runtime_t* runtime);

/** Adds the loop's read and write sockets to the record (when given), with no
    duplicates and at most 1,024 per set, raising the total by the sockets
    added; and gives the longest wait (when asked): at most 60 seconds, until
    the earliest timer or event, 0 while deferred calls are queued. */
aud_error_t dapi_runtime_get_sockets (dapi_runtime_t* runtime, dapi_sockets_t* sockets, aud_timeval_t* wait);

/** One processing pass over the ready sockets (optional; they are taken out
    of the record as they are served). INVALIDPARAMETER for a null runtime;
    INVALIDSTATE from inside a pass or without a loop; otherwise the first
    error of the pass, which ends it. */
aud_error_t dapi_runtime_process_sockets (dapi_runtime_t* runtime, dapi_sockets_t* ready);

//==============================================================================
/** Empties a sockets record. */
void dapi_sockets_clear (dapi_sockets_t* sockets);

/** Waits up to timeoutMilliseconds for a socket of the record to be ready
    (readable, writable, or in error, which its reader then learns of), then
    leaves in each set only its ready sockets, with the total of them.
    Returns the mapped system error when the wait fails (INTERRUPTED for a
    signal), with both sets emptied. */
aud_error_t dapi_sockets_wait (dapi_sockets_t* sockets, int timeoutMilliseconds);
