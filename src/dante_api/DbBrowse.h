#pragma once

#include "dante_api/DapiHandle.h"
#include "dante_api/DbAdhocBrowse.h"
#include "dante_api/DbDomainBrowse.h"

/**
    The browse front end: what the system's Dante layer creates and drives
    to learn which Dante devices, channels and AES67 sessions exist. It keeps
    the device tree and picks the back end for the current domain: ad-hoc
    DNS-SD browsing for the ad-hoc identity, browsing through the domain
    manager for a managed one, nothing while the domain is undetermined.
    When the domain changes while it runs, every node is reported removed,
    open domain subscriptions are cancelled and the browse starts again with
    the back end for the new domain.

    The API runs its own socket loop, which watches the browse's sockets, so
    db_browse_get_sockets is not supported.

    Ownership and thread: the caller owns the browse; the browse owns its
    tree, domain watcher, domain request client and back end. Everything,
    callbacks included, runs on the thread that runs the API; nothing is
    locked. Failures are API codes: creation and start failures are returned;
    a back end that cannot be made leaves the browse on the undetermined
    identity (browsing nothing) until the next domain change.
*/
struct db_browse_t;

using db_browse_node_changed_t = void (*) (db_browse_t* browse, const db_node_t* node, uint32_t change);
using db_browse_changed_t = void (*) (db_browse_t* browse);

struct dapi_sockets_t;

struct db_browse_t
{
    dapi_t* api;
    aud_env_t* env;
    bool running;
    aud_id_t identity;                      // the one the back end was built for
    db_domain_client_t* client;
    dapi_domain_watcher_t* watcher;
    db_browse_config_t config;
    bool hasConfig;
    uint32_t types;
    db_tree_t* tree;
    uint32_t socketBudget;                  // 0: the default
    bool zeroPort;
    char subtype[DB_ADHOC_SUBTYPE_SIZE];
    db_domain_browse_t* domain;             // at most one back end exists
    db_adhoc_browse_t* adhoc;
    db_browse_node_changed_t nodeChanged;
    db_browse_changed_t networkChanged;
    db_browse_changed_t socketsChanged;
};

/** INVALIDPARAMETER for a null handle or out, or a mask without any of the 7
    types; INVALIDDATA unless the API has an environment and a domain
    provider of mode 1 or 2; NOMEMORY. */
aud_error_t db_browse_new (dapi_t* api, uint32_t types, db_browse_t** browse);

/** Stops and frees the browse with what it owns; null is ignored. */
void db_browse_delete (db_browse_t* browse);

void db_browse_set_node_changed_callback (db_browse_t* browse, db_browse_node_changed_t callback);
void db_browse_set_network_changed_callback (db_browse_t* browse, db_browse_changed_t callback);
void db_browse_set_sockets_changed_callback (db_browse_t* browse, db_browse_changed_t callback);

/** INVALIDSTATE while running; copies the configuration (null: the defaults) and starts. */
aud_error_t db_browse_start_config (db_browse_t* browse, const db_browse_config_t* config);

/** Disables the domain events and stops the back end (without reports). */
aud_error_t db_browse_stop (db_browse_t* browse);

/** NOTSUPPORTED: the API's own socket loop watches the browse's sockets. */
aud_error_t db_browse_get_sockets (db_browse_t* browse, dapi_sockets_t* sockets);
