#pragma once

#include "dante_api/AudSockaddr.h"
#include "dante_api/DnsSdAdapter.h"

/**
    Finds the routing endpoint of a device opened by name, one entry per
    interface slot: resolves the DNS-SD service instance named after the
    device (type "_netaudio-arc._udp.", domain "local"), keeps the advertised
    port and TXT record, then queries the IPv4 address of the advertised host.
    A device answering on the host's own interface takes that interface's
    address at once, with no query.

    Each entry's DNS-SD socket is registered for reading through the device
    set; when an entry resolves, the device's resolved-addresses handler is
    queued as a deferred call, so the device's state machine runs outside
    the DNS-SD callback. Every end, success or failure, releases the DNS-SD
    operation and takes its socket out of the loop.

    Failures: a DNS-SD error gives DNSSDFAIL, a malformed address answer
    INVALIDDATA, a socket event on a socket with nothing to read INVALIDSTATE
    (the operation keeps running).

    Ownership and thread: the device handle owns its address set. Everything
    runs on the thread that runs the API.
*/

struct dr_device_t;

/** Entry flags. */
enum : uint32_t
{
    DR_ADDRESS_KNOWN = 1,
    DR_ADDRESS_RESOLVING = 2,
    DR_ADDRESS_QUERYING = 4
};

struct dr_device_addresses_t;

struct dr_device_address_t
{
    dr_device_addresses_t* owner;
    uint32_t flags;
    uint32_t interfaceIndex;                    // 0: any, until the first answer fixes it
    dante_api::DnsSdOperation* operation;
    aud_socket_t socket;
    char hostTarget[dante_api::dnssdMaxDomainName];
    uint16_t waitingPort;                       // host order; 0 when no query waits
    aud_sockaddr_t address;
    uint32_t addressInterface;
};

struct dr_device_addresses_t
{
    dr_device_t* device;
    uint32_t count;
    aud_error_t error;                          // set by the DNS-SD callbacks
    dr_device_address_t* entries;
};

//==============================================================================
/** A set of count entries, none resolved; null when memory runs out. */
dr_device_addresses_t* dr_device_addresses_new (dr_device_t* device, uint32_t count);

/** Stops every entry's operation and frees the set; null is ignored. */
void dr_device_addresses_delete (dr_device_addresses_t* addresses);

/** Starts resolving entry i on an interface (0: any); DNSSDFAIL when the
    library refuses, INVALIDPARAMETER for a bad entry. */
aud_error_t dr_device_addresses_resolve_address_at_index (dr_device_addresses_t* addresses, uint32_t i,
                                                         uint32_t interfaceIndex);

/** Stops entry i's operation; an address with a non-zero IPv4 part is then
    stored as known, anything else clears the entry. */
aud_error_t dr_device_addresses_set_address (dr_device_addresses_t* addresses, uint32_t i, const aud_sockaddr_t* address);

/** Entry i's address when known, else null. */
const aud_sockaddr_t* dr_device_addresses_get (const dr_device_addresses_t* addresses, uint32_t i);

uint32_t dr_device_addresses_count_resolved (const dr_device_addresses_t* addresses);

/** Processes the entry's ready socket; done is set when the entry resolved. */
aud_error_t dr_device_address_process_socket (dr_device_address_t* entry, bool* done);

/** The event-loop callback of an entry's socket. */
void dr_device_address_socket_event (int cause, aud_socket_t socket, int interest, void* context);
