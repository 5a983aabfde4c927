#pragma once

#include "dante_api/AudEnv.h"
#include "dante_api/AudTimers.h"
#include "dante_api/DtDnssdHost.h"

#include <cstddef>

/**
    The records that find a Dante domain manager before the domain handler
    connects to it: a URL discovery over a DDM discovery, which owns a
    request sender, a supervision timer and a multicast-DNS host lookup
    (DtDnssdHost.h). Only their stopping and tearing down are here; nothing
    starts a discovery.

    A discovery is made stopped and empty (ddm_discovery_new); whoever fills
    it in makes buffers with new[], timers reusable (aud_timer_new_stopped)
    and registers the sender's socket, when it opens one, for reading with
    the environment's event loop. Each record owns what it points to.

    Thread: the thread that runs the API's event loop; nothing is locked.
    Failures are API codes, logged through the environment's logger as
    errors; the steps are logged as info.
*/

struct ddm_discovery_t;

/** A request waiting for its answer, by the discovery that sent it. */
struct ddm_pending_entry_t
{
    ddm_discovery_t* discovery;
};

struct ddm_request_sender_t
{
    aud_socket_t socket;
    aud_timer_t* timer;
    uint8_t* buffer;
    size_t bufferSize;
    ddm_pending_entry_t* pending;
    uint32_t pendingCount;
};

/** Discovery states. */
enum : uint32_t
{
    DDM_DISCOVERY_STOPPED = 3
};

struct ddm_discovery_t
{
    aud_env_t* env;
    ddm_request_sender_t sender;
    aud_timer_t* supervision;
    uint32_t state;
    dt_dnssd_ghbn_t* lookup;
};

struct ddm_client_url_discovery_t
{
    aud_env_t* env;
    ddm_discovery_t* discovery;
    bool stopping;
};

//==============================================================================
/** A URL discovery over the DDM discovery, which it owns from now on. */
aud_error_t ddm_client_url_discovery_new (aud_env_t* env, ddm_discovery_t* discovery,
                                          ddm_client_url_discovery_t** urlDiscovery);

/** A stopped discovery with no socket, timers, buffers or lookup. */
aud_error_t ddm_discovery_new (aud_env_t* env, ddm_discovery_t** discovery);

/** Stops and deletes the DDM discovery (when there is one) and frees the
    record; the first failure is logged and returned, everything being freed. */
aud_error_t ddm_client_url_discovery_delete (ddm_client_url_discovery_t* discovery);

/** Stops the supervision timer, forgets the discovery's pending request and
    stops the host lookup; the discovery is stopped afterwards. */
aud_error_t ddm_discovery_stop (ddm_discovery_t* discovery);

/** Stops the discovery unless it is stopped, then frees the sender (its
    socket taken out of the loop and closed, its timer and buffers), the
    host lookup, the supervision timer and the record. */
aud_error_t ddm_discovery_delete (ddm_discovery_t* discovery);
