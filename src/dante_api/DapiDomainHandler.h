#pragma once

#include "dante_api/AudTimers.h"
#include "dante_api/DapiDomainList.h"
#include "dante_api/TlsTcpClientHandle.h"

#include <vector>

struct ddm_client_url_discovery_t;

/**
    The API's side of a connection to a Dante domain manager: it owns the TLS
    client (TlsTcpClientHandle.h), keeps the list of domains the manager
    reports and the domain that is current, carries the API's domain packets
    in messages of type 2 while connected, and tells the API handle when its
    mode (managed while the public state is 4), its current domain or its
    state changes.

    Messages: once connected it sends type 5 (four zero bytes), then type 1
    (the first payload, usually empty); type 3 from the manager is a domain
    list (the first one completes the connection), type 2 a domain packet
    for the API.

    The system itself opens no connection, so a handler stays in its initial
    state and the API in ad-hoc mode; dapi_domain_handler_connect is there
    for a caller that does.

    Ownership and thread: the API handle owns its handler; the handler owns
    its TLS client, lists, buffers and URL discovery (when one is given to
    it). Everything, callbacks included, runs on the thread that runs the
    API's event loop; nothing is locked, and a callback must not delete the
    handler. Failures are API codes; malformed domain lists are logged in the
    environment's logger and dropped where they fail.
*/

/** What the handler tells the API handle, each called with the handle. */
struct dapi_domain_handler_callbacks_t
{
    /** A domain packet arrived (the payload of a type-2 message). */
    void (*message) (void* api, const uint8_t* payload, size_t length);

    /** The current domain's value or mask pair changed. */
    void (*domainChanged) (void* api);

    /** The handler moved into or out of public state 4 (managed mode). */
    void (*modeChanged) (void* api);
};

struct dapi_domain_handler_t;

/** Told of collected change flags (DAPI_DOMAIN_CHANGE_...), which are cleared
    afterwards. Nothing in the system sets one, so the flags are only
    collected and cleared. */
using dapi_domain_handler_change_callback_t = void (*) (dapi_domain_handler_t* handler);

/** Internal states; dapi_domain_handler_get_state gives the public ones. */
enum : uint32_t
{
    DAPI_DOMAIN_STATE_INITIAL = 0,
    DAPI_DOMAIN_STATE_DISCONNECTED = 2,
    DAPI_DOMAIN_STATE_CONNECTING = 4,
    DAPI_DOMAIN_STATE_AWAITING_LIST = 5,
    DAPI_DOMAIN_STATE_CONNECTED = 6
};

enum : uint32_t
{
    DAPI_DOMAIN_PUBLIC_CONNECTED = 4
};

/** Change flags. */
enum : uint32_t
{
    DAPI_DOMAIN_CHANGE_CONNECTION_LOST = 1,
    DAPI_DOMAIN_CHANGE_STATE = 2,
    DAPI_DOMAIN_CHANGE_CURRENT = 4,
    DAPI_DOMAIN_CHANGE_LIST = 8
};

/** The framed message types. */
enum : uint32_t
{
    DAPI_DOMAIN_MESSAGE_FIRST_PAYLOAD = 1,
    DAPI_DOMAIN_MESSAGE_PACKET = 2,
    DAPI_DOMAIN_MESSAGE_DOMAIN_LIST = 3,
    DAPI_DOMAIN_MESSAGE_OPENING = 5        // the first message of a connection
};

struct dapi_domain_handler_t
{
    aud_env_t* env;
    void* api;
    uint32_t state;
    tls_tcp_client_sockets_t sockets;
    dapi_domain_t currentDomain;
    dapi_domain_list_t currentList;
    dapi_domain_list_t incomingList;
    bool includeNone;
    bool selectNone;
    ddm_client_url_discovery_t* urlDiscovery;   // none unless given
    std::vector<uint8_t> firstPayload;          // sent as message type 1 once connected, then emptied
    tls_tcp_client_t* tls;
    bool disconnectRequested;
    uint32_t connectTimeoutMs;                  // bounds the TLS handshake, then the wait for the first domain list
    aud_timer_t* connectTimer;                  // runs while connecting or awaiting the list; null without an event loop
    aud_error_t closeReason;                    // why the handler itself ended the connection (0: it did not)
    dapi_domain_handler_change_callback_t changeCallback;   // null: none
    dapi_domain_handler_callbacks_t callbacks;
    bool notificationsSuppressed;
    dapi_domain_handler_t* self;
    uint32_t changeFlags;
    aud_error_t lastError;
    uint64_t messagesSent;
    uint64_t bytesSent;
    uint64_t messagesReceived;
    uint64_t bytesReceived;
};

//==============================================================================
/** A handler in its initial state with the none entry as its current
    domain, and its TLS client set up with the trust (null: none, so that no
    verified connection succeeds). NOMEMORY, or the TLS client's error, with
    nothing left behind. */
aud_error_t dapi_domain_handler_new (aud_env_t* env, void* api, const dapi_domain_handler_callbacks_t* callbacks,
                                     const tls_tcp_client_trust_t* trust, dapi_domain_handler_t** handler);

/** Takes its socket out of the event loop and frees what it owns; null is ignored. */
void dapi_domain_handler_delete (dapi_domain_handler_t* handler);

/** 0 initial, 1, 2 disconnected, 3 connecting, 4 connected, 5 otherwise. */
uint32_t dapi_domain_handler_get_state (const dapi_domain_handler_t* handler);

/** The current domain's record as the current list holds it; the zero
    record when the list lacks it (or without a handler). */
dapi_domain_t dapi_domain_handler_get_current_domain (const dapi_domain_handler_t* handler);

/** The TLS connection's remote (flag non-zero) or local address; NOTCONN unless connected. */
aud_error_t dapi_domain_handler_get_endpoint (const dapi_domain_handler_t* handler, int remote,
                                              aud_sockaddr_t* address);

/** Sends a domain packet as a type-2 message; INVALIDSTATE unless connected. */
aud_error_t dapi_domain_handler_send (dapi_domain_handler_t* handler, const void* payload, size_t length);

/** Reads a domain list packet and merges it into the current list (see the
    class comment); failures are logged and end the reading. */
void dapi_domain_handler_process_domain_list (dapi_domain_handler_t* handler, const uint8_t* packet, size_t length);

/** Starts a TLS connection to a domain manager at host and port, from the
    initial or disconnected state: the handler waits on its TLS client's
    events from now on. INVALIDSTATE in another state, else the TLS client's
    result.

    The TLS handshake, and then the wait for the first domain list, each end
    after the connect time-out: the handler logs which did not finish,
    closes the connection and is disconnected with last error TIMEDOUT, from
    where it can connect again. */
aud_error_t dapi_domain_handler_connect (dapi_domain_handler_t* handler, const char* host, uint16_t port);

constexpr uint32_t DAPI_DOMAIN_DEFAULT_CONNECT_TIMEOUT_MS = 10000;

/** The connect time-out in milliseconds (DAPI_DOMAIN_DEFAULT_CONNECT_TIMEOUT_MS
    unless set; 0 is taken as 1); it applies from the next phase that starts. */
void dapi_domain_handler_set_connect_timeout (dapi_domain_handler_t* handler, uint32_t milliseconds);
uint32_t dapi_domain_handler_get_connect_timeout (const dapi_domain_handler_t* handler);
