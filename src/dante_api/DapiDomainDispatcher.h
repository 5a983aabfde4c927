#pragma once

#include "dante_api/DapiDomainWatchers.h"
#include "dante_api/DmsgCodec.h"

/**
    Routes the packets that a Dante domain manager sends for the API's
    domain watchers, and sends theirs.

    Addressing, in the packets' addressing options (DmsgCodec.h):
    - from the manager: option 64 holds this connection's identifier at the
      manager (not 0) and the id of the watcher the packet is for; option
      65, when present, the sender's address, to which replies go;
    - to the manager: option 64 holds the destination the message names,
      option 65 identifier 0 (the manager knows the connection) and the id
      of the sending watcher.

    A received payload is copied into the dispatcher's buffer before it is
    read; one that does not fit is dropped whole (never cut short).

    Ownership and thread: the API handle owns the dispatcher and lends it
    the buffer; the dispatcher owns neither its lookup's nor its sender's
    context. Everything runs on the thread that runs the API; nothing is
    locked. Failures are API codes, logged by the callers.
*/

/** A received domain packet, read: what it is, and which watcher it is for. */
struct dapi_domain_packet_t
{
    const uint8_t* data;
    size_t length;
    dmsg_packet_t packet;
    dmsg_options_t options;
    uint16_t watcherId;
};

/** A message a watcher sends: a packet built with room for the two
    addressing options (see dapi_domain_message_init), and where it goes. */
struct dapi_domain_message_t
{
    dmsg_packet_writer_t packet;
    dmsg_address_t destination;
};

/** Finds the watcher with an id; null when there is none. */
using dapi_domain_lookup_t = dapi_domain_watcher_t* (*) (void* context, uint16_t watcherId);

/** Sends a packet to the domain manager. */
using dapi_domain_packet_send_t = aud_error_t (*) (void* context, const uint8_t* data, size_t length);

/** What a dispatcher does with the packets it is handed. */
enum : uint32_t
{
    DAPI_DOMAIN_DISPATCH_OFF = 0,       // refuses them (INVALIDSTATE), the mode of a new dispatcher
    DAPI_DOMAIN_DISPATCH_WATCHERS = 1   // routes them to watchers by id
};

struct dapi_domain_dispatcher_t
{
    uint8_t* buffer;
    size_t bufferSize;
    uint32_t mode;
    dapi_domain_lookup_t lookup;
    void* lookupContext;
    dapi_domain_packet_send_t send;
    void* sendContext;
};

//==============================================================================
/** Reads a packet: its header, its addressing options and the watcher id
    that option 64 names. INVALIDDATA for a malformed packet or addressing
    (identifier 0, watcher 0xFFFF); NOTFOUND without option 64. The record
    points into data. */
aud_error_t dapi_domain_packet_decode (dapi_domain_packet_t* record, const void* data, size_t length);

/** An empty message in the buffer, with the option area for the addressing, to the destination. */
aud_error_t dapi_domain_message_init (dapi_domain_message_t* message, uint8_t* buffer, size_t capacity,
                                      const dmsg_address_t* destination);

//==============================================================================
aud_error_t dapi_domain_dispatcher_new (dapi_domain_dispatcher_t** dispatcher);
void dapi_domain_dispatcher_delete (dapi_domain_dispatcher_t* dispatcher);

aud_error_t dapi_domain_dispatcher_set_buffer (dapi_domain_dispatcher_t* dispatcher, uint8_t* buffer, size_t size);
aud_error_t dapi_domain_dispatcher_set_mode (dapi_domain_dispatcher_t* dispatcher, uint32_t mode);
aud_error_t dapi_domain_dispatcher_set_lookup (dapi_domain_dispatcher_t* dispatcher, dapi_domain_lookup_t lookup,
                                               void* context);
aud_error_t dapi_domain_dispatcher_set_send (dapi_domain_dispatcher_t* dispatcher, dapi_domain_packet_send_t send,
                                             void* context);

/** Hands the packet to the message handler of the watcher it names.
    INVALIDSTATE unless routing to watchers with a lookup; NOTFOUND when no
    watcher (or no handler of one) has the id. */
aud_error_t dapi_domain_dispatcher_dispatch (dapi_domain_dispatcher_t* dispatcher, const dapi_domain_packet_t* record);

/** Copies a received payload into the buffer, reads it and dispatches it.
    MSGSIZE, copying nothing, when it is larger than the buffer;
    NOTINITIALISED without a buffer; otherwise the first error. */
aud_error_t dapi_domain_dispatcher_receive (dapi_domain_dispatcher_t* dispatcher, const uint8_t* payload,
                                            size_t length);

/** Writes the message's addressing for the watcher and sends it. NOTSUPPORTED
    without a sender; NOMEMORY when the option area has no room (a message
    is sent once). */
aud_error_t dapi_domain_dispatcher_send (dapi_domain_dispatcher_t* dispatcher, uint16_t watcherId,
                                         dapi_domain_message_t* message);
