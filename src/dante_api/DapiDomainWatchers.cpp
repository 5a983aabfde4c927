/*
 * Keeps one list of watchers per provider and tells them when the provider's domain or connection
 * state changes. A change enters through dapi_domain_provider_domain_changed or
 * dapi_domain_provider_connection_changed, which read the new value once, walk the list with
 * notifyEach and compare it with the copy held in each watcher, so that only differences become
 * events. Two depth counters, notifying on the provider and delivering on the watcher, show that
 * callbacks are still on the stack; a delete during either only sets deferredFree. Watchers hold a
 * plain pointer to their provider, so it has to outlive them.
 */
#include "dante_api/DapiDomainWatchers.h"

#include "dante_api/AudErrors.h"
#include "dante_api/AudList.h"

#include <cstring>
#include <new>

namespace
{
    constexpr int modeWithoutProvider = 3;
    constexpr uint32_t statusWithoutProvider = 3;
    constexpr uint32_t followsProvider = 1;
    // Refused by isGivable wherever the counter starts. 0 has to stay here because takeWatcherId
    // returns it for "no id left" and destroy reads it as "nothing to give back".
    constexpr uint16_t neverGiven[] = { 0, 1, 0xFFFF };

    /** The watcher's entry in the provider's message dispatcher. */
    struct DispatcherEntry
    {
        dapi_domain_message_handler_t handler;
    };
}

struct dapi_domain_provider_t
{
    dapi_domain_provider_callbacks_t callbacks;
    void* context;
    aud_list_t watchers;
    uint16_t nextId;
    // Set to firstId, as nextId is, and never given out. With firstId 100 the first candidate,
    // 100, is refused and the first watcher gets 101.
    uint16_t reservedId;
    uint32_t notifying;                 // depth of notifications under way
    uint64_t idsInUse[65536 / 64];      // one bit per watcher id, so that taking one stays cheap
};

struct dapi_domain_watcher_t
{
    dapi_domain_provider_t* provider;
    uint16_t id;
    void* context;
    int mode;
    uint32_t flags;
    aud_id_t identity;
    uint32_t status;
    uint32_t connectionState;
    bool callbacksEnabled;
    bool changing;
    // Never cleared once set. A marked watcher stays linked and keeps its id until destroy runs,
    // but gets no more events or messages and can't be found by id.
    bool deferredFree;
    uint32_t delivering;                // depth of events being delivered to it
    dapi_domain_watcher_callback_t callback;
    DispatcherEntry* entry;
    // Lies inside the watcher, so linking allocates nothing, and deleting the watcher also ends
    // the node.
    aud_list_node_t node;
};

namespace
{
    dapi_domain_watcher_t* watcherOf (aud_list_node_t* node)
    {
        return static_cast<dapi_domain_watcher_t*> (node->data);
    }

    // The defaults are written first, so a missing provider or callback, or a callback that
    // returns without writing, still leaves a defined ad-hoc result.
    void readDomain (const dapi_domain_provider_t* provider, aud_id_t& identity, uint32_t& status)
    {
        identity = aud_id_adhoc();
        status = statusWithoutProvider;

        if (provider != nullptr && provider->callbacks.getDomain != nullptr)
            provider->callbacks.getDomain (provider->context, &identity, &status);
    }

    uint32_t readConnectionState (const dapi_domain_provider_t* provider)
    {
        if (provider == nullptr || provider->callbacks.getConnectionState == nullptr)
            return 0;

        return provider->callbacks.getConnectionState (provider->context);
    }

    // Id 130 is bit 2 of word 2: 130 / 64 = 2 and 130 % 64 = 2.
    bool isIdInUse (const dapi_domain_provider_t& provider, uint16_t id)
    {
        return (provider.idsInUse[id / 64] & (uint64_t { 1 } << (id % 64))) != 0;
    }

    void markId (dapi_domain_provider_t& provider, uint16_t id, bool inUse)
    {
        // The one has to be 64 bits wide, since the shift goes up to 63 and would overflow an int.
        const auto bit = uint64_t { 1 } << (id % 64);

        if (inUse)
            provider.idsInUse[id / 64] |= bit;
        else
            provider.idsInUse[id / 64] &= ~bit;
    }

    bool isGivable (const dapi_domain_provider_t& provider, uint16_t id)
    {
        for (auto never : neverGiven)
            if (id == never)
                return false;

        return id != provider.reservedId && ! isIdInUse (provider, id);
    }

    /** The next free id from the counter; 0 when every id is taken, rather
        than searching for ever. */
    uint16_t takeWatcherId (dapi_domain_provider_t& provider)
    {
        // The counter runs through the 65,535 values from 1 to 0xFFFF, so 65,536 attempts try each
        // of them at least once before giving up.
        for (int attempt = 0; attempt <= 0xFFFF; ++attempt)
        {
            // Reached when the 16-bit counter wraps after 0xFFFF, or when firstId was 0.
            if (provider.nextId == 0)
                provider.nextId = 1;

            // The counter moves on even when the candidate is refused, so a freed id comes back
            // only after a full round: with 2 and 3 given and 2 freed, the next watcher gets 4.
            const uint16_t candidate = provider.nextId++;

            if (isGivable (provider, candidate))
            {
                markId (provider, candidate, true);
                return candidate;
            }
        }

        return 0;
    }

    bool isNotifying (const dapi_domain_watcher_t& watcher)
    {
        return watcher.provider != nullptr && watcher.provider->notifying > 0;
    }

    // Frees at once, so callers first make sure that no callback is under way for the watcher. The
    // provider must still exist, as its id bitmap and list are updated. dapi_domain_watcher_new
    // also uses this for a half-made watcher, whose id may be 0 and whose entry may be null.
    void destroy (dapi_domain_watcher_t* watcher)
    {
        if (watcher->provider != nullptr && watcher->id != 0)
            markId (*watcher->provider, watcher->id, false);

        aud_list_remove (&watcher->node);
        delete watcher->entry;
        delete watcher;
    }

    // Events that can't be delivered are dropped, not queued. The mark is tested at each call, so
    // a watcher deleted during its "changing" event gets no "changed" event.
    void deliver (dapi_domain_watcher_t& watcher, uint32_t kind, const aud_id_t& identity, uint32_t status)
    {
        if (! watcher.callbacksEnabled || watcher.callback == nullptr || watcher.deferredFree)
            return;

        // The event lives on this stack frame; a callback that needs it later has to copy it.
        dapi_domain_watcher_event_t event { kind, identity, status };
        watcher.callback (&watcher, &event);
    }

    /** Applies an identity and status: "changing" and "changed" around a new
        identity, or "status" alone when only the status is new. */
    void applyDomain (dapi_domain_watcher_t& watcher, const aud_id_t& identity, uint32_t status)
    {
        // Makes a delete from the watcher's own callback wait. Without the count, a delete during
        // "changing" under dapi_domain_watcher_pin, where no notification need be running, would
        // free the watcher before the writes below.
        ++watcher.delivering;

        if (aud_id_compare (&identity, &watcher.identity) != 0)
        {
            watcher.changing = true;
            // The watcher still holds the old identity and status here, while the event carries
            // the new ones, so a callback can compare both. A status that changes along with the
            // identity gets no "status" event of its own.
            deliver (watcher, DAPI_DOMAIN_EVENT_CHANGING, identity, status);
            watcher.identity = identity;
            watcher.status = status;
            watcher.changing = false;
            deliver (watcher, DAPI_DOMAIN_EVENT_CHANGED, identity, status);
        }
        else if (status != watcher.status)
        {
            watcher.status = status;
            deliver (watcher, DAPI_DOMAIN_EVENT_STATUS, identity, status);
        }

        --watcher.delivering;
    }

    // Does nothing inside a nested notification, because the outer walk still holds pointers into
    // the list; the outermost one sweeps.
    void freeMarkedWatchers (dapi_domain_provider_t& provider)
    {
        if (provider.notifying > 0)
            return;

        for (auto* node = provider.watchers.head; node != nullptr;)
        {
            // Read before destroy, which deletes the node along with its watcher.
            auto* next = node->next;

            if (watcherOf (node)->deferredFree)
                destroy (watcherOf (node));

            node = next;
        }
    }

    /** Calls visit for every watcher not marked for freeing, with the
        provider notifying, so that watchers freed meanwhile wait for the end. */
    template <typename Visit>
    void notifyEach (dapi_domain_provider_t& provider, Visit visit)
    {
        ++provider.notifying;

        for (auto* node = provider.watchers.head; node != nullptr;)
        {
            // Stays valid during visit, since deletes only mark while the provider is notifying.
            // If this is the last node, a watcher that the callback appends isn't visited in this
            // pass; it read the current domain when it was made.
            auto* next = node->next;
            auto* watcher = watcherOf (node);

            if (! watcher->deferredFree)
                visit (*watcher);

            node = next;
        }

        // Lowered before the sweep, which would otherwise see a notification under way and free
        // nothing.
        --provider.notifying;
        freeMarkedWatchers (provider);
    }
}

//==============================================================================
int aud_id_compare (const aud_id_t* a, const aud_id_t* b)
{
    // Two nulls are equal, and a null sorts before any identity.
    if (a == nullptr || b == nullptr)
        return a == b ? 0 : (a == nullptr ? -1 : 1);

    return std::memcmp (a->bytes, b->bytes, sizeof (a->bytes));
}

aud_id_t aud_id_adhoc()
{
    aud_id_t identity;
    std::memset (identity.bytes, 0xFF, sizeof (identity.bytes));
    return identity;
}

//==============================================================================
aud_error_t dapi_domain_provider_new (const dapi_domain_provider_callbacks_t* callbacks, void* context,
                                      uint16_t firstId, dapi_domain_provider_t** provider)
{
    if (provider == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    *provider = new (std::nothrow) dapi_domain_provider_t {};

    if (*provider == nullptr)
        return AUD_ERR_NOMEMORY;

    // Without callbacks the zeroed table stays, and each operation then counts as missing.
    if (callbacks != nullptr)
        (*provider)->callbacks = *callbacks;

    (*provider)->context = context;
    (*provider)->nextId = firstId;
    (*provider)->reservedId = firstId;
    return AUD_SUCCESS;
}

aud_error_t dapi_domain_provider_delete (dapi_domain_provider_t* provider)
{
    if (provider == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // Watchers marked for freeing still count, as they are linked. The test of notifying covers a
    // call from inside a callback: notifyEach goes on using the provider after the callback
    // returns.
    if (provider->watchers.count > 0 || provider->notifying > 0)
        return AUD_ERR_INVALIDSTATE;

    delete provider;
    return AUD_SUCCESS;
}

aud_error_t dapi_domain_provider_domain_changed (dapi_domain_provider_t* provider)
{
    if (provider == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    aud_id_t identity {};
    uint32_t status = 0;
    // Read once before the walk, so that each watcher in this pass is given the same identity and
    // status.
    readDomain (provider, identity, status);

    notifyEach (*provider, [&] (dapi_domain_watcher_t& watcher)
    {
        if ((watcher.flags & followsProvider) != 0)
            applyDomain (watcher, identity, status);
    });

    return AUD_SUCCESS;
}

// Pinned watchers are told too, since pinning detaches a watcher from the domain only.
aud_error_t dapi_domain_provider_connection_changed (dapi_domain_provider_t* provider)
{
    if (provider == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    const auto state = readConnectionState (provider);

    notifyEach (*provider, [state] (dapi_domain_watcher_t& watcher)
    {
        if (watcher.connectionState == state)
            return;

        // Stored even when callbacks are disabled, so the getter stays right though the event is
        // lost. The event has no field for the new state; the callback reads it with
        // dapi_domain_watcher_get_connection_state.
        watcher.connectionState = state;
        ++watcher.delivering;
        deliver (watcher, DAPI_DOMAIN_EVENT_CONNECTION, watcher.identity, watcher.status);
        --watcher.delivering;
    });

    return AUD_SUCCESS;
}

aud_error_t dapi_domain_provider_send (dapi_domain_provider_t* provider, uint16_t watcherId, const void* message)
{
    if (provider == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (provider->callbacks.send == nullptr)
        return AUD_ERR_NOTCONN;

    return provider->callbacks.send (provider->context, watcherId, message);
}

dapi_domain_watcher_t* dapi_domain_provider_find_watcher (dapi_domain_provider_t* provider, uint16_t id)
{
    if (provider == nullptr)
        return nullptr;

    for (auto* node = provider->watchers.head; node != nullptr; node = node->next)
        if (watcherOf (node)->id == id && ! watcherOf (node)->deferredFree)
            return watcherOf (node);

    return nullptr;
}

//==============================================================================
dapi_domain_watcher_t* dapi_domain_watcher_new (dapi_domain_provider_t* provider, void* context,
                                                dapi_domain_watcher_callback_t callback,
                                                dapi_domain_message_handler_t messageHandler)
{
    // Zeroed, so callbacks start disabled and id and entry start empty, which destroy relies on if
    // a later step fails.
    auto* watcher = new (std::nothrow) dapi_domain_watcher_t {};

    if (watcher == nullptr)
        return nullptr;

    watcher->provider = provider;
    watcher->context = context;
    watcher->callback = callback;
    watcher->flags = followsProvider;
    watcher->mode = modeWithoutProvider;
    // The starting state is taken silently; the creator learns it from the getters, as no event is
    // sent for it.
    readDomain (provider, watcher->identity, watcher->status);
    watcher->connectionState = readConnectionState (provider);
    // Has to come before the failure exit below, because destroy unlinks the node.
    aud_list_node_init (&watcher->node, watcher);

    // Such a watcher has id 0 and no entry and is in no list, but its creator still has to delete
    // it.
    if (provider == nullptr)
        return watcher;

    if (provider->callbacks.getMode != nullptr)
        watcher->mode = provider->callbacks.getMode (provider->context);

    watcher->id = takeWatcherId (*provider);

    // Only the presence of a dispatcher matters here; its pointer isn't kept. Having none is no
    // failure, but the watcher then never gets messages.
    const bool hasDispatcher = provider->callbacks.getDispatcher != nullptr
                               && provider->callbacks.getDispatcher (provider->context) != nullptr;

    if (hasDispatcher)
        watcher->entry = new (std::nothrow) DispatcherEntry { messageHandler };

    if (watcher->id == 0 || (hasDispatcher && watcher->entry == nullptr))
    {
        destroy (watcher);
        return nullptr;
    }

    // Linked last, so a watcher that failed to build never appears in the list.
    aud_list_append (&provider->watchers, &watcher->node);
    return watcher;
}

void dapi_domain_watcher_delete (dapi_domain_watcher_t* watcher)
{
    if (watcher == nullptr || watcher->deferredFree)
        return;

    // Notifying protects all the provider's watchers, also those the walk hasn't reached yet.
    // Delivering covers events sent by dapi_domain_watcher_pin outside a notification.
    if (isNotifying (*watcher) || watcher->delivering > 0)
    {
        watcher->deferredFree = true;
        return;
    }

    destroy (watcher);
}

// Enabling sends nothing for changes missed while disabled; the getters give the present state.
void dapi_domain_watcher_enable_callbacks (dapi_domain_watcher_t* watcher, bool enabled)
{
    if (watcher != nullptr)
        watcher->callbacksEnabled = enabled;
}

aud_error_t dapi_domain_watcher_pin (dapi_domain_watcher_t* watcher, const aud_id_t* identity)
{
    if (watcher == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    aud_id_t target = aud_id_adhoc();
    uint32_t status = statusWithoutProvider;

    if (identity != nullptr)
    {
        // Tested before the flag is touched, so a refused identity leaves the watcher as it was.
        if (aud_id_compare (identity, &target) != 0)
            return AUD_ERR_NOTSUPPORTED;

        watcher->flags &= ~followsProvider;
    }
    else
    {
        watcher->flags |= followsProvider;
        // Domain changes passed the watcher by while it was pinned, so the present domain has to
        // be read again.
        readDomain (watcher->provider, target, status);
    }

    // Pinning a watcher in a managed domain gives "changing" and "changed"; one already ad hoc
    // with status 3 gets no event.
    applyDomain (*watcher, target, status);

    // Freed by its own callback: now that the events are delivered.
    if (watcher->deferredFree && ! isNotifying (*watcher) && watcher->delivering == 0)
        destroy (watcher);

    return AUD_SUCCESS;
}

aud_error_t dapi_domain_watcher_deliver_message (dapi_domain_watcher_t* watcher, const void* message)
{
    if (watcher == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (watcher->entry == nullptr || watcher->entry->handler == nullptr || watcher->deferredFree)
        return AUD_ERR_NOTFOUND;

    // Delivering isn't raised here, so a handler that deletes its watcher outside a notification
    // frees it at once; the watcher must not be used after this call.
    watcher->entry->handler (watcher, message);
    return AUD_SUCCESS;
}

aud_error_t dapi_domain_watcher_send (dapi_domain_watcher_t* watcher, void* message)
{
    if (watcher == nullptr || message == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (watcher->provider == nullptr)
        return AUD_ERR_NOTCONN;

    return dapi_domain_provider_send (watcher->provider, watcher->id, message);
}

// Points into the watcher: the bytes change with the next domain change and end with the watcher,
// so copy them to keep them.
const aud_id_t* dapi_domain_watcher_get_identity (const dapi_domain_watcher_t* watcher)
{
    return watcher != nullptr ? &watcher->identity : nullptr;
}

uint32_t dapi_domain_watcher_get_status (const dapi_domain_watcher_t* watcher)
{
    return watcher != nullptr ? watcher->status : statusWithoutProvider;
}

uint32_t dapi_domain_watcher_get_connection_state (const dapi_domain_watcher_t* watcher)
{
    return watcher != nullptr ? watcher->connectionState : 0;
}

// 0 means no id: a null watcher or one without a provider.
uint16_t dapi_domain_watcher_get_id (const dapi_domain_watcher_t* watcher)
{
    return watcher != nullptr ? watcher->id : 0;
}

int dapi_domain_watcher_get_mode (const dapi_domain_watcher_t* watcher)
{
    return watcher != nullptr ? watcher->mode : modeWithoutProvider;
}

bool dapi_domain_watcher_is_changing (const dapi_domain_watcher_t* watcher)
{
    return watcher != nullptr && watcher->changing;
}

bool dapi_domain_watcher_is_following (const dapi_domain_watcher_t* watcher)
{
    return watcher != nullptr && (watcher->flags & followsProvider) != 0;
}

void* dapi_domain_watcher_get_context (const dapi_domain_watcher_t* watcher)
{
    return watcher != nullptr ? watcher->context : nullptr;
}
