#pragma once

#include "dante_api/AudList.h"
#include "dante_api/AudSockaddr.h"
#include "dante_api/DtDnssdHandler.h"

/**
    The records of a multicast-DNS host lookup: the lookup (its answer and
    the hosts it follows), each host with the IPv4 addresses its A records
    report, and the reference counting and notifications that tie them to
    their users.

    An address seen on several interfaces is one address record with one
    interface bit each (interfaces 0 to 31); it goes when its last interface
    removes it. A host collects what changed during one DNS-SD processing
    pass and tells its completion callback once afterwards (notify_done_cb).
    A host released from inside that callback, or from inside the callbacks
    it calls with an address, is freed once the callback has returned.

    Host and address callbacks are entries of a list, called in list order
    with (host, address or null, context). An entry removed while its list
    is being notified is only marked, and freed after the notification;
    after an address was added the marked entries are freed, after a
    removal or a release all of them.

    Nothing here starts a lookup: the replies come from whoever runs the
    DNS-SD queries. Records are made with new (dt_dnssd_ghbn_new and
    dt_dnssd_host_new for lookups and hosts); hosts own their name, address records and callback entries; a
    lookup owns its processing record and, through its host set, one
    reference of each host in it.

    Thread: everything runs on the thread that runs the API's event loop;
    nothing is locked. Diagnostics go to the process-wide trace (AudTrace.h).
*/

struct dt_dnssd_host_t;
struct dt_dnssd_host_addr_t;

using dt_dnssd_host_callback_t = void (*) (dt_dnssd_host_t* host, dt_dnssd_host_addr_t* address, void* context);

/** Told once after a processing pass of what changed (DT_DNSSD_HOST_ADDRESS_...). */
using dt_dnssd_host_completion_t = void (*) (dt_dnssd_host_t* host, uint32_t flags);

struct dt_dnssd_host_callback_entry_t
{
    dt_dnssd_host_callback_t callback;
    void* context;
    bool active;
    aud_list_node_t node;
};

struct dt_dnssd_host_callbacks_t
{
    aud_list_t entries;
    bool busy;
};

/** Host flags. */
enum : uint32_t
{
    DT_DNSSD_HOST_IN_CALLBACK = 1,
    DT_DNSSD_HOST_RELEASE_REQUESTED = 2
};

/** Completion flags. */
enum : uint32_t
{
    DT_DNSSD_HOST_ADDRESS_REMOVED = 1,
    DT_DNSSD_HOST_ADDRESS_ADDED = 2
};

constexpr uint32_t DT_DNSSD_HOST_MAX_INTERFACES = 32;

struct dt_dnssd_host_addr_t
{
    aud_list_node_t node;
    uint32_t references;
    uint32_t interfaces;            // bit i: interface i reports the address
    uint32_t interfaceCount;
    aud_sockaddr_t address;
    dt_dnssd_host_t* host;
    dt_dnssd_host_callbacks_t callbacks;
};

struct dt_dnssd_host_t
{
    char* name;
    uint32_t flags;
    uint32_t references;
    dt_dnssd_handler_t handler;
    aud_list_t addresses;
    dt_dnssd_host_callbacks_t callbacks;
    dt_dnssd_host_completion_t completion;
    uint32_t completionFlags;
    aud_list_node_t node;           // in its lookup's host set
};

/** Lookup states. */
enum : uint32_t
{
    DT_DNSSD_GHBN_ANSWERED = 2,
    DT_DNSSD_GHBN_STOPPED = 3
};

constexpr size_t DT_DNSSD_GHBN_ANSWER_SIZE = 16;

struct dt_dnssd_ghbn_t
{
    dt_dnssd_processing_t* processing;
    aud_list_t hosts;
    uint32_t state;
    dante_api::DnsSdError lastError;
    uint16_t expectedLength;
    uint8_t answer[DT_DNSSD_GHBN_ANSWER_SIZE];
};

//==============================================================================
/** A host with a copy of the name and one reference, in the lookup's host
    set (when a lookup is given). INVALIDPARAMETER without a name; NOMEMORY. */
aud_error_t dt_dnssd_host_new (dt_dnssd_ghbn_t* lookup, const char* name, dt_dnssd_host_t** host);

/** Gives back a reference; the last one frees the host, its addresses and
    its callback entries, calling every address's callbacks and then the
    host's with no address. Inside the host's callbacks the freeing waits
    until they return. */
void dt_dnssd_host_release (dt_dnssd_host_t* host);

/** Adds a callback entry to a host's or an address's list. NOMEMORY. */
aud_error_t dt_dnssd_host_add_callback (dt_dnssd_host_t* host, dt_dnssd_host_callback_t callback, void* context);
aud_error_t dt_dnssd_host_addr_add_callback (dt_dnssd_host_addr_t* address, dt_dnssd_host_callback_t callback,
                                             void* context);

/** Removes the first entry with the pair (marked while its list is notified); NOTFOUND. */
aud_error_t dt_dnssd_host_remove_callback (dt_dnssd_host_t* host, dt_dnssd_host_callback_t callback, void* context);

//==============================================================================
/** Counts the address's reference the first time it is retained, and the
    interface once. INVALIDPARAMETER for an interface of 32 or more. */
aud_error_t dt_dnssd_host_addr_retain (dt_dnssd_host_addr_t* address, uint32_t interfaceIndex);

/** Drops a reference; the last frees the record, unless it is still on its
    host's list: then it is kept with one reference, with a critical trace. */
void dt_dnssd_host_addr_release (dt_dnssd_host_addr_t* address);

//==============================================================================
/** The reply of an A-record query for a host (the context): adds or removes
    the address on the interface and registers notify_done_cb with the
    host's handler. */
void host_addr_callback (dante_api::DnsSdOperation* operation, dante_api::DnsSdFlags flags, uint32_t interfaceIndex,
                         dante_api::DnsSdError error, const char* fullName, uint16_t recordType,
                         uint16_t recordClass, uint16_t dataLength, const void* data, uint32_t ttl, void* host);

/** Tells the host (the context) of the changes collected, then frees it
    when it was released meanwhile, else forgets them. */
void notify_done_cb (dt_dnssd_handler_t* handler, void* host);

//==============================================================================
/** The reply of the lookup's (the context's) record query: an answer of the
    expected length is kept (state answered), anything else stops it. */
void ghbn_query_reply (dante_api::DnsSdOperation* operation, dante_api::DnsSdFlags flags, uint32_t interfaceIndex,
                       dante_api::DnsSdError error, const char* fullName, uint16_t recordType,
                       uint16_t recordClass, uint16_t dataLength, const void* data, uint32_t ttl, void* lookup);

/** A lookup expecting answers of expectedLength bytes (at most
    DT_DNSSD_GHBN_ANSWER_SIZE), with its processing record and no hosts. */
aud_error_t dt_dnssd_ghbn_new (uint16_t expectedLength, dt_dnssd_ghbn_t** lookup);

/** Stops the lookup: state stopped, every host taken out of the host set and released. */
aud_error_t dt_dnssd_ghbn_stop (dt_dnssd_ghbn_t* lookup);

/** Stops the lookup, frees its processing record and the lookup. INVALIDPARAMETER for null. */
aud_error_t dt_dnssd_ghbn_delete (dt_dnssd_ghbn_t* lookup);
