#pragma once

#include "dante_api/AudEnv.h"
#include "dante_api/DapiDomainDispatcher.h"

#include <vector>

/**
    The domain request client: device subscriptions at a Dante domain
    manager, sent and answered through a domain watcher's message channel.
    The browse's domain back end uses it, and so do the routing device set
    and the ConMon domain path.

    Messages are domain packets of kind 2 (request) or 3 (response) whose
    first block is a value block: the block type is the opcode, its value
    the sequence number; the block's fixed record is the body.
    - 0x2009 subscribe: the body is the 32-byte filter (a device query
      record: the domain identity, a value, the filter flags as its kind,
      the presence flags, a name, 8 subtype bytes, a 16-bit value). Its
      response body: the request's sequence number and a status (16 bits
      each); status 0 is followed by a device update.
    - 0x200A unsubscribe: the body is the 32-bit subscription id.
    - 0x200B device update, from the manager: the body is the update (the
      16-byte domain identity, the 32-bit subscription id, 16-bit flags (bit
      0 final, bit 1 record present) and the 16-bit block offset of a device
      record). The reply body is the sequence number and a status: 0
      handled, 5 an invalid update or an unknown subscription, 1 any other
      failure; a request with any other opcode is answered with 2.

    Subscription ids are the watcher id in the upper 16 bits and a running
    count in the lower. A subscription ends with a final update (closed
    callback with DB_DOMAIN_CLOSED_FINAL), a cancel here (..._CANCELLED) or a
    refusal by the manager (..._REFUSED). Sequence numbers skip 0.

    Ownership and thread: the owner (browse, device set, ConMon path) owns
    the client; the client owns its subscriptions but not the watcher.
    Everything runs on the thread that runs the API; nothing is locked. A
    callback may cancel subscriptions but must not delete the client.
    Failures are API codes; received messages are read only within their
    length.
*/

constexpr size_t DB_DOMAIN_MESSAGE_SIZE = 1424;

enum : uint16_t
{
    DB_DOMAIN_OPCODE_SUBSCRIBE = 0x2009,
    DB_DOMAIN_OPCODE_UNSUBSCRIBE = 0x200A,
    DB_DOMAIN_OPCODE_DEVICE_UPDATE = 0x200B
};

enum : uint8_t
{
    DB_DOMAIN_KIND_REQUEST = 2,
    DB_DOMAIN_KIND_RESPONSE = 3
};

/** Reply statuses. */
enum : uint16_t
{
    DB_DOMAIN_STATUS_OK = 0,
    DB_DOMAIN_STATUS_FAILED = 1,
    DB_DOMAIN_STATUS_UNSUPPORTED = 2,
    DB_DOMAIN_STATUS_INVALID = 5
};

/** Why a subscription closed. */
enum : uint32_t
{
    DB_DOMAIN_CLOSED_FINAL = 0,
    DB_DOMAIN_CLOSED_CANCELLED = 2,
    DB_DOMAIN_CLOSED_REFUSED = 3
};

/** Presence flags of a filter. */
enum : uint16_t
{
    DB_DOMAIN_FILTER_SUBTYPE = 1,
    DB_DOMAIN_FILTER_NAME = 2,
    DB_DOMAIN_FILTER_VALUE = 4
};

/** Kind flags of a device record. */
enum : uint32_t
{
    DB_DOMAIN_KIND_MEDIA = 1,
    DB_DOMAIN_KIND_CONMON = 2,
    DB_DOMAIN_KIND_VIA = 4
};

struct db_domain_filter_t
{
    uint8_t identity[DMSG_ID_SIZE];
    uint32_t value;
    uint16_t flags;                     // bits 0-1
    uint16_t presence;                  // DB_DOMAIN_FILTER_...
    const char* name;                   // shorter than 32 characters
    uint8_t subtype[8];
    uint16_t number;
};

/** A device as an update gives it; pointers point into the received message. */
struct db_domain_device_t
{
    const char* name;
    uint32_t presence;
    const char* hostTarget;             // null when absent
    bool hasAddress;
    uint8_t address[8];                 // the device's domain address: the details' first 8 bytes
    uint32_t kinds;                     // DB_DOMAIN_KIND_...
    const uint8_t* mediaTxt;
    uint16_t mediaTxtLength;
    const uint8_t* conmonTxt;
    uint16_t conmonTxtLength;
    const uint8_t* viaTxt;
    uint16_t viaTxtLength;
    uint16_t viaPort;
};

struct db_domain_update_t
{
    uint8_t identity[DMSG_ID_SIZE];
    uint32_t subscriptionId;
    bool final;
    bool hasDevice;
    db_domain_device_t device;
};

/** Told of each device update of a subscription; a non-zero result answers the update with status 1. */
using db_domain_updated_t = aud_error_t (*) (void* context, uint32_t subscriptionId, const db_domain_update_t* update);

/** Told once when a subscription ends (DB_DOMAIN_CLOSED_...). */
using db_domain_closed_t = void (*) (void* context, uint32_t subscriptionId, uint32_t reason);

struct db_domain_subscription_t
{
    uint32_t id;
    void* context;
    db_domain_updated_t updated;
    db_domain_closed_t closed;
    uint16_t sequence;                  // of its subscribe request
};

struct db_domain_client_t
{
    aud_env_t* env;
    dapi_domain_watcher_t* watcher;
    uint16_t sequence;
    uint16_t subscriptionCount;
    uint8_t buffer[DB_DOMAIN_MESSAGE_SIZE];
    std::vector<db_domain_subscription_t> subscriptions;
};

//==============================================================================
/** Reads the first block of a domain packet: its kind, opcode and sequence
    number; NOTFOUND without a block, INVALIDDATA when it is no value block. */
aud_error_t db_domain_read_header (const dmsg_packet_t* packet, uint8_t* kind, uint16_t* opcode,
                                   uint16_t* sequence, dmsg_block_t* block);

/** Reads a device update from a block's fixed record, from byte at on:
    INVALIDDATA when fewer than 24 bytes are left or its device record is
    malformed. */
aud_error_t db_domain_parse_device_update (const dmsg_block_t* block, size_t at, db_domain_update_t* update);

//==============================================================================
aud_error_t db_domain_client_new (aud_env_t* env, dapi_domain_watcher_t* watcher, db_domain_client_t** client);

/** Sends an unsubscribe for every open subscription, then frees the client; null is ignored. */
void db_domain_client_delete (db_domain_client_t* client);

/** The next sequence number (0 is skipped). */
uint16_t db_domain_client_next_sequence (db_domain_client_t* client);

/** Opens a subscription and sends its subscribe request; the id is given
    back. The subscription stays open when the send fails (the error is
    returned), as the manager may still answer. */
aud_error_t db_domain_client_subscribe (db_domain_client_t* client, void* context, const db_domain_filter_t* filter,
                                        db_domain_updated_t updated, db_domain_closed_t closed, uint32_t* id);

/** Sends an unsubscribe, forgets the subscription and closes it with
    DB_DOMAIN_CLOSED_CANCELLED; NOTFOUND for an unknown id. */
aud_error_t db_domain_client_cancel (db_domain_client_t* client, uint32_t id);

/** Handles a domain message for the client (see above). NOTFOUND when a
    response or update names no subscription; INVALIDDATA for a malformed
    message or one of another kind. */
aud_error_t db_domain_client_handle_message (db_domain_client_t* client, const dapi_domain_packet_t* message);
