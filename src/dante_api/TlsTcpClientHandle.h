#pragma once

#include "dante_api/AudEnv.h"
#include "dante_api/AudSockaddr.h"
#include "dante_api/AudSocketSet.h"

#include <cstddef>

/**
    The handle through which the domain handler uses the TLS client
    (TlsTcpClient.h): creation, trust and TLS set-up, sending, endpoint
    queries, the event queue's socket and processing, connecting, and
    deletion, which closes a connection still open.

    The handle's callbacks run on the API's thread, inside
    tls_tcp_client_process; deleting the handle calls none of them. A
    callback must not delete the handle. Failures are API codes: INVALIDPARAMETER for a null handle,
    FAULT for an exception of the client, NOTINITIALISED before
    tls_tcp_client_init.
*/
struct tls_tcp_client_t;

/** Connection state: 0 closed, 1 connecting, 2 connected. */
using tls_tcp_client_state_callback_t = void (*) (tls_tcp_client_t* client, int state, void* context);

/** A message that arrived; the payload is freed when the callback returns. */
using tls_tcp_client_message_callback_t = void (*) (tls_tcp_client_t* client, uint32_t type,
                                                    const uint8_t* payload, size_t length, void* context);

/** A certificate pinned on first use: its SHA-256 fingerprint, 64 lower-case
    hexadecimal digits, for the caller to store and give back as the pinned
    fingerprint next time. Called on the API's thread. */
using tls_tcp_client_pin_learnt_t = void (*) (const char* fingerprint, void* context);

/** The trust the client puts in force at tls_tcp_client_init (see TlsTrust),
    and where a pin learnt on first use goes. */
struct tls_tcp_client_trust_t
{
    const char* caPem;                  // null or empty: no trust anchor
    int pinOnFirstUse;                  // 0: off
    const char* pinnedFingerprint;      // null, or the 64 hexadecimal digits handed back earlier
    tls_tcp_client_pin_learnt_t pinLearnt;  // null: a learnt pin is kept for this client only
    void* pinContext;
};

/** A caller's socket set: the sockets to wait on, and how many were asked for. */
struct tls_tcp_client_sockets_t
{
    uint32_t requested;
    aud_socket_array_t sockets;
};

//==============================================================================
/** A new client with its TLS context (TLS 1.2 or later, no compression). */
aud_error_t tls_tcp_client_new (aud_env_t* env, tls_tcp_client_t** client);

/** The trust for init; INVALIDSTATE after init, INVALIDPARAMETER for a
    malformed fingerprint. Without it the client trusts nothing. */
aud_error_t tls_tcp_client_set_trust (tls_tcp_client_t* client, const tls_tcp_client_trust_t* trust);

/** Requires verification of the peer, adds the trust anchor and creates the
    event queue. A system error gives its mapped code; any other failure (a
    bad CA PEM, a socket of the event queue) writes "Failed to initialise
    tls_tcp_client: " and the reason to the standard error stream and gives
    FAULT. */
aud_error_t tls_tcp_client_init (tls_tcp_client_t* client);

aud_error_t tls_tcp_client_set_context (tls_tcp_client_t* client, void* context);
void tls_tcp_client_set_state_callback (tls_tcp_client_t* client, tls_tcp_client_state_callback_t callback);
void tls_tcp_client_set_message_callback (tls_tcp_client_t* client, tls_tcp_client_message_callback_t callback);

/** Starts connecting to host and port (see TlsTcpClient::connect). */
aud_error_t tls_tcp_client_connect (tls_tcp_client_t* client, const char* host, uint16_t port);

/** Ends a connection that is open or opening; the state callback is told 0 at once. */
void tls_tcp_client_close (tls_tcp_client_t* client);

/** Sends a copy of the payload as one message; nothing without a connection or a handle. */
void tls_tcp_client_send (tls_tcp_client_t* client, uint32_t type, const void* payload, size_t length);

/** The remote (flag non-zero) or local IPv4 address and port; NOTCONN unless connected. */
aud_error_t tls_tcp_client_get_endpoint (tls_tcp_client_t* client, int remote, aud_sockaddr_t* address);

/** Adds the event queue's socket to the set unless it is there (or the set is full), counting it as requested. */
aud_error_t tls_tcp_client_get_sockets (tls_tcp_client_t* client, tls_tcp_client_sockets_t* sockets);

/** Runs the client's queued events, and with them the callbacks. */
aud_error_t tls_tcp_client_process (tls_tcp_client_t* client);

/** Removes the listener, closes what is open and frees the handle; null is ignored. */
void tls_tcp_client_delete (tls_tcp_client_t* client);
