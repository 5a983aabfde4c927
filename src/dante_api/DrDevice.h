#pragma once

#include "dante_api/DrDevices.h"
#include "dante_api/DrChannels.h"
#include "dante_api/DrFlows.h"

/**
    A routing device handle: the API's view of one remote Dante device for
    routing. It knows how to reach the device (resolved addresses, one per
    interface slot), which protocol version it speaks, its names, and its
    state: ERROR, RESOLVING, RESOLVED, QUERYING, ACTIVE.

    Operations are asynchronous: each takes a slot of the device set, sends
    its message and returns the request; the callback later gets the handle,
    the request and the result. Answers are accepted only from a resolved
    address of the handle (address and port); any other is dropped with a
    log line and the request waits on for its own answer. In a managed
    domain a handle opened by name is found by a domain lookup once the
    domain manager is connected; it is then domain-routed: its messages and
    answers travel through the manager to its domain address. An accepted
    answer goes to the dispatcher, which calls the handler of its opcode;
    change flags raised while it runs reach the changed callback once, when
    it returns.

    ERROR is final: the control layer closes the handle and opens another.

    Ownership and thread: the device set owns its open handles; close hands a
    handle to the set's deferred deletion, so it stays valid until control
    is back in the event loop. Everything runs on the thread that runs the
    API. Failures are API codes; failures of the device itself put it into
    ERROR with a code and a message.
*/

struct dr_device_addresses_t;
struct dr_rxtemplate_t;

/** Device states. */
enum : uint32_t
{
    DR_DEVICE_STATE_ERROR = 1,
    DR_DEVICE_STATE_RESOLVING = 2,
    DR_DEVICE_STATE_RESOLVED = 3,
    DR_DEVICE_STATE_QUERYING = 4,
    DR_DEVICE_STATE_ACTIVE = 5
};

/** Components, by index. */
enum : uint32_t
{
    DR_DEVICE_COMPONENT_TXCHANNELS = 0,
    DR_DEVICE_COMPONENT_RXCHANNELS = 1,
    DR_DEVICE_COMPONENT_TXLABELS = 2,
    DR_DEVICE_COMPONENT_TXFLOWS = 3,
    DR_DEVICE_COMPONENT_RXFLOWS = 4,
    DR_DEVICE_COMPONENT_PROPERTIES = 5,
    DR_DEVICE_NUM_COMPONENTS = 6
};

/** Change flags given to the changed callback. */
enum : uint32_t
{
    DR_DEVICE_CHANGE_TXCHANNELS = 0x1,
    DR_DEVICE_CHANGE_RXCHANNELS = 0x2,
    DR_DEVICE_CHANGE_TXLABELS = 0x4,
    DR_DEVICE_CHANGE_TXFLOWS = 0x8,
    DR_DEVICE_CHANGE_RXFLOWS = 0x10,
    DR_DEVICE_CHANGE_PROPERTIES = 0x20,
    DR_DEVICE_CHANGE_NAMES = 0x40,
    DR_DEVICE_CHANGE_STATE = 0x80,
    DR_DEVICE_CHANGE_STALE = 0x100,
    DR_DEVICE_CHANGE_FLAGS = 0x200,
    DR_DEVICE_CHANGE_ADDRESSES = 0x400
};

/** Routing opcodes the handle itself sends. */
enum : uint16_t
{
    DR_OPCODE_PING = 0x0000,
    DR_OPCODE_CAPABILITIES = 0x1000,
    DR_OPCODE_RENAME = 0x1001,
    DR_OPCODE_NAMES = 0x1002,
    DR_OPCODE_NAMES_EXTENDED = 0x1003,
    DR_OPCODE_PROPERTY_AVAILABILITY = 0x1102
};

/** Device flags. */
enum : uint32_t
{
    DR_DEVICE_FLAG_NETWORK_NAME = 0x1,      // the network name differs from the device name
    DR_DEVICE_FLAG_1 = 0x2,
    DR_DEVICE_FLAG_2 = 0x4
};

/** Query flags: what the capabilities chain still has to ask. */
enum : uint32_t
{
    DR_DEVICE_QUERY_PROPERTY_AVAILABILITY = 0x1,
    DR_DEVICE_QUERY_NAMES = 0x2
};

/** The device properties, by their bit in the readable and writable masks. */
enum : unsigned int
{
    DR_PROPERTY_A0 = 0,             // 0x8204
    DR_PROPERTY_LATENCY,            // 0x8205, nanoseconds
    DR_PROPERTY_FPP,                // 0x0210
    DR_PROPERTY_FPP_2,              // 0x0211
    DR_PROPERTY_RX_LATENCY,         // 0x8301, nanoseconds
    DR_PROPERTY_B1,                 // 0x8302
    DR_PROPERTY_LATENCY_MIN,        // 0x8306, nanoseconds
    DR_PROPERTY_B3,                 // 0x8304
    DR_PROPERTY_RX_FPP,             // 0x0310
    DR_PROPERTY_RX_FPP_2,           // 0x0311
    DR_PROPERTY_C3,                 // 0x0303
    DR_PROPERTY_TEXT,               // 0x8021, 16 characters
    DR_PROPERTY_BOOLEAN,            // 0x00F0
    DR_PROPERTY_D,                  // 0x0022
    DR_PROPERTY_E,                  // 0x0201
    DR_PROPERTY_F,                  // 0x8060
    DR_NUM_PROPERTIES
};

/** The property's wire identifier, by its bit. */
uint16_t dr_property_id (unsigned int property);

/** The property's bit for a wire identifier; DR_NUM_PROPERTIES when unknown. */
unsigned int dr_property_from_id (uint16_t id);

// Bounds on the counts of a capabilities answer, well above real devices:
// a larger count is refused before anything is allocated.
constexpr uint16_t DR_DEVICE_MAX_CHANNELS = 4096;
constexpr uint16_t DR_DEVICE_MAX_LABELS = 4096;
constexpr uint16_t DR_DEVICE_MAX_FLOWS = 1024;
constexpr uint16_t DR_DEVICE_MAX_FLOW_SLOTS = 512;

constexpr size_t DR_DEVICE_LOOKUP_NAME_SIZE = 40;      // 39 characters and a terminator
constexpr size_t DR_DEVICE_NAME_SIZE = 33;
constexpr size_t DR_DEVICE_ERROR_MESSAGE_SIZE = 128;
constexpr unsigned int DR_DEVICE_MAX_ADDRESSES = 2;

/** Called with the flags that changed, on the API's thread. */
using dr_device_changed_t = void (*) (dr_device_t* device, uint32_t changes);

/** What an open asks for; zero-fill it. */
struct dr_device_open_config_t
{
    const char* name;
    unsigned int count;                                     // interface and address slots, at most 2
    uint32_t flags;
    aud_interface_request_t interfaces[DR_DEVICE_MAX_ADDRESSES];
    aud_sockaddr_t addresses[DR_DEVICE_MAX_ADDRESSES];      // IPv4; port 0 means 4440
};

enum : uint32_t
{
    DR_DEVICE_OPEN_ADDRESSES = 1,
    DR_DEVICE_OPEN_INTERFACES = 2
};

struct dr_device_t
{
    dr_devices_t* devices;
    aud_env_t* env;
    aud_list_node_t node;

    bool domainRouted;
    uint8_t domainAddress[8];
    uint32_t domainLookup;                  // the lookup's subscription id; 0 when none

    dr_device_changed_t changed;
    dr_device_addresses_t* addresses;
    uint32_t resolvedCall;                  // the queued resolved-addresses call; 0 when none

    uint32_t state;
    uint8_t stale[DR_DEVICE_NUM_COMPONENTS];

    uint8_t routerMajor;
    uint8_t routerMinor;
    uint16_t routerPatch;
    uint16_t protocolVersion;
    bool safeMode;

    char lookupName[DR_DEVICE_LOOKUP_NAME_SIZE];
    char networkName[DR_DEVICE_LOOKUP_NAME_SIZE];
    char deviceName[DR_DEVICE_NAME_SIZE];
    char defaultName[DR_DEVICE_NAME_SIZE];
    uint32_t deviceFlags;
    uint16_t capabilities;
    uint16_t numInterfaces;

    uint16_t numTxChannels;
    uint16_t numRxChannels;
    uint16_t numTxFlows;
    uint16_t numRxFlows;
    uint16_t numTxLabels;
    uint16_t numTxFlowSlots;
    uint16_t numRxFlowSlots;

    dr_txchannel_t* txChannels;
    dr_rxchannel_t* rxChannels;
    dr_txlabel_t* txLabels;

    dr_flow_owner_t flowOwner;
    dr_flow_set_t* txFlows;
    dr_flow_set_t* rxFlows;
    dr_rxtemplate_t* rxTemplates;

    uint32_t readableProperties;
    uint32_t writableProperties;
    uint32_t properties[DR_NUM_PROPERTIES];
    char propertyText[17];
    uint16_t extraValues[2];

    bool inCallback;
    uint32_t pendingChanges;
    uint32_t queryFlags;

    aud_error_t errorCode;
    char errorMessage[DR_DEVICE_ERROR_MESSAGE_SIZE];
};

//==============================================================================
/** Opens with a configuration holding only the name. */
aud_error_t dr_device_open (dr_devices_t* devices, const char* name, dr_device_t** device);

/** Opens a handle by the set's domain state: INVALIDSTATE while the domain is
    not yet known; in no managed domain, explicit addresses (RESOLVED; NOTFOUND
    without a usable one) or DNS-SD resolution of the name (RESOLVING); in a
    managed domain only by name. INVALIDPARAMETER for what the state does not
    allow. On failure nothing is left behind. The configuration's count and
    flags are filled in for a plain name. */
aud_error_t dr_device_open_with_config (dr_devices_t* devices, dr_device_open_config_t* config, dr_device_t** device);

/** Clears the changed callback, stops the resolution, releases the handle's
    slots silently and hands it to the deferred deletion. */
aud_error_t dr_device_close (dr_device_t* device);

/** Sends a rename (one message, no answer awaited) and closes. When it
    cannot be sent the handle stays open in ERROR and the code is returned. */
aud_error_t dr_device_close_rename (dr_device_t* device, const char* name);

/** Frees the handle and what it owns; the deferred deletion calls it. */
void dr_device_delete (dr_device_t* device);

//==============================================================================
uint32_t dr_device_get_state (const dr_device_t* device);

/** The network name, else the device name, else the lookup name; null when all are empty. */
const char* dr_device_get_name (const dr_device_t* device);

/** The message of the last change to ERROR; null when empty. */
const char* dr_device_get_error_message (const dr_device_t* device);
aud_error_t dr_device_get_error_code (const dr_device_t* device);

/** The protocol version, never above 0x2729. */
uint16_t dr_device_get_protocol_version (const dr_device_t* device);

/** The router version as major << 24 | minor << 16 | patch. */
uint32_t dr_device_get_router_version (const dr_device_t* device);

bool dr_device_is_safe_mode (const dr_device_t* device);
void dr_device_set_safe_mode (dr_device_t* device);

/** Stored only while the handle is open. */
void dr_device_set_changed_callback (dr_device_t* device, dr_device_changed_t callback);

const dr_device_addresses_t* dr_device_get_addresses (const dr_device_t* device);

/** The flow sets' owner record the handle fills. */
dr_flow_owner_t* dr_device_get_flow_owner (dr_device_t* device);

//==============================================================================
/** Nothing when unchanged; otherwise stores the code and the message (cut
    to 127 characters, empty for null) and raises DR_DEVICE_CHANGE_STATE. */
void dr_device_set_state (dr_device_t* device, uint32_t state, aud_error_t code, const char* message);

/** Calls the changed callback with the flags, or collects them while a
    response is being handled. */
void dr_device_notify_changed (dr_device_t* device, uint32_t changes);

/** Marks a component stale (nothing for channel components the device has
    none of); raises DR_DEVICE_CHANGE_STALE when anything changed. */
aud_error_t dr_device_set_component_stale (dr_device_t* device, uint32_t component);
bool dr_device_is_component_stale (const dr_device_t* device, uint32_t component);

//==============================================================================
/** Takes a slot for an operation of the handle, with its packet. */
aud_error_t dr_device_begin_request (dr_device_t* device, dr_request_callback_t callback, dr_request_t** request,
                                     dgcp_packet_t** packet);

/** Sends the request's message by the handle's path; on failure the slot is
    cancelled and the error returned, else the request goes to requestOut. */
aud_error_t dr_device_send_request (dr_device_t* device, dr_request_t* request, dr_request_t** requestOut);

/** Pings the device (a header-only message, opcode 0); the answer completes
    the request with its status. */
aud_error_t dr_device_ping (dr_device_t* device, dr_request_callback_t callback, dr_request_t** request);

//==============================================================================
/** An answer on the comms socket: accepted only from a resolved address and
    port of the handle; another is dropped with a line (ADDRNOTAVAIL) and
    the request keeps waiting. */
aud_error_t dr_device_handle_socket_response (dr_device_t* device, dr_request_t* request, const aud_sockaddr_t* source,
                                              const uint8_t* message, size_t length);

/** An answer through the domain manager: accepted only for a domain-routed handle. */
aud_error_t dr_device_handle_domain_response (dr_device_t* device, dr_request_t* request, const uint8_t* message,
                                              size_t length);

/** Runs the handler of an accepted answer, collecting the change flags. */
void dr_device_dispatch_response (dr_device_t* device, dr_request_t* request, const dgcp_msg_t* message);

/** A handler of an answer's opcode; it completes the request. */
using dr_device_response_handler_t = void (*) (dr_device_t* device, dr_request_t* request, const dgcp_msg_t* message);

//==============================================================================
/** Reads the routing versions from the TXT record of the device's routing
    service; NOTFOUND (with a line) when "arcp_vers" or "router_vers" is
    missing, empty, too long or does not parse. */
aud_error_t dr_device_extract_arcp_info (dr_device_t* device, uint16_t txtLength, const uint8_t* txt);

/** Starts the domain lookup of the lookup name (a device subscription at the
    domain manager) and keeps it in the handle; the request client's error
    is returned and nothing is left open then. An answer naming the routing
    service makes the handle domain-routed and RESOLVED; one without a domain
    address puts it into ERROR with INVALIDDATA; a lookup that ends unanswered
    puts it into ERROR with NOTFOUND and "Lookup Failure". */
aud_error_t dr_device_domain_lookup_start (dr_device_t* device);

/** Cancels a domain lookup of the client; NOTFOUND for an unknown one. */
aud_error_t dr_device_domain_lookup_cancel (dr_domain_client_t* client, uint32_t lookup);

/** Cancels the handle's lookup, if any. */
void dr_device_domain_lookup_stop (dr_device_t* device);

/** Queues, once, the resolved-addresses handler as a deferred call. */
aud_error_t dr_device_schedule_resolved (dr_device_t* device);

/** The resolved-addresses handler: RESOLVING becomes RESOLVED once an address
    resolved, reported with DR_DEVICE_CHANGE_ADDRESSES in one callback. */
void dr_device_addresses_resolved (dr_device_t* device);
