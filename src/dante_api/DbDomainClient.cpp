/*
 * Builds and reads the messages of domain device subscriptions and keeps the list that ties each
 * answer to its callbacks. Outgoing messages are assembled in the client's one buffer, so a
 * message must be sent before the next is begun. Incoming ones enter through
 * db_domain_client_handle_message, which reads the header and matches updates by subscription id
 * and refusals by the sequence number of the subscribe request. Callbacks may change the list, so
 * the code works on copies of entries and searches again after an update callback.
 */
#include "dante_api/DbDomainClient.h"

#include "dante_api/AudBytes.h"
#include "dante_api/AudErrors.h"
#include "dante_api/AudLog.h"
#include "dante_api/DapiDomainWatchers.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace
{
    // 16 identity bytes, 4 of subscription id, 2 of flags and 2 of record offset make 24.
    constexpr size_t updateSize = 24;
    constexpr size_t statusSize = 4;            // sequence number and status
    constexpr uint16_t updateFinal = 1;
    constexpr uint16_t updateHasRecord = 2;

    const dmsg_address_t manager { 0, 0 };

    aud_log_t* logOf (const db_domain_client_t* client)
    {
        return client->env != nullptr ? client->env->log : nullptr;
    }

    /** Starts a message of the kind in the client's buffer: its value block and a body of bodySize bytes. */
    aud_error_t beginMessage (db_domain_client_t* client, dapi_domain_message_t& message, dmsg_block_writer_t& block,
                              const dmsg_address_t& destination, uint8_t kind, uint16_t opcode, uint16_t sequence)
    {
        if (const auto error = dapi_domain_message_init (&message, client->buffer, sizeof (client->buffer), &destination))
            return error;

        return dmsg_add_value_block (&message.packet, &block, opcode, sequence, kind);
    }

    aud_error_t sendUnsubscribe (db_domain_client_t* client, uint32_t id)
    {
        dapi_domain_message_t message;
        dmsg_block_writer_t block;

        if (const auto error = beginMessage (client, message, block, manager, DB_DOMAIN_KIND_REQUEST,
                                             DB_DOMAIN_OPCODE_UNSUBSCRIBE, db_domain_client_next_sequence (client)))
            return error;

        if (const auto error = dmsg_block_put_u32 (&block, id))
            return error;

        return dapi_domain_watcher_send (client->watcher, &message);
    }

    aud_error_t sendReply (db_domain_client_t* client, const dapi_domain_packet_t* request, uint16_t opcode,
                           uint16_t sequence, uint16_t status)
    {
        dapi_domain_message_t message;
        dmsg_block_writer_t block;
        const auto destination = request->options.hasSecond ? request->options.second : manager;

        if (const auto error = beginMessage (client, message, block, destination, DB_DOMAIN_KIND_RESPONSE, opcode, sequence))
            return error;

        if (const auto error = dmsg_block_set_record (&block, statusSize))
            return error;

        // The sequence number stands in the body as well as in the value block; sequence 7 with
        // status 5 gives the bytes 00 07 00 05.
        auto* body = dmsg_block_record (&block);
        aud_write_be16 (body, sequence);
        aud_write_be16 (body + 2, status);
        return dapi_domain_watcher_send (client->watcher, &message);
    }

    std::vector<db_domain_subscription_t>::iterator findById (db_domain_client_t* client, uint32_t id)
    {
        return std::find_if (client->subscriptions.begin(), client->subscriptions.end(),
                             [id] (const db_domain_subscription_t& s) { return s.id == id; });
    }

    /** Hands an update to its subscription, closing it after a final one. */
    aud_error_t applyUpdate (db_domain_client_t* client, const db_domain_update_t& update)
    {
        const auto at = findById (client, update.subscriptionId);

        if (at == client->subscriptions.end())
            return AUD_ERR_NOTFOUND;

        // A copy, because the callback may cancel or subscribe and so move or erase the entry that
        // the iterator refers to.
        const auto subscription = *at;
        aud_error_t result = AUD_SUCCESS;

        if (subscription.updated != nullptr)
            result = subscription.updated (subscription.context, subscription.id, &update);

        if (update.final)
        {
            // The callback may have cancelled it meanwhile.
            const auto still = findById (client, subscription.id);

            if (still != client->subscriptions.end())
            {
                // Erased before the closed callback runs, so a cancel of the same id from inside
                // it finds nothing and cannot close it twice.
                client->subscriptions.erase (still);

                if (subscription.closed != nullptr)
                    subscription.closed (subscription.context, subscription.id, DB_DOMAIN_CLOSED_FINAL);
            }
        }

        return result;
    }

    // Applies the update before replying, since the reply's status carries the outcome. An update
    // that fails to parse and one for an unknown id both answer 5; an error from the callback
    // answers 1 unless it is AUD_ERR_NOTFOUND. A failed reply is only logged, and the caller gets
    // the result of the update itself.
    aud_error_t handleUpdateRequest (db_domain_client_t* client, const dapi_domain_packet_t* message,
                                     const dmsg_block_t& block, uint16_t sequence)
    {
        db_domain_update_t update;
        aud_error_t result = db_domain_parse_device_update (&block, 0, &update);
        uint16_t status = DB_DOMAIN_STATUS_INVALID;

        if (result == AUD_SUCCESS)
        {
            result = applyUpdate (client, update);
            status = result == AUD_SUCCESS ? DB_DOMAIN_STATUS_OK
                   : result == AUD_ERR_NOTFOUND ? DB_DOMAIN_STATUS_INVALID
                                                : DB_DOMAIN_STATUS_FAILED;
        }

        if (const auto error = sendReply (client, message, DB_DOMAIN_OPCODE_DEVICE_UPDATE, sequence, status))
            aud_log (logOf (client), AUD_LOG_WARNING, "db_domain_client: Error replying to update %u: %d\n",
                     (unsigned int) sequence, (int) error);

        return result;
    }

    // On status 0 an update follows at byte 4 and is matched by its subscription id, so at least 4
    // + 24 = 28 bytes are needed. A refusal is complete with the first 4 bytes and is matched by
    // sequence number, because no subscription id is read from it.
    aud_error_t handleSubscribeResponse (db_domain_client_t* client, const dmsg_block_t& block)
    {
        if (block.record == nullptr || block.recordLength < statusSize)
            return AUD_ERR_INVALIDDATA;

        const uint16_t sequence = aud_read_be16 (block.record);
        const uint16_t status = aud_read_be16 (block.record + 2);

        if (status == DB_DOMAIN_STATUS_OK)
        {
            db_domain_update_t update;

            if (const auto error = db_domain_parse_device_update (&block, statusSize, &update))
                return error;

            return applyUpdate (client, update);
        }

        const auto at = std::find_if (client->subscriptions.begin(), client->subscriptions.end(),
                                      [sequence] (const db_domain_subscription_t& s) { return s.sequence == sequence; });

        if (at == client->subscriptions.end())
            return AUD_ERR_NOTFOUND;

        const auto refused = *at;
        client->subscriptions.erase (at);
        aud_log (logOf (client), AUD_LOG_WARNING, "db_domain_client: subscription 0x%08x refused with status %u\n",
                 (unsigned int) refused.id, (unsigned int) status);

        if (refused.closed != nullptr)
            refused.closed (refused.context, refused.id, DB_DOMAIN_CLOSED_REFUSED);

        return AUD_SUCCESS;
    }
}

//==============================================================================
aud_error_t db_domain_read_header (const dmsg_packet_t* packet, uint8_t* kind, uint16_t* opcode,
                                   uint16_t* sequence, dmsg_block_t* block)
{
    if (packet == nullptr || kind == nullptr || opcode == nullptr || sequence == nullptr || block == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (const auto error = dmsg_first_block (packet, block))
        return error;

    if (block->argumentLength < 4)
        return AUD_ERR_INVALIDDATA;

    *kind = (uint8_t) (packet->flags & DMSG_KIND_MASK);
    *opcode = block->type;
    *sequence = aud_read_be16 (block->arguments);
    return AUD_SUCCESS;
}

// Clears the update before reading, so hasDevice stays false when the record is absent or
// malformed. An update without a device record is still a success; callers tell the two apart by
// hasDevice.
aud_error_t db_domain_parse_device_update (const dmsg_block_t* block, size_t at, db_domain_update_t* update)
{
    if (block == nullptr || update == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    *update = {};

    // The comparison with at comes first, because the subtraction would otherwise wrap round to a
    // huge size. With at 4, a record of 27 bytes leaves 23 and is rejected.
    if (block->record == nullptr || block->recordLength < at || block->recordLength - at < updateSize)
        return AUD_ERR_INVALIDDATA;

    const auto* body = block->record + at;
    std::memcpy (update->identity, body, DMSG_ID_SIZE);
    update->subscriptionId = aud_read_be32 (body + 16);
    const uint16_t flags = aud_read_be16 (body + 20);
    const uint16_t recordOffset = aud_read_be16 (body + 22);
    update->final = (flags & updateFinal) != 0;

    // Both the flag bit and a non-zero offset are needed. Flags of 3 with offset 40 mean a final
    // update with a record, flags of 1 a final one without.
    if ((flags & updateHasRecord) == 0 || recordOffset == 0)
        return AUD_SUCCESS;

    // The device record lies in the same block, read as if it were its fixed record.
    if (dmsg_item (block, recordOffset, updateSize) == nullptr)
        return AUD_ERR_INVALIDDATA;

    dmsg_block_t view = *block;
    // The offset counts from the start of the block's data, not from the update body. The view
    // keeps the block's data and length and replaces only the record: a block of 100 bytes with
    // offset 40 gives a record of 60 bytes.
    view.record = block->data + recordOffset;
    view.recordLength = (uint16_t) (block->length - recordOffset);

    dmsg_device_record_t record;

    if (const auto error = dmsg_read_device_record (&view, &record))
        return error;

    auto& device = update->device;
    device.name = record.name;
    device.presence = record.value;
    device.hostTarget = (record.details.flags & DMSG_DETAIL_TEXT) != 0 ? record.details.text : nullptr;
    device.hasAddress = (record.details.flags & DMSG_DETAIL_FIRST_BYTES) != 0;

    if (device.hasAddress)
        std::memcpy (device.address, record.details.firstBytes, sizeof (device.address));

    device.kinds = record.services & (DB_DOMAIN_KIND_MEDIA | DB_DOMAIN_KIND_CONMON | DB_DOMAIN_KIND_VIA);
    device.mediaTxt = record.arc.txt;
    device.mediaTxtLength = record.arc.txt != nullptr ? record.arc.txtLength : 0;
    device.conmonTxt = record.cmc.txt;
    device.conmonTxtLength = record.cmc.txt != nullptr ? record.cmc.txtLength : 0;
    device.viaTxt = record.via.txt;
    device.viaTxtLength = record.via.txt != nullptr ? record.via.txtLength : 0;
    device.viaPort = record.via.port;
    update->hasDevice = true;
    return AUD_SUCCESS;
}

//==============================================================================
aud_error_t db_domain_client_new (aud_env_t* env, dapi_domain_watcher_t* watcher, db_domain_client_t** client)
{
    if (client == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    *client = new (std::nothrow) db_domain_client_t {};

    if (*client == nullptr)
        return AUD_ERR_NOMEMORY;

    (*client)->env = env;
    (*client)->watcher = watcher;
    // The client starts zeroed, so its first sequence number and first subscription count are both
    // 1. The watcher is borrowed and still used by db_domain_client_delete, so it must outlive the
    // client.
    return AUD_SUCCESS;
}

// Does not call the closed callbacks, so subscribers hear nothing of these endings. A failed send
// is ignored and the client is freed all the same.
void db_domain_client_delete (db_domain_client_t* client)
{
    if (client == nullptr)
        return;

    for (const auto& subscription : client->subscriptions)
        sendUnsubscribe (client, subscription.id);

    delete client;
}

// Subscribe and unsubscribe requests draw on this one counter. After 65535 the increment wraps to
// 0, which is replaced by 1; a result of 0 means there was no client.
uint16_t db_domain_client_next_sequence (db_domain_client_t* client)
{
    if (client == nullptr)
        return 0;

    if (++client->sequence == 0)
        client->sequence = 1;

    return client->sequence;
}

// The order matters: the request is built first, so that a failure there leaves no subscription
// behind. The entry is stored next and the message sent last, so that an answer can find the entry
// by sequence number or id.
aud_error_t db_domain_client_subscribe (db_domain_client_t* client, void* context, const db_domain_filter_t* filter,
                                        db_domain_updated_t updated, db_domain_closed_t closed, uint32_t* id)
{
    if (client == nullptr || filter == nullptr || id == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    dmsg_device_query_t query {};
    std::memcpy (query.id, filter->identity, DMSG_ID_SIZE);
    query.value = filter->value;
    query.kind = filter->flags & 3;
    query.flags = filter->presence & (DB_DOMAIN_FILTER_SUBTYPE | DB_DOMAIN_FILTER_NAME | DB_DOMAIN_FILTER_VALUE);
    query.name = filter->name;
    std::memcpy (query.data, filter->subtype, sizeof (query.data));
    query.number = filter->number;

    dapi_domain_message_t message;
    dmsg_block_writer_t block;
    const uint16_t sequence = db_domain_client_next_sequence (client);

    if (const auto error = beginMessage (client, message, block, manager, DB_DOMAIN_KIND_REQUEST,
                                         DB_DOMAIN_OPCODE_SUBSCRIBE, sequence))
        return error;

    if (const auto error = dmsg_block_put_device_query (&block, &query))
        return error;

    if (++client->subscriptionCount == 0)
        client->subscriptionCount = 1;

    const uint32_t watcherId = dapi_domain_watcher_get_id (client->watcher);
    // Watcher id 3 and count 1 give the id 0x00030001. The sequence number is kept so that a
    // refusal can be matched later.
    db_domain_subscription_t subscription { (watcherId << 16) | client->subscriptionCount, context, updated, closed, sequence };

    try
    {
        client->subscriptions.push_back (subscription);
    }
    catch (const std::bad_alloc&)
    {
        return AUD_ERR_NOMEMORY;
    }

    *id = subscription.id;
    return dapi_domain_watcher_send (client->watcher, &message);
}

aud_error_t db_domain_client_cancel (db_domain_client_t* client, uint32_t id)
{
    if (client == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    const auto at = findById (client, id);

    if (at == client->subscriptions.end())
        return AUD_ERR_NOTFOUND;

    // The entry is copied and erased before the send and the callback, so the callback already
    // sees the subscription gone. A failed unsubscribe is only logged: the subscription has ended
    // on this side whatever the manager received.
    const auto cancelled = *at;
    client->subscriptions.erase (at);

    if (const auto error = sendUnsubscribe (client, id))
        aud_log (logOf (client), AUD_LOG_WARNING, "db_domain_client: Error unsubscribing 0x%08x: %d\n",
                 (unsigned int) id, (int) error);

    if (cancelled.closed != nullptr)
        cancelled.closed (cancelled.context, cancelled.id, DB_DOMAIN_CLOSED_CANCELLED);

    return AUD_SUCCESS;
}

aud_error_t db_domain_client_handle_message (db_domain_client_t* client, const dapi_domain_packet_t* message)
{
    if (client == nullptr || message == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    uint8_t kind = 0;
    uint16_t opcode = 0;
    uint16_t sequence = 0;
    dmsg_block_t block;

    // A packet without a block is reported as malformed, which keeps NOTFOUND for messages that
    // name no known subscription.
    if (const auto error = db_domain_read_header (&message->packet, &kind, &opcode, &sequence, &block))
        return error == AUD_ERR_NOTFOUND ? AUD_ERR_INVALIDDATA : error;

    if (kind == DB_DOMAIN_KIND_REQUEST)
    {
        if (opcode == DB_DOMAIN_OPCODE_DEVICE_UPDATE)
            return handleUpdateRequest (client, message, block, sequence);

        // The reply repeats the request's own opcode and sequence number; whether it could be sent
        // does not affect the result.
        sendReply (client, message, opcode, sequence, DB_DOMAIN_STATUS_UNSUPPORTED);
        return AUD_SUCCESS;
    }

    // Responses to other opcodes are accepted and ignored: an unsubscribe's subscription has
    // already been dropped when its answer arrives.
    if (kind == DB_DOMAIN_KIND_RESPONSE)
        return opcode == DB_DOMAIN_OPCODE_SUBSCRIBE ? handleSubscribeResponse (client, block) : AUD_SUCCESS;

    return AUD_ERR_INVALIDDATA;
}
