#pragma once

#include "dante_api/AudList.h"
#include "dante_api/AudTypes.h"

/**
    The sockets an event loop serves, in three interest sets (read, write,
    exception), each a list of registrations (socket, callback, context)
    beside an array of the registered sockets in the select layout: a count
    and 1,024 slots. The application merges the read and write arrays into
    its own (aud_event_loop_collect_sockets), waits, and hands back the
    sockets found ready; the loop then calls each ready socket's callback
    (aud_event_loop_dispatch_sockets) and afterwards applies what the
    callbacks changed (aud_event_loop_finish_dispatch).

    Callbacks may register and remove sockets while the loop dispatches: a
    socket added then is not served before the end of dispatch, and one
    removed then is not served again and is freed at the end of dispatch.
    A set holds at most 1,024 sockets; a further one is refused (NOBUFS)
    rather than kept where no wait would report it.

    Ownership and thread: the event loop owns its socket set and the set
    owns its registrations, not the sockets. Only the thread that runs the
    loop calls these functions; nothing is locked.
*/

constexpr uint32_t AUD_SOCKET_SET_SIZE = 1024;

/** A set of sockets in the select layout: a count and the sockets. */
struct aud_socket_array_t
{
    uint32_t count;
    aud_socket_t sockets[AUD_SOCKET_SET_SIZE];
};

enum : int
{
    AUD_INTEREST_READ = 0,
    AUD_INTEREST_WRITE = 1,
    AUD_INTEREST_EXCEPTION = 2,
    AUD_NUM_INTERESTS = 3
};

/** How aud_event_loop_set_socket treats a socket that is or is not registered. */
enum : int
{
    AUD_SOCKET_ADD_OR_REPLACE = 0,
    AUD_SOCKET_MODIFY_ONLY = 1,
    AUD_SOCKET_ADD_ONLY = 2
};

enum aud_socket_registration_state : uint32_t
{
    AUD_SOCKET_ACTIVE = 0,
    AUD_SOCKET_ADDED_IN_DISPATCH = 1,
    AUD_SOCKET_REMOVAL_PENDING = 2
};

struct aud_socket_set_t;

/** Called as callback (cause, socket, interest set, context) on the loop's
    thread; cause is 0 when the socket is ready. */
using aud_socket_callback_t = void (*) (int cause, aud_socket_t socket, int interest, void* context);

struct aud_socket_registration_t
{
    aud_socket_set_t* owner;
    aud_socket_t socket;
    int interest;
    uint32_t state;                     // an aud_socket_registration_state
    aud_socket_callback_t callback;
    void* context;
    aud_list_node_t node;
};

struct aud_interest_set_t
{
    aud_list_t registrations;
    aud_socket_array_t sockets;
};

struct aud_socket_set_t
{
    aud_interest_set_t interests[AUD_NUM_INTERESTS];
    uint32_t dispatching;               // depth of dispatch walks in progress
    uint8_t changed;                    // one bit per interest set
    uint8_t dispatched;
    uint8_t removalPending;
};

//==============================================================================
/** True when the array holds the socket. */
bool aud_socket_array_contains (const aud_socket_array_t* array, aud_socket_t socket);

/** Adds the socket unless the array holds it or is full; true when added. */
bool aud_socket_array_add (aud_socket_array_t* array, aud_socket_t socket);

/** Takes the socket out; later entries move down one place. True when it was there. */
bool aud_socket_array_remove (aud_socket_array_t* array, aud_socket_t socket);

//==============================================================================
/** An empty socket set. */
aud_error_t aud_socket_set_new (aud_socket_set_t** set);

/** Frees every registration and the set; INVALIDSTATE while it dispatches. */
aud_error_t aud_socket_set_delete (aud_socket_set_t* set);

//==============================================================================
struct aud_event_loop_t;

/** Registers, replaces or removes (null callback) the socket's registration
    in an interest set of the loop. Modes: add or replace; modify only
    (NOTFOUND for an unregistered socket); add only (ALREADY for a
    registered one). INVALIDPARAMETER for a null loop, an interest set
    above 2 or socket -1; NOBUFS when the set holds 1,024 sockets already;
    NOMEMORY. */
aud_error_t aud_event_loop_set_socket (aud_event_loop_t* loop, aud_socket_t socket, int interest,
                                       aud_socket_callback_t callback, void* context, int mode);

/** Adds each registered socket of an interest set to the caller's array,
    skipping those it holds, until it holds 1,024; clears the changed marks. */
aud_error_t aud_event_loop_collect_sockets (aud_event_loop_t* loop, int interest, aud_socket_array_t* array);

/** Calls the callback of every active registration of the interest set
    whose socket is in ready, taking the socket out of ready first, so that
    a socket is served once per pass. */
aud_error_t aud_event_loop_dispatch_sockets (aud_event_loop_t* loop, int interest, aud_socket_array_t* ready);

/** Frees the registrations removed during dispatch and activates those
    added; nothing while a dispatch is still running. */
aud_error_t aud_event_loop_finish_dispatch (aud_event_loop_t* loop);
