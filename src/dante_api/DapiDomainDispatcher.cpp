/*
 * Turns received bytes into a decoded packet record and hands it to the watcher it names, and
 * stamps outgoing messages with their addressing before passing them to a send function. On the
 * way in, receive copies the payload into the lent buffer, decode fills a record that points into
 * it, and dispatch finds the watcher through the lookup. On the way out, a message must first go
 * through dapi_domain_message_init, which leaves room for the options that send writes. A new
 * dispatcher refuses work until its buffer, mode, lookup and sender have been set.
 */
#include "dante_api/DapiDomainDispatcher.h"

#include "dante_api/AudErrors.h"

#include <cstring>
#include <new>

namespace
{
    // The manager addresses packets to this connection by its own identifier,
    // which the client need not know; any watcher id may be named.
    constexpr uint32_t anyIdentifier = 0;
    constexpr uint16_t anyWatcher = 0;

    // Room for two options, the destination (64) and the source (65), which
    // dapi_domain_dispatcher_send fills in later.
    constexpr size_t addressingBytes = 2 * DMSG_OPTION_SIZE;
}

//==============================================================================
aud_error_t dapi_domain_packet_decode (dapi_domain_packet_t* record, const void* data, size_t length)
{
    if (record == nullptr || data == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    *record = {};

    if (const auto error = dmsg_packet_open (&record->packet, data, length))
        return error;

    // The manager's identifier is not compared with a known one here; the watcher id found is
    // stored in the record for the dispatch.
    if (const auto error = dmsg_check_addressing (&record->packet, anyIdentifier, anyWatcher, anyWatcher,
                                                  &record->watcherId))
        return error;

    if (const auto error = dmsg_options_read (&record->packet, &record->options))
        return error;

    // Set last, so after a failed decode data is still null and length 0, even though packet or
    // options may already be filled.
    record->data = static_cast<const uint8_t*> (data);
    record->length = length;
    return AUD_SUCCESS;
}

aud_error_t dapi_domain_message_init (dapi_domain_message_t* message, uint8_t* buffer, size_t capacity,
                                      const dmsg_address_t* destination)
{
    if (message == nullptr || destination == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    *message = {};
    // The destination is copied, so the caller's address need not outlive this call. It is written
    // into the packet only when the message is sent.
    message->destination = *destination;
    return dmsg_packet_init_options (&message->packet, buffer, capacity, addressingBytes);
}

//==============================================================================
aud_error_t dapi_domain_dispatcher_new (dapi_domain_dispatcher_t** dispatcher)
{
    if (dispatcher == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    *dispatcher = new (std::nothrow) dapi_domain_dispatcher_t {};
    return *dispatcher != nullptr ? AUD_SUCCESS : AUD_ERR_NOMEMORY;
}

// Frees the dispatcher alone; the buffer and both contexts stay with their owners. Null is
// allowed.
void dapi_domain_dispatcher_delete (dapi_domain_dispatcher_t* dispatcher)
{
    delete dispatcher;
}

aud_error_t dapi_domain_dispatcher_set_buffer (dapi_domain_dispatcher_t* dispatcher, uint8_t* buffer, size_t size)
{
    // A null buffer with size 0 is accepted and takes the buffer away, after which receive answers
    // NOTINITIALISED.
    if (dispatcher == nullptr || (buffer == nullptr && size > 0))
        return AUD_ERR_INVALIDPARAMETER;

    dispatcher->buffer = buffer;
    dispatcher->bufferSize = buffer != nullptr ? size : 0;
    return AUD_SUCCESS;
}

aud_error_t dapi_domain_dispatcher_set_mode (dapi_domain_dispatcher_t* dispatcher, uint32_t mode)
{
    if (dispatcher == nullptr || mode > DAPI_DOMAIN_DISPATCH_WATCHERS)
        return AUD_ERR_INVALIDPARAMETER;

    dispatcher->mode = mode;
    return AUD_SUCCESS;
}

aud_error_t dapi_domain_dispatcher_set_lookup (dapi_domain_dispatcher_t* dispatcher, dapi_domain_lookup_t lookup,
                                               void* context)
{
    if (dispatcher == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // A null lookup is accepted and makes dispatch answer INVALIDSTATE. The context is handed back
    // unchanged with each call.
    dispatcher->lookup = lookup;
    dispatcher->lookupContext = context;
    return AUD_SUCCESS;
}

aud_error_t dapi_domain_dispatcher_set_send (dapi_domain_dispatcher_t* dispatcher, dapi_domain_packet_send_t send,
                                             void* context)
{
    if (dispatcher == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // A null sender is accepted and makes send answer NOTSUPPORTED.
    dispatcher->send = send;
    dispatcher->sendContext = context;
    return AUD_SUCCESS;
}

//==============================================================================
aud_error_t dapi_domain_dispatcher_dispatch (dapi_domain_dispatcher_t* dispatcher, const dapi_domain_packet_t* record)
{
    if (dispatcher == nullptr || record == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (dispatcher->mode != DAPI_DOMAIN_DISPATCH_WATCHERS || dispatcher->lookup == nullptr)
        return AUD_ERR_INVALIDSTATE;

    auto* watcher = dispatcher->lookup (dispatcher->lookupContext, record->watcherId);

    if (watcher == nullptr)
        return AUD_ERR_NOTFOUND;

    return dapi_domain_watcher_deliver_message (watcher, record);
}

aud_error_t dapi_domain_dispatcher_receive (dapi_domain_dispatcher_t* dispatcher, const uint8_t* payload,
                                            size_t length)
{
    if (dispatcher == nullptr || (payload == nullptr && length > 0))
        return AUD_ERR_INVALIDPARAMETER;

    if (dispatcher->buffer == nullptr)
        return AUD_ERR_NOTINITIALISED;

    // Tested before anything is copied, so a payload that is too large leaves the buffer's
    // contents as they were.
    if (length > dispatcher->bufferSize)
        return AUD_ERR_MSGSIZE;

    // memmove allows the payload to lie in the dispatcher's own buffer already. An empty payload
    // may come with a null pointer, which must not be passed to memmove even for zero bytes.
    if (length > 0)
        std::memmove (dispatcher->buffer, payload, length);

    // The record lives for this call only and points into the shared buffer, which the next
    // receive overwrites. A handler that wants to keep packet bytes must copy them.
    dapi_domain_packet_t record;

    if (const auto error = dapi_domain_packet_decode (&record, dispatcher->buffer, length))
        return error;

    return dapi_domain_dispatcher_dispatch (dispatcher, &record);
}

aud_error_t dapi_domain_dispatcher_send (dapi_domain_dispatcher_t* dispatcher, uint16_t watcherId,
                                         dapi_domain_message_t* message)
{
    if (dispatcher == nullptr || message == nullptr || message->packet.buffer == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (dispatcher->send == nullptr)
        return AUD_ERR_NOTSUPPORTED;

    const dmsg_address_t source { 0, watcherId };

    // Must come before the send, because it completes the packet whose buffer and used size are
    // passed on below.
    if (const auto error = dmsg_options_write (&message->packet, &message->destination, &source))
        return error;

    return dispatcher->send (dispatcher->sendContext, message->packet.buffer, message->packet.used);
}
