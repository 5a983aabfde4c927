/*
 * Carries a ConMon client's subscriptions, monitoring registrations and control messages through
 * the domain manager, and takes in what the manager sends. Outgoing calls build their message in
 * the path's one buffer; those made with a callback or a request handle also take a client request
 * slot and queue it in pending under the sequence number. conmon_client_domain_handle_message
 * matches responses to that queue, or passes relayed monitoring messages to the client's handlers
 * and replies with a status. Subscriptions are also kept in a list, so they can be made while
 * unconnected and are sent when the connection comes up.
 */
#include "dante_api/ConmonClientDomain.h"

#include "dante_api/AudBytes.h"
#include "dante_api/AudErrors.h"
#include "dante_api/AudLog.h"
#include "dante_api/ConmonStatusBodies.h"
#include "dante_api/DapiDomainWatchers.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace
{
    constexpr size_t statusSize = 4;                    // sequence number and status
    // Channel type and flags, two bytes each, then the 32-byte name field: 36 bytes.
    constexpr size_t subscribeSize = 4 + CONMON_DOMAIN_NAME_SIZE;
    constexpr size_t registerSize = 4;

    // Requests go to this address, and so do replies to a request that carries no second address.
    const dmsg_address_t manager { 0, 0 };

    // Values of the status field at byte 2 of a reply or response body;
    // conmon_client_domain_status_to_error maps them to API codes.
    enum : uint16_t
    {
        statusOk = 0,
        statusUnsupported = 2,
        statusInvalid = 5,
        statusUnknownDevice = 11
    };

    aud_log_t* logOf (const conmon_client_domain_t& path)
    {
        return path.client != nullptr && path.client->env != nullptr ? path.client->env->log : nullptr;
    }

    /** The name in a 32-byte field; false when it does not fit. */
    bool putName (uint8_t* field, const char* name)
    {
        // The buffer is reused from message to message, so the whole field is cleared first; this
        // also supplies the terminator and padding after a short name.
        std::memset (field, 0, CONMON_DOMAIN_NAME_SIZE);

        if (name == nullptr)
            return true;

        const size_t length = std::strlen (name);

        // One byte is kept for the terminator: 31 characters fit, 32 are refused rather than cut,
        // since a cut name could address another device.
        if (length >= CONMON_DOMAIN_NAME_SIZE)
            return false;

        std::memcpy (field, name, length);
        return true;
    }

    // Starts a message in path.buffer and reserves bodySize bytes for its record; the caller then
    // writes the body through dmsg_block_record. Since the buffer is shared, a message must be
    // sent or given up before the next one is begun.
    aud_error_t beginMessage (conmon_client_domain_t& path, dapi_domain_message_t& message, dmsg_block_writer_t& block,
                              const dmsg_address_t& destination, uint8_t kind, uint16_t opcode, uint16_t sequence,
                              size_t bodySize)
    {
        if (const auto error = dapi_domain_message_init (&message, path.buffer, sizeof (path.buffer), &destination))
            return error;

        if (const auto error = dmsg_add_value_block (&message.packet, &block, opcode, sequence, kind))
            return error;

        return dmsg_block_set_record (&block, bodySize);
    }

    aud_error_t sendReply (conmon_client_domain_t& path, const dapi_domain_packet_t& request, uint16_t opcode,
                           uint16_t sequence, uint16_t status)
    {
        dapi_domain_message_t message;
        dmsg_block_writer_t block;
        // The reply goes back to the second address in the request's options when there is one.
        const auto destination = request.options.hasSecond ? request.options.second : manager;

        if (const auto error = beginMessage (path, message, block, destination, DB_DOMAIN_KIND_RESPONSE, opcode, sequence,
                                             statusSize))
            return error;

        auto* body = dmsg_block_record (&block);
        // The sequence number is written in the body as well as in the block header;
        // handleResponse matches on the header's copy.
        aud_write_be16 (body, sequence);
        aud_write_be16 (body + 2, status);
        return dapi_domain_watcher_send (path.client->watcher, &message);
    }

    /** Sends the built request; with a callback or a request out it takes a
        slot first, which completes when the manager answers. */
    aud_error_t sendRequest (conmon_client_domain_t& path, dapi_domain_message_t& message, uint16_t opcode,
                             uint16_t sequence, conmon_client_response_fn callback, conmon_client_request_id_t* request)
    {
        // With neither a callback nor a handle nobody waits for the outcome, so no slot is used
        // up. An answer to such a request finds nothing in pending and ends as NOTFOUND in
        // handleResponse.
        if (callback == nullptr && request == nullptr)
            return dapi_domain_watcher_send (path.client->watcher, &message);

        auto* slot = conmon_client_acquire_request (path.client);

        if (slot == nullptr)
            return AUD_ERR_NOBUFS;

        // Queued before sending, so that running out of memory shows up while nothing has gone out
        // yet and the slot can simply be given back.
        try
        {
            path.pending.push_back (slot);
        }
        catch (const std::bad_alloc&)
        {
            conmon_client_release_request (path.client, slot);
            return AUD_ERR_NOMEMORY;
        }

        if (const auto error = dapi_domain_watcher_send (path.client->watcher, &message))
        {
            // The slot was the last one pushed, so removing the back entry undoes exactly this
            // request. The caller gets the error as the return value and the callback is not
            // called.
            path.pending.pop_back();
            conmon_client_release_request (path.client, slot);
            return error;
        }

        slot->in_use = CONMON_REQUEST_IN_USE_DOMAIN;
        // The sequence number becomes the slot's id, by which handleResponse finds it; the opcode
        // is kept to check the answer against.
        slot->request_id = sequence;
        slot->opcode = opcode;
        slot->callback = callback;

        if (request != nullptr)
            *request = slot;

        return AUD_SUCCESS;
    }

    // Shared by new subscriptions, cancellations and the re-sending after a connect; the ON flag
    // alone tells subscribing from unsubscribing.
    aud_error_t sendSubscribe (conmon_client_domain_t& path, conmon_client_response_fn callback,
                               conmon_client_request_id_t* request, uint16_t channelType, const char* deviceName,
                               bool subscribing)
    {
        dapi_domain_message_t message;
        dmsg_block_writer_t block;
        const uint16_t sequence = db_domain_client_next_sequence (path.requests);

        if (const auto error = beginMessage (path, message, block, manager, DB_DOMAIN_KIND_REQUEST,
                                             CONMON_DOMAIN_OPCODE_SUBSCRIBE, sequence, subscribeSize))
            return error;

        // A null or empty name means every device. For example, subscribing with an empty name
        // sets both flags and leaves the name field all zero, while unsubscribing from a named
        // device sends flags 0 and the name.
        const bool everyDevice = deviceName == nullptr || deviceName[0] == 0;
        auto* body = dmsg_block_record (&block);
        aud_write_be16 (body, channelType);
        aud_write_be16 (body + 2, (uint16_t) ((subscribing ? CONMON_DOMAIN_FLAG_ON : 0)
                                              | (everyDevice ? CONMON_DOMAIN_FLAG_EVERY_DEVICE : 0)));

        if (! putName (body + 4, deviceName))
            return AUD_ERR_INVALIDPARAMETER;

        return sendRequest (path, message, CONMON_DOMAIN_OPCODE_SUBSCRIBE, sequence, callback, request);
    }

    /** Completes every pending request with the result; callbacks may start new ones. */
    void completeAll (conmon_client_domain_t& path, aud_error_t result)
    {
        // The list is moved out before any callback runs: a callback that starts a request appends
        // to path.pending, which would invalidate the loop if it ran over that vector. Requests
        // started this way stay pending and are not completed here.
        auto pending = std::move (path.pending);
        path.pending.clear();

        for (auto* slot : pending)
            conmon_client_complete_request (path.client, slot, result);
    }

    aud_error_t handleResponse (conmon_client_domain_t& path, const dmsg_block_t& block, uint16_t opcode,
                                uint16_t sequence)
    {
        // The status is read from bytes 2 and 3 below, so a shorter record is refused before the
        // pending list is touched.
        if (block.record == nullptr || block.recordLength < statusSize)
            return AUD_ERR_INVALIDDATA;

        const auto at = std::find_if (path.pending.begin(), path.pending.end(), [&] (const conmon_client_request_t* slot)
                                      { return slot->request_id == sequence; });

        if (at == path.pending.end())
        {
            aud_log (logOf (path), AUD_LOG_INFO, "%s: Unhandled response seqnum=0x%04x opcode=0x%04x",
                     "conmon_client_domain_handle_message", (unsigned int) sequence, (unsigned int) opcode);
            return AUD_ERR_NOTFOUND;
        }

        auto* slot = *at;
        // Erased before completing, because the callback may start another request and change the
        // vector, which would leave the iterator dangling.
        path.pending.erase (at);

        // The sequence number fits but the answer is to another kind of request. The request still
        // ends, with INVALIDDATA, so its caller is not left waiting and the slot is freed.
        if (slot->opcode != opcode)
        {
            aud_log (logOf (path), AUD_LOG_ERROR, "%s: Response seqnum=0x%04x has opcode 0x%04x, expected 0x%04x",
                     "conmon_client_domain_handle_message", (unsigned int) sequence, (unsigned int) opcode,
                     (unsigned int) slot->opcode);
            conmon_client_complete_request (path.client, slot, AUD_ERR_INVALIDDATA);
            return AUD_SUCCESS;
        }

        conmon_client_complete_request (path.client, slot,
                                        conmon_client_domain_status_to_error (aud_read_be16 (block.record + 2)));
        return AUD_SUCCESS;
    }

    /** A relayed monitoring message; false when it does not hold together. */
    bool deliverMonitoring (conmon_client_domain_t& path, const dmsg_block_t& block)
    {
        // This also keeps the subtraction in the length check below from wrapping around, as
        // recordLength is then at least the prefix size.
        if (block.record == nullptr || block.recordLength < CONMON_DOMAIN_MONITORING_PREFIX)
            return false;

        const auto* body = block.record;
        const uint16_t channelType = aud_read_be16 (body);
        // The length of the embedded ConMon message, its 24-byte header included; it follows the
        // channel type, two further bytes and the name field.
        const size_t length = aud_read_be16 (body + 4 + CONMON_DOMAIN_NAME_SIZE);

        // The ConMon message must lie in the record and hold its own header.
        if (length < CONMON_MESSAGE_HEADER_SIZE || length > block.recordLength - CONMON_DOMAIN_MONITORING_PREFIX
             || channelType >= CONMON_NUM_CHANNEL_TYPES)
            return false;

        const auto* name = body + 4;
        // The name must end inside its field; without a terminator there the message is refused
        // rather than read on into the bytes that follow.
        const auto* end = static_cast<const uint8_t*> (std::memchr (name, 0, CONMON_DOMAIN_NAME_SIZE));

        if (end == nullptr)
            return false;

        const auto* message = body + CONMON_DOMAIN_MONITORING_PREFIX;
        conmon_client_sender_t sender {};
        std::memcpy (sender.name, name, (size_t) (end - name));
        // The sender counts as known only when the message names it. The terminator of the copied
        // name comes from the zeroed record, as only the characters are copied.
        sender.valid = sender.name[0] != 0;
        conmon_message_get_source_id (message, length, &sender.identity);
        conmon_client_deliver_monitoring (path.client, channelType, true, &sender, message, length);
        return true;
    }
}

//==============================================================================
aud_error_t conmon_client_domain_new (conmon_client_t* client, conmon_client_domain_t** pathOut)
{
    if (client == nullptr || pathOut == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    *pathOut = nullptr;
    auto* path = new (std::nothrow) conmon_client_domain_t {};

    if (path == nullptr)
        return AUD_ERR_NOMEMORY;

    path->client = client;

    // Whatever the reason for the failure, the caller sees NOMEMORY and gets a null path.
    if (db_domain_client_new (client->env, client->watcher, &path->requests) != AUD_SUCCESS)
    {
        delete path;
        return AUD_ERR_NOMEMORY;
    }

    // Takes over the present state, since a path made while the manager is already connected would
    // otherwise hold back its messages until the next change. State 2 counts as connected.
    path->connected = dapi_domain_watcher_get_connection_state (client->watcher) == 2;
    *pathOut = path;
    return AUD_SUCCESS;
}

void conmon_client_domain_delete (conmon_client_domain_t* path)
{
    if (path == nullptr)
        return;

    // Pending requests are dropped without their callbacks. Their slots belong to the client, so
    // the client and its slot table must still exist here.
    for (auto* slot : path->pending)
        conmon_client_release_request (path->client, slot);

    db_domain_client_delete (path->requests);
    delete path;
}

void conmon_client_domain_set_connected (conmon_client_domain_t* path, bool connected)
{
    // A repeated report of the same state does nothing, so the subscriptions are sent once per
    // connection and not on each notification.
    if (path == nullptr || path->connected == connected)
        return;

    // Set before the callbacks below run, so that a control message or registration they try after
    // a disconnect gets NOTCONN instead of being queued.
    path->connected = connected;

    if (! connected)
    {
        completeAll (*path, AUD_ERR_NOTCONN);
        return;
    }

    // Iterates over a copy, so the loop does not depend on the list staying unchanged during the
    // sends. No callback or handle is passed, so re-sending takes no request slots however long
    // the list is, and one failure is logged without stopping the rest.
    for (const auto& subscription : std::vector<conmon_client_domain_t::Subscription> (path->subscriptions))
        if (const auto error = sendSubscribe (*path, nullptr, nullptr, subscription.channelType,
                                              subscription.deviceName.c_str(), true))
            aud_log (logOf (*path), AUD_LOG_WARNING, "%s: Error re-sending a subscription to '%s': %d",
                     "conmon_client_domain_set_connected", subscription.deviceName.c_str(), (int) error);
}

// Ends the pending requests with NOTFOUND, where a lost connection gives NOTCONN, so callbacks can
// tell the two apart. The kept subscriptions are left alone here.
void conmon_client_domain_on_domain_changing (conmon_client_domain_t* path)
{
    if (path != nullptr)
        completeAll (*path, AUD_ERR_NOTFOUND);
}

// Forgets the kept subscriptions, so that a later connect does not send them again; whoever wants
// them in the new domain has to subscribe anew.
void conmon_client_domain_on_domain_changed (conmon_client_domain_t* path)
{
    if (path != nullptr)
        path->subscriptions.clear();
}

aud_error_t conmon_client_domain_handle_message (conmon_client_domain_t* path, const dapi_domain_packet_t* message)
{
    if (path == nullptr || message == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    uint8_t kind = 0;
    uint16_t opcode = 0;
    uint16_t sequence = 0;
    dmsg_block_t block;

    // A message without a readable header becomes INVALIDDATA, which leaves NOTFOUND to mean a
    // response that matches no pending request.
    if (const auto error = db_domain_read_header (&message->packet, &kind, &opcode, &sequence, &block))
        return error == AUD_ERR_NOTFOUND ? AUD_ERR_INVALIDDATA : error;

    if (opcode < CONMON_DOMAIN_OPCODE_FIRST || opcode > CONMON_DOMAIN_OPCODE_LAST)
        return AUD_ERR_INVALIDDATA;

    // Responses end here and are never replied to; only requests reach the reply below.
    if (kind == DB_DOMAIN_KIND_RESPONSE)
        return handleResponse (*path, block, opcode, sequence);

    if (kind != DB_DOMAIN_KIND_REQUEST)
        return AUD_ERR_INVALIDDATA;

    // The answer for every opcode in the range except the monitoring one. The call itself still
    // returns success then, as the request was answered.
    uint16_t status = statusUnsupported;
    aud_error_t result = AUD_SUCCESS;

    if (opcode == CONMON_DOMAIN_OPCODE_MONITORING)
    {
        // The handler runs before the reply is built. It may send messages of its own through the
        // shared buffer, which would overwrite a reply begun earlier. Delivered means the message
        // was well formed, not that a handler was registered.
        const bool delivered = deliverMonitoring (*path, block);
        status = delivered ? statusOk : statusInvalid;
        result = delivered ? AUD_SUCCESS : AUD_ERR_INVALIDDATA;
    }

    // A failed reply is only logged; the result still tells whether the message itself was good.
    if (const auto error = sendReply (*path, *message, opcode, sequence, status))
        aud_log (logOf (*path), AUD_LOG_WARNING, "%s: Error replying to 0x%04x: %d", "conmon_client_domain_handle_message",
                 (unsigned int) opcode, (int) error);

    return result;
}

aud_error_t conmon_client_domain_subscribe (conmon_client_domain_t* path, conmon_client_response_fn callback,
                                            conmon_client_request_id_t* request, uint16_t channelType,
                                            const char* deviceName, bool subscribing)
{
    if (path == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (request != nullptr)
        *request = nullptr;

    // A null name is stored as an empty one, so both find the same list entry, and re-sending it
    // again means every device.
    const std::string name = deviceName != nullptr ? deviceName : "";

    if (name.size() >= CONMON_DOMAIN_NAME_SIZE)
        return AUD_ERR_INVALIDPARAMETER;

    // An entry is identified by channel type and name together, so a device can appear once for
    // each channel type.
    auto& list = path->subscriptions;
    const auto at = std::find_if (list.begin(), list.end(), [&] (const conmon_client_domain_t::Subscription& s)
                                  { return s.channelType == channelType && s.deviceName == name; });

    // The list is updated before anything is sent and is not rolled back if sending fails, so it
    // holds what the client wants rather than what the manager has confirmed. Subscribing twice
    // keeps one entry; cancelling an unknown one changes nothing.
    if (subscribing && at == list.end())
        list.push_back ({ channelType, name });
    else if (! subscribing && at != list.end())
        list.erase (at);

    // Kept subscriptions go out when the manager connects.
    if (! path->connected)
        return AUD_SUCCESS;

    // Sent even when the list did not change, so a repeated subscribe still gets its own answer.
    // While unconnected the function has already returned success, with the handle null and the
    // callback not called.
    return sendSubscribe (*path, callback, request, channelType, deviceName, subscribing);
}

aud_error_t conmon_client_domain_register_monitoring_messages (conmon_client_domain_t* path,
                                                               conmon_client_response_fn callback,
                                                               conmon_client_request_id_t* request,
                                                               uint16_t channelType, bool registering)
{
    if (path == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (request != nullptr)
        *request = nullptr;

    // Unlike subscriptions, registrations are not remembered here: while unconnected they are
    // refused, and nothing re-sends them after a reconnect.
    if (! path->connected)
        return AUD_ERR_NOTCONN;

    dapi_domain_message_t message;
    dmsg_block_writer_t block;
    const uint16_t sequence = db_domain_client_next_sequence (path->requests);

    if (const auto error = beginMessage (*path, message, block, manager, DB_DOMAIN_KIND_REQUEST,
                                         CONMON_DOMAIN_OPCODE_REGISTER, sequence, registerSize))
        return error;

    auto* body = dmsg_block_record (&block);
    aud_write_be16 (body, channelType);
    aud_write_be16 (body + 2, registering ? CONMON_DOMAIN_FLAG_ON : 0);
    return sendRequest (*path, message, CONMON_DOMAIN_OPCODE_REGISTER, sequence, callback, request);
}

aud_error_t conmon_client_domain_send_control_message (conmon_client_domain_t* path, conmon_client_response_fn callback,
                                                       conmon_client_request_id_t* request, const char* deviceName,
                                                       uint16_t messageType, const uint8_t* vendorId,
                                                       const uint8_t* body, size_t length,
                                                       const conmon_client_timeout_t* timeout)
{
    if (path == nullptr || (length > 0 && body == nullptr))
        return AUD_ERR_INVALIDPARAMETER;

    // Cleared before the checks that follow, so the caller holds a null handle after those
    // failures and not an old one.
    if (request != nullptr)
        *request = nullptr;

    if (length > CONMON_LOCAL_MAX_BODY_SIZE)
        return AUD_ERR_INVALIDPARAMETER;

    if (! path->connected)
        return AUD_ERR_NOTCONN;

    dapi_domain_message_t message;
    dmsg_block_writer_t block;
    const uint16_t sequence = db_domain_client_next_sequence (path->requests);
    // The record carries a complete ConMon message, header and body. A 100-byte body gives 24 +
    // 100 = 124, and the record is the control prefix plus those 124 bytes.
    const size_t embeddedLength = CONMON_MESSAGE_HEADER_SIZE + length;

    // The message is built in a buffer of fixed size, so running out of room while building it is
    // reported as a message that is too large, not as a lack of memory.
    if (const auto error = beginMessage (*path, message, block, manager, DB_DOMAIN_KIND_REQUEST,
                                         CONMON_DOMAIN_OPCODE_CONTROL, sequence,
                                         CONMON_DOMAIN_CONTROL_PREFIX + embeddedLength))
        return error == AUD_ERR_NOMEMORY ? AUD_ERR_MSGSIZE : error;

    auto* record = dmsg_block_record (&block);
    aud_write_be16 (record, messageType);
    aud_write_be16 (record + 2, (uint16_t) embeddedLength);
    // Without a timeout both halves go out as 0.
    aud_write_be32 (record + 4, timeout != nullptr ? timeout->seconds : 0);
    aud_write_be32 (record + 8, timeout != nullptr ? timeout->microseconds : 0);

    if (! putName (record + 12, deviceName))
        return AUD_ERR_INVALIDPARAMETER;

    // The message type and length are written a second time, now as the start of the embedded
    // message's own header.
    auto* embedded = record + CONMON_DOMAIN_CONTROL_PREFIX;
    aud_write_be16 (embedded, messageType);
    aud_write_be16 (embedded + 2, (uint16_t) embeddedLength);

    // The vendor id fills the last 8 bytes of the 24-byte header, so the body starts right after
    // it.
    if (vendorId != nullptr)
        std::memcpy (embedded + 16, vendorId, 8);

    if (length > 0)
        std::memcpy (embedded + CONMON_MESSAGE_HEADER_SIZE, body, length);

    return sendRequest (*path, message, CONMON_DOMAIN_OPCODE_CONTROL, sequence, callback, request);
}

// Maps the manager's status to the code a request's callback receives. A status not listed becomes
// SYSTEM, so an unfamiliar value is never taken for success: 11 gives NOTFOUND, 7 gives SYSTEM.
aud_error_t conmon_client_domain_status_to_error (uint16_t status)
{
    switch (status)
    {
        case statusOk:              return AUD_SUCCESS;
        case statusUnsupported:     return AUD_ERR_NOTSUPPORTED;
        case statusInvalid:         return AUD_ERR_INVALIDDATA;
        case statusUnknownDevice:   return AUD_ERR_NOTFOUND;
        default:                    return AUD_ERR_SYSTEM;
    }
}
