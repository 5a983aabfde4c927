/*
 * Connects DNS-SD operations to the event loop and keeps their completion callbacks. The loop
 * calls dt_dnssd_socket_ready, which lets the adapter process the operation. A handler with its
 * own socket holds one callback pair, while shared handlers put theirs into the first table of
 * their common context, where entries are matched by pair or by handler address. Stopping a
 * handler clears its callbacks, takes its socket out of the loop and releases its operation, in
 * that order, because each step still needs what the next one drops.
 */
#include "dante_api/DtDnssdHandler.h"

#include "dante_api/AudErrors.h"
#include "dante_api/AudTrace.h"

#include <cstring>
#include <initializer_list>
#include <new>

namespace
{
    // On a miss, last is left at the tail chunk, where addEntry goes on; for an empty table it
    // keeps the caller's null.
    dt_dnssd_callback_entry_t* findEntry (dt_dnssd_callback_table_t& table, dt_dnssd_callback_t callback, void* context,
                                          dt_dnssd_callback_chunk_t** last = nullptr)
    {
        for (auto* chunk = table.head; chunk != nullptr; chunk = chunk->next)
        {
            if (last != nullptr)
                *last = chunk;

            // The second bound keeps the walk inside the chunk whatever count says.
            for (uint32_t i = 0; i < chunk->count && i < DT_DNSSD_CALLBACKS_PER_CHUNK; ++i)
                if (chunk->entries[i].callback == callback && chunk->entries[i].context == context)
                    return &chunk->entries[i];
        }

        return nullptr;
    }

    aud_error_t addEntry (dt_dnssd_callback_table_t& table, const dt_dnssd_callback_entry_t& entry)
    {
        dt_dnssd_callback_chunk_t* last = nullptr;

        // A pair already held is a success and is not stored twice; the handler takes no part in
        // the comparison.
        if (findEntry (table, entry.callback, entry.context, &last) != nullptr)
            return AUD_SUCCESS;

        // Just the tail chunk is filled, so slots cleared earlier are not used again. The 33rd
        // entry finds count at 32 and starts a new chunk at index 0.
        if (last != nullptr && last->count < DT_DNSSD_CALLBACKS_PER_CHUNK)
        {
            last->entries[last->count++] = entry;
            return AUD_SUCCESS;
        }

        auto* chunk = new (std::nothrow) dt_dnssd_callback_chunk_t {};

        if (chunk == nullptr)
            return DT_DNSSD_ERR_NO_CHUNK;

        chunk->entries[0] = entry;
        chunk->count = 1;

        if (last != nullptr)
            last->next = chunk;
        else
            table.head = chunk;

        return AUD_SUCCESS;
    }

    void freeChunks (dt_dnssd_callback_table_t& table)
    {
        while (auto* chunk = table.head)
        {
            // The head moves on before the delete, so the table ends up empty and a second call
            // does nothing.
            table.head = chunk->next;
            delete chunk;
        }
    }
}

//==============================================================================
dante_api::DnsSdError dt_dnssd_process_result (dante_api::DnsSdOperation* operation)
{
    if (operation == nullptr)
        return dante_api::dnssdBadParam;

    return dante_api::getDnsSdAdapter().processResult (operation);
}

void dt_dnssd_socket_ready (int cause, aud_socket_t, int, void* operation)
{
    // Any other cause leaves the operation unprocessed; the socket and interest are not needed, as
    // the operation is the registered context.
    if (cause == 0)
        dt_dnssd_process_result (static_cast<dante_api::DnsSdOperation*> (operation));
}

aud_error_t dt_dnssd_remove_handler (dt_dnssd_handler_t* handler)
{
    if (handler == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (handler->context == nullptr || handler->context->loop == nullptr)
        return AUD_ERR_INVALIDSTATE;

    // The socket belongs to the parent connection; taking it out would also cut off the other
    // operations that share it.
    if (handler->shared != 0)
        return AUD_SUCCESS;

    const auto socket = dante_api::getDnsSdAdapter().getSocket (handler->operation);
    const auto result = aud_event_loop_set_socket (handler->context->loop, socket, AUD_INTEREST_READ, nullptr,
                                                   nullptr, AUD_SOCKET_MODIFY_ONLY);

    if (result != AUD_SUCCESS)
    {
        aud_errbuf_t text;
        aud_trace (AUD_TRACE_ERROR, "%s(%p): Failed to delete event for socket %d: %s (%d)",
                   "dt_dnssd_remove_handler", (void*) handler, (int) socket, aud_error_text (result, text), (int) result);
    }

    return result;
}

aud_error_t dt_dnssd_handler_stop (dt_dnssd_handler_t* handler)
{
    if (handler == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // Must come before the context is dropped below: table entries refer to the handler by address
    // and would otherwise outlive it.
    if (handler->shared != 0)
    {
        if (handler->context != nullptr)
        {
            clear_nodes_for_service (&handler->context->first, handler);
            clear_nodes_for_service (&handler->context->second, handler);
        }
    }
    else
    {
        handler->callback = nullptr;
        handler->callbackContext = nullptr;
    }

    // The socket is asked from the operation, so this has to precede its release. A failure does
    // not stop the cleanup; it is just returned at the end.
    const auto result = dt_dnssd_remove_handler (handler);

    if (handler->context != nullptr)
    {
        if (handler->operation != nullptr)
            dante_api::getDnsSdAdapter().release (handler->operation);

        handler->operation = nullptr;
        handler->context = nullptr;
    }

    // A second stop finds no context and returns INVALIDSTATE without releasing anything again.
    std::memset (handler, 0, sizeof (*handler));
    return result;
}

aud_error_t dt_dnssd_handler_add_callback (dt_dnssd_handler_t* handler, dt_dnssd_callback_t callback, void* context)
{
    if (handler == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (handler->shared == 0)
    {
        // There is room for one pair, so a later call replaces the earlier one.
        handler->callback = callback;
        handler->callbackContext = context;
        return AUD_SUCCESS;
    }

    if (handler->context == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    return addEntry (handler->context->first, { callback, context, handler });
}

aud_error_t dt_dnssd_handler_remove_callback (dt_dnssd_handler_t* handler, dt_dnssd_callback_t callback, void* context)
{
    if (handler == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (handler->shared == 0)
    {
        // The arguments are not compared here: whichever pair is held goes.
        handler->callback = nullptr;
        handler->callbackContext = nullptr;
        return AUD_SUCCESS;
    }

    if (handler->context == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // Handled before the search, because cleared slots hold null for both and would match as a
    // pair.
    if (callback == nullptr && context == nullptr)
    {
        clear_nodes_for_service (&handler->context->first, handler);
        clear_nodes_for_service (&handler->context->second, handler);
        return AUD_SUCCESS;
    }

    // The first table is searched before the second, and one match ends the call.
    for (auto* table : { &handler->context->first, &handler->context->second })
    {
        if (auto* entry = findEntry (*table, callback, context))
        {
            *entry = {};
            return AUD_SUCCESS;
        }
    }

    return DT_DNSSD_ERR_NO_CALLBACK;
}

void dt_dnssd_stop_processing (dt_dnssd_processing_t* processing)
{
    if (processing == nullptr)
    {
        aud_trace (AUD_TRACE_WARNING, "%s: null handle", "dt_dnssd_stop_processing");
        return;
    }

    // Frees just the record; the context it points to stays.
    delete processing;
}

//==============================================================================
void clear_nodes_for_service (dt_dnssd_callback_table_t* table, dt_dnssd_handler_t* handler)
{
    if (table == nullptr || handler == nullptr)
        return;

    for (auto* chunk = table->head; chunk != nullptr; chunk = chunk->next)
    {
        for (uint32_t i = 0; i < chunk->count && i < DT_DNSSD_CALLBACKS_PER_CHUNK; ++i)
        {
            auto& entry = chunk->entries[i];

            if (entry.handler == handler)
            {
                aud_trace (AUD_TRACE_DEBUG, "%s: %p at index %u, context %p", "clear_nodes_for_service",
                           (void*) handler, (unsigned int) i, entry.context);
                // The slot is emptied in place and count is unchanged, so the other entries keep
                // their indexes.
                entry = {};
            }
        }
    }
}

void dt_dnssd_context_free_callbacks (dt_dnssd_context_t* context)
{
    if (context == nullptr)
        return;

    // The context itself is not freed and can take new entries afterwards.
    freeChunks (context->first);
    freeChunks (context->second);
}
