#pragma once

#include "dante_api/AudEnv.h"
#include "dante_api/AudSockaddr.h"

/**
    The host's IPv4 network interfaces as the Dante API sees them: one fixed
    record per adapter, listed in one call, ordered physical adapters first
    (by kind, then by index), and the lookups over that list.

    The list comes from the registered host-interface source
    (HostInterfaceSource.h): the system's adapters, or what a test gives.
    Every lookup fetches the list afresh and frees it.

    Run on the thread that runs the API (its logger is not shared). Failures
    are API codes: INVALIDPARAMETER for null outputs, NOMEMORY, NOTFOUND for
    a lookup that finds nothing, or the source's mapped system error.
*/

/** Adapter kinds, in list order. */
enum : uint32_t
{
    AUD_INTERFACE_KIND_UNIDENTIFIED = 0,
    AUD_INTERFACE_KIND_PHYSICAL = 1,
    AUD_INTERFACE_KIND_LOOPBACK = 2,
    AUD_INTERFACE_KIND_WIRELESS = 3,
    AUD_INTERFACE_KIND_VIRTUAL = 4,
    AUD_INTERFACE_KIND_FIREWIRE = 5,
    AUD_INTERFACE_KIND_BLUETOOTH = 6
};

constexpr int AUD_INTERFACE_NAME_UNITS = 64;

/** One interface (a plain record: value-initialise it, copy it freely). */
struct aud_interface_t
{
    aud_utf16_t name[AUD_INTERFACE_NAME_UNITS]; // at most 63 units, terminated
    uint32_t index;                             // the system's interface index
    uint32_t kind;
    uint8_t mac[6];
    aud_sockaddr_t address;                     // first IPv4 address; empty when none
    aud_sockaddr_t netmask;                     // from the first prefix; empty without one
    uint32_t linkSpeed;                         // Mbit/s; 0 when unknown or not running
    uint32_t up;                                // 1 when operationally up
    uint32_t loopback;                          // 1 for the loopback interface
    uint32_t multicast;                         // 1 unless flagged no-multicast
    uint32_t pktinfoIndex;                      // the index as received packets carry it: its low 16 bits
    aud_sockaddr_t gateway;                     // first IPv4 gateway; empty when none
    aud_sockaddr_t dnsServer;                   // first IPv4 DNS server; empty when none
    char dnsSuffix[64];
    char adapterName[256];                      // the system's name of the adapter
};

/** A name-or-index question for aud_interface_resolve_requests. */
struct aud_interface_request_t
{
    uint32_t flags;                             // in: AUD_INTERFACE_REQUEST_BY_*; out: 3 found, 0 not
    aud_utf16_t name[AUD_INTERFACE_NAME_UNITS];
    uint32_t index;
};

enum : uint32_t
{
    AUD_INTERFACE_REQUEST_BY_NAME = 1,
    AUD_INTERFACE_REQUEST_BY_INDEX = 2,
    AUD_INTERFACE_REQUEST_FOUND = 3
};

//==============================================================================
/** Lists every interface: *records is an array of *count records that the
    caller releases with aud_free. No adapters: success, null and 0. The
    environment (may be null) receives a warning for an index above 65535
    and a debug line per adapter. */
aud_error_t aud_interface_list_with_env (aud_env_t* env, aud_interface_t** records, unsigned int* count);

/** aud_interface_list_with_env without logging. */
aud_error_t aud_interface_list (aud_interface_t** records, unsigned int* count);

/** Copies the entry whose interface index is the given one; NOTFOUND when none. */
aud_error_t aud_interface_find_by_index (aud_interface_t* entry, uint32_t index);

/** Copies the first loopback entry; NOTFOUND when none. */
aud_error_t aud_interface_find_loopback (aud_interface_t* entry);

/** Answers each request: by index (it gets the name) when it asks so, else by
    exact name (it gets the index); found requests end with flags 3, the
    others with 0. INVALIDPARAMETER for no requests, NOTFOUND when the host
    has no interfaces. */
aud_error_t aud_interface_resolve_requests (aud_interface_request_t* requests, unsigned int count);

/** The list order, in qsort form: ascending kind, then ascending index. */
int aud_interface_compare (const void* a, const void* b);
