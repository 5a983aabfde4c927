#pragma once

#include "dante_api/CmmBodies.h"
#include "dante_api/DapiDomainWatchers.h"
#include "dante_api/Dgcp2Client.h"

/**
    The client of the ConMon manager (CMM), the local service that owns the
    host's Dante interface configuration. Over one dgcp2 client on a UDP
    socket connected to 127.0.0.1 (port 8850 unless set otherwise) it
    connects, keeps the connection alive, receives the manager's interface
    list and system record as they change, and sends SET CONFIG requests.

    Connection state: 0 disconnected, 1 connecting, 2 connected. Any drop
    (a silent server, a reset socket, a refused connect) returns to 0,
    releases the outstanding request and invalidates the interface list and
    system record.

    Event callback flags: 1 a request completed (with its result), 2 the
    connection state changed, 4 the own process's flag changed, 8 the
    interface list changed, 0x10 the system record changed.

    Ownership and thread: the Dante control layer creates the client on the
    API handle and deletes it before the handle. Everything runs on the
    thread that runs the API's event loop; the callback runs there and must
    not delete the client. Records
    returned by the getters belong to the client and change on that thread.
    Failures are API codes and log lines.
*/

constexpr uint16_t CMM_DEFAULT_PORT = 8850;
constexpr size_t CMM_CLIENT_NAME_SIZE = 64;

enum : uint16_t
{
    CMM_OPCODE_KEEPALIVE = 0,
    CMM_OPCODE_CONNECT = 1,
    CMM_OPCODE_SET_CONFIG = 0x110,
    CMM_EVENT_INTERFACES = 0x100,
    CMM_EVENT_SYSTEM = 0x101
};

enum : uint32_t
{
    CMM_CLIENT_STATE_DISCONNECTED = 0,
    CMM_CLIENT_STATE_CONNECTING = 1,
    CMM_CLIENT_STATE_CONNECTED = 2
};

/** Validity flags. */
enum : uint32_t
{
    CMM_VALID_SYSTEM_INFO = 1,
    CMM_VALID_INTERFACES = 2,
    CMM_VALID_SYSTEM = 4
};

/** Event callback flags. */
enum : uint32_t
{
    CMM_EVENT_REQUEST_COMPLETED = 1,
    CMM_EVENT_STATE_CHANGED = 2,
    CMM_EVENT_OWN_FLAG_CHANGED = 4,
    CMM_EVENT_INTERFACES_CHANGED = 8,
    CMM_EVENT_SYSTEM_CHANGED = 0x10
};

struct dapi_t;
struct cmm_client_t;

struct cmm_client_event_t
{
    uint32_t flags;
    aud_error_t result;
};

using cmm_client_event_callback_t = void (*) (cmm_client_t* client, const cmm_client_event_t* event);

struct cmm_client_t
{
    aud_env_t* env;
    dapi_domain_watcher_t* watcher;
    dgcp2_client_t* dgcp2;
    aud_socket_t socket;
    uint16_t port;                      // 0: CMM_DEFAULT_PORT
    char name[CMM_CLIENT_NAME_SIZE];
    uint32_t processId;
    uint32_t valid;
    cmm_system_info_t info;
    cmm_interfaces_t interfaces;
    cmm_system_t system;
    uint32_t state;
    dgcp2_request_t* outstanding;
    uint32_t ownFlag;
    cmm_config_t config;
    cmm_client_event_callback_t callback;
    void* context;
};

//==============================================================================
/** A client on the API handle; null when the handle has no environment or
    domain provider, the provider's mode is neither 1 nor 2, or memory runs out. */
cmm_client_t* cmm_client_new (dapi_t* handle);

/** The same in an environment, with a watcher of the provider. */
cmm_client_t* cmm_client_new_common (aud_env_t* env, dapi_domain_provider_t* provider);

/** Frees the client, its dgcp2 client and its socket; null is ignored. */
void cmm_client_delete (cmm_client_t* client);

/** The server port used by the next cmm_client_init (0: the default). */
void cmm_client_set_port (cmm_client_t* client, uint16_t port);

/** Opens the socket to the manager and starts keep-alives; INVALIDPARAMETER for a null client. */
aud_error_t cmm_client_init (cmm_client_t* client, const char* name);

void cmm_client_set_context (cmm_client_t* client, void* context);
void* cmm_client_get_context (const cmm_client_t* client);
void cmm_client_set_event_callback (cmm_client_t* client, cmm_client_event_callback_t callback);

/** Sends connect; INVALIDSTATE while a request is outstanding. */
aud_error_t cmm_client_connect (cmm_client_t* client);

/** Sends SET CONFIG; INVALIDPARAMETER for nulls, INVALIDSTATE while a request is outstanding. */
aud_error_t cmm_client_set_system_config (cmm_client_t* client, const cmm_config_request_t* request);

uint32_t cmm_client_get_state (const cmm_client_t* client);

/** The records; null while not valid. */
const cmm_system_info_t* cmm_client_get_system_info (const cmm_client_t* client);
const cmm_interfaces_t* cmm_client_get_interfaces (const cmm_client_t* client);
const cmm_system_t* cmm_client_get_system (const cmm_client_t* client);

/** The editable config that SET CONFIG sends; null only for a null client. */
cmm_config_t* cmm_client_get_config (cmm_client_t* client);

//==============================================================================
/** The current config; null while the status is "Unknown". */
const cmm_config_t* cmm_system_get_current_config (const cmm_system_t* system);
uint32_t cmm_system_info_get_max_interfaces (const cmm_system_info_t* info);

/** The count as the manager sent it (0 for null). */
uint16_t cmm_interfaces_num_interfaces (const cmm_interfaces_t* list);

/** Entry i; null outside the entries held. */
const cmm_interface_t* cmm_interfaces_get_interface (const cmm_interfaces_t* list, uint16_t index);
const cmm_interface_t* cmm_interfaces_find_by_name (const cmm_interfaces_t* list, const aud_utf16_t* name);
const uint8_t* cmm_interface_get_mac_address (const cmm_interface_t* entry);

void cmm_config_clear_interfaces (cmm_config_t* config);

/** Appends a copy of the list's entry with the MAC: INVALIDPARAMETER for
    nulls or a full config, INVALIDDATA when no entry has it. */
aud_error_t cmm_config_add_interface (cmm_config_t* config, const cmm_interfaces_t* list, const uint8_t* mac);

/** Appends an all-zero entry; INVALIDPARAMETER when full. */
aud_error_t cmm_config_add_empty_interface (cmm_config_t* config);

//==============================================================================
/** The dgcp2 client's events (its callback). */
void cmm_client_on_event (dgcp2_client_t* dgcp2, const dgcp2_event_t* event);
