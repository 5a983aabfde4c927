#pragma once

#include "dante_api/AudEventLoop.h"
#include "dante_api/DbBrowseSap.h"
#include "dante_api/DbBrowseTree.h"
#include "dante_api/DnsSdAdapter.h"

#include <vector>

/**
    The ad-hoc back end of a browse: one DNS-SD browse per service type, a
    bounded queue of resolves for the adverts found, the TXT records of the
    resolved adverts turned into tree entries, and the AES67 SAP listener for
    the seventh type.

    Adverts are tied to a network by the interface they arrive on: the first
    network in the mask bound to that interface, or one still unbound (index
    0), which then adopts it. Adverts on the host's loopback interface go to
    the extra slot when the configuration accepts them; so do those of any
    other interface while a network adopted its interface, as the first
    advert may come from an interface without the devices; with every
    network's interface configured they are ignored. An advert is resolved
    on the interface it arrived on. At most maxResolves resolves run at once; the rest wait in
    arrival order, at most DB_ADHOC_MAX_QUEUED_RESOLVES of them (a further
    advert is dropped with an error line). A resolve unanswered within the
    configured time-out is cancelled and its advert reconfirmed. Removing an
    advert cancels its resolves of the same type, running or queued.

    Each socket the back end watches is registered with the environment's
    event loop; a ready one is noted and one processing pass is queued as a
    deferred call; a wake-up timer runs a pass at the first resolve
    deadline. A pass that meets errors finishes its work and returns the
    first of them, which is logged.

    Ownership and thread: the browse owns the back end; the back end owns its
    DNS-SD operations, resolve records, SAP listener and timer, and borrows
    the tree. Everything, callbacks included, runs on the thread that runs
    the API's event loop; nothing is locked; a callback must not delete the
    back end. Failures are API codes and log lines in the environment's
    logger.
*/

/** The browse configuration. */
struct db_browse_config_t
{
    uint32_t numNetworks;                   // 1 or 2
    uint32_t interfaceIndexes[2];           // 0: adopt the first interface an advert arrives on
    int32_t networkMask;                    // bit n browses network n; -1 all
    uint32_t acceptLocalhost;               // adverts from the host's own loopback interface
    uint32_t resolveTimeoutSeconds;
    uint32_t resolveTimeoutMicroseconds;
};

/** The defaults: 1 network, both unbound, all networks, localhost accepted, 30 s. */
void db_browse_config_init (db_browse_config_t* config);

constexpr uint32_t DB_ADHOC_DEFAULT_RESOLVES = 16;
constexpr size_t DB_ADHOC_MAX_QUEUED_RESOLVES = 4096;
constexpr int DB_ADHOC_NUM_DNSSD_TYPES = 6;
constexpr size_t DB_ADHOC_MAX_READY = 1024;
constexpr size_t DB_ADHOC_SUBTYPE_SIZE = 51;

struct db_adhoc_browse_t;

struct db_resolve_t
{
    db_adhoc_browse_t* owner;
    bool inProgress;
    uint32_t network;
    uint32_t interfaceIndex;                // where the advert arrived, and so where it is resolved
    int type;                               // index into the type table (0-5)
    char name[64];
    dante_api::DnsSdOperation* operation;
    aud_socket_t socket;
    aud_timeval_t deadline;                 // monotonic
};

using db_network_changed_callback_t = void (*) (void* context);

struct db_adhoc_browse_t
{
    aud_env_t* env;
    db_browse_config_t config;
    bool adopting[2];                       // the network's interface was not configured
    bool running;
    uint32_t types;
    int numTypes;
    db_tree_t* tree;
    dante_api::DnsSdOperation* browses[DB_ADHOC_NUM_DNSSD_TYPES];
    aud_socket_t sockets[DB_NUM_TYPES];     // -1 when not browsed
    char subtype[DB_ADHOC_SUBTYPE_SIZE];    // empty: none
    std::vector<db_resolve_t*> active;
    std::vector<db_resolve_t*> queued;
    std::vector<db_resolve_t*> finished;
    uint32_t maxResolves;
    db_sap_t* sap;
    uint32_t loopbackIndex;                 // 0: unknown
    aud_timer_t* wakeTimer;
    std::vector<aud_socket_t> ready;
    bool passQueued;
    uint32_t passCall;
    aud_error_t passError;
    bool zeroPort;                          // accept adverts with port 0
    void* parent;
    db_network_changed_callback_t networkChanged;
    void* networkChangedContext;
};

//==============================================================================
/** A back end for the types (INVALIDPARAMETER without any of the 7 bits). */
aud_error_t db_adhoc_browse_new (aud_env_t* env, uint32_t types, db_tree_t* tree, db_adhoc_browse_t** browse);

/** Stops (without reports) and frees; null is ignored. */
void db_adhoc_browse_delete (db_adhoc_browse_t* browse);

/** INVALIDSTATE while running; starts every browse (see the class comment). */
aud_error_t db_adhoc_browse_start_config (db_adhoc_browse_t* browse, const db_browse_config_t* config);

/** Stops everything, reporting the removals when notify is set. */
aud_error_t db_adhoc_browse_stop (db_adhoc_browse_t* browse, bool notify);

/** One processing pass over the ready sockets; next gets the first resolve
    deadline (zero for none). */
aud_error_t db_adhoc_browse_process_fdset (db_adhoc_browse_t* browse, std::vector<aud_socket_t>& ready,
                                           aud_timeval_t* next);

void db_adhoc_browse_set_parent (db_adhoc_browse_t* browse, void* parent);
void db_adhoc_browse_set_zero_port (db_adhoc_browse_t* browse, bool accept);
/** At most 50 characters; null or empty: none. */
aud_error_t db_adhoc_browse_set_subtype (db_adhoc_browse_t* browse, const char* subtype);
/** The budget must cover the types plus one; the rest are concurrent resolves. INVALIDSTATE while running. */
aud_error_t db_adhoc_browse_set_socket_budget (db_adhoc_browse_t* browse, uint32_t budget);
void db_adhoc_browse_set_network_changed_callback (db_adhoc_browse_t* browse, db_network_changed_callback_t callback,
                                                   void* context);
