/*
 * Queries and sets a routing device's properties and keeps the values stored in the device handle
 * in step with the answers. A query goes out only while the properties are stale; its answer
 * updates the stored values, and from protocol version 0x2600 the same request is sent once more
 * for two extra values before the stale mark is cleared. A set request sends the writable
 * performance values; its answer stores what the device took and sends up to two apply messages
 * from the same packet. The request owns that packet, so the answer handlers complete it only
 * after their last use of it.
 */
#include "dante_api/DrProperties.h"

#include "dante_api/AudBytes.h"
#include "dante_api/AudLog.h"
#include "dante_api/DgcpRules.h"

#include <cstring>
#include <vector>

namespace
{
    // This property's entry points to 16 bytes of text in the message, so the query handler treats
    // it apart from the numeric ones.
    constexpr uint16_t textPropertyId = 0x8021;
    constexpr size_t textPropertyLength = 16;
    constexpr uint16_t performanceVersion = 0x2601;
    constexpr uint16_t extraValuesVersion = 0x2600;
    // Room for the largest set: four candidates plus 0x8304.
    constexpr unsigned int reservedPropertyEntries = 5;
    constexpr uint16_t propertyEntrySize = 4;
    // Results from here to unsupportedLast, both included, mean to the extra query that the device
    // has no such values; they do not fail the request.
    constexpr uint16_t unsupportedFirst = 0x030;
    constexpr uint16_t unsupportedLast = 0x03F;

    // The order the device expects them in.
    constexpr uint16_t queriedIds[] = { 0x0201, 0x8204, 0x8205, 0x0210, 0x0211, 0x8301, 0x8302, 0x8306,
                                        0x0310, 0x0311, 0x0303, 0x8021, 0x00F0, 0x8060, 0x0022 };

    aud_log_t* logOf (const dr_device_t* device)
    {
        return device != nullptr && device->env != nullptr ? device->env->log : nullptr;
    }

    const char* nameOrEmpty (const dr_device_t* device)
    {
        const auto* name = dr_device_get_name (device);
        return name != nullptr ? name : "";
    }

    // Bit 15 of an id decides the entry's layout: 0x0211 holds its 16-bit value in the entry,
    // while 0x8301 holds the offset of a 32-bit value elsewhere in the message.
    bool isLong (uint16_t id) { return (id & 0x8000) != 0; }

    uint16_t resultOf (const dgcp_msg_t* message)
    {
        return (uint16_t) (aud_read_be16_at_8 (message->bytes) & DGCP_STATUS_RESULT_MASK);
    }

    /** A 32-bit value at a 4-aligned offset of the message; false when the offset does not resolve. */
    bool readLong (const dgcp_msg_t* message, uint16_t offset, uint32_t& value)
    {
        const auto* bytes = dgcp_msg_resolve (message, offset, DGCP_HEADER_SIZE, 2, 4);

        if (bytes == nullptr)
            return false;

        value = aud_read_be32 (bytes);
        return true;
    }

    /** The value of a property entry: 16-bit in the entry, 32-bit at its offset (0 when it does not resolve). */
    uint32_t entryValue (const dgcp_msg_t* message, const uint8_t* entry)
    {
        const auto id = aud_read_be16 (entry);
        const auto value = dgcp_property_value (entry);

        if (! isLong (id))
            return value;

        uint32_t longValue = 0;
        return readLong (message, value, longValue) ? longValue : 0;
    }

    // Sends the request's own packet again, so that a further answer completes the same request; a
    // domain-routed device is reached through the domain client, others through the socket.
    aud_error_t sendOnRequest (dr_device_t* device, dr_request_t* request)
    {
        if (device->domainRouted)
            return dr_devices_send_domain (device->devices, request, device, request->packet.message,
                                           dgcp_packet_length (&request->packet));

        return dr_devices_send_socket (device->devices, request, device);
    }

    /** Sends a message from the packet without awaiting its answer. */
    aud_error_t sendUnawaited (dr_device_t* device, dgcp_packet_t* packet)
    {
        if (device->domainRouted)
            return dr_devices_send_domain (device->devices, nullptr, device, packet->message, dgcp_packet_length (packet));

        // No request is passed on this path, so the sequence is stamped here, before the message
        // goes out.
        dr_devices_stamp_sequence (device->devices, nullptr, packet->message);
        return dr_devices_send_message (device->devices, device, packet->message, dgcp_packet_length (packet));
    }

    void finishPropertyQuery (dr_device_t* device, dr_request_t* request)
    {
        // The stale change is reported only when the mark was really set, and before the request
        // completes, so the device is already up to date when the completion is handled.
        if (device->stale[DR_DEVICE_COMPONENT_PROPERTIES] != 0)
        {
            device->stale[DR_DEVICE_COMPONENT_PROPERTIES] = 0;
            dr_device_notify_changed (device, DR_DEVICE_CHANGE_STALE);
        }

        dr_devices_complete_request (device->devices, request, AUD_SUCCESS);
    }

    // Adds one property to a set message. A long value takes two steps: the entry is added with
    // offset 0, the four bytes go to the heap, and the entry is then patched with their offset.
    // False means the packet has no room, and the message must not be sent.
    bool addProperty (dgcp_packet_t* packet, uint16_t id, uint32_t value)
    {
        auto* entry = dgcp_property_add (packet, id, isLong (id) ? 0 : (uint16_t) value);

        if (entry == nullptr)
            return false;

        if (! isLong (id))
            return true;

        uint8_t bytes[4];
        aud_write_be32 (bytes, value);
        const auto offset = dgcp_heap_add (packet, 4, 2, bytes);

        if (offset == 0)
            return false;

        aud_write_be16 (entry + 2, offset);
        return true;
    }
}

//==============================================================================
aud_error_t dr_device_set_unicast_performance_us (dr_device_t* device, dr_request_callback_t callback,
                                                  dr_request_t** requestOut, uint32_t latencyUs, uint16_t fpp)
{
    if (device == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // Cleared before the checks below, so an early error leaves the caller with null and not an
    // old request.
    if (requestOut != nullptr)
        *requestOut = nullptr;

    aud_log (logOf (device), AUD_LOG_DEBUG, "%s(%s): setting unicast performance properties to: latency=%uus fpp=%u\n",
             "dr_device_set_unicast_performance_us", nameOrEmpty (device), latencyUs, (unsigned int) fpp);

    if (device->protocolVersion < performanceVersion)
        return AUD_ERR_VERSION;

    struct Setting
    {
        uint16_t id;
        uint32_t value;
    };

    // Latencies are nanoseconds on the wire: 1,000 us becomes 1,000,000. The product fits 32 bits
    // up to 4,294,967 us.
    const uint32_t latencyNs = latencyUs * 1000u;
    const Setting candidates[] = { { 0x8205, latencyNs }, { 0x0211, fpp }, { 0x8301, latencyNs }, { 0x0310, fpp } };
    std::vector<Setting> settings;

    // The writable mask is indexed by the property's number, not by its wire id, hence the
    // conversion. Properties the device cannot write are left out silently.
    for (const auto& candidate : candidates)
        if ((device->writableProperties & (1u << dr_property_from_id (candidate.id))) != 0)
            settings.push_back (candidate);

    // Added whatever the writable mask says, so for router versions below 3 the list is not empty.
    if (device->routerMajor < 3)
        settings.push_back ({ 0x8304, 1000 });

    if (settings.empty())
        return AUD_ERR_NOTSUPPORTED;

    dr_request_t* request = nullptr;
    dgcp_packet_t* packet = nullptr;

    if (const auto error = dr_device_begin_request (device, callback, &request, &packet); error != AUD_SUCCESS)
        return error;

    dgcp_msg_init (packet->message, device->protocolVersion, 0, DR_OPCODE_PROPERTY_SET);
    request->code = 1;
    // Entries and heap values are added in turn, so the room for the entries is set aside before
    // the first heap value.
    bool built = dgcp_list_init_reserved (packet, reservedPropertyEntries, propertyEntrySize) != 0;

    for (const auto& setting : settings)
        built = built && addProperty (packet, setting.id, setting.value);

    // From here the request has begun, so giving up must cancel it and not just return.
    if (! built)
    {
        dr_devices_cancel_request (device->devices, request);
        return AUD_ERR_INVALIDDATA;
    }

    return dr_device_send_request (device, request, requestOut);
}

aud_error_t dr_device_query_properties (dr_device_t* device, dr_request_callback_t callback, dr_request_t** requestOut)
{
    if (device == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (requestOut != nullptr)
        *requestOut = nullptr;

    // With fresh properties nothing is sent: the result is success, requestOut stays null and no
    // answer will follow.
    if (device->stale[DR_DEVICE_COMPONENT_PROPERTIES] == 0)
        return AUD_SUCCESS;

    dr_request_t* request = nullptr;
    dgcp_packet_t* packet = nullptr;

    if (const auto error = dr_device_begin_request (device, callback, &request, &packet); error != AUD_SUCCESS)
        return error;

    dgcp_msg_init (packet->message, device->protocolVersion, 0, DR_OPCODE_PROPERTY_QUERY);
    request->code = 0;
    // The query carries ids without values, so it needs no heap and no reserved entries.
    bool built = dgcp_list_init (packet) != 0;

    for (const auto id : queriedIds)
        built = built && dgcp_property_add_id (packet, id) != nullptr;

    if (! built)
    {
        dr_devices_cancel_request (device->devices, request);
        return AUD_ERR_NOMEMORY;
    }

    return dr_device_send_request (device, request, requestOut);
}

uint32_t dr_device_get_latency_us (const dr_device_t* device)
{
    // Stored in nanoseconds and cut to whole microseconds: 1,500,999 gives 1500. An inactive
    // device gives 0 whatever is stored.
    return device != nullptr && device->state == DR_DEVICE_STATE_ACTIVE ? device->properties[DR_PROPERTY_LATENCY] / 1000u : 0;
}

uint32_t dr_device_get_latency_min_us (const dr_device_t* device)
{
    return device != nullptr && device->state == DR_DEVICE_STATE_ACTIVE ? device->properties[DR_PROPERTY_LATENCY_MIN] / 1000u
                                                                         : 0;
}

uint16_t dr_device_get_fpp (const dr_device_t* device)
{
    return device != nullptr && device->state == DR_DEVICE_STATE_ACTIVE ? (uint16_t) device->properties[DR_PROPERTY_FPP] : 0;
}

//==============================================================================
void dr_device_on_property_query (dr_device_t* device, dr_request_t* request, const dgcp_msg_t* message)
{
    const bool success = resultOf (message) == DGCP_STATUS_SUCCESS;
    bool changed = false;

    for (unsigned int property = 0; property < DR_NUM_PROPERTIES; ++property)
    {
        const auto id = dr_property_id (property);
        const auto* entry = success ? dgcp_property_find (message, id) : nullptr;

        // A successful answer that leaves out a property keeps its stored value. After a failed
        // answer every entry is null instead, so the numbers go to 0 and the text becomes empty.
        if (success && entry == nullptr)
            continue;

        if (id == textPropertyId)
        {
            // One byte more than is copied, all zero at first, so the text stays terminated and
            // the comparison over the whole array is well defined.
            char text[textPropertyLength + 1] {};
            const auto* bytes = entry != nullptr ? dgcp_msg_resolve (message, dgcp_property_value (entry),
                                                                     DGCP_HEADER_SIZE, 0, textPropertyLength)
                                                 : nullptr;

            if (bytes != nullptr)
                std::memcpy (text, bytes, textPropertyLength);

            changed |= std::memcmp (text, device->propertyText, sizeof (text)) != 0;
            std::memcpy (device->propertyText, text, sizeof (text));
            continue;
        }

        const auto value = entry != nullptr ? entryValue (message, entry) : 0;
        changed |= device->properties[property] != value;
        device->properties[property] = value;
    }

    // One report covers all the changed values, after the last of them is stored.
    if (changed)
        dr_device_notify_changed (device, DR_DEVICE_CHANGE_PROPERTIES);

    if (device->protocolVersion < extraValuesVersion)
    {
        finishPropertyQuery (device, request);
        return;
    }

    // The request stays open and its packet is rebuilt for the second query;
    // dr_device_on_property_extra then finishes it. If the send fails, the request ends with the
    // error and the properties stay stale.
    dgcp_msg_init (request->packet.message, device->protocolVersion, 0, DR_OPCODE_PROPERTY_EXTRA);

    if (const auto error = sendOnRequest (device, request); error != AUD_SUCCESS)
        dr_devices_complete_request (device->devices, request, error);
}

void dr_device_on_property_extra (dr_device_t* device, dr_request_t* request, const dgcp_msg_t* message)
{
    const auto result = resultOf (message);
    uint16_t values[2] {};

    if (result == DGCP_STATUS_SUCCESS)
    {
        const auto length = dgcp_msg_length (message);
        // Each value is read only when both its bytes are inside the message: a length of 16 gives
        // the first value and leaves the second 0.
        values[0] = length >= 16 ? aud_read_be16 (message->bytes + 14) : 0;
        values[1] = length >= 18 ? aud_read_be16 (message->bytes + 16) : 0;
    }
    else if (result < unsupportedFirst || result > unsupportedLast)
    {
        dr_devices_complete_request (device->devices, request, dgcp_status_to_error (result));
        return;
    }

    if (values[0] != device->extraValues[0] || values[1] != device->extraValues[1])
    {
        device->extraValues[0] = values[0];
        device->extraValues[1] = values[1];
        dr_device_notify_changed (device, DR_DEVICE_CHANGE_PROPERTIES);
    }

    finishPropertyQuery (device, request);
}

// Handles the answer to a set by comparing it with the entries that were sent. For each sent id
// the device's echoed value wins over the sent one, and the stored properties and the apply
// messages follow from that.
void dr_device_on_property_set (dr_device_t* device, dr_request_t* request, const dgcp_msg_t* message)
{
    // The request's own entries, read before its packet is reused.
    struct Sent
    {
        uint16_t id;
        uint16_t value;
        uint32_t longValue;
        bool hasLong;
    };

    std::vector<Sent> sent;
    // A view of the request's packet, not a copy, so it is valid only until the apply messages
    // below overwrite the packet.
    const dgcp_msg_t ownMessage { request->packet.message, dgcp_packet_length (&request->packet) };
    const auto ownCount = dgcp_list_get_count (&ownMessage);

    for (unsigned int i = 0; i < ownCount; ++i)
    {
        const auto* entry = dgcp_list_get_entry (&ownMessage, i, propertyEntrySize);

        if (entry == nullptr)
            break;

        Sent item { aud_read_be16 (entry), dgcp_property_value (entry), 0, false };
        item.hasLong = isLong (item.id) && readLong (&ownMessage, item.value, item.longValue);
        sent.push_back (item);
    }

    aud_error_t result = AUD_SUCCESS;
    bool changed = false, groupA = false, groupB = false, stale = false;

    // Stores a value and marks its group for an apply message, but only when it differs, so
    // setting the same values again sends nothing. A 0 is not stored; it marks the properties
    // stale so that they are queried again.
    const auto apply = [&] (unsigned int property, uint32_t value, bool& group)
    {
        if (value == 0)
        {
            stale = true;
            return;
        }

        if (device->properties[property] != value)
        {
            device->properties[property] = value;
            changed = group = true;
        }
    };

    const auto answerCount = dgcp_list_get_count (message);

    for (const auto& item : sent)
    {
        for (unsigned int i = 0; i < answerCount; ++i)
        {
            const auto* entry = dgcp_list_get_entry (message, i, propertyEntrySize);
            const auto id = entry != nullptr ? aud_read_be16 (entry) : 0;

            // An entry with id 1 or 2 carries another property's id as its value and reports a
            // problem with it. A null entry gets id 0, which keeps it out of the value read.
            if ((id == 1 || id == 2) && dgcp_property_value (entry) == item.id)
            {
                result = AUD_ERR_INVALIDDATA;
                stale = true;
            }
        }

        const auto* answered = dgcp_property_find (message, item.id);
        uint16_t entryWord = item.value;
        uint32_t value = 0;
        bool valueKnown = false;

        // If 0x8301 was sent as 1,000,000 and the answer echoes 2,000,000, then 2,000,000 is
        // stored. Without an echo the sent value is taken as accepted.
        if (answered != nullptr)
        {
            entryWord = dgcp_property_value (answered);
            value = entryValue (message, answered);
            valueKnown = ! isLong (item.id) || entryWord != 0;
        }
        else
        {
            value = isLong (item.id) ? item.longValue : item.value;
            valueKnown = ! isLong (item.id) || item.hasLong;
        }

        // 0x8301 sets both the latency and the receive latency, so one change can mark both
        // groups. 0x8205 is sent as well but stores nothing here.
        switch (item.id)
        {
            case 0x0211: apply (DR_PROPERTY_FPP_2, value, groupA); break;
            case 0x8301:
                apply (DR_PROPERTY_LATENCY, value, groupA);
                apply (DR_PROPERTY_RX_LATENCY, value, groupB);
                break;
            case 0x0310: apply (DR_PROPERTY_RX_FPP, value, groupB); break;
            case 0x8304:
                // An offset of 0 means that no value came with the entry, which is an error here
                // and not a value of 0.
                if (entryWord == 0 || ! valueKnown)
                    result = AUD_ERR_INVALIDDATA;
                else
                    apply (DR_PROPERTY_B3, value, groupB);
                break;
            default: break;
        }
    }

    if (stale)
        dr_device_set_component_stale (device, DR_DEVICE_COMPONENT_PROPERTIES);

    if (changed)
        dr_device_notify_changed (device, DR_DEVICE_CHANGE_PROPERTIES);

    aud_error_t sendError = AUD_SUCCESS;

    // Group A goes first, and a failed send does not hold back the other group; the first error is
    // kept. Both messages are built in the request's packet, which is why the sent entries were
    // copied out earlier.
    for (const auto& [group, opcode] : { std::pair<bool, uint16_t> { groupA, DR_OPCODE_TX_PERFORMANCE_APPLY },
                                         std::pair<bool, uint16_t> { groupB, DR_OPCODE_RX_PERFORMANCE_APPLY } })
    {
        if (! group)
            continue;

        auto* packet = &request->packet;
        dgcp_msg_init (packet->message, device->protocolVersion, 0, opcode);
        dgcp_list_init (packet);
        dgcp_list_add_range (packet, 1, 0);

        if (const auto error = sendUnawaited (device, packet); error != AUD_SUCCESS && sendError == AUD_SUCCESS)
            sendError = error;
    }

    // A send error takes precedence over a problem the device reported. Completion comes last
    // because the sends above still use the request's packet.
    dr_devices_complete_request (device->devices, request, sendError != AUD_SUCCESS ? sendError : result);
}
