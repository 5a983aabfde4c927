/*
 * Runs a browse through one of two back ends, ad-hoc or domain, chosen by the identity the domain
 * watcher reports. Both back ends fill the same tree, whose changes are relayed to the callbacks
 * held in the browse. Creation builds the watcher, tree and domain client; starting picks and
 * starts the back end and only then enables the watcher's callbacks. While these are enabled, a
 * change of identity stops the current back end and starts the one that fits the new identity.
 */
#include "dante_api/DbBrowse.h"

#include "dante_api/AudErrors.h"
#include "dante_api/AudLog.h"

#include <cstring>
#include <new>

namespace
{
    bool isAllBytes (const aud_id_t& identity, uint8_t value)
    {
        for (const auto byte : identity.bytes)
            if (byte != value)
                return false;

        return true;
    }

    // An identity of all 0xFF bytes selects the ad-hoc back end and one of all zero bytes selects
    // none. Any other value, even with a single differing byte, is managed and selects the domain
    // back end.
    bool isAdhoc (const aud_id_t& identity)   { return isAllBytes (identity, 0xFF); }
    bool isManaged (const aud_id_t& identity) { return ! isAdhoc (identity) && ! isAllBytes (identity, 0); }

    // The callback is looked up at each change, so it may be set or replaced after the tree has
    // been connected.
    void relayNode (void* context, const db_node_t* node, uint32_t change)
    {
        auto* browse = static_cast<db_browse_t*> (context);

        if (browse->nodeChanged != nullptr)
            browse->nodeChanged (browse, node, change);
    }

    void relayNetwork (void* context)
    {
        auto* browse = static_cast<db_browse_t*> (context);

        if (browse->networkChanged != nullptr)
            browse->networkChanged (browse);
    }

    // Clearing each pointer matters as much as the delete: buildFor creates a back end only where
    // the pointer is null, and the other functions take a non-null pointer as the one in use.
    void deleteBackEnds (db_browse_t* browse, bool keepAdhoc, bool keepDomain)
    {
        if (! keepAdhoc)
        {
            db_adhoc_browse_delete (browse->adhoc);
            browse->adhoc = nullptr;
        }

        if (! keepDomain)
        {
            db_domain_browse_delete (browse->domain);
            browse->domain = nullptr;
        }
    }

    // Leaves at most one back end. One that already suits the identity is kept and reused, so
    // going from one managed identity to another creates nothing new; an all-zero identity removes
    // both and still succeeds.
    aud_error_t buildFor (db_browse_t* browse, const aud_id_t& identity)
    {
        db_tree_clear (browse->tree, false);
        browse->identity = identity;
        deleteBackEnds (browse, isAdhoc (identity), isManaged (identity));
        aud_error_t error = AUD_SUCCESS;

        if (isAdhoc (identity) && browse->adhoc == nullptr)
        {
            error = db_adhoc_browse_new (browse->env, browse->types, browse->tree, &browse->adhoc);

            if (error == AUD_SUCCESS)
            {
                db_adhoc_browse_set_parent (browse->adhoc, browse);
                db_adhoc_browse_set_zero_port (browse->adhoc, browse->zeroPort);
                db_adhoc_browse_set_network_changed_callback (browse->adhoc, &relayNetwork, browse);
            }
        }
        else if (isManaged (identity) && browse->domain == nullptr)
        {
            error = db_domain_browse_new (browse->env, browse->tree, browse->client, browse->watcher,
                                          &browse->identity, &browse->domain);

            if (error == AUD_SUCCESS)
                db_domain_browse_set_network_changed_callback (browse->domain, &relayNetwork, browse);
        }

        // Forgetting the identity after a failure keeps onDomainEvent from taking a later change
        // event for that same identity as already handled.
        if (error != AUD_SUCCESS)
            std::memset (browse->identity.bytes, 0, sizeof (browse->identity.bytes));

        return error;
    }

    // Succeeds without starting anything when the identity selects no back end; the browse then
    // waits for a change event.
    aud_error_t startBackEnd (db_browse_t* browse)
    {
        // Defaults are filled in once and then kept, so a restart after a domain change uses the
        // same configuration as the first start.
        if (! browse->hasConfig)
        {
            db_browse_config_init (&browse->config);
            browse->hasConfig = true;
        }

        if (const auto error = buildFor (browse, *dapi_domain_watcher_get_identity (browse->watcher)))
            return error;

        aud_error_t error = AUD_SUCCESS;

        if (browse->adhoc != nullptr)
        {
            db_adhoc_browse_set_subtype (browse->adhoc, browse->subtype);

            // A budget of 0 means none was set and leaves the back end's own limit. It has to be
            // applied before the start, as a running back end refuses it with INVALIDSTATE.
            if (browse->socketBudget != 0)
                error = db_adhoc_browse_set_socket_budget (browse->adhoc, browse->socketBudget);

            if (error == AUD_SUCCESS)
                error = db_adhoc_browse_start_config (browse->adhoc, &browse->config);
        }
        else if (browse->domain != nullptr)
        {
            db_domain_browse_set_subtype (browse->domain, browse->subtype);
            error = db_domain_browse_start (browse->domain);
        }

        return error;
    }

    void stopBackEnds (db_browse_t* browse, bool notify)
    {
        if (browse->adhoc != nullptr && browse->adhoc->running)
            db_adhoc_browse_stop (browse->adhoc, notify);

        if (browse->domain != nullptr && browse->domain->state != DB_DOMAIN_BROWSE_STOPPED)
            db_domain_browse_stop (browse->domain, notify);
    }

    void onDomainEvent (dapi_domain_watcher_t* watcher, const dapi_domain_watcher_event_t* event)
    {
        auto* browse = static_cast<db_browse_t*> (dapi_domain_watcher_get_context (watcher));

        if (event->kind == DAPI_DOMAIN_EVENT_CHANGED)
        {
            // An event that repeats the current identity must not tear down a working back end.
            if (aud_id_compare (&event->identity, &browse->identity) == 0)
                return;

            // Has to be read before startBackEnd, which may delete the ad-hoc back end.
            const bool wasAdhoc = browse->adhoc != nullptr;
            // Stopping with notify set comes before the restart, because buildFor clears the tree.
            stopBackEnds (browse, true);

            // Takes the front entry afresh each time, since cancelling changes the list; the loop
            // ends only because each cancel removes its entry.
            while (! browse->client->subscriptions.empty())
                db_domain_client_cancel (browse->client, browse->client->subscriptions.front().id);

            if (const auto error = startBackEnd (browse))
                aud_log (browse->env != nullptr ? browse->env->log : nullptr, AUD_LOG_ERROR,
                         "db_browse: Error restarting browse after a domain change: %d\n", (int) error);

            // Reported when the ad-hoc back end was in use before or after the change. Ad-hoc to
            // managed reports, as wasAdhoc is true; managed to managed does not.
            if ((wasAdhoc || browse->adhoc != nullptr) && browse->socketsChanged != nullptr)
                browse->socketsChanged (browse);
        }
        else if (event->kind == DAPI_DOMAIN_EVENT_CONNECTION || event->kind == DAPI_DOMAIN_EVENT_STATUS)
        {
            if (browse->domain != nullptr)
                db_domain_browse_reevaluate (browse->domain);
        }
    }

    void onDomainMessage (dapi_domain_watcher_t* watcher, const void* message)
    {
        auto* browse = static_cast<db_browse_t*> (dapi_domain_watcher_get_context (watcher));
        db_domain_client_handle_message (browse->client, static_cast<const dapi_domain_packet_t*> (message));
    }
}

//==============================================================================
aud_error_t db_browse_new (dapi_t* api, uint32_t types, db_browse_t** browse)
{
    if (api == nullptr || browse == nullptr || (types & DB_TYPE_ALL) == 0)
        return AUD_ERR_INVALIDPARAMETER;

    if (api->env == nullptr || api->provider == nullptr)
        return AUD_ERR_INVALIDDATA;

    // Value initialisation leaves running false and the pointers null, which db_browse_delete
    // depends on when creation fails halfway.
    auto* created = new (std::nothrow) db_browse_t {};

    if (created == nullptr)
        return AUD_ERR_NOMEMORY;

    created->api = api;
    created->env = api->env;
    created->types = types & DB_TYPE_ALL;
    created->watcher = dapi_domain_watcher_new (api->provider, created, &onDomainEvent, &onDomainMessage);

    if (created->watcher == nullptr)
    {
        delete created;
        return AUD_ERR_NOMEMORY;
    }

    const int mode = dapi_domain_watcher_get_mode (created->watcher);

    if (mode != 1 && mode != 2)
    {
        db_browse_delete (created);
        return AUD_ERR_INVALIDDATA;
    }

    if (db_tree_new (created->env, created->types, &created->tree) != AUD_SUCCESS
        || db_domain_client_new (created->env, created->watcher, &created->client) != AUD_SUCCESS)
    {
        db_browse_delete (created);
        return AUD_ERR_NOMEMORY;
    }

    db_tree_set_callback (created->tree, &relayNode, created);
    *browse = created;
    return AUD_SUCCESS;
}

void db_browse_delete (db_browse_t* browse)
{
    if (browse == nullptr)
        return;

    if (browse->running)
        db_browse_stop (browse);

    // The back ends go first because they use the tree, client and watcher; the watcher goes last
    // because the client was built on it.
    deleteBackEnds (browse, false, false);
    db_domain_client_delete (browse->client);
    db_tree_delete (browse->tree);
    dapi_domain_watcher_delete (browse->watcher);
    delete browse;
}

void db_browse_set_node_changed_callback (db_browse_t* browse, db_browse_node_changed_t callback)
{
    if (browse != nullptr)
        browse->nodeChanged = callback;
}

void db_browse_set_network_changed_callback (db_browse_t* browse, db_browse_changed_t callback)
{
    if (browse != nullptr)
        browse->networkChanged = callback;
}

void db_browse_set_sockets_changed_callback (db_browse_t* browse, db_browse_changed_t callback)
{
    if (browse != nullptr)
        browse->socketsChanged = callback;
}

aud_error_t db_browse_start_config (db_browse_t* browse, const db_browse_config_t* config)
{
    if (browse == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (browse->running)
        return AUD_ERR_INVALIDSTATE;

    // A null config reuses the one from an earlier start, or the defaults if there was none.
    if (config != nullptr)
    {
        browse->config = *config;
        browse->hasConfig = true;
    }

    if (const auto error = startBackEnd (browse))
        return error;

    browse->running = true;
    // Enabled last, so a failed start leaves the callbacks off.
    dapi_domain_watcher_enable_callbacks (browse->watcher, true);
    return AUD_SUCCESS;
}

aud_error_t db_browse_stop (db_browse_t* browse)
{
    if (browse == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // Switched off first, so that a domain change cannot start a back end again during the stop.
    dapi_domain_watcher_enable_callbacks (browse->watcher, false);
    stopBackEnds (browse, false);
    browse->running = false;
    return AUD_SUCCESS;
}

aud_error_t db_browse_get_sockets (db_browse_t*, dapi_sockets_t*)
{
    return AUD_ERR_NOTSUPPORTED;
}
