#pragma once

#include "dante_api/AudEventLoop.h"
#include "dante_api/DnsSdAdapter.h"

/**
    Ties DNS-SD operations to the API's event loop: processing an
    operation's socket, taking that socket out of the loop again, and the
    completion callbacks of operations.

    An operation either has its own connection to the library, and so its
    own socket and one callback kept in its handler, or shares the socket of
    a parent connection ("shared"); the callbacks of shared operations are
    kept in the DNS-SD context's callback tables, chains of chunks of 32
    entries. A cleared entry stays in place as a free slot; entries are
    added behind the last one used.

    Ownership and thread: the browse objects own their DNS-SD context and
    handlers and free the tables' chunks with dt_dnssd_context_free_callbacks.
    A stopped handler has released its operation through the DNS-SD adapter.
    Everything runs on the thread that runs the event loop; nothing is
    locked. Failures are result codes, with a line of the process-wide trace
    where noted.
*/

struct dt_dnssd_handler_t;

/** A completion callback and the context it was registered with. */
using dt_dnssd_callback_t = void (*) (dt_dnssd_handler_t* handler, void* context);

struct dt_dnssd_callback_entry_t
{
    dt_dnssd_callback_t callback;
    void* context;
    dt_dnssd_handler_t* handler;
};

constexpr uint32_t DT_DNSSD_CALLBACKS_PER_CHUNK = 32;

struct dt_dnssd_callback_chunk_t
{
    uint32_t count;                         // entries used, cleared ones included
    dt_dnssd_callback_chunk_t* next;
    dt_dnssd_callback_entry_t entries[DT_DNSSD_CALLBACKS_PER_CHUNK];
};

struct dt_dnssd_callback_table_t
{
    dt_dnssd_callback_chunk_t* head;
};

/** What the handlers of one browse object share: the loop their sockets are
    registered with and the callback tables of shared operations (the
    second is searched and cleared but filled by nothing here). */
struct dt_dnssd_context_t
{
    aud_event_loop_t* loop;
    dt_dnssd_callback_table_t first;
    dt_dnssd_callback_table_t second;
};

struct dt_dnssd_handler_t
{
    dt_dnssd_context_t* context;
    dante_api::DnsSdOperation* operation;
    uint32_t shared;                        // non-zero: a sub-operation on a parent's socket
    dt_dnssd_callback_t callback;           // used when not shared
    void* callbackContext;
};

/** A record one operation's processing is followed by; made with new. */
struct dt_dnssd_processing_t
{
    dt_dnssd_context_t* context;
};

/** What dt_dnssd_handler_add_callback gives when no chunk can be allocated. */
constexpr aud_error_t DT_DNSSD_ERR_NO_CHUNK = -255;

/** What dt_dnssd_handler_remove_callback gives when no table has the pair. */
constexpr aud_error_t DT_DNSSD_ERR_NO_CALLBACK = -246;

//==============================================================================
/** Runs the adapter's processResult on the operation and returns its result
    (dnssdBadParam for null). */
dante_api::DnsSdError dt_dnssd_process_result (dante_api::DnsSdOperation* operation);

/** The event-loop form of dt_dnssd_process_result, registered for an
    operation's socket with the operation as context: processes it when the
    socket is ready (cause 0). */
void dt_dnssd_socket_ready (int cause, aud_socket_t socket, int interest, void* operation);

/** Takes the operation's socket out of the loop's read set (modify only).
    INVALIDPARAMETER for null; INVALIDSTATE without a context or a loop; 0,
    doing nothing, for a shared handler; else the loop's result, a failure
    being traced at AUD_TRACE_ERROR. */
aud_error_t dt_dnssd_remove_handler (dt_dnssd_handler_t* handler);

/** Clears the handler's callbacks (for a shared one, all of its table
    entries), takes its socket out of the loop, releases its operation when
    it has a context, and zeroes it. Returns the socket removal's result. */
aud_error_t dt_dnssd_handler_stop (dt_dnssd_handler_t* handler);

/** Not shared: the handler keeps the pair. Shared: the pair goes into the
    context's first table unless it holds it already. 0, or
    DT_DNSSD_ERR_NO_CHUNK. */
aud_error_t dt_dnssd_handler_add_callback (dt_dnssd_handler_t* handler, dt_dnssd_callback_t callback, void* context);

/** Not shared: the handler's pair is cleared (0). Shared: with a callback or
    a context, the first entry of either table with that pair is cleared (0,
    or DT_DNSSD_ERR_NO_CALLBACK); with neither, every entry of this handler
    in both tables (0). */
aud_error_t dt_dnssd_handler_remove_callback (dt_dnssd_handler_t* handler, dt_dnssd_callback_t callback, void* context);

/** Frees the record; null is traced at AUD_TRACE_WARNING. */
void dt_dnssd_stop_processing (dt_dnssd_processing_t* processing);

//==============================================================================
/** Clears every entry of the handler in the table, each traced at AUD_TRACE_DEBUG. */
void clear_nodes_for_service (dt_dnssd_callback_table_t* table, dt_dnssd_handler_t* handler);

/** Frees the chunks of both tables of the context. */
void dt_dnssd_context_free_callbacks (dt_dnssd_context_t* context);
