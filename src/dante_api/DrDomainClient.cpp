/*
 * Carries routing messages to and from devices by way of the domain manager, wrapping each in a
 * block of a domain message. Outgoing, the device's domain address and the message length go in
 * front of the routing bytes, and the set's domain watcher sends the result. Incoming, the opcode
 * decides the path: routing replies go back to the device set to be matched to a request slot,
 * while a range of other opcodes goes to the nested request client. The transport id links the two
 * directions, since an error reply may name nothing else.
 */
#include "dante_api/DrDomainClient.h"

#include "dante_api/AudBytes.h"
#include "dante_api/AudErrors.h"
#include "dante_api/AudLog.h"
#include "dante_api/DapiDomainWatchers.h"
#include "dante_api/DrDevices.h"

#include <cstring>
#include <new>

namespace
{
    constexpr size_t requestPrefix = DR_DOMAIN_ADDRESS_SIZE + 4;    // address, length, 2 zero bytes
    constexpr size_t replyPrefix = 8;                               // id, status, length, 2 zero bytes

    // Every message built here is addressed with this; the target device's own address travels
    // inside the record instead.
    const dmsg_address_t manager { 0, 0 };

    aud_log_t* logOf (const dr_devices_t* devices)
    {
        return devices != nullptr && devices->env != nullptr ? devices->env->log : nullptr;
    }

    // A failed status completes the slot found by transport id. A good one ignores that id,
    // because the device set matches the carried message by its own sequence number.
    aud_error_t handleRoutingReply (dr_devices_t* devices, const dmsg_block_t& block, uint16_t transportId)
    {
        if (block.record == nullptr || block.recordLength < replyPrefix)
            return AUD_ERR_INVALIDDATA;

        const uint16_t status = aud_read_be16 (block.record + 2);

        if (status != DR_DOMAIN_TRANSPORT_OK)
            return dr_devices_process_domain_error (devices, transportId, dr_domain_client_transport_error (status));

        // The subtraction below cannot wrap, as records shorter than the prefix were refused
        // above. With a 32-byte record, 24 bytes remain, so a length of 21 passes and 25 is
        // refused.
        const size_t length = aud_read_be16 (block.record + 4);

        // The record is rounded up to 4 bytes: the message must lie inside it.
        if (length > block.recordLength - replyPrefix || length > DR_DOMAIN_MAX_MESSAGE)
            return AUD_ERR_INVALIDDATA;

        return dr_devices_process_domain_message (devices, block.record + replyPrefix, length);
    }
}

//==============================================================================
aud_error_t dr_domain_client_new (dr_devices_t* devices, dr_domain_client_t** clientOut)
{
    if (devices == nullptr || clientOut == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    *clientOut = nullptr;
    auto* client = new (std::nothrow) dr_domain_client_t {};

    if (client == nullptr)
        return AUD_ERR_NOMEMORY;

    client->devices = devices;

    // Uses the set's watcher, so that must be in place first. On failure the caller's pointer
    // stays null.
    if (const auto error = db_domain_client_new (devices->env, devices->watcher, &client->requests))
    {
        delete client;
        return error;
    }

    *clientOut = client;
    return AUD_SUCCESS;
}

void dr_domain_client_delete (dr_domain_client_t* client)
{
    if (client == nullptr)
        return;

    db_domain_client_delete (client->requests);
    delete client;
}

uint16_t dr_domain_client_next_request_id (dr_domain_client_t* client)
{
    if (client == nullptr)
        return 0;

    // Zero is skipped on wrap-around, which leaves 0 to mean that there was no client.
    if (++client->transportId == 0)
        client->transportId = 1;

    return client->transportId;
}

size_t dr_domain_client_max_size (const dr_domain_client_t*)
{
    return DR_DOMAIN_MAX_MESSAGE;
}

db_domain_client_t* dr_domain_client_get_requests (dr_domain_client_t* client)
{
    return client != nullptr ? client->requests : nullptr;
}

aud_error_t dr_domain_client_send (dr_domain_client_t* client, const uint8_t* domainAddress, uint16_t transportId,
                                   const uint8_t* message, size_t length)
{
    if (client == nullptr || domainAddress == nullptr || message == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // Checked before anything is built, because the length is later narrowed to 16 bits and the
    // message copied into a fixed buffer.
    if (length > DR_DOMAIN_MAX_MESSAGE)
        return AUD_ERR_MSGSIZE;

    // Each send rebuilds its message in the client's one buffer, overwriting the previous one.
    dapi_domain_message_t domainMessage;
    dmsg_block_writer_t block;

    if (const auto error = dapi_domain_message_init (&domainMessage, client->buffer, sizeof (client->buffer), &manager))
        return error;

    if (const auto error = dmsg_add_value_block (&domainMessage.packet, &block, DR_DOMAIN_OPCODE_ROUTING, transportId,
                                                 DB_DOMAIN_KIND_REQUEST))
        return error;

    // The record must be sized before its body is fetched and filled. A 10-byte message takes the
    // address size plus 14 bytes, with 10 in the length field.
    if (const auto error = dmsg_block_set_record (&block, requestPrefix + length))
        return error;

    auto* body = dmsg_block_record (&block);
    std::memcpy (body, domainAddress, DR_DOMAIN_ADDRESS_SIZE);
    aud_write_be16 (body + DR_DOMAIN_ADDRESS_SIZE, (uint16_t) length);

    if (length > 0)
        std::memcpy (body + requestPrefix, message, length);

    return dapi_domain_watcher_send (client->devices->watcher, &domainMessage);
}

aud_error_t dr_domain_client_transport_error (uint16_t status)
{
    switch (status)
    {
        case DR_DOMAIN_TRANSPORT_OK: return AUD_SUCCESS;
        case 2:
        case 3:  return AUD_ERR_INVALIDPARAMETER;
        case 5:  return AUD_ERR_INVALIDDATA;
        case 6:  return AUD_ERR_POLICY;
        // Any unlisted status, such as 4, still ends the request with an error.
        default: return AUD_ERR_SYSTEM;
    }
}

aud_error_t dr_domain_client_on_message (dr_devices_t* devices, const dapi_domain_packet_t* message)
{
    if (devices == nullptr || message == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    uint8_t kind = 0;
    uint16_t opcode = 0;
    uint16_t sequence = 0;
    dmsg_block_t block;

    if (const auto error = db_domain_read_header (&message->packet, &kind, &opcode, &sequence, &block))
        return error == AUD_ERR_NOTFOUND ? AUD_ERR_INVALIDDATA : error;

    if (opcode == DR_DOMAIN_OPCODE_ROUTING)
    {
        if (kind == DB_DOMAIN_KIND_RESPONSE)
            return handleRoutingReply (devices, block, sequence);

        // Dropping it counts as success, so the caller sees no error.
        aud_log (logOf (devices), AUD_LOG_DEBUG, "%s: Ignored a routing message of kind %u\n",
                 "dr_domain_client_on_message", (unsigned int) kind);
        return AUD_SUCCESS;
    }

    // Without a domain client these messages fall through and are ignored, like unknown opcodes.
    if (opcode >= DB_DOMAIN_OPCODE_SUBSCRIBE && opcode <= DB_DOMAIN_OPCODE_DEVICE_UPDATE
         && devices->domainClient != nullptr)
        return db_domain_client_handle_message (devices->domainClient->requests, message);

    return AUD_SUCCESS;
}
