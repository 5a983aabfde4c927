/*
 * Builds the API handle and joins its parts through callbacks that carry the handle as context.
 * Incoming packets go from the domain handler to the dispatcher, which looks up the watcher
 * through the provider; outgoing messages go from a watcher through the provider and the
 * dispatcher back to the handler. When the domain or mode changes, the handler only signals it,
 * and the provider reads the new values through the callbacks defined last here. Construction
 * stores each part in the handle as soon as it exists, so one delete function serves both finished
 * and half-built handles.
 */
#include "dante_api/DapiHandle.h"

#include "dante_api/AudErrors.h"
#include "dante_api/AudLog.h"

#include <algorithm>
#include <new>

namespace
{
    constexpr int managedAndAdHoc = 2;
    constexpr uint32_t statusWithoutHandler = 3;
    constexpr uint32_t managerConnected = 2;
    constexpr uint32_t managerNotConnected = 1;

    // The context must not be null: the functions above build's registration are given the handle
    // itself, and the public callbacks test theirs first.
    dapi_t& handleOf (void* context)
    {
        return *static_cast<dapi_t*> (context);
    }

    //==============================================================================
    // What the domain handler tells the handle.

    void onDomainMessage (void* context, const uint8_t* payload, size_t length)
    {
        auto& handle = handleOf (context);
        const auto error = dapi_domain_dispatcher_receive (handle.dispatcher, payload, length);

        // The callback returns nothing, so the error ends here: the packet is logged and dropped.
        if (error != AUD_SUCCESS)
        {
            aud_errbuf_t text;
            aud_log (handle.env->log, AUD_LOG_WARNING, "%s: Dropped a domain packet of %u bytes: %s\n",
                     "dapi_domain_message_callback", (unsigned int) length, aud_error_text (error, text));
        }
    }

    void onDomainChanged (void* context)
    {
        dapi_domain_provider_domain_changed (handleOf (context).provider);
    }

    void onModeChanged (void* context)
    {
        auto* provider = handleOf (context).provider;
        // The connection goes first, so that a watcher handling the domain events that follow
        // already holds the new connection state.
        dapi_domain_provider_connection_changed (provider);
        dapi_domain_provider_domain_changed (provider);
    }

    //==============================================================================
    // What the dispatcher asks of the handle.

    dapi_domain_watcher_t* findWatcher (void* context, uint16_t watcherId)
    {
        return dapi_domain_provider_find_watcher (handleOf (context).provider, watcherId);
    }

    aud_error_t sendPacket (void* context, const uint8_t* data, size_t length)
    {
        auto* handler = handleOf (context).domainHandler;

        if (handler == nullptr)
            return AUD_ERR_NOTSUPPORTED;

        return dapi_domain_handler_send (handler, data, length);
    }

    //==============================================================================
    aud_error_t makeDispatcher (dapi_t& handle)
    {
        handle.packetBuffer = new (std::nothrow) uint8_t[DAPI_PACKET_BUFFER_SIZE];

        // Any failure of the dispatcher is reported as lack of memory. The buffer is already in
        // the handle by then, so dapi_delete frees it.
        if (handle.packetBuffer == nullptr || dapi_domain_dispatcher_new (&handle.dispatcher) != AUD_SUCCESS)
            return AUD_ERR_NOMEMORY;

        auto* dispatcher = handle.dispatcher;
        // The dispatcher works in a buffer that the handle owns, so the buffer has to outlive it.
        dapi_domain_dispatcher_set_buffer (dispatcher, handle.packetBuffer, DAPI_PACKET_BUFFER_SIZE);
        dapi_domain_dispatcher_set_mode (dispatcher, DAPI_DOMAIN_DISPATCH_WATCHERS);
        dapi_domain_dispatcher_set_lookup (dispatcher, &findWatcher, &handle);
        dapi_domain_dispatcher_set_send (dispatcher, &sendPacket, &handle);
        return AUD_SUCCESS;
    }

    // Returns at the first failing step without undoing anything; fields not reached stay null,
    // and dapi_new_with_trust cleans up.
    aud_error_t build (dapi_t& handle, const tls_tcp_client_trust_t* domainTrust)
    {
        if (const auto error = aud_env_acquire_shared (&handle.sharedEnv))
            return error;

        if (const auto error = aud_env_new (AUD_ENV_CREATE_LOG | AUD_ENV_CREATE_LOOP, &handle.env))
            return error;

        // Filled by position, so the order has to match the struct's members. The provider copies
        // the table, so a local is enough.
        const dapi_domain_provider_callbacks_t providerCallbacks {
            &dapi_mode_callback, &dapi_current_domain_callback, &dapi_connection_state_callback,
            &dapi_dispatcher_callback, &dapi_domain_send_callback
        };

        if (const auto error = dapi_domain_provider_new (&providerCallbacks, &handle, DAPI_FIRST_WATCHER_ID,
                                                         &handle.provider))
            return error;

        if (const auto error = dapi_runtime_new (handle.env, &handle.runtime))
            return error;

        const dapi_domain_handler_callbacks_t handlerCallbacks { &onDomainMessage, &onDomainChanged, &onModeChanged };

        if (const auto error = dapi_domain_handler_new (handle.env, &handle, &handlerCallbacks, domainTrust,
                                                        &handle.domainHandler))
            return error;

        // Until this step dapi_dispatcher_callback gives null, and a watcher made then would stay
        // without a dispatcher entry for good. Watchers that need messages have to be made after
        // it.
        return makeDispatcher (handle);
    }
}

//==============================================================================
aud_error_t dapi_new (dapi_t** handle)
{
    return dapi_new_with_trust (nullptr, handle);
}

aud_error_t dapi_new_with_trust (const tls_tcp_client_trust_t* domainTrust, dapi_t** handle)
{
    if (handle == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    *handle = nullptr;
    // Zeroed, so that dapi_delete can tell which parts were built.
    auto* made = new (std::nothrow) dapi_t {};

    if (made == nullptr)
        return AUD_ERR_NOMEMORY;

    if (const auto error = build (*made, domainTrust))
    {
        dapi_delete (made);
        return error;
    }

    *handle = made;
    return AUD_SUCCESS;
}

void dapi_delete (dapi_t* handle)
{
    if (handle == nullptr)
        return;

    // Goes first, as it holds pointers to the packet buffer and to the handle.
    dapi_domain_dispatcher_delete (handle->dispatcher);
    delete[] handle->packetBuffer;
    dapi_domain_handler_delete (handle->domainHandler);

    // The runtime and the domain handler were made on the environment, so both go before it.
    if (handle->runtime != nullptr)
        dapi_runtime_delete (handle->runtime);

    // The provider refuses while watchers remain, because they point to it, and is then left
    // allocated. Delete all watchers first: its callbacks take this handle as context, and the
    // handle is gone after this call. The log can be used here, since a provider is only made once
    // env exists.
    if (handle->provider != nullptr && dapi_domain_provider_delete (handle->provider) != AUD_SUCCESS)
        aud_log (handle->env->log, AUD_LOG_ERROR, "%s: Domain watchers remain; the provider is left\n", "dapi_delete");

    if (handle->env != nullptr)
        aud_env_delete (handle->env);

    // The shared reference was taken first in build and is given back last.
    aud_env_release (handle->sharedEnv);
    delete handle;
}

// The pointer is lent: the handle keeps ownership, and it ends with dapi_delete.
dapi_runtime_t* dapi_get_runtime (const dapi_t* handle)
{
    return handle != nullptr ? handle->runtime : nullptr;
}

dapi_domain_handler_t* dapi_get_domain_handler (const dapi_t* handle)
{
    return handle != nullptr ? handle->domainHandler : nullptr;
}

dapi_domain_provider_t* dapi_get_core (const dapi_t* handle)
{
    return handle != nullptr ? handle->provider : nullptr;
}

aud_env_t* dapi_get_env (const dapi_t* handle)
{
    return handle != nullptr ? handle->env : nullptr;
}

//==============================================================================
int dapi_mode_callback (void*)
{
    // The same for each handle, so a watcher records 2 whether or not a manager is connected.
    return managedAndAdHoc;
}

void dapi_current_domain_callback (void* context, aud_id_t* identity, uint32_t* status)
{
    if (identity == nullptr || status == nullptr)
        return;

    const auto* handler = context != nullptr ? handleOf (context).domainHandler : nullptr;

    if (handler == nullptr)
    {
        *identity = aud_id_adhoc();
        *status = statusWithoutHandler;
        return;
    }

    const auto current = dapi_domain_handler_get_current_domain (handler);
    // DMSG_ID_SIZE must not exceed the 16 bytes of aud_id_t, or this copy would write past the
    // identity.
    std::copy (current.id, current.id + DMSG_ID_SIZE, identity->bytes);
    *status = current.value;
}

uint32_t dapi_connection_state_callback (void* context)
{
    const auto* handler = context != nullptr ? handleOf (context).domainHandler : nullptr;
    // All states but the connected one become 1, so a move between two of them changes nothing for
    // the watchers and sends no connection event.
    return dapi_domain_handler_get_state (handler) == DAPI_DOMAIN_PUBLIC_CONNECTED ? managerConnected
                                                                                   : managerNotConnected;
}

// Watchers only test this for null when they are made, which is why an untyped pointer will do.
void* dapi_dispatcher_callback (void* context)
{
    return context != nullptr ? handleOf (context).dispatcher : nullptr;
}

aud_error_t dapi_domain_send_callback (void* context, uint16_t watcherId, const void* message)
{
    auto* handle = static_cast<dapi_t*> (context);

    if (handle == nullptr || handle->domainHandler == nullptr)
        return AUD_ERR_NOTCONN;

    // The watcher hands its message over: its addressing is written into it.
    auto* sent = static_cast<dapi_domain_message_t*> (const_cast<void*> (message));
    // The message has to be writable despite the const in the signature; dapi_domain_watcher_send
    // asks for a non-const one for this path.
    return dapi_domain_dispatcher_send (handle->dispatcher, watcherId, sent);
}
