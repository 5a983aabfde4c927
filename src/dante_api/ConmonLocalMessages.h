#pragma once

#include "dante_api/AudErrors.h"
#include "dante_api/ConmonDevice.h"
#include "dante_api/ConmonStatusBodies.h"

#include <cstddef>

/**
    The messages between the ConMon client and the local ConMon server on the
    same host: the 10-byte header, the requests the client builds, the check
    of every message received and the readers that copy the server's answers
    into the client's records.

    Header words are 16 bits in the host's byte order (both ends share the
    host); the ConMon message embedded in Send Message requests and channel
    messages is in network order. Builders write into a buffer of at least
    CONMON_LOCAL_BUFFER_SIZE bytes and return the length; readers are only
    called on messages ipc_message_validate accepted, and still never read
    past the length they are given.

    Stateless; any thread. Failures are status codes (ipc_message_validate) or
    API codes (the readers and builders).
*/

constexpr size_t CONMON_LOCAL_BUFFER_SIZE = 6940;
constexpr size_t CONMON_LOCAL_HEADER_SIZE = 10;
constexpr size_t CONMON_LOCAL_MAX_BODY_SIZE = 1448;
constexpr size_t CONMON_LOCAL_NAME_SIZE = 32;
constexpr size_t CONMON_LOCAL_DOMAIN_NAME_SIZE = 256;
constexpr int CONMON_LOCAL_MAX_NETWORKS = 2;

/** Local message status codes (low 12 bits of the status word). */
constexpr uint16_t IPC_STATUS_REQUEST = 0;
constexpr uint16_t IPC_STATUS_RESPONSE = 1;
constexpr uint16_t IPC_STATUS_EVENT = 2;
constexpr uint16_t IPC_STATUS_INVALID_VERSION = 3;
constexpr uint16_t IPC_STATUS_INVALID_SIZE = 4;
constexpr uint16_t IPC_STATUS_INVALID_OPCODE = 5;
constexpr uint16_t IPC_STATUS_INVALID_STATUS = 6;
constexpr uint16_t IPC_STATUS_INVALID_DATA = 7;
constexpr uint16_t IPC_STATUS_INTERNAL_ERROR = 8;
constexpr uint16_t IPC_STATUS_NOT_SUPPORTED = 9;
constexpr uint16_t IPC_STATUS_TIMEOUT = 10;
constexpr uint16_t IPC_STATUS_INVALID_STATE = 11;
constexpr uint16_t IPC_STATUS_NO_BUFFERS = 12;
constexpr uint16_t IPC_STATUS_NOT_FOUND = 13;

constexpr uint16_t IPC_STATUS_MASK = 0x0FFF;
constexpr uint16_t IPC_STATUS_FLAGS = 0xF000;

/** Local opcodes. */
enum : uint16_t
{
    IPC_OP_NULL = 0x0000,
    IPC_OP_CONNECT = 0x0100,
    IPC_OP_DISCONNECT = 0x0101,
    IPC_OP_SET_DEVICE_NAME = 0x0200,
    IPC_OP_SET_REMOTE_CONTROL_ALLOWED = 0x0210,
    IPC_OP_REGISTER = 0x0300,
    IPC_OP_DEREGISTER = 0x0301,
    IPC_OP_SUBSCRIBE = 0x0310,
    IPC_OP_UNSUBSCRIBE = 0x0311,
    IPC_OP_ENABLE_TX_METERING = 0x0320,
    IPC_OP_DISABLE_TX_METERING = 0x0321,
    IPC_OP_CLEAR_REMOTE = 0x0330,
    IPC_OP_SEND_MESSAGE = 0x0400,
    IPC_OP_SEND_MESSAGE_REMOTE = 0x0401,
    IPC_OP_NETWORKS_CHANGED = 0x0500,
    IPC_OP_DEVICE_NAME_CHANGED = 0x0501,
    IPC_OP_DNS_DOMAIN_NAME_CHANGED = 0x0502,
    IPC_OP_CHANNEL_MESSAGE = 0x0510,
    IPC_OP_NAMED_CHANNEL_MESSAGE = 0x0511,
    IPC_OP_LEGACY_METERING_ADDRESSES = 0x0520,
    IPC_OP_SUBSCRIPTIONS_CHANGED = 0x0521
};

/** ConMon channel types. */
enum : uint16_t
{
    CONMON_CHANNEL_TYPE_CONTROL = 0,
    CONMON_CHANNEL_TYPE_METERING = 1,
    CONMON_CHANNEL_TYPE_STATUS = 2,
    CONMON_CHANNEL_TYPE_BROADCAST = 3,
    CONMON_CHANNEL_TYPE_LOCAL = 4,
    CONMON_CHANNEL_TYPE_SERIAL = 5,
    CONMON_CHANNEL_TYPE_KEEPALIVE = 6,
    CONMON_CHANNEL_TYPE_VENDOR_BROADCAST = 7,
    CONMON_CHANNEL_TYPE_MONITORING = 8,
    CONMON_NUM_CHANNEL_TYPES = 9
};

/** The header of every local message. */
struct ipc_header_t
{
    uint16_t version;
    uint16_t length;
    uint16_t request_id;
    uint16_t opcode;
    uint16_t status;
};

/** One interface of the server's network record. */
struct conmon_network_t
{
    char name[64];                  // left empty: the server does not send it
    uint32_t interface_index;
    uint32_t word_4;
    uint16_t word_8;
    uint8_t mac_address[6];
    uint32_t word_16;
    uint32_t word_20;
    uint32_t ip_address;            // as on the wire
    uint32_t netmask;               // as on the wire
    uint32_t word_32;
};

/** The server's network record: at most two interfaces. */
struct conmon_networks_t
{
    uint16_t num_networks;
    conmon_network_t networks[CONMON_LOCAL_MAX_NETWORKS];
};

/** What a successful Connect response tells the client. */
struct ipc_connect_response_t
{
    uint16_t server_version;
    uint16_t value_10;
    char server_name[CONMON_LOCAL_NAME_SIZE];
    char dns_domain_name[CONMON_LOCAL_DOMAIN_NAME_SIZE];
    conmon_instance_id_t server_identity;
    uint32_t word_316;
    uint32_t word_320;
    conmon_networks_t networks;
};

/** The client's optional time value of a Send Message (seconds, microseconds). */
struct conmon_client_timeout_t
{
    uint32_t seconds;
    uint32_t microseconds;
};

//==============================================================================
/** The header words of a message of at least 10 bytes. */
ipc_header_t ipc_header_read (const uint8_t* message);

/** Writes the header words (host order). */
void ipc_header_write (uint8_t* message, const ipc_header_t& header);

/** Writes a request id into a built message. */
void ipc_set_request_id (uint8_t* message, uint16_t requestId);

/** "Request" … "Not Found", null above 13. */
const char* ipc_status_name (uint16_t status);

/** The opcode table's name, null for opcodes without one. */
const char* ipc_opcode_name (uint16_t opcode);

/** "control" … "monitoring", null for other values. */
const char* conmon_channel_type_name (uint16_t channelType);

/** The API code of a status: 0-2 give 0, 3 VERSION, 4-7 INVALIDDATA, 9
    NOTSUPPORTED, 10 TIMEDOUT, 11 INVALIDSTATE, 12 NOBUFS, 13 NOTFOUND, any
    other SYSTEM. */
aud_error_t ipc_status_to_error (uint16_t status);

/** 0 when the message may be read, else the status code of what is wrong. */
uint16_t ipc_message_validate (const uint8_t* message, size_t length);

//==============================================================================
// Builders: each writes a request (status 0, request id 0) and returns its length.

size_t ipc_build_header_only (uint8_t* buffer, uint16_t version, uint16_t opcode);

/** The name is cut to 31 characters; a null name is empty. */
size_t ipc_build_connect (uint8_t* buffer, uint16_t version, const char* clientName);

size_t ipc_build_register (uint8_t* buffer, uint16_t version, bool registering, uint16_t channelType,
                           uint16_t scope, uint16_t port);

/** A null or empty name subscribes to every device. */
size_t ipc_build_subscribe (uint8_t* buffer, uint16_t version, bool subscribing, uint16_t channelType,
                            uint16_t port, const char* deviceName);

/** Scope 0 carries the time value and the target name; 0 when the body is
    longer than 1,448 bytes. */
size_t ipc_build_send_message (uint8_t* buffer, uint16_t version, uint16_t scope, const char* targetName,
                               const conmon_client_timeout_t* timeout, uint16_t messageType,
                               const uint8_t* vendorId, const uint8_t* body, size_t bodyLength);

//==============================================================================
// Readers of validated messages.

/** The Connect response's fields (both layouts). */
aud_error_t ipc_connect_response_parse (const uint8_t* message, size_t length, ipc_connect_response_t* out);

/** A Networks Changed event's interfaces. */
aud_error_t ipc_networks_parse (const uint8_t* message, size_t length, conmon_networks_t* out);

/** The number of records of a subscription list (0 for a message without one). */
uint16_t ipc_subscriptions_count (const uint8_t* message, size_t length);

/** Record index of a subscription list as a device record (status 0 and the
    fields the record carries); INVALIDPARAMETER past the count or the length. */
aud_error_t ipc_subscription_get (const uint8_t* message, size_t length, uint16_t index, conmon_device_t* out);
