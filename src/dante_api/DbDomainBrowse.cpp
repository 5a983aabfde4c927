/*
 * Keeps a browse tree in step with the device records that a domain subscription delivers. Start
 * and reevaluate decide whether to subscribe. From then on the client drives the code through two
 * callbacks, one that applies a device record to the tree and one that empties the tree on
 * closing. Both callbacks clear the tree's changed flag, make their edits and then read it, so a
 * batch of node reports ends in at most one network-changed call. The state and the subscription
 * id are kept separately, and an id of 0 means that nothing is open.
 */
#include "dante_api/DbDomainBrowse.h"

#include "dante_api/AudErrors.h"
#include "dante_api/AudLog.h"

#include <cstring>
#include <new>
#include <utility>

namespace
{
    constexpr uint32_t connectedToManager = 2;
    constexpr uint16_t filterValue = 2;

    aud_log_t* logOf (const db_domain_browse_t* browse)
    {
        return browse->env != nullptr ? browse->env->log : nullptr;
    }

    // False for an identity whose bytes are all 0x00 or all 0xFF; a single differing byte is
    // enough to make it managed.
    bool isManaged (const aud_id_t& identity)
    {
        bool allZero = true;
        bool allOnes = true;

        for (const auto byte : identity.bytes)
        {
            allZero = allZero && byte == 0;
            allOnes = allOnes && byte == 0xFF;
        }

        return ! allZero && ! allOnes;
    }

    void onClosed (void* context, uint32_t subscriptionId, uint32_t)
    {
        auto* browse = static_cast<db_domain_browse_t*> (context);

        // A late close of an earlier subscription must not empty a tree that a newer one has
        // filled, so only the current id is accepted.
        if (browse->subscriptionId != subscriptionId)
            return;

        browse->subscriptionId = 0;
        // The flag may still be set from earlier edits. Cleared here, it afterwards tells whether
        // this clear reported anything, and an already empty tree causes no network-changed call.
        browse->tree->changed = false;
        db_tree_clear (browse->tree, true);

        if (browse->tree->changed && browse->networkChanged != nullptr)
            browse->networkChanged (browse->networkChangedContext);
    }

    // Expects the waiting state with no open subscription, because the stored id is overwritten.
    // Both callers check the state first.
    aud_error_t subscribe (db_domain_browse_t* browse)
    {
        db_domain_filter_t filter {};
        // The identity and the two options are copied into the filter here, so changing them later
        // affects only the next subscription.
        std::memcpy (filter.identity, browse->identity->bytes, sizeof (filter.identity));

        if (browse->subtype[0] != 0)
        {
            filter.presence |= DB_DOMAIN_FILTER_SUBTYPE;
            std::memcpy (filter.subtype, browse->subtype, sizeof (filter.subtype));
        }

        if (browse->filterValue)
        {
            filter.presence |= DB_DOMAIN_FILTER_VALUE;
            filter.number = filterValue;
        }

        // The new subscription fills the tree from empty; nodes left from before go without
        // reports.
        db_tree_clear (browse->tree, false);

        // Known before the send, so that an answer that comes at once finds it.
        uint32_t id = 0;
        const auto error = db_domain_client_subscribe (browse->client, browse, &filter, &db_domain_browse_device_updated,
                                                       &onClosed, &id);
        browse->subscriptionId = id;

        // An error without an id leaves the state at waiting, so a later reevaluate can try again.
        // An error with an id still counts as subscribed, and the caller gets the error as well.
        if (error != AUD_SUCCESS && id == 0)
            return error;

        browse->state = DB_DOMAIN_BROWSE_SUBSCRIBED;
        return error;
    }

    /** Its closed callback (above) empties the tree. */
    void cancelSubscription (db_domain_browse_t* browse)
    {
        if (browse->subscriptionId != 0)
            db_domain_client_cancel (browse->client, browse->subscriptionId);

        // Leaves the id at 0 even if the closed callback did not reset it, so a second cancel does
        // nothing.
        browse->subscriptionId = 0;
    }

    /** Adds one kind from its TXT record, or removes it when the record has none. */
    bool applyKind (db_domain_browse_t* browse, const db_domain_device_t& device, uint32_t kind)
    {
        const uint8_t* txt = nullptr;
        uint16_t length = 0;
        const char* label = "";

        switch (kind)
        {
            case DB_TYPE_MEDIA_DEVICE:  txt = device.mediaTxt;  length = device.mediaTxtLength;  label = "media"; break;
            case DB_TYPE_CONMON_DEVICE: txt = device.conmonTxt; length = device.conmonTxtLength; label = "conmon"; break;
            // Via takes the default branch, since the only caller passes just these three kinds.
            default:                    txt = device.viaTxt;    length = device.viaTxtLength;    label = "via"; break;
        }

        if (txt == nullptr)
        {
            // The result is ignored: a record may withdraw a kind the tree never held, and an
            // unknown device is no failure here.
            db_tree_remove_device_advert (browse->tree, device.name, 0, kind);
            return true;
        }

        // Zeroed first, so fields that the chosen kind does not fill stay 0.
        db_device_advert_t advert {};
        advert.kind = kind;
        advert.host = device.hostTarget;
        aud_error_t parsed = AUD_SUCCESS;

        if (kind == DB_TYPE_MEDIA_DEVICE)
            parsed = parse_arc_txt_record (&advert.media.txt, txt, length);
        else if (kind == DB_TYPE_CONMON_DEVICE)
        {
            // The identity comes from inside the TXT record, so it can be copied only after
            // parsing.
            parsed = parse_cmc_txt_record (&advert.conmon.txt, txt, length);
            advert.conmon.identity.id = advert.conmon.txt.id;
            advert.conmon.identity.process = advert.conmon.txt.process;
        }
        else
        {
            advert.via.port = device.viaPort;
            parsed = parse_via_txt_record (browse->env, device.name, txt, length, &advert.via.identity,
                                           &advert.via.minimum, &advert.via.current);
        }

        // A record that cannot be parsed never reaches the tree; what an earlier record gave for
        // this kind stays.
        if (parsed != AUD_SUCCESS)
        {
            aud_log (logOf (browse), AUD_LOG_ERROR, "%s: Error parsing txt_record for %s device \"%s\"\n",
                     "db_domain_browse_device_updated", label, device.name);
            return false;
        }

        if (db_tree_add_device_advert (browse->tree, device.name, 0, &advert) != AUD_SUCCESS)
        {
            aud_log (logOf (browse), AUD_LOG_ERROR, "%s: Error adding %s device \"%s\" to tree\n",
                     "db_domain_browse_device_updated", label, device.name);
            return false;
        }

        return true;
    }
}

//==============================================================================
aud_error_t db_domain_browse_new (aud_env_t* env, db_tree_t* tree, db_domain_client_t* client,
                                  dapi_domain_watcher_t* watcher, const aud_id_t* identity,
                                  db_domain_browse_t** browse)
{
    // The environment and the watcher may be null. Without a watcher the domain never counts as
    // usable, so a started browse just waits.
    if (browse == nullptr || tree == nullptr || client == nullptr || identity == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    *browse = new (std::nothrow) db_domain_browse_t {};

    if (*browse == nullptr)
        return AUD_ERR_NOMEMORY;

    (*browse)->env = env;
    (*browse)->tree = tree;
    (*browse)->client = client;
    (*browse)->watcher = watcher;
    (*browse)->identity = identity;
    return AUD_SUCCESS;
}

void db_domain_browse_delete (db_domain_browse_t* browse)
{
    if (browse == nullptr)
        return;

    // Stopping uses the tree and the client, so both must outlive this object.
    if (browse->state != DB_DOMAIN_BROWSE_STOPPED)
        db_domain_browse_stop (browse, false);

    delete browse;
}

void db_domain_browse_set_network_changed_callback (db_domain_browse_t* browse, db_network_changed_t callback,
                                                    void* context)
{
    if (browse == nullptr)
        return;

    browse->networkChanged = callback;
    browse->networkChangedContext = context;
}

aud_error_t db_domain_browse_set_subtype (db_domain_browse_t* browse, const char* subtype)
{
    if (browse == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // Zeroing all 9 bytes and copying at most 8 keeps the text terminated: a subtype of 10
    // characters is cut to its first 8, and null leaves it empty.
    std::memset (browse->subtype, 0, sizeof (browse->subtype));

    if (subtype != nullptr)
        std::strncpy (browse->subtype, subtype, sizeof (browse->subtype) - 1);

    return AUD_SUCCESS;
}

bool db_domain_browse_is_usable (const db_domain_browse_t* browse)
{
    // The null test comes first because the calls below need a watcher.
    if (browse == nullptr || browse->watcher == nullptr || ! isManaged (*browse->identity))
        return false;

    const int mode = dapi_domain_watcher_get_mode (browse->watcher);

    return aud_id_compare (browse->identity, dapi_domain_watcher_get_identity (browse->watcher)) == 0
           && dapi_domain_watcher_get_connection_state (browse->watcher) == connectedToManager
           && (mode == 2 || mode == 3);
}

aud_error_t db_domain_browse_start (db_domain_browse_t* browse)
{
    if (browse == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (browse->state != DB_DOMAIN_BROWSE_STOPPED)
        return AUD_ERR_INVALIDSTATE;

    // Set before subscribing, so a start that fails to subscribe is still started and waiting;
    // calling start again then gives INVALIDSTATE.
    browse->state = DB_DOMAIN_BROWSE_WAITING;
    return db_domain_browse_is_usable (browse) ? subscribe (browse) : AUD_SUCCESS;
}

aud_error_t db_domain_browse_stop (db_domain_browse_t* browse, bool notify)
{
    if (browse == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (browse->state == DB_DOMAIN_BROWSE_STOPPED)
        return AUD_ERR_INVALIDSTATE;

    // Clearing before the cancel lets notify decide about reports. The closed callback always
    // clears with reports, but by then it finds an empty tree.
    db_tree_clear (browse->tree, notify);
    cancelSubscription (browse);
    browse->state = DB_DOMAIN_BROWSE_STOPPED;
    return AUD_SUCCESS;
}

aud_error_t db_domain_browse_reevaluate (db_domain_browse_t* browse)
{
    if (browse == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // The other combinations, waiting while unusable and subscribed while usable, need no action
    // and return success.
    const bool usable = db_domain_browse_is_usable (browse);

    if (browse->state == DB_DOMAIN_BROWSE_WAITING && usable)
        return subscribe (browse);

    if (browse->state == DB_DOMAIN_BROWSE_SUBSCRIBED && ! usable)
    {
        cancelSubscription (browse);
        browse->state = DB_DOMAIN_BROWSE_WAITING;
    }

    return AUD_SUCCESS;
}

aud_error_t db_domain_browse_device_updated (void* context, uint32_t, const db_domain_update_t* update)
{
    auto* browse = static_cast<db_domain_browse_t*> (context);

    if (browse == nullptr || update == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (! update->hasDevice)
        return AUD_SUCCESS;

    const auto& device = update->device;

    if (device.name == nullptr || device.hostTarget == nullptr)
        return AUD_SUCCESS;

    browse->tree->changed = false;

    // Both fields at 0 mean the device is gone. The mask 0x3D then withdraws all five device kinds
    // in one call, including the safe and upgrade modes that the branch below never adds.
    if (device.presence == 0 && device.kinds == 0)
    {
        db_tree_remove_device_kinds (browse->tree, device.name, 0, DB_DEVICE_KINDS);
    }
    else
    {
        const std::pair<uint32_t, uint32_t> kinds[] { { DB_DOMAIN_KIND_MEDIA, DB_TYPE_MEDIA_DEVICE },
                                                      { DB_DOMAIN_KIND_CONMON, DB_TYPE_CONMON_DEVICE },
                                                      { DB_DOMAIN_KIND_VIA, DB_TYPE_VIA_DEVICE } };

        // A kind is touched only if the record flags it and the tree wants it. With tree types
        // 0x05, a via record is skipped because 0x05 & 0x20 is 0. Kinds the record does not flag
        // keep their entries.
        for (const auto& [flag, type] : kinds)
            if ((device.kinds & flag) != 0 && (browse->tree->types & type) != 0)
                applyKind (browse, device, type);
    }

    if (browse->tree->changed && browse->networkChanged != nullptr)
        browse->networkChanged (browse->networkChangedContext);

    // Success even when a kind failed: that failure is only logged, and the remaining kinds are
    // still applied.
    return AUD_SUCCESS;
}
