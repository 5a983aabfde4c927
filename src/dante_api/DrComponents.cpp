/*
 * Queries the components of a device and applies the answers to its channel, label and flow
 * tables. dr_device_update_component starts a request, and each dr_device_on_ handler checks an
 * answer, stores it and notes whether anything differs. A partial answer makes the handler rewrite
 * the packet of the same request and send it again, so one request can span several exchanges
 * before it is completed. The stale marks drive this: a record's mark is cleared as it is stored,
 * and the component's mark once the whole read is done.
 */
#include "dante_api/DrComponents.h"

#include "dante_api/AudBytes.h"
#include "dante_api/DgcpRules.h"
#include "dante_api/DrProperties.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
    // The masked result that makes a handler ask for the rest instead of finishing.
    constexpr uint16_t partialStatus = 0x112;
    // When set in the capabilities, a transmit channel read goes on to a second query for the
    // values.
    constexpr uint16_t valueCapabilityBit = 0x0200;
    // Each entry size reaches to the end of the furthest field its handler reads: the receive
    // handler reads a 16-bit word at offset 18, hence 20. Reading a further field means raising
    // the size too.
    constexpr uint16_t txEntrySize = 8;
    constexpr uint16_t rxEntrySize = 20;
    constexpr uint16_t labelEntrySize = 6;
    constexpr uint16_t rangeEntrySize = 4;
    constexpr uint16_t valueEntrySize = 6;
    constexpr unsigned int formatRecordSize = 8;

    uint16_t resultOf (const dgcp_msg_t* message)
    {
        return (uint16_t) (aud_read_be16_at_8 (message->bytes) & DGCP_STATUS_RESULT_MASK);
    }

    bool isPartial (const dgcp_msg_t* message) { return resultOf (message) == partialStatus; }

    // Stores a text and tells whether it differs. The source is first cut to size - 1 characters
    // in a zeroed buffer, which keeps the terminator and means that an overlong text equal to the
    // stored one after cutting counts as unchanged. A null source clears the destination.
    template <size_t size>
    bool replaceText (char (&destination)[size], const char* source)
    {
        char value[size] {};

        if (source != nullptr)
            std::strncpy (value, source, size - 1);

        if (std::strcmp (value, destination) == 0)
            return false;

        std::memcpy (destination, value, size);
        return true;
    }

    // Used when an answer names an id outside the tables: the whole device goes into the error
    // state, not just the request. The request is completed here, so callers return at once and
    // don't touch it again.
    void failDevice (dr_device_t* device, dr_request_t* request, const char* message)
    {
        dr_device_set_state (device, DR_DEVICE_STATE_ERROR, DR_ERR_CAPABILITIES_CHANGED, message);
        dr_devices_complete_request (device->devices, request, DR_ERR_CAPABILITIES_CHANGED);
    }

    // Notifies only when the mark really goes from set to clear, so calling it for a component
    // already up to date is silent.
    void clearComponent (dr_device_t* device, uint32_t component)
    {
        if (device->stale[component] != 0)
        {
            device->stale[component] = 0;
            dr_device_notify_changed (device, DR_DEVICE_CHANGE_STALE);
        }
    }

    // The mark is cleared before completion, so anything that completion sets off already finds
    // the component up to date.
    void finish (dr_device_t* device, dr_request_t* request, uint32_t component)
    {
        clearComponent (device, component);
        dr_devices_complete_request (device->devices, request, AUD_SUCCESS);
    }

    // Sends a follow-up query on a request that is already under way; the first one goes through
    // dr_device_send_request. An error is only returned, and the caller has to complete the
    // request.
    aud_error_t sendOnRequest (dr_device_t* device, dr_request_t* request)
    {
        if (device->domainRouted)
            return dr_devices_send_domain (device->devices, request, device, request->packet.message,
                                           dgcp_packet_length (&request->packet));

        return dr_devices_send_socket (device->devices, request, device);
    }

    /** Re-sends the request's packet as a range query {first, 0}; a send error completes it. */
    void continueWithRange (dr_device_t* device, dr_request_t* request, uint16_t opcode, uint16_t first)
    {
        auto* packet = &request->packet;
        // This overwrites the query that was sent before, so anything still needed from it must be
        // read first.
        dgcp_msg_init (packet->message, device->protocolVersion, 0, opcode);
        dgcp_list_init (packet);
        dgcp_list_add_range (packet, first, 0);

        if (const auto error = sendOnRequest (device, request); error != AUD_SUCCESS)
            dr_devices_complete_request (device->devices, request, error);
    }

    /** Calls visit for each id a range entry {first, last} covers, read against maximum. */
    template <typename Visit>
    void forEachInRange (uint16_t first, uint16_t last, uint16_t maximum, Visit&& visit)
    {
        // With a maximum of 8, {3, 0} covers 3 to 8, {0, 5} covers 5 alone, and {0, 0} covers
        // nothing.
        if (first == 0)
        {
            if (last != 0 && last <= maximum)
                visit (last);

            return;
        }

        if (last == 0 || last > maximum)
            last = maximum;

        // The counter is wider than an id: with last at 65535 a 16-bit one would wrap to 0 and
        // never end the loop. A first above the maximum visits nothing.
        for (unsigned int id = first; id <= last; ++id)
            visit ((uint16_t) id);
    }

    /** The ids of the request's own range list. */
    std::vector<uint16_t> requestedIds (const dr_request_t* request, uint16_t maximum)
    {
        std::vector<uint16_t> ids;
        // Wraps the bytes of the outgoing packet as a message, so that the list readers for
        // answers work on it too.
        const dgcp_msg_t own { request->packet.message, dgcp_packet_length (&request->packet) };

        for (unsigned int i = 0; i < dgcp_list_get_count (&own); ++i)
            if (const auto* entry = dgcp_list_get_entry (&own, i, rangeEntrySize))
                forEachInRange (aud_read_be16 (entry), aud_read_be16 (entry + 2), maximum,
                                [&] (uint16_t id) { ids.push_back (id); });

        return ids;
    }

    // Tables are in id order, so this is the lowest stale id, and an open range from it covers
    // every other stale one. A missing table gives null, just as a fully read one does.
    dr_txchannel_t* firstStaleTx (dr_device_t* device)
    {
        for (uint16_t i = 0; device->txChannels != nullptr && i < device->numTxChannels; ++i)
            if (device->txChannels[i].stale)
                return &device->txChannels[i];

        return nullptr;
    }

    dr_rxchannel_t* firstStaleRx (dr_device_t* device)
    {
        for (uint16_t i = 0; device->rxChannels != nullptr && i < device->numRxChannels; ++i)
            if (device->rxChannels[i].stale)
                return &device->rxChannels[i];

        return nullptr;
    }

    /** Builds a label query of every stale label from the index on; false when none is stale. */
    bool buildLabelQuery (dr_device_t* device, dgcp_packet_t* packet, uint16_t fromIndex)
    {
        // The packet is reset even when the result is false, so the former query is gone either
        // way.
        dgcp_msg_init (packet->message, device->protocolVersion, 0, DR_OPCODE_TXLABEL_QUERY);
        dgcp_list_init (packet);
        bool any = false;

        // A label that can't be added doesn't count and keeps its stale mark, so a later query can
        // pick it up.
        for (uint16_t i = fromIndex; device->txLabels != nullptr && i < device->numTxLabels; ++i)
            if (device->txLabels[i].stale && dgcp_list_add_id (packet, device->txLabels[i].id) != nullptr)
                any = true;

        return any;
    }

    // Begins a request and fills its first query. Labels are asked for by their stale ids,
    // everything else by an open range from first. The component is kept in the request's code.
    aud_error_t startQuery (dr_device_t* device, dr_request_callback_t callback, dr_request_t** requestOut,
                            uint16_t opcode, uint16_t first, uint32_t component)
    {
        dr_request_t* request = nullptr;
        dgcp_packet_t* packet = nullptr;

        if (const auto error = dr_device_begin_request (device, callback, &request, &packet); error != AUD_SUCCESS)
            return error;

        request->code = component;

        if (opcode == DR_OPCODE_TXLABEL_QUERY)
        {
            // first is an id from 1, while the label query wants an index from 0.
            if (! buildLabelQuery (device, packet, (uint16_t) (first - 1)))
            {
                // Nothing to ask: the request just begun has to be given up again, and the call
                // succeeds without having sent anything or set requestOut.
                dr_devices_cancel_request (device->devices, request);
                clearComponent (device, component);
                return AUD_SUCCESS;
            }
        }
        else
        {
            dgcp_msg_init (packet->message, device->protocolVersion, 0, opcode);
            dgcp_list_init (packet);
            dgcp_list_add_range (packet, first, 0);
        }

        return dr_device_send_request (device, request, requestOut);
    }

    /** The change of one label; true when anything differs. */
    bool setLabel (dr_txlabel_t& label, dr_txchannel_t* channel, const char* name)
    {
        // Compared before the assignment below, which would otherwise hide the difference.
        bool changed = label.channel != channel;
        label.channel = channel;
        // A label without a channel is a free id and loses its name, even if the answer carried
        // one.
        changed |= replaceText (label.name, channel != nullptr ? name : nullptr);
        label.stale = false;
        return changed;
    }

    /** Hands each flow record to the store; the highest id seen goes to highest. */
    bool takeFlows (dr_device_t* device, dr_request_t* request, const dgcp_msg_t* message, bool transmit,
                    uint16_t& highest)
    {
        const auto count = dgcp_list_get_count (message);
        const auto maximum = transmit ? device->numTxFlows : device->numRxFlows;
        auto* set = transmit ? device->txFlows : device->rxFlows;
        const auto changeFlag = transmit ? DR_DEVICE_CHANGE_TXFLOWS : DR_DEVICE_CHANGE_RXFLOWS;

        for (unsigned int i = 0; i < count; ++i)
        {
            const auto* record = transmit ? dr_flow_entry_tx (message, i) : dr_flow_entry_rx (message, i);

            // A record that can't be read is passed over; the ones after it are still taken.
            if (record == nullptr)
                continue;

            const auto id = aud_read_be16 (record);

            // Checked before the store sees the record, since an id beyond the device's flow count
            // fails the whole device.
            if (id > maximum)
            {
                failDevice (device, request, transmit ? "TxFlowQuery: Invalid ID" : "RxFlowQuery: Invalid ID");
                return false;
            }

            const auto error = transmit ? AddTxFlow (set, record, message) : AddRxFlow (set, record, message);

            if (error != AUD_SUCCESS)
            {
                // Records earlier in this answer may already be in the store, so the change is
                // announced although the request fails.
                dr_device_notify_changed (device, changeFlag);
                dr_devices_complete_request (device->devices, request, error);
                return false;
            }

            highest = id > highest ? id : highest;
        }

        return true;
    }

    // Shared by both flow directions. Records are added to a store that was emptied when the query
    // started, so successive partial answers build it up, and the change is announced once, after
    // the last of them.
    void onFlows (dr_device_t* device, dr_request_t* request, const dgcp_msg_t* message, bool transmit)
    {
        const auto component = transmit ? DR_DEVICE_COMPONENT_TXFLOWS : DR_DEVICE_COMPONENT_RXFLOWS;
        const auto changeFlag = transmit ? DR_DEVICE_CHANGE_TXFLOWS : DR_DEVICE_CHANGE_RXFLOWS;

        if ((transmit ? device->txFlows : device->rxFlows) == nullptr)
        {
            dr_devices_complete_request (device->devices, request, AUD_ERR_INVALIDSTATE);
            return;
        }

        uint16_t highest = 0;

        if (! takeFlows (device, request, message, transmit, highest))
            return;

        // The next query starts behind the highest id seen: after 12 it asks for {13, 0}. At
        // 0xFFFF the sum would wrap to 0, so the read ends there.
        if (isPartial (message) && highest < 0xFFFF)
        {
            auto* packet = &request->packet;
            dgcp_msg_init (packet->message, device->protocolVersion, 0, transmit ? DR_OPCODE_TXFLOW_QUERY : DR_OPCODE_RXFLOW_QUERY);
            dgcp_list_init (packet);
            dgcp_list_add_range (packet, (uint16_t) (highest + 1), 0);

            if (const auto error = sendOnRequest (device, request); error != AUD_SUCCESS)
            {
                // No further answer will come to announce the flows taken so far, so it is done
                // here.
                dr_device_notify_changed (device, changeFlag);
                dr_devices_complete_request (device->devices, request, error);
            }

            return;
        }

        clearComponent (device, component);
        dr_device_notify_changed (device, changeFlag);

        // A complete receive flow read also settles the flowStale marks of the receive channels.
        // They are told of only when at least one mark was set.
        if (! transmit)
        {
            bool any = false;

            for (uint16_t i = 0; device->rxChannels != nullptr && i < device->numRxChannels; ++i)
                if (device->rxChannels[i].flowStale)
                {
                    device->rxChannels[i].flowStale = false;
                    any = true;
                }

            if (any)
                dr_device_notify_changed (device, DR_DEVICE_CHANGE_RXCHANNELS);
        }

        dr_devices_complete_request (device->devices, request, AUD_SUCCESS);
    }
}

//==============================================================================
bool dr_format_read (const dgcp_msg_t* message, const uint8_t* record, dr_format_t* format)
{
    // The record must lie inside the message, as its offset from the start is what all length
    // checks below work with.
    if (message == nullptr || record == nullptr || format == nullptr || record < message->bytes)
        return false;

    const size_t at = (size_t) (record - message->bytes);
    const size_t length = dgcp_msg_length (message);

    if (at + formatRecordSize > length)
        return false;

    // record[5] counts the 16-bit encodings that start at offset 6. A non-zero record[4] is a
    // distance in words from there to a block with the native encoding, PCM encoding and widths.
    const unsigned int extra = record[4];
    const unsigned int count = record[5];
    const size_t encodingsAt = at + 6;

    if (encodingsAt + 2u * count > length)
        return false;

    dr_format_init (format, aud_read_be32 (record));

    if (extra != 0)
    {
        // The block takes four words, of which the first isn't read. With extra 2 the fields are
        // at bytes 6, 8 and 10 past the encodings, so 12 bytes must be there. Failing here leaves
        // the format with its sample rate only.
        if (encodingsAt + 2u * (extra + 4) > length)
            return false;

        const auto* words = message->bytes + encodingsAt + 2u * extra;
        format->nativeEncoding = aud_read_be16 (words + 2);
        format->pcmEncoding = aud_read_be16 (words + 4);
        format->pcmWidths = aud_read_be16 (words + 6);
    }

    // Runs after the block, whose non-zero native and PCM encodings therefore stay, while widths
    // are merged. Without a block, a list of 24 and 16 gives native 24, PCM 24 and widths 0x6.
    for (unsigned int i = 0; i < count; ++i)
        dr_format_add_encoding (format, aud_read_be16 (message->bytes + encodingsAt + 2u * i));

    return true;
}

dr_txchannel_t* dr_device_txchannel_by_id (dr_device_t* device, uint16_t id)
{
    // Ids count from 1, so 0 must be refused before the subtraction. Outside the active state no
    // transmit channel is given out.
    if (device == nullptr || device->state != DR_DEVICE_STATE_ACTIVE || device->txChannels == nullptr || id == 0
        || id > device->numTxChannels)
        return nullptr;

    return &device->txChannels[id - 1];
}

dr_rxchannel_t* dr_device_rxchannel_by_id (dr_device_t* device, uint16_t id)
{
    // Unlike the transmit lookup this doesn't look at the device state, so it also answers while
    // the device isn't active.
    if (device == nullptr || device->rxChannels == nullptr || id == 0 || id > device->numRxChannels)
        return nullptr;

    return &device->rxChannels[id - 1];
}

const char* dr_txchannel_get_name (const dr_txchannel_t* channel) { return channel != nullptr ? channel->name : nullptr; }
const char* dr_rxchannel_get_name (const dr_rxchannel_t* channel) { return channel != nullptr ? channel->name : nullptr; }

dr_rxchannel_t* dr_device_rxchannel_at (dr_device_t* device, uint16_t index)
{
    // Takes an index from 0, not an id, and requires the active state.
    if (device == nullptr || device->state != DR_DEVICE_STATE_ACTIVE || device->rxChannels == nullptr
        || index >= device->numRxChannels)
        return nullptr;

    return &device->rxChannels[index];
}

uint32_t dr_txchannel_get_format (const dr_txchannel_t* channel)
{
    // Only the sample rate is given, with 0 for a null channel or one without an id.
    return channel != nullptr && channel->id != 0 ? channel->format.sampleRate : 0;
}

uint32_t dr_rxchannel_get_format (const dr_rxchannel_t* channel)
{
    return channel != nullptr && channel->id != 0 ? channel->format.sampleRate : 0;
}

// The bits are those packed by dr_device_on_txchannels, not those of the raw answer: 0x1 is answer
// bit 1 and 0x4 is answer bit 3.
bool dr_txchannel_get_flag0 (const dr_txchannel_t* channel) { return channel != nullptr && (channel->flags & 0x1) != 0; }
bool dr_txchannel_get_flag2 (const dr_txchannel_t* channel) { return channel != nullptr && (channel->flags & 0x4) != 0; }
// Reads status rather than flags; its bit 0 comes from answer bit 4.
bool dr_rxchannel_get_flag0 (const dr_rxchannel_t* channel) { return channel != nullptr && (channel->status & 0x1) != 0; }

aud_error_t dr_txchannel_get_labels (dr_txchannel_t* channel, unsigned int* count, dr_txlabel_info_t* labels)
{
    if (channel == nullptr || count == nullptr || channel->device == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (channel->id == 0)
        return AUD_ERR_INVALIDSTATE;

    const auto* device = channel->device;
    unsigned int found = 0;

    for (uint16_t i = 0; device->txLabels != nullptr && i < device->numTxLabels; ++i)
    {
        auto& label = device->txLabels[i];

        if (label.channel != channel)
            continue;

        // On entry *count is the room in labels, on return the number found. With room for 2 and 5
        // matches, two are written and *count becomes 5. With null labels the incoming count isn't
        // read, so a caller can ask for the number first.
        if (labels != nullptr && found < *count)
            labels[found] = { channel, label.id, label.name };

        ++found;
    }

    *count = found;
    return AUD_SUCCESS;
}

const char* dr_rxchannel_get_subscription (const dr_rxchannel_t* channel)
{
    return channel != nullptr && channel->subscription[0] != 0 ? channel->subscription : nullptr;
}

//==============================================================================
aud_error_t dr_device_update_component (dr_device_t* device, dr_request_callback_t callback, dr_request_t** requestOut,
                                        uint32_t component)
{
    // Cleared before any return, so a success that had nothing to ask leaves null here.
    if (requestOut != nullptr)
        *requestOut = nullptr;

    if (device == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (device->state != DR_DEVICE_STATE_ACTIVE)
        return AUD_ERR_INVALIDSTATE;

    switch (component)
    {
        case DR_DEVICE_COMPONENT_TXCHANNELS:
        case DR_DEVICE_COMPONENT_RXCHANNELS:
        {
            const bool transmit = component == DR_DEVICE_COMPONENT_TXCHANNELS;
            // The marks on the single records decide here, not the component's mark, so a read
            // that broke off resumes at the first channel still stale.
            const uint16_t first = transmit ? (firstStaleTx (device) != nullptr ? firstStaleTx (device)->id : 0)
                                            : (firstStaleRx (device) != nullptr ? firstStaleRx (device)->id : 0);

            if (first == 0)
            {
                // Every record is up to date, so a leftover component mark is cleared without a
                // query.
                clearComponent (device, component);
                return AUD_SUCCESS;
            }

            return startQuery (device, callback, requestOut, transmit ? DR_OPCODE_TXCHANNEL_QUERY : DR_OPCODE_RXCHANNEL_QUERY,
                               first, component);
        }

        case DR_DEVICE_COMPONENT_TXLABELS:
            if (device->stale[component] == 0 || device->numTxChannels == 0 || device->txLabels == nullptr)
                return AUD_SUCCESS;

            return startQuery (device, callback, requestOut, DR_OPCODE_TXLABEL_QUERY, 1, component);

        case DR_DEVICE_COMPONENT_TXFLOWS:
        case DR_DEVICE_COMPONENT_RXFLOWS:
        {
            const bool transmit = component == DR_DEVICE_COMPONENT_TXFLOWS;
            auto* set = transmit ? device->txFlows : device->rxFlows;

            if (set == nullptr || device->stale[component] == 0)
                return AUD_SUCCESS;

            const auto error = startQuery (device, callback, requestOut,
                                           transmit ? DR_OPCODE_TXFLOW_QUERY : DR_OPCODE_RXFLOW_QUERY, 1, component);

            // The answers rebuild the store from nothing.
            if (error == AUD_SUCCESS)
            {
                // Done only once the query is sent; if that failed, the flows already held stay in
                // place.
                if (transmit)
                    dr_txflows_reset (set);
                else
                    dr_rxflows_reset (set);
            }

            return error;
        }

        case DR_DEVICE_COMPONENT_PROPERTIES:
            return dr_device_query_properties (device, callback, requestOut);

        default:
            return AUD_ERR_INVALIDPARAMETER;
    }
}

//==============================================================================
void dr_device_on_txchannels (dr_device_t* device, dr_request_t* request, const dgcp_msg_t* message)
{
    // Stores each entry in its channel, then takes one of three ways: ask again from the first
    // stale channel, ask for the values, or finish. The request is completed only in the last case
    // or on an error.
    const auto count = dgcp_list_get_count (message);
    bool changed = false;

    for (unsigned int i = 0; i < count; ++i)
    {
        const auto* entry = dgcp_list_get_entry (message, i, txEntrySize);

        if (entry == nullptr)
            break;

        const auto id = aud_read_be16 (entry);

        // The id becomes an array index below, so 0 and anything above the channel count must stop
        // here.
        if (id == 0 || id > device->numTxChannels || device->txChannels == nullptr)
        {
            failDevice (device, request, "TxChannelQuery: invalid ID");
            return;
        }

        const auto* name = dgcp_list_get_string (message, aud_read_be16 (entry + 6), txEntrySize);

        if (name == nullptr || ! dgcp_channel_name_valid (name))
        {
            // Entries before the bad name are already stored, so their change is announced before
            // the request fails. This channel stays stale.
            if (changed)
                dr_device_notify_changed (device, DR_DEVICE_CHANGE_TXCHANNELS);

            dr_devices_complete_request (device->devices, request, AUD_ERR_INVALIDPARAMETER);
            return;
        }

        auto& channel = device->txChannels[id - 1];
        const auto answerFlags = aud_read_be16 (entry + 2);
        // Moves answer bits 1, 2 and 3 down to bits 0, 1 and 2: 0x000A becomes 0x5.
        const auto flags = (uint16_t) (((answerFlags >> 1) & 1) | (((answerFlags >> 2) & 1) << 1) | (((answerFlags >> 3) & 1) << 2));

        dr_format_t format {};
        // The result needs no test: without a readable record the format stays all zero and is
        // stored like that.
        dr_format_read (message, dgcp_list_resolve (message, aud_read_be16 (entry + 4), txEntrySize, 1, formatRecordSize),
                        &format);

        channel.stale = false;
        changed |= channel.flags != flags || ! dr_format_equal (&channel.format, &format);
        channel.flags = flags;
        channel.format = format;
        changed |= replaceText (channel.name, name);

        // A clear 0x100 bit drops the value held. When it is set the value is left alone, as this
        // answer doesn't carry it.
        if ((answerFlags & 0x100) == 0 && channel.value != DR_CHANNEL_NO_VALUE)
        {
            channel.value = DR_CHANNEL_NO_VALUE;
            changed = true;
        }
    }

    if (changed)
        dr_device_notify_changed (device, DR_DEVICE_CHANGE_TXCHANNELS);

    // A partial answer with no stale channel left falls through and is treated as complete.
    if (isPartial (message))
    {
        if (const auto* stale = firstStaleTx (device))
        {
            continueWithRange (device, request, DR_OPCODE_TXCHANNEL_QUERY, stale->id);
            return;
        }
    }

    if ((device->capabilities & valueCapabilityBit) != 0)
    {
        // The component's mark stays set until dr_device_on_txchannel_values has run, since the
        // read isn't over before that.
        continueWithRange (device, request, DR_OPCODE_TXCHANNEL_VALUES, 1);
        return;
    }

    finish (device, request, DR_DEVICE_COMPONENT_TXCHANNELS);
}

void dr_device_on_txchannel_values (dr_device_t* device, dr_request_t* request, const dgcp_msg_t* message)
{
    const auto count = dgcp_list_get_count (message);
    bool changed = false;

    for (unsigned int i = 0; i < count; ++i)
    {
        const auto* entry = dgcp_list_get_entry (message, i, valueEntrySize);

        if (entry == nullptr)
            break;

        const auto value = aud_read_be16 (entry + 4);

        // One entry gives the same value to a whole range: {2, 4} sets channels 2, 3 and 4. The
        // channel count as maximum keeps the index inside the table.
        forEachInRange (aud_read_be16 (entry), aud_read_be16 (entry + 2), device->numTxChannels, [&] (uint16_t id)
                        {
                            auto& channel = device->txChannels[id - 1];
                            changed |= channel.value != value;
                            channel.value = value;
                        });
    }

    if (changed)
        dr_device_notify_changed (device, DR_DEVICE_CHANGE_TXCHANNELS);

    finish (device, request, DR_DEVICE_COMPONENT_TXCHANNELS);
}

void dr_device_on_rxchannels (dr_device_t* device, dr_request_t* request, const dgcp_msg_t* message)
{
    const auto count = dgcp_list_get_count (message);
    bool changed = false;

    // Ends the request on a bad name, after announcing what earlier entries changed.
    const auto failName = [&]
    {
        if (changed)
            dr_device_notify_changed (device, DR_DEVICE_CHANGE_RXCHANNELS);

        dr_devices_complete_request (device->devices, request, AUD_ERR_INVALIDPARAMETER);
    };

    for (unsigned int i = 0; i < count; ++i)
    {
        const auto* entry = dgcp_list_get_entry (message, i, rxEntrySize);

        if (entry == nullptr)
            break;

        const auto id = aud_read_be16 (entry);

        if (id == 0 || id > device->numRxChannels || device->rxChannels == nullptr)
        {
            failDevice (device, request, "RxChannelQuery: invalid ID");
            return;
        }

        auto& channel = device->rxChannels[id - 1];
        const auto* name = dgcp_list_get_string (message, aud_read_be16 (entry + 10), rxEntrySize);

        // A missing name is accepted here and clears the stored one, whereas the transmit handler
        // refuses it.
        if (name != nullptr && ! dgcp_channel_name_valid (name))
            return failName();

        const auto answerFlags = aud_read_be16 (entry + 2);
        // Flags take answer bits 3 and 10 as bits 0 and 2, status takes bits 4 and 5 as bits 0 and
        // 1. An answer of 0x0418 gives flags 0x5 and status 0x1.
        const auto flags = (uint16_t) (((answerFlags >> 3) & 1) | (((answerFlags >> 10) & 1) << 2));
        const auto status = (uint16_t) (((answerFlags >> 4) & 1) | (((answerFlags >> 5) & 1) << 1));

        const auto* subscribedChannel = dgcp_list_get_string (message, aud_read_be16 (entry + 6), rxEntrySize);
        const auto* subscribedDevice = dgcp_list_get_string (message, aud_read_be16 (entry + 8), rxEntrySize);
        const bool subscribed = subscribedChannel != nullptr && subscribedDevice != nullptr;

        if (subscribed)
        {
            // A device text of "." is let through only when flag bit 0 is set; any other text must
            // be a valid name. All of this is checked before the channel is touched.
            const bool ownDevice = std::strcmp (subscribedDevice, ".") == 0;

            if (! dgcp_channel_name_valid (subscribedChannel)
                || (ownDevice ? (flags & 1) == 0 : ! dgcp_channel_name_valid (subscribedDevice)))
                return failName();
        }

        dr_format_t format {};
        dr_format_read (message, dgcp_list_resolve (message, aud_read_be16 (entry + 4), rxEntrySize, 1, formatRecordSize),
                        &format);

        uint16_t value = DR_CHANNEL_NO_VALUE;

        // The value counts only if its record resolves, starts with a byte above 1 and the answer
        // has bit 0x100 set; otherwise the channel has no value.
        if (const auto* record = dgcp_list_resolve (message, aud_read_be16 (entry + 18), rxEntrySize, 1, 4);
            record != nullptr && record[0] > 1 && (answerFlags & 0x100) != 0)
            value = aud_read_be16 (record + 2);

        channel.stale = false;
        changed |= channel.flags != flags || channel.status != status || channel.value != value
                || ! dr_format_equal (&channel.format, &format);
        channel.flags = flags;
        channel.status = status;
        channel.value = value;
        channel.format = format;
        changed |= replaceText (channel.name, name);

        const uint8_t masks[2] = { entry[12], entry[13] };
        changed |= std::memcmp (masks, channel.availability, 2) != 0;
        std::memcpy (channel.availability, masks, 2);

        bool available[2] {};

        // The walk stops at the first interface whose bit in masks[0] is clear, and later ones
        // stay false. With two interfaces, masks of 0x3 and 0x2 give false, then true.
        for (uint16_t interface = 0; interface < 2 && interface < device->numInterfaces && (masks[0] & (1u << interface)) != 0;
             ++interface)
            available[interface] = (masks[1] & (1u << interface)) != 0;

        changed |= std::memcmp (available, channel.interfaceAvailable, sizeof (available)) != 0;
        std::memcpy (channel.interfaceAvailable, available, sizeof (available));

        if (subscribed)
        {
            // Both texts are replaced whatever the first answers.
            const bool channelChanged = replaceText (channel.subscribedChannel, subscribedChannel);
            const bool deviceChanged = replaceText (channel.subscribedDevice, subscribedDevice);

            if (channelChanged || deviceChanged)
            {
                // Built from the stored, already cut names: 31 characters, "@", 31 characters and
                // the terminator fill the 64 bytes exactly.
                std::snprintf (channel.subscription, sizeof (channel.subscription), "%s@%s", channel.subscribedChannel,
                               channel.subscribedDevice);
                changed = true;
            }
        }
        else
        {
            // The |= form runs all three calls; a short-circuiting || would skip the later texts
            // once one had changed.
            changed |= replaceText (channel.subscribedChannel, nullptr);
            changed |= replaceText (channel.subscribedDevice, nullptr);
            changed |= replaceText (channel.subscription, nullptr);
        }

        const auto subscriptionStatus = (uint8_t) aud_read_be16 (entry + 14);
        changed |= channel.subscriptionStatus != subscriptionStatus;
        channel.subscriptionStatus = subscriptionStatus;
        // Reset with every entry and not counted as a change.
        channel.flowId = 0;
    }

    if (changed)
        dr_device_notify_changed (device, DR_DEVICE_CHANGE_RXCHANNELS);

    if (isPartial (message))
    {
        if (const auto* stale = firstStaleRx (device))
        {
            continueWithRange (device, request, DR_OPCODE_RXCHANNEL_QUERY, stale->id);
            return;
        }
    }

    finish (device, request, DR_DEVICE_COMPONENT_RXCHANNELS);
}

void dr_device_on_txlabels (dr_device_t* device, dr_request_t* request, const dgcp_msg_t* message)
{
    if (device->txLabels == nullptr)
    {
        dr_devices_complete_request (device->devices, request, AUD_ERR_INVALIDSTATE);
        return;
    }

    // Taken before anything rewrites the packet, as the ids asked for are what the answer is
    // matched against.
    const auto asked = requestedIds (request, device->numTxLabels);
    const auto count = dgcp_list_get_count (message);
    unsigned int cursor = 0;
    bool changed = false;

    // Walks the ids asked for and the answer side by side, relying on both being in the same
    // order. If 1, 2 and 3 were asked and the answer holds 1 and 3, id 2 is set free while the
    // cursor waits at the entry for 3.
    for (size_t i = 0; i < asked.size(); ++i)
    {
        const auto id = asked[i];
        const auto* entry = cursor < count ? dgcp_list_get_entry (message, cursor, labelEntrySize) : nullptr;

        // The partial answer ran out at this id. The ones before it have lost their stale marks,
        // so the new query starts at its index, id - 1.
        if (entry == nullptr && isPartial (message))
        {
            if (changed)
                dr_device_notify_changed (device, DR_DEVICE_CHANGE_TXLABELS);

            if (! buildLabelQuery (device, &request->packet, (uint16_t) (id - 1)))
                break;

            if (const auto error = sendOnRequest (device, request); error != AUD_SUCCESS)
                dr_devices_complete_request (device->devices, request, error);

            return;
        }

        if (entry != nullptr && aud_read_be16 (entry) > device->numTxLabels)
        {
            failDevice (device, request, cursor == 0 ? "TxLabelQuery: invalid ID in response"
                                                     : "TxChannelQuery: invalid ID in request");
            return;
        }

        auto& label = device->txLabels[id - 1];

        if (entry != nullptr && aud_read_be16 (entry) == id)
        {
            const auto channelId = aud_read_be16 (entry + 2);
            // A channel id of 0 or beyond the table gives null, which makes the label free instead
            // of failing the request.
            auto* channel = channelId >= 1 && channelId <= device->numTxChannels && device->txChannels != nullptr
                                ? &device->txChannels[channelId - 1]
                                : nullptr;
            changed |= setLabel (label, channel,
                                 dgcp_list_get_string (message, aud_read_be16 (entry + 4), labelEntrySize));
            ++cursor;
        }
        else
        {
            // Asked for but not in the answer: the id carries no label, and it is no longer stale.
            changed |= setLabel (label, nullptr, nullptr);
        }
    }

    // Also reached by the break above, when no stale label was left to ask for.
    clearComponent (device, DR_DEVICE_COMPONENT_TXLABELS);
    dr_device_notify_changed (device, DR_DEVICE_CHANGE_TXLABELS);
    dr_devices_complete_request (device->devices, request, AUD_SUCCESS);
}

void dr_device_on_txflows (dr_device_t* device, dr_request_t* request, const dgcp_msg_t* message)
{
    onFlows (device, request, message, true);
}

void dr_device_on_rxflows (dr_device_t* device, dr_request_t* request, const dgcp_msg_t* message)
{
    onFlows (device, request, message, false);
}
