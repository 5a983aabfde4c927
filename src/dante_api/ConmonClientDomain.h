#pragma once

#include "dante_api/ConmonClient.h"
#include "dante_api/DbDomainClient.h"

#include <string>
#include <vector>

/**
    The ConMon client's domain path: in a managed domain the requests that
    the ad-hoc path gives the local ConMon server (subscriptions, monitoring
    registrations, control messages) go to the domain manager instead, and
    the manager relays the monitoring messages of remote devices.

    Messages are domain packets whose first block is a value block (type =
    opcode, value = sequence number, kind 2 request, kind 3 response), with
    the body in the block's fixed record. Numbers are big-endian; names are
    32-byte fields, terminated inside.
    - 0x2002 subscribe (request): channel type, flags (bit 0 subscribe, clear
      unsubscribe; bit 1 every device), the device name (empty for every
      device).
    - 0x2003 register for monitoring messages (request): channel type, flags
      (bit 0 register, clear deregister).
    - 0x2005 control message (request): the target value, the length of the
      ConMon message, the two 32-bit options, the device name (empty for the
      local device), then the ConMon message: a 24-byte envelope (the target
      value, the total length, the vendor id at 16) and the body.
    - Responses to these: the request's sequence number and a 16-bit status
      (0 done, 2 not supported, 5 invalid, 11 unknown device, anything else
      failed).
    - 0x2006 monitoring message (request from the manager): channel type,
      flags, the sender's name, the length of the ConMon message, 2 zero
      bytes and the ConMon message (whose header names the sender's device
      and process, as in the local server's relayed messages). It is answered with status 0, or 5 when it does
      not hold together; other requests of 0x2002 to 0x2013 are answered
      with 2.

    Requests take a slot of the client's request table and complete through
    it. While the manager is not connected nothing is sent: subscriptions
    (and their ends) are kept and sent when it connects, with no request
    given back; other requests are refused with NOTCONN. Losing the manager completes the pending requests with NOTCONN;
    a domain change completes them with NOTFOUND and forgets the
    subscriptions.

    Ownership and thread: the ConMon client owns its path; the path owns its
    domain request client and uses the client's watcher. Everything runs on
    the thread that runs the API. Received messages are read only within
    their length.
*/

enum : uint16_t
{
    CONMON_DOMAIN_OPCODE_SUBSCRIBE = 0x2002,
    CONMON_DOMAIN_OPCODE_REGISTER = 0x2003,
    CONMON_DOMAIN_OPCODE_CONTROL = 0x2005,
    CONMON_DOMAIN_OPCODE_MONITORING = 0x2006,
    CONMON_DOMAIN_OPCODE_FIRST = 0x2002,
    CONMON_DOMAIN_OPCODE_LAST = 0x2013
};

/** Flags of the subscribe and register requests. */
enum : uint16_t
{
    CONMON_DOMAIN_FLAG_ON = 1,
    CONMON_DOMAIN_FLAG_EVERY_DEVICE = 2
};

/** Request slots the domain path holds are marked with this in-use value. */
constexpr uint32_t CONMON_REQUEST_IN_USE_DOMAIN = 2;

constexpr size_t CONMON_DOMAIN_NAME_SIZE = 32;
constexpr size_t CONMON_DOMAIN_CONTROL_PREFIX = 12 + CONMON_DOMAIN_NAME_SIZE;
constexpr size_t CONMON_DOMAIN_MONITORING_PREFIX = 4 + CONMON_DOMAIN_NAME_SIZE + 4;

struct conmon_client_domain_t
{
    struct Subscription
    {
        uint16_t channelType;
        std::string deviceName;             // empty: every device
    };

    conmon_client_t* client;
    db_domain_client_t* requests;
    bool connected;
    std::vector<conmon_client_request_t*> pending;
    std::vector<Subscription> subscriptions;
    uint8_t buffer[DB_DOMAIN_MESSAGE_SIZE];
};

/** A path for the client over its watcher; NOMEMORY. */
aud_error_t conmon_client_domain_new (conmon_client_t* client, conmon_client_domain_t** path);

/** Frees the path; pending requests are dropped without callbacks. Null is ignored. */
void conmon_client_domain_delete (conmon_client_domain_t* path);

/** The manager connected (re-sends the subscriptions) or went (completes the pending requests with NOTCONN). */
void conmon_client_domain_set_connected (conmon_client_domain_t* path, bool connected);

/** Before a domain change: completes every pending request with NOTFOUND. */
void conmon_client_domain_on_domain_changing (conmon_client_domain_t* path);

/** After a domain change: forgets the subscriptions of the old domain. */
void conmon_client_domain_on_domain_changed (conmon_client_domain_t* path);

/** Handles a domain message of 0x2002 to 0x2013; INVALIDDATA for a malformed
    one, NOTFOUND for a response to no pending request. */
aud_error_t conmon_client_domain_handle_message (conmon_client_domain_t* path, const dapi_domain_packet_t* message);

aud_error_t conmon_client_domain_subscribe (conmon_client_domain_t* path, conmon_client_response_fn callback,
                                            conmon_client_request_id_t* request, uint16_t channelType,
                                            const char* deviceName, bool subscribing);

aud_error_t conmon_client_domain_register_monitoring_messages (conmon_client_domain_t* path,
                                                               conmon_client_response_fn callback,
                                                               conmon_client_request_id_t* request,
                                                               uint16_t channelType, bool registering);

/** INVALIDPARAMETER for a body above the largest ConMon body or a name too long. */
aud_error_t conmon_client_domain_send_control_message (conmon_client_domain_t* path, conmon_client_response_fn callback,
                                                       conmon_client_request_id_t* request, const char* deviceName,
                                                       uint16_t messageType, const uint8_t* vendorId,
                                                       const uint8_t* body, size_t length,
                                                       const conmon_client_timeout_t* timeout);

/** The API code of a response status. */
aud_error_t conmon_client_domain_status_to_error (uint16_t status);
