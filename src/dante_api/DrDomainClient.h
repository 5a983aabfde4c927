#pragma once

#include "dante_api/DbDomainClient.h"

/**
    The routing domain client: carries routing messages to devices of a
    managed domain through the domain manager, and the device lookups of
    the routing device set (device subscriptions of its domain request
    client). One per device set; it shares the set's domain watcher.

    Messages are domain packets whose first block is a value block (type =
    opcode, value = sequence number) over the landed request client's
    layout:
    - 0x2004 request (kind 2): the value is the 16-bit transport request id
      (from 1, 0 skipped); the body is the device's 8-byte domain address, the
      16-bit length of the routing message, 2 zero bytes and the routing
      message (at most 1,388 bytes).
    - 0x2004 reply (kind 3): the value is the transport request id; the body
      is the id again, a 16-bit transport status, the 16-bit length of the
      routing message, 2 zero bytes and the routing message. Status 0
      carries the device's answer; any other is a transport error (2 and 3
      give INVALIDPARAMETER, 5 INVALIDDATA, 6 POLICY, others SYSTEM) and no
      message.
    - 0x2009 to 0x200B go to the domain request client.

    Ownership and thread: the device set owns the client; the client owns
    its request client. Everything runs on the thread that runs the API.
    Failures are API codes; received messages are read only within their
    length.
*/

struct dr_devices_t;

constexpr uint16_t DR_DOMAIN_OPCODE_ROUTING = 0x2004;
constexpr size_t DR_DOMAIN_MAX_MESSAGE = 1388;
constexpr size_t DR_DOMAIN_ADDRESS_SIZE = 8;
constexpr size_t DR_DOMAIN_BUFFER_SIZE = 1500;

/** Transport statuses of a routing reply. */
enum : uint16_t
{
    DR_DOMAIN_TRANSPORT_OK = 0
};

struct dr_domain_client_t
{
    dr_devices_t* devices;
    db_domain_client_t* requests;
    uint16_t transportId;
    uint8_t buffer[DR_DOMAIN_BUFFER_SIZE];
};

/** A client for the set over the set's watcher: NOMEMORY, or the request client's error. */
aud_error_t dr_domain_client_new (dr_devices_t* devices, dr_domain_client_t** client);

/** Ends the open lookups (unsubscribing) and frees the client; null is ignored. */
void dr_domain_client_delete (dr_domain_client_t* client);

/** The next transport request id: from 1, 0 skipped. */
uint16_t dr_domain_client_next_request_id (dr_domain_client_t* client);

/** The largest routing message the client carries. */
size_t dr_domain_client_max_size (const dr_domain_client_t* client);

/** The domain request client that the lookups use. */
db_domain_client_t* dr_domain_client_get_requests (dr_domain_client_t* client);

/** Wraps the routing message in a 0x2004 request to the domain address and
    sends it: MSGSIZE above the largest message, else the send's error. */
aud_error_t dr_domain_client_send (dr_domain_client_t* client, const uint8_t* domainAddress, uint16_t transportId,
                                   const uint8_t* message, size_t length);

/** Maps a transport status of a routing reply to an API code. */
aud_error_t dr_domain_client_transport_error (uint16_t status);

/** Handles a domain message for the set: routing replies complete their
    requests (transport errors) or go to their devices, 0x2009 to 0x200B go
    to the request client. INVALIDDATA for a malformed message; others are
    ignored. */
aud_error_t dr_domain_client_on_message (dr_devices_t* devices, const dapi_domain_packet_t* message);
