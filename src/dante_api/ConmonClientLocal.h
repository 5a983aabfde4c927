#pragma once

#include "dante_api/ConmonClient.h"

/**
    The ConMon client's connection to the local server, and the ad-hoc
    request path that sends the client's requests through it.

    The connection is a UDP socket connected to the server address, so only
    the server can answer. States: NO_CONNECTION, CONNECTING (a Connect is
    outstanding in the connection's own request record) and CONNECTED. It is
    made only on request, never times out and never reconnects by itself; a
    keep-alive goes out only when its owner asks, and a server that refuses
    or resets while CONNECTED ends the connection (the owner hears of it
    through the client's connection-changed callback). State changes are logged at info as
    "%s(%s): %s->%s (%s)\n" (function, caller, old, new, reason).

    Ownership and thread: the client owns its connection; everything runs on
    the thread of the API's event loop. Failures are API codes: socket
    errors mapped from the system's, INVALIDSTATE for a request the state
    does not allow, NOTCONN for a client request without a connection.
*/

enum : uint16_t
{
    CONMON_LOCAL_NO_CONNECTION = 0,
    CONMON_LOCAL_CONNECTING = 1,
    CONMON_LOCAL_CONNECTED = 2,
    CONMON_LOCAL_RECONNECT_PENDING = 3
};

struct conmon_client_local_t
{
    conmon_client_t* client;
    aud_socket_t socket;
    uint16_t state;
    uint16_t next_request_id;
    conmon_client_request_t request;        // the Connect, the only request of the connection itself
};

/** "NO_CONNECTION", "CONNECTING", "CONNECTED", "RECONNECT_PENDING", else "???". */
const char* conmon_client_local_state_name (uint16_t state);

aud_error_t conmon_client_local_new (conmon_client_t* client, conmon_client_local_t** connection);
void conmon_client_local_delete (conmon_client_local_t* connection);

/** From NO_CONNECTION: resolves the server, opens the socket, sends Connect
    and enters CONNECTING. INVALIDSTATE otherwise; a Connect that cannot be
    sent closes the socket, stays in NO_CONNECTION and returns the error. */
aud_error_t conmon_client_local_connect (conmon_client_local_t* connection, conmon_client_response_fn callback);

/** Sends Disconnect when a socket is open, closes it and goes to NO_CONNECTION; always 0. */
aud_error_t conmon_client_local_disconnect (conmon_client_local_t* connection);

/** Takes the Connect response matched to a request; 1 when it was consumed
    by a second Connect, 4 for a response matched to another request,
    else 0 (the request has completed). */
int conmon_client_local_on_connect_response (conmon_client_local_t* connection, const uint8_t* message,
                                             size_t length, const conmon_client_request_t* matched);

/** A refused or reset socket while CONNECTING aborts the Connect; while
    CONNECTED it closes the socket, drops the remote state and goes to
    NO_CONNECTION ("connection lost"). 1 for those, else 0. */
int conmon_client_local_on_socket_error (conmon_client_local_t* connection, aud_error_t error);

/** Sends a header-only NULL request, unrecorded, to see whether the server is
    still there; NOTCONN unless CONNECTED, else the send's result. */
aud_error_t conmon_client_local_send_keepalive (conmon_client_local_t* connection);

/** One receive; length 0 when the socket is closed. */
aud_error_t conmon_client_local_receive (conmon_client_local_t* connection, uint8_t* buffer, size_t* length);

uint16_t conmon_client_local_get_state (const conmon_client_local_t* connection);
conmon_client_request_t* conmon_client_local_get_request (conmon_client_local_t* connection);

/** Sends a request of the client: recorded in a slot when a callback or an
    out handle is given, else unrecorded. NOTCONN in NO_CONNECTION, NOBUFS
    without a free slot, or the send error. */
aud_error_t conmon_client_local_send_client_request (conmon_client_local_t* connection, uint8_t* message, size_t length,
                                                     conmon_client_response_fn callback,
                                                     conmon_client_request_id_t* request);

/** The event-loop callback of the connection's socket. */
void ccl_handle_socket_event (int cause, aud_socket_t socket, int interest, void* connection);

//==============================================================================
// The ad-hoc request path.

aud_error_t conmon_client_adhoc_register_monitoring_messages (conmon_client_local_t* connection,
                                                              conmon_client_response_fn callback,
                                                              conmon_client_request_id_t* request, uint16_t channelType,
                                                              uint16_t scope, uint16_t port, bool registering);

aud_error_t conmon_client_adhoc_subscribe (conmon_client_local_t* connection, conmon_client_response_fn callback,
                                           conmon_client_request_id_t* request, uint16_t channelType,
                                           const char* deviceName, uint16_t port, bool subscribing);

aud_error_t conmon_client_adhoc_send_control_message (conmon_client_local_t* connection, conmon_client_response_fn callback,
                                                      conmon_client_request_id_t* request, const char* targetName,
                                                      uint16_t messageType, const uint8_t* vendorId,
                                                      const uint8_t* body, size_t length,
                                                      const conmon_client_timeout_t* timeout);

/** Sends CLEAR_REMOTE, unrecorded, when the client's domain is not the ad-hoc one. */
void conmon_client_adhoc_on_domain_changing (conmon_client_local_t* connection);
