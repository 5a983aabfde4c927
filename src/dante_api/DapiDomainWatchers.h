#pragma once

#include "dante_api/AudTypes.h"

/**
    Domain watchers: how the API components that behave differently in an
    ad-hoc network and in a network managed by a domain manager (routing,
    browsing, the ConMon and CMM clients) learn of domain changes.

    The domain provider of an API handle knows the current domain through
    the handle's operations; each component registers a watcher with it.
    When the domain changes, every watcher that follows the provider is told
    before (DAPI_DOMAIN_EVENT_CHANGING) and after (DAPI_DOMAIN_EVENT_CHANGED)
    its identity changes, or only of the new status
    (DAPI_DOMAIN_EVENT_STATUS) when the identity stays; a change of the
    connection to the domain manager is told to every watcher whose state
    differs (DAPI_DOMAIN_EVENT_CONNECTION). A watcher pinned to the ad-hoc
    identity no longer follows the provider's domain. Events are delivered
    only while a watcher's callbacks are enabled.

    A watcher freed from inside a callback is freed once the notification
    is over. A provider cannot be torn down while watchers remain.

    Ownership and thread: the API handle owns its provider; each component
    owns its watcher. Everything runs on the thread that runs the API;
    nothing is locked. Creation fails with null when memory (or, with 65,532
    watchers, ids) runs out.
*/

/** A domain identity: all ones ad-hoc (also without a provider), all zero
    undetermined, anything else a managed domain. */
struct aud_id_t
{
    uint8_t bytes[16];
};

/** 0 when equal; otherwise as the first differing byte orders them. */
int aud_id_compare (const aud_id_t* a, const aud_id_t* b);

/** The ad-hoc identity (all ones). */
aud_id_t aud_id_adhoc();

//==============================================================================
struct dapi_domain_provider_t;
struct dapi_domain_watcher_t;

/** What the API handle gives its provider; each is called with the handle's
    context, and a missing one answers as "no provider" would. */
struct dapi_domain_provider_callbacks_t
{
    /** The handle's mode (1 ad hoc, 2 managed too); 3 when missing. */
    int (*getMode) (void* context);

    /** The current domain identity and status; all ones and 3 when missing. */
    void (*getDomain) (void* context, aud_id_t* identity, uint32_t* status);

    /** The domain manager connection: 1, or 2 when connected; 0 when missing. */
    uint32_t (*getConnectionState) (void* context);

    /** The domain message dispatcher, or null when there is none. */
    void* (*getDispatcher) (void* context);

    /** Sends a domain message for a watcher; NOTCONN when missing. */
    aud_error_t (*send) (void* context, uint16_t watcherId, const void* message);
};

/** DAPI_DOMAIN_EVENT_... */
enum : uint32_t
{
    DAPI_DOMAIN_EVENT_CHANGING = 0,
    DAPI_DOMAIN_EVENT_CHANGED = 1,
    DAPI_DOMAIN_EVENT_CONNECTION = 2,
    DAPI_DOMAIN_EVENT_STATUS = 3
};

struct dapi_domain_watcher_event_t
{
    uint32_t kind;
    aud_id_t identity;      // the new identity (also before a change)
    uint32_t status;
};

/** Called on the API's thread with every event while callbacks are enabled. */
using dapi_domain_watcher_callback_t = void (*) (dapi_domain_watcher_t* watcher, const dapi_domain_watcher_event_t* event);

/** Called with every domain message the dispatcher routes to the watcher. */
using dapi_domain_message_handler_t = void (*) (dapi_domain_watcher_t* watcher, const void* message);

//==============================================================================
/** A provider over the handle's callbacks; the watcher-id counter and the
    reserved id both start at firstId. */
aud_error_t dapi_domain_provider_new (const dapi_domain_provider_callbacks_t* callbacks, void* context,
                                      uint16_t firstId, dapi_domain_provider_t** provider);

/** Frees the provider; INVALIDSTATE while watchers remain. */
aud_error_t dapi_domain_provider_delete (dapi_domain_provider_t* provider);

/** Reads the current domain and tells the following watchers (see above). */
aud_error_t dapi_domain_provider_domain_changed (dapi_domain_provider_t* provider);

/** Reads the connection state and tells every watcher whose state differs. */
aud_error_t dapi_domain_provider_connection_changed (dapi_domain_provider_t* provider);

/** Sends a domain message for a watcher through the handle; NOTCONN when it cannot send. */
aud_error_t dapi_domain_provider_send (dapi_domain_provider_t* provider, uint16_t watcherId, const void* message);

/** The watcher with an id, for the dispatcher; null for none or one being freed. */
dapi_domain_watcher_t* dapi_domain_provider_find_watcher (dapi_domain_provider_t* provider, uint16_t id);

//==============================================================================
/** A watcher following the provider (which may be null), with callbacks
    disabled; null when memory or ids run out. */
dapi_domain_watcher_t* dapi_domain_watcher_new (dapi_domain_provider_t* provider, void* context,
                                                dapi_domain_watcher_callback_t callback,
                                                dapi_domain_message_handler_t messageHandler);

/** Frees the watcher, or marks it to be freed when a notification is under way. */
void dapi_domain_watcher_delete (dapi_domain_watcher_t* watcher);

void dapi_domain_watcher_enable_callbacks (dapi_domain_watcher_t* watcher, bool enabled);

/** Pins the watcher to the ad-hoc identity (any other: NOTSUPPORTED), or
    with null makes it follow the provider's domain again; the new identity
    is applied and told as a domain change would be. */
aud_error_t dapi_domain_watcher_pin (dapi_domain_watcher_t* watcher, const aud_id_t* identity);

/** Hands a domain message to the watcher's handler; NOTFOUND when it has no
    dispatcher entry. */
aud_error_t dapi_domain_watcher_deliver_message (dapi_domain_watcher_t* watcher, const void* message);

/** Sends a domain message (a dapi_domain_message_t) from the watcher through
    its provider; NOTCONN without a provider or when it cannot send. */
aud_error_t dapi_domain_watcher_send (dapi_domain_watcher_t* watcher, void* message);

const aud_id_t* dapi_domain_watcher_get_identity (const dapi_domain_watcher_t* watcher);
uint32_t dapi_domain_watcher_get_status (const dapi_domain_watcher_t* watcher);
uint32_t dapi_domain_watcher_get_connection_state (const dapi_domain_watcher_t* watcher);
uint16_t dapi_domain_watcher_get_id (const dapi_domain_watcher_t* watcher);

/** The provider's mode when the watcher was made; 3 without a provider. */
int dapi_domain_watcher_get_mode (const dapi_domain_watcher_t* watcher);

/** True between the "changing" and the "changed" events. */
bool dapi_domain_watcher_is_changing (const dapi_domain_watcher_t* watcher);

bool dapi_domain_watcher_is_following (const dapi_domain_watcher_t* watcher);
void* dapi_domain_watcher_get_context (const dapi_domain_watcher_t* watcher);
