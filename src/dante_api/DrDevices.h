#pragma once

#include "dante_api/AudEnv.h"
#include "dante_api/AudEventLoop.h"
#include "dante_api/AudInterfaces.h"
#include "dante_api/AudList.h"
#include "dante_api/DapiDomainWatchers.h"
#include "dante_api/DgcpCodec.h"

/**
    The routing device set: the root of the routing layer, one per API
    handle. It owns the pool of request slots that every routing operation
    runs through, the UDP socket on which routing messages go to the devices
    and their answers come back (the comms socket), the list of open device
    handles (DrDevice.h), the domain watcher that tells it of domain changes,
    the routing domain client through which messages and device lookups go
    to the domain manager in a managed domain (DrDomainClient.h), and the
    deferred freeing of closed devices.

    Requests: an operation takes a slot (NOBUFS when all are busy), builds its
    message in the slot's packet and sends it; the answer is matched to the
    slot by its sequence number and completes it, calling the operation's
    callback. A request never times out here: it stays in use until its
    answer, a cancel, or its device's close (which releases it silently).
    The caller's request id is the slot's address; it is valid until the
    request completes or is cancelled.

    Deferred deletion: a closed device is freed by a one-shot deferred call
    of the event loop, so a handle stays valid until control is back in the
    loop (a callback further up the stack may still touch it). Without an
    event loop it is freed at once.

    Ownership and thread: the Dante control layer creates the set after the
    API handle and deletes it before, closing its devices first. Every call
    comes from the thread that runs the API's event loop; callbacks run on
    it, inside dr_devices_complete_request. Failures are API codes with the
    log lines of each operation.
*/

struct dapi_t;
struct dr_device_t;
struct dr_domain_client_t;
struct dr_request_t;
struct dr_devices_t;

/** A request's completion: the device that owns it, the request and the result. */
using dr_request_callback_t = void (*) (dr_device_t* device, dr_request_t* request, aud_error_t result);

/** Told when the set's sockets change and there is no event loop to tell. */
using dr_devices_sockets_changed_t = void (*) (dr_devices_t* devices, void* context);

/** Told before (0) and after (1) a domain change. */
using dr_devices_domain_changed_t = void (*) (dr_devices_t* devices, int phase, void* context);

constexpr uint32_t DR_DEVICES_INITIAL_REQUESTS = 16;
constexpr uint16_t DR_DEVICES_DEFAULT_PORT = 4440;

/** What a request is for, for handlers that serve several. */
enum : uint32_t
{
    DR_REQUEST_CODE_QUERY = 0,
    DR_REQUEST_CODE_SET_PROPERTIES = 1
};

struct dr_request_t
{
    uint32_t inUse;
    uint16_t sequence;
    uint16_t transportId;
    dr_device_t* context;
    dr_request_callback_t callback;
    uint32_t code;
    aud_error_t resultOverride;     // passed to the callback instead of the result when non-zero
    dgcp_packet_t packet;
};

struct dr_devices_t
{
    aud_env_t* env;
    aud_event_loop_t* loop;
    dapi_domain_watcher_t* watcher;
    dr_domain_client_t* domainClient;   // routing messages and lookups through the domain manager
    aud_list_t devices;

    uint32_t numRequests;
    uint32_t numInUse;
    uint32_t cursor;
    dr_request_t* requests;

    uint16_t sequence;

    aud_socket_t socket;
    aud_socket_t localSocket;           // never opened here; closed at deletion when open

    bool hasLocalInterface;
    aud_interface_t localInterface;     // the host's loopback entry

    uint8_t receiveBuffer[DGCP_PACKET_SIZE];
    aud_sockaddr_t lastSource;

    dr_devices_sockets_changed_t socketsChanged;
    void* socketsChangedContext;
    bool socketsChangedPending;
    bool inSocketsChanged;

    dr_devices_domain_changed_t domainChanged;
    void* domainChangedContext;

    bool busy;
    bool deletionPending;
    uint32_t deletionCall;
    aud_list_t closed;
};

//==============================================================================
/** A set on the API handle: INVALIDPARAMETER for a null handle; INVALIDDATA
    when the handle has no domain provider or its mode is neither 1 nor 2. */
aud_error_t dr_devices_new (dapi_t* handle, dr_devices_t** devices);

/** A set in an environment whose domain watcher follows the provider (which
    may be null: the set is then ad hoc). Opens the comms socket. */
aud_error_t dr_devices_new_common (aud_env_t* env, dapi_domain_provider_t* provider, dr_devices_t** devices);

/** Frees the set; INVALIDSTATE while it is busy. Open devices are not closed:
    close them first. */
aud_error_t dr_devices_delete (dr_devices_t* devices);

/** Replaces the slots with n zeroed ones and restarts the cursor:
    INVALIDPARAMETER for 0, INVALIDSTATE while any request is in use (the old
    slots kept), NOMEMORY when they cannot be made (the old ones kept). */
aud_error_t dr_devices_set_max_requests (dr_devices_t* devices, uint32_t n);

/** Opens the comms socket (non-blocking, read-registered) unless it is open. */
aud_error_t dr_devices_enable_socket_inet (dr_devices_t* devices);

/** Registers a socket of the set's own (or one of its devices') for reading
    with the event loop (add only), or removes it (null callback, modify
    only). Without an event loop the sockets-changed callback is told. */
aud_error_t dr_devices_set_socket (dr_devices_t* devices, aud_socket_t socket, aud_socket_callback_t callback,
                                   void* context);

void dr_devices_set_sockets_changed_callback (dr_devices_t* devices, dr_devices_sockets_changed_t callback, void* context);
void dr_devices_set_domain_changed_callback (dr_devices_t* devices, dr_devices_domain_changed_t callback, void* context);

/** The set's current domain identity (all 0xFF ad hoc, all zero not yet known). */
aud_id_t dr_devices_get_domain_identity (const dr_devices_t* devices);

/** True for an identity neither all zero nor all 0xFF. */
bool dr_devices_identity_is_managed (const aud_id_t& identity);

/** The host's own interface (its loopback entry); null when none was found. */
const aud_interface_t* dr_devices_get_local_interface (const dr_devices_t* devices);

//==============================================================================
/** Takes the first free slot from the cursor on (wrapping) and moves the
    cursor past it; NOBUFS when every slot is in use. */
aud_error_t dr_devices_allocate_request (dr_devices_t* devices, dr_device_t* context, dr_request_callback_t callback,
                                         dr_request_t** request);

/** The request's packet with its capacity reset; null for a null request. */
dgcp_packet_t* dr_devices_get_request_packet (dr_devices_t* devices, dr_request_t* request);

/** Releases the slot, then calls its callback with the override when set, else the result. */
aud_error_t dr_devices_complete_request (dr_devices_t* devices, dr_request_t* request, aud_error_t result);

/** Releases the slot without calling anything. */
aud_error_t dr_devices_cancel_request (dr_devices_t* devices, dr_request_t* request);

aud_error_t dr_devices_set_request_code (dr_devices_t* devices, dr_request_t* request, uint32_t code);
aud_error_t dr_devices_get_request_code (dr_devices_t* devices, dr_request_t* request, uint32_t* code);
aud_error_t dr_devices_set_request_result (dr_devices_t* devices, dr_request_t* request, aud_error_t result);

/** Releases every slot of the device without callbacks and unlinks it. */
void dr_devices_release_device (dr_devices_t* devices, dr_device_t* device);

/** Hands a closed device to the deferred deletion. */
void dr_devices_defer_delete (dr_devices_t* devices, dr_device_t* device);

//==============================================================================
/** Stamps the next sequence number into the message and, when given, the
    slot; returns it. */
uint16_t dr_devices_stamp_sequence (dr_devices_t* devices, dr_request_t* request, uint8_t* message);

/** Sends a stamped message once to each resolved address of the device: 0
    when one send succeeded, else the first send error; INVALIDSTATE when no
    address is resolved. */
aud_error_t dr_devices_send_message (dr_devices_t* devices, dr_device_t* device, const uint8_t* message, size_t length);

/** Stamps the request's message and sends it to the device's addresses. */
aud_error_t dr_devices_send_socket (dr_devices_t* devices, dr_request_t* request, dr_device_t* device);

/** Stamps the request's message (or, without a request, the message given),
    gives it the next transport request id and sends it through the domain
    manager to the device's domain address; the client's error is returned. */
aud_error_t dr_devices_send_domain (dr_devices_t* devices, dr_request_t* request, dr_device_t* device,
                                    uint8_t* message, size_t length);

//==============================================================================
/** Receives one datagram on the comms socket and processes it. INTERRUPTED is
    returned unchanged, TIMEDOUT (nothing waiting) ignored, any other error
    logged and returned. */
aud_error_t dr_devices_read_dapi_socket (dr_devices_t* devices, aud_socket_t socket);

/** Finds the request a received message answers and hands it to its device. */
aud_error_t dr_devices_process_socket_message (dr_devices_t* devices, const aud_sockaddr_t* source,
                                               const uint8_t* message, size_t length);

/** The in-use slot a response answers, by sequence number only; null (with a
    line) for a request from a device or an unknown sequence number. */
dr_request_t* dr_devices_get_request (dr_devices_t* devices, const uint8_t* message, size_t length);

/** Completes the in-use slot with a transport request id with the error;
    INVALIDPARAMETER when there is none. */
aud_error_t dr_devices_process_domain_error (dr_devices_t* devices, uint16_t transportId, aud_error_t error);

/** Finds the request a routing message from the domain manager answers and
    hands it to its device. */
aud_error_t dr_devices_process_domain_message (dr_devices_t* devices, const uint8_t* message, size_t length);

/** The domain manager's messages for the set (the watcher's message handler). */
void dr_devices_on_domain_message (dapi_domain_watcher_t* watcher, const void* message);

/** The domain watcher's events (also called directly by tests of the set). */
void dr_devices_on_domain_event (dapi_domain_watcher_t* watcher, const dapi_domain_watcher_event_t* event);
