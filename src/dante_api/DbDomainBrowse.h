#pragma once

#include "dante_api/DbBrowseTree.h"
#include "dante_api/DbDomainClient.h"
#include "dante_api/DapiDomainWatchers.h"

/**
    The domain back end of a browse: in a managed Dante domain it subscribes
    to device updates at the domain manager (through the browse's domain
    request client) and turns each device record into the same tree entries
    that DNS-SD adverts make, all on network 0.

    States: stopped (0) -> waiting for the domain (1) on start -> subscribed
    (2) once the domain is usable: the browse's identity is a managed one
    equal to the watcher's, the watcher is connected to the manager
    (connection state 2) and its mode is 2 or 3. It goes back to waiting when
    the domain stops being usable. Whenever its subscription closes (final
    update, cancel, refusal) the tree is emptied with reports.

    Ownership and thread: the browse owns the back end; the back end borrows
    the browse's tree, client, watcher and identity. Everything runs on the
    thread that runs the API; nothing is locked. Failures are API codes and
    log lines in the environment's logger.
*/
enum : uint32_t
{
    DB_DOMAIN_BROWSE_STOPPED = 0,
    DB_DOMAIN_BROWSE_WAITING = 1,
    DB_DOMAIN_BROWSE_SUBSCRIBED = 2
};

using db_network_changed_t = void (*) (void* context);

struct db_domain_browse_t
{
    aud_env_t* env;
    db_tree_t* tree;
    db_domain_client_t* client;
    dapi_domain_watcher_t* watcher;
    const aud_id_t* identity;           // the browse's
    uint32_t state;
    char subtype[9];                    // empty: none
    bool filterValue;                   // the browse option that asks for filter value 2
    uint32_t subscriptionId;            // 0: none
    db_network_changed_t networkChanged;
    void* networkChangedContext;
};

aud_error_t db_domain_browse_new (aud_env_t* env, db_tree_t* tree, db_domain_client_t* client,
                                  dapi_domain_watcher_t* watcher, const aud_id_t* identity,
                                  db_domain_browse_t** browse);

/** Stops (without reports) and frees; null is ignored. */
void db_domain_browse_delete (db_domain_browse_t* browse);

void db_domain_browse_set_network_changed_callback (db_domain_browse_t* browse, db_network_changed_t callback,
                                                    void* context);

/** The subtype filter (its first 8 bytes are sent); null or empty: none. */
aud_error_t db_domain_browse_set_subtype (db_domain_browse_t* browse, const char* subtype);

/** INVALIDSTATE unless stopped; waits, and subscribes when the domain is usable. */
aud_error_t db_domain_browse_start (db_domain_browse_t* browse);

/** INVALIDSTATE when stopped; empties the tree (reporting when notify is
    set), cancels the subscription, stopped. */
aud_error_t db_domain_browse_stop (db_domain_browse_t* browse, bool notify);

/** After a domain event: subscribes when waiting and usable, cancels and
    waits when subscribed and no longer usable. */
aud_error_t db_domain_browse_reevaluate (db_domain_browse_t* browse);

/** True when the domain is usable (see above). */
bool db_domain_browse_is_usable (const db_domain_browse_t* browse);

/** Applies one device update to the tree; the subscription's updated callback. */
aud_error_t db_domain_browse_device_updated (void* browse, uint32_t subscriptionId, const db_domain_update_t* update);
