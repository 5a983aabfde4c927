#pragma once

#include "dante_api/AudEnv.h"
#include "dante_api/AudInterfaces.h"
#include "dante_api/ConmonClientConfig.h"
#include "dante_api/ConmonDevice.h"
#include "dante_api/ConmonLocalMessages.h"
#include "dante_api/DapiDomainWatchers.h"

/**
    The ConMon client: how the system watches and configures Dante devices
    beyond routing. It talks to the ConMon server on the same host over UDP
    (the configured server address, 127.0.0.1 port 8900 by default): it asks
    the server to subscribe to devices, to register it for their monitoring
    messages and to forward its control messages, and it keeps what the
    server tells it (its own name and identity, its networks, the remote
    devices and the devices subscribed to).

    Requests complete asynchronously through a table of request slots (10
    unless set before the first connect); each completion calls the request's
    callback once with the server's status mapped to an API code. Monitoring
    messages reach the handler registered for their (channel type, remote)
    pair.

    The client opens no channel sockets of its own: a configuration that
    enables the metering, serial or vendor-broadcast channel types is refused
    (NOTSUPPORTED). In a managed domain, subscriptions, remote monitoring
    registrations and control messages to remote devices go through the
    domain manager instead (ConmonClientDomain.h).

    Ownership and thread: the creator owns the client and deletes it with
    conmon_client_delete, before the API handle or environment it was made
    in. Everything, callbacks included, runs on the thread that runs the
    API's event loop; nothing is locked. Failures are API codes, with the
    log lines named at each operation on the environment's logger.
*/

struct conmon_client_t;
struct conmon_client_local_t;
struct conmon_client_domain_t;
struct dapi_t;

/** A request slot; the handle a request's caller gets back. */
struct conmon_client_request_t
{
    uint32_t in_use;
    uint16_t request_id;
    uint16_t opcode;
    void (*callback) (conmon_client_t* client, const conmon_client_request_t* request, aud_error_t result);
};

using conmon_client_request_id_t = const conmon_client_request_t*;
using conmon_client_response_fn = void (*) (conmon_client_t* client, conmon_client_request_id_t request, aud_error_t result);
using conmon_client_event_fn = void (*) (conmon_client_t* client);
using conmon_client_flags_fn = void (*) (conmon_client_t* client, uint32_t flags);
using conmon_client_devices_fn = void (*) (conmon_client_t* client, size_t count, const conmon_device_t* const* devices);

/** A monitoring handler: the channel type, whether the message came from a
    remote device, and the ConMon message (24-byte header and body). */
using conmon_client_monitoring_fn = void (*) (conmon_client_t* client, uint16_t channelType, bool remote,
                                             const uint8_t* message, size_t length);

/** Flags of the connection-changed callback. */
enum : uint32_t
{
    CONMON_CLIENT_CHANGED_BEFORE_DOMAIN = 0x01,
    CONMON_CLIENT_CHANGED_AFTER_DOMAIN = 0x02,
    CONMON_CLIENT_CHANGED_DOMAIN_CONNECTION = 0x04,
    CONMON_CLIENT_CHANGED_CONNECTED = 0x10,
    CONMON_CLIENT_CHANGED_READY = 0x20,
    CONMON_CLIENT_CHANGED_MAX_BODY = 0x40
};

/** Domain modes. */
enum : int
{
    CONMON_DOMAIN_MODE_UNDETERMINED = 0,
    CONMON_DOMAIN_MODE_ADHOC = 1,
    CONMON_DOMAIN_MODE_MANAGED = 2
};

constexpr uint32_t CONMON_DEFAULT_MAX_REQUESTS = 10;
constexpr size_t CONMON_DEVICE_LIST_SIZE = 96;
constexpr size_t CONMON_MANAGED_MAX_BODY_SIZE = 1320;

/** The vendor id of the system's control messages: the 8 bytes "Audinate". */
extern const uint8_t CONMON_VENDOR_ID_AUDINATE[8];

/** The sender of the monitoring message being handled. */
struct conmon_client_sender_t
{
    bool valid;
    conmon_instance_id_t identity;
    char name[CONMON_DEVICE_NAME_SIZE];
};

struct conmon_client_t
{
    aud_env_t* env;
    dapi_domain_watcher_t* watcher;
    conmon_client_config_t config;
    conmon_client_local_t* local;
    conmon_client_domain_t* domain;

    char server_name[CONMON_LOCAL_NAME_SIZE];
    char dns_domain_name[CONMON_LOCAL_DOMAIN_NAME_SIZE];
    bool has_server_identity;
    conmon_instance_id_t server_identity;
    conmon_networks_t networks;
    aud_interface_t interfaces[CONMON_LOCAL_MAX_NETWORKS];

    bool processing_event;
    int domain_mode;
    size_t max_body_size;

    uint32_t max_requests;
    conmon_client_request_t* requests;      // null until the first connect
    uint32_t next_request;
    uint32_t requests_in_use;

    conmon_device_list_t* remote_devices;
    conmon_device_list_t* subscribed_devices;
    bool subscribed_to_all[CONMON_NUM_CHANNEL_TYPES];
    bool subscription_lists_enabled;
    conmon_client_monitoring_fn handlers[CONMON_NUM_CHANNEL_TYPES][2];
    conmon_client_sender_t current_sender;
    uint8_t current_domain_tag;

    bool connected;
    bool ready;
    void* context;

    conmon_client_flags_fn connection_changed;
    conmon_client_event_fn networks_changed;
    conmon_client_event_fn device_name_changed;
    conmon_client_event_fn dns_domain_name_changed;
    conmon_client_devices_fn devices_changed;

    uint8_t tx_buffer[CONMON_LOCAL_BUFFER_SIZE];
    uint8_t rx_buffer[CONMON_LOCAL_BUFFER_SIZE];
};

//==============================================================================
/** A client on the API handle's environment and domain provider.
    INVALIDPARAMETER for nulls; INVALIDDATA unless the handle has an
    environment and a provider whose mode is 1 or 2; NOTSUPPORTED for a
    mask enabling channel types 1, 5 or 7; NOMEMORY. */
aud_error_t conmon_client_new (dapi_t* api, const conmon_client_config_t* config, conmon_client_t** client);

/** As conmon_client_new, on an environment and a provider given directly. */
aud_error_t conmon_client_new_in (aud_env_t* env, dapi_domain_provider_t* provider,
                                  const conmon_client_config_t* config, conmon_client_t** client);

/** Disconnects and frees everything; pending requests are dropped without callbacks. Null is ignored. */
void conmon_client_delete (conmon_client_t* client);

/** Starts the local connection; the handler gets the Connect's outcome.
    The request handle (optional) is the connection's own request record. */
aud_error_t conmon_client_connect (conmon_client_t* client, conmon_client_response_fn handler,
                                   conmon_client_request_id_t* request);

/** Disconnects from the server (always 0). */
aud_error_t conmon_client_disconnect (conmon_client_t* client);

/** Asks the server whether it is still there (a NULL request whose answer is
    taken silently); a server that has stopped refuses it, which ends the
    connection and reaches the connection-changed callback. NOTCONN unless
    connected. */
aud_error_t conmon_client_send_keepalive (conmon_client_t* client);

/** Changes the slot count before the first connect to a non-zero value;
    returns the count in force. */
uint32_t conmon_client_set_max_requests (conmon_client_t* client, uint32_t count);

aud_error_t conmon_client_subscribe (conmon_client_t* client, conmon_client_response_fn callback,
                                     conmon_client_request_id_t* request, uint16_t channelType, const char* deviceName);
aud_error_t conmon_client_unsubscribe (conmon_client_t* client, conmon_client_response_fn callback,
                                       conmon_client_request_id_t* request, uint16_t channelType, const char* deviceName);
aud_error_t conmon_client_subscribe_global (conmon_client_t* client, conmon_client_response_fn callback,
                                            conmon_client_request_id_t* request, uint16_t channelType);

/** Registers (a handler) or deregisters (null) for a channel's monitoring messages. */
aud_error_t conmon_client_register_monitoring_messages (conmon_client_t* client, conmon_client_response_fn callback,
                                                        conmon_client_request_id_t* request, uint16_t channelType,
                                                        bool remote, conmon_client_monitoring_fn handler);

/** Sends a control message to a device (null or empty name, or the server's
    own name: the local device). The message type and the time value go to
    the server unchanged. */
aud_error_t conmon_client_send_control_message (conmon_client_t* client, conmon_client_response_fn callback,
                                                conmon_client_request_id_t* request, const char* deviceName,
                                                uint16_t messageType, const uint8_t* vendorId,
                                                const uint8_t* body, size_t length,
                                                const conmon_client_timeout_t* timeout);

/** The server's name; null unless the connection is CONNECTED. */
const char* conmon_client_get_server_name (const conmon_client_t* client);

/** The name for a device identity: the server's own name for the server's
    identity; else a subscribed device with that identity; else, while a
    monitoring handler runs, its sender's name when the identity is the
    sender's; else null. */
const char* conmon_client_device_name_for_id (const conmon_client_t* client, const conmon_instance_id_t* identity);

/** The domain tag of the control-channel message being handled (0 outside a handler). */
uint8_t conmon_client_get_current_domain_tag (const conmon_client_t* client);

/** 0, 1 or 2 (CONMON_DOMAIN_MODE_...). */
int conmon_client_get_domain_mode (const conmon_client_t* client);
size_t conmon_client_get_max_body_size (const conmon_client_t* client);
const conmon_networks_t* conmon_client_get_networks (const conmon_client_t* client);
const char* conmon_client_get_dns_domain_name (const conmon_client_t* client);
conmon_device_list_t* conmon_client_get_remote_devices (const conmon_client_t* client);
conmon_device_list_t* conmon_client_get_subscribed_devices (const conmon_client_t* client);

void conmon_client_set_context (conmon_client_t* client, void* context);
void* conmon_client_get_context (const conmon_client_t* client);
void conmon_client_set_connection_changed_callback (conmon_client_t* client, conmon_client_flags_fn callback);
void conmon_client_set_networks_changed_callback (conmon_client_t* client, conmon_client_event_fn callback);
void conmon_client_set_device_name_changed_callback (conmon_client_t* client, conmon_client_event_fn callback);
void conmon_client_set_dns_domain_name_changed_callback (conmon_client_t* client, conmon_client_event_fn callback);
void conmon_client_set_devices_changed_callback (conmon_client_t* client, conmon_client_devices_fn callback);

//==============================================================================
// Used by the local connection and by whoever feeds the client messages.

/** Reads one message from the local socket and processes it (nothing to
    read counts as success). */
aud_error_t conmon_client_process_sockets_inner (conmon_client_t* client);

/** Processes one message from the local server; INVALIDDATA when it fails validation. */
aud_error_t conmon_client_process_local_message (conmon_client_t* client, const uint8_t* message, size_t length);

/** Allocates the slots on first use and resolves the server address when none is configured. */
aud_error_t conmon_client_pre_connect (conmon_client_t* client);

/** A free request slot, searched from the rotating index; null when none. */
conmon_client_request_t* conmon_client_acquire_request (conmon_client_t* client);
void conmon_client_release_request (conmon_client_t* client, conmon_client_request_t* request);

/** Calls the request's callback with the result, then frees the slot. */
void conmon_client_complete_request (conmon_client_t* client, conmon_client_request_t* request, aud_error_t result);

/** Hands a monitoring message to the handler of its channel type and kind,
    with the sender (or none) as the current sender while it runs. */
void conmon_client_deliver_monitoring (conmon_client_t* client, uint16_t channelType, bool remote,
                                       const conmon_client_sender_t* sender, const uint8_t* message, size_t length);

/** Stores what the server's Connect response tells. */
void conmon_client_set_ipc_connect_response_data (conmon_client_t* client, const ipc_connect_response_t* data);

/** Recomputes the connected and ready flags and reports what changed with the extra flags. */
void conmon_client_update_state (conmon_client_t* client, uint32_t flags);

/** Drops what the client knew of the server and the remote devices. */
void conmon_client_drop_remote_state (conmon_client_t* client);

/** Resolves a host and service text to an IPv4 UDP address; errors mapped from the resolver's. */
aud_error_t aud_resolve_host_address (const char* host, const char* service, uint16_t family, aud_sockaddr_t* address);

/** The API code of a resolver (getaddrinfo) error. */
aud_error_t aud_error_from_resolver (int resolverError);
