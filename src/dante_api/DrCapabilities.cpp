/*
 * Runs the query chain that takes a device handle from RESOLVED through QUERYING to ACTIVE, and
 * sends renames. dr_device_query_capabilities opens one request slot and sends the first query;
 * the answer handlers store what came back and call continueChain, which reuses that slot for the
 * next query or completes it. The remaining steps live in device->queryFlags, so a handler must
 * settle those bits before it calls continueChain. Counts from the first answer size the channel,
 * label and flow stores; a later answer is compared with them. Failures mostly go through fail,
 * which sets ERROR and completes the request.
 */
#include "dante_api/DrCapabilities.h"

#include "dante_api/AudBytes.h"
#include "dante_api/AudLog.h"
#include "dante_api/DgcpRules.h"
#include "dante_api/DrRxTemplates.h"

#include <cstring>

namespace
{
    // The index in this table is the property number, and it is also the bit number in
    // readableProperties and writableProperties. Reordering the entries changes the meaning of
    // both masks. Id 0x0210 sits at index 2, so its bit is 1 << 2 = 4. If DR_NUM_PROPERTIES grew
    // past the 16 ids here, the tail would be filled with 0 and id 0 would start to match.
    constexpr uint16_t propertyIds[DR_NUM_PROPERTIES] = { 0x8204, 0x8205, 0x0210, 0x0211, 0x8301, 0x8302,
                                                          0x8306, 0x8304, 0x0310, 0x0311, 0x0303, 0x8021,
                                                          0x00F0, 0x0022, 0x0201, 0x8060 };

    // Compared with the whole status word at offset 8, not with the masked result that resultOf
    // returns.
    constexpr uint16_t emptyCapabilitiesStatuses[] = { 0x000F, 0x0601 };
    // Both ends belong to the range: masked results 0x030 to 0x03F let the chain go on without a
    // names answer.
    constexpr uint16_t namesUnsupportedFirst = 0x030;
    constexpr uint16_t namesUnsupportedLast = 0x03F;
    constexpr uint16_t namesCapabilityBit = 0x0100;
    // Compared with the version in the answer itself. The flow counts below need the handle's own
    // protocolVersion to reach their limit as well.
    constexpr uint16_t extendedVersion = 0x2703;
    constexpr uint16_t flowCountsVersion = 0x2600;

    // More interfaces than this would only size flow arrays; no device has them.
    constexpr uint16_t maxInterfaces = 16;

    // Gives null for a missing device or environment; the checks run left to right, so neither is
    // dereferenced when absent.
    aud_log_t* logOf (const dr_device_t* device)
    {
        return device != nullptr && device->env != nullptr ? device->env->log : nullptr;
    }

    const char* nameOrEmpty (const dr_device_t* device)
    {
        // The result goes to a %s in the log call, where a null pointer would be undefined
        // behaviour.
        const auto* name = dr_device_get_name (device);
        return name != nullptr ? name : "";
    }

    /** A 16-bit field of the message; 0 beyond its end. */
    uint16_t read16 (const dgcp_msg_t* message, unsigned int offset)
    {
        // A field that is cut in half counts as absent: with 13 bytes, offset 12 needs 14 and
        // reads as 0. Handlers can therefore read fixed offsets of a short answer without checking
        // its length first, but they cannot tell a missing field from a real 0.
        return offset + 2 <= dgcp_msg_length (message) ? aud_read_be16 (message->bytes + offset) : 0;
    }

    // Same rule as read16 for a four-byte big-endian field: offset 32 needs a message of at least
    // 36 bytes.
    uint32_t read32 (const dgcp_msg_t* message, unsigned int offset)
    {
        return offset + 4 <= dgcp_msg_length (message) ? aud_read_be32 (message->bytes + offset) : 0;
    }

    // Keeps the result bits of the status word at offset 8. A message too short to hold that word
    // gives 0 here.
    uint16_t resultOf (const dgcp_msg_t* message)
    {
        return (uint16_t) (read16 (message, 8) & DGCP_STATUS_RESULT_MASK);
    }

    // The array is taken by reference so that its size is deduced; a plain pointer does not
    // compile here. At most size - 1 characters are copied, or maxLength if that is smaller:
    // "abcdef" into a 4-byte field leaves "abc" and a zero. A null source just empties the field.
    template <size_t size>
    void copyCut (char (&destination)[size], const char* source, size_t maxLength = size - 1)
    {
        // Clearing comes first, so source must not point into destination: its text would be gone
        // before the copy.
        std::memset (destination, 0, size);

        // Names longer than the field are cut on purpose; the zeroed field keeps the end mark.
        if (source != nullptr)
            std::memcpy (destination, source, strnlen (source, maxLength < size - 1 ? maxLength : size - 1));
    }

    // Ends both the handle and the request. The state is set before the request completes, so
    // whatever runs on completion already finds the handle in ERROR. Callers return straight
    // afterwards because the request is finished.
    void fail (dr_device_t* device, dr_request_t* request, aud_error_t code, const char* message)
    {
        dr_device_set_state (device, DR_DEVICE_STATE_ERROR, code, message);
        dr_devices_complete_request (device->devices, request, code);
    }

    /** Sends the request's packet again on the same slot; the slot stays open on failure. */
    aud_error_t resend (dr_device_t* device, dr_request_t* request)
    {
        // The domain route is handed the message and its length, while the socket route works from
        // the request, so the packet must hold the new query before this call.
        if (device->domainRouted)
            return dr_devices_send_domain (device->devices, request, device, request->packet.message,
                                           dgcp_packet_length (&request->packet));

        return dr_devices_send_socket (device->devices, request, device);
    }

    /** The chain's next query, or its end. */
    void continueChain (dr_device_t* device, dr_request_t* request)
    {
        // Takes one step per call. With both bits set, the capabilities answer sends the property
        // availability query, that answer sends the names query, and the names answer finds no bit
        // left and completes the request.
        uint16_t opcode = 0;
        const char* sendFailure = nullptr;

        if ((device->queryFlags & DR_DEVICE_QUERY_PROPERTY_AVAILABILITY) != 0)
        {
            // The bit is cleared before the send; left set, the next answer would send the same
            // query again and the chain would not end.
            device->queryFlags &= ~DR_DEVICE_QUERY_PROPERTY_AVAILABILITY;
            opcode = DR_OPCODE_PROPERTY_AVAILABILITY;
            sendFailure = "QueryCapabilities: Error sending PROP_AVAIL query";
        }
        else if ((device->queryFlags & DR_DEVICE_QUERY_NAMES) != 0)
        {
            device->queryFlags &= ~DR_DEVICE_QUERY_NAMES;
            // Relies on device->capabilities, which dr_device_on_capabilities stores before it
            // continues the chain.
            opcode = (device->capabilities & namesCapabilityBit) != 0 ? DR_OPCODE_NAMES_EXTENDED : DR_OPCODE_NAMES;
            sendFailure = "QueryCapabilities: Error sending NAMES query";
        }
        else
        {
            // A repeated query on an ACTIVE handle arrives here without a state change. For a
            // first query, ACTIVE is set before the completion, so the channel getters already
            // work when the request completes.
            if (device->state == DR_DEVICE_STATE_QUERYING)
                dr_device_set_state (device, DR_DEVICE_STATE_ACTIVE, AUD_SUCCESS, nullptr);

            dr_devices_complete_request (device->devices, request, AUD_SUCCESS);
            return;
        }

        // Code 0 marks a request that belongs to the chain; dr_device_on_names tests it to decide
        // whether to announce changes. The packet of the previous query is overwritten in place.
        request->code = 0;
        dgcp_msg_init (request->packet.message, device->protocolVersion, 0, opcode);

        // The request stays open until the handle closes.
        if (const auto error = resend (device, request); error != AUD_SUCCESS)
            dr_device_set_state (device, DR_DEVICE_STATE_ERROR, error, sendFailure);
    }

    // Holds the counts of one answer apart from the device until they have been checked. A new
    // count has to be added to the comparison, the bounds, countsOf and storeCounts together, or a
    // change in it would go unnoticed.
    struct Counts
    {
        uint16_t txChannels = 0, rxChannels = 0, txFlows = 0, rxFlows = 0, txLabels = 0;
        // One interface is assumed when the answer is too old, or too empty, to carry the field;
        // the other counts default to 0.
        uint16_t txFlowSlots = 0, rxFlowSlots = 0, interfaces = 1;

        bool operator== (const Counts& o) const
        {
            return txChannels == o.txChannels && rxChannels == o.rxChannels && txFlows == o.txFlows
                && rxFlows == o.rxFlows && txLabels == o.txLabels && txFlowSlots == o.txFlowSlots
                && rxFlowSlots == o.rxFlowSlots && interfaces == o.interfaces;
        }

        // The limits are inclusive and 0 passes. These numbers come from the network and size the
        // allocations in dr_device_create_components, so they are checked before being stored.
        bool withinBounds() const
        {
            return txChannels <= DR_DEVICE_MAX_CHANNELS && rxChannels <= DR_DEVICE_MAX_CHANNELS
                && txLabels <= DR_DEVICE_MAX_LABELS && txFlows <= DR_DEVICE_MAX_FLOWS && rxFlows <= DR_DEVICE_MAX_FLOWS
                && txFlowSlots <= DR_DEVICE_MAX_FLOW_SLOTS && rxFlowSlots <= DR_DEVICE_MAX_FLOW_SLOTS
                && interfaces <= maxInterfaces;
        }
    };

    // Reads back what storeCounts wrote, so that a later answer can be compared as a whole.
    Counts countsOf (const dr_device_t& device)
    {
        Counts c;
        c.txChannels = device.numTxChannels;
        c.rxChannels = device.numRxChannels;
        c.txFlows = device.numTxFlows;
        c.rxFlows = device.numRxFlows;
        c.txLabels = device.numTxLabels;
        c.txFlowSlots = device.numTxFlowSlots;
        c.rxFlowSlots = device.numRxFlowSlots;
        c.interfaces = device.numInterfaces;
        return c;
    }

    // Does no checking of its own; the caller has already run withinBounds. It must run before
    // dr_device_create_components, which takes its sizes from the device.
    void storeCounts (dr_device_t& device, const Counts& c)
    {
        device.numTxChannels = c.txChannels;
        device.numRxChannels = c.rxChannels;
        device.numTxFlows = c.txFlows;
        device.numRxFlows = c.rxFlows;
        device.numTxLabels = c.txLabels;
        device.numTxFlowSlots = c.txFlowSlots;
        device.numRxFlowSlots = c.rxFlowSlots;
        device.numInterfaces = c.interfaces;
    }

    // Both conditions are needed: the message is a bare header and its full status word is one of
    // the two listed. The same status with a body is parsed as a normal answer.
    bool isEmptyCapabilities (const dgcp_msg_t* message)
    {
        const auto status = read16 (message, 8);

        return dgcp_msg_length (message) == DGCP_HEADER_SIZE
            && (status == emptyCapabilitiesStatuses[0] || status == emptyCapabilitiesStatuses[1]);
    }

    //==============================================================================
    dr_txchannel_t* ownerTxChannel (void* context, uint16_t id)
    {
        // The flow owner's context must be the device, as the cast assumes. Ids start at 1, so id
        // 1 is element 0, while id 0, an id above the count or a missing array gives null.
        auto* device = static_cast<dr_device_t*> (context);
        return id >= 1 && id <= device->numTxChannels && device->txChannels != nullptr ? &device->txChannels[id - 1]
                                                                                       : nullptr;
    }

    // Receive counterpart of ownerTxChannel, shared by the two callbacks below so that they have
    // one range check.
    dr_rxchannel_t* rxChannelOf (void* context, uint16_t id)
    {
        auto* device = static_cast<dr_device_t*> (context);
        return id >= 1 && id <= device->numRxChannels && device->rxChannels != nullptr ? &device->rxChannels[id - 1]
                                                                                       : nullptr;
    }

    // An id outside the device's channels is ignored without a report, as the callback has no
    // return value.
    void ownerSetRxChannelFlowSlot (void* context, uint16_t id, uint16_t slot)
    {
        if (auto* channel = rxChannelOf (context, id))
            channel->flowValue = slot;
    }

    void ownerMarkRxChannelFlowStale (void* context, uint16_t id)
    {
        if (auto* channel = rxChannelOf (context, id))
            channel->flowStale = true;
    }

    //==============================================================================
    /** A name of the names answer: cut to 32 characters, empty when it holds a character names never carry. */
    void storeAnswerName (char (&destination)[DR_DEVICE_NAME_SIZE], const char* name)
    {
        // The whole name is searched before it is cut, so a forbidden character beyond the stored
        // length empties the name too: "desk.a" is stored as "", not as "desk".
        if (name != nullptr && std::strpbrk (name, ".=@") != nullptr)
            name = nullptr;

        copyCut (destination, name);
    }

    /** Sets or clears the network-name flag and keeps the network name only while it differs. */
    void applyNetworkName (dr_device_t& device, const char* networkName, uint32_t& changes)
    {
        // Kept so that a change is reported when the flag flips, not whenever it is written.
        const auto before = device.deviceFlags;

        // Compares with the stored device name, so deviceName has to be updated before this
        // function is called.
        if (networkName != nullptr && networkName[0] != 0 && ! dgcp_name_equal (networkName, device.deviceName))
        {
            copyCut (device.networkName, networkName);
            device.deviceFlags |= DR_DEVICE_FLAG_NETWORK_NAME;
        }
        else
        {
            copyCut (device.networkName, nullptr);
            device.deviceFlags &= ~DR_DEVICE_FLAG_NETWORK_NAME;
        }

        if (before != device.deviceFlags)
            changes |= DR_DEVICE_CHANGE_FLAGS;
    }

    // The words at offsets 12 and 14 locate two separate records, the names and the versions. Each
    // is optional: one that does not resolve leaves its fields of the device as they were. Returns
    // the DR_DEVICE_CHANGE_ bits for the names and flags that changed.
    uint32_t applyExtendedNames (dr_device_t& device, const dgcp_msg_t* message)
    {
        uint32_t changes = 0;

        if (const auto* record = dgcp_msg_resolve (message, read16 (message, 12), 20, 1, 10))
        {
            // The record pointer is turned back into an offset so that its fields are read through
            // read16 and its bounds check. The fields at +2, +4 and +6 are themselves offsets of
            // strings in the message.
            const auto recordAt = (unsigned int) (record - message->bytes);
            const auto* deviceName = dgcp_msg_get_string (message, read16 (message, recordAt + 2), DGCP_HEADER_SIZE);
            const auto* defaultName = dgcp_msg_get_string (message, read16 (message, recordAt + 4), DGCP_HEADER_SIZE);
            const auto* networkName = dgcp_msg_get_string (message, read16 (message, recordAt + 6), DGCP_HEADER_SIZE);

            // Names are cut and filtered here before the comparison. Comparing the raw text would
            // report a change on each answer for a name that is longer than the field.
            char name[DR_DEVICE_NAME_SIZE] {};
            storeAnswerName (name, deviceName);

            if (std::strcmp (name, device.deviceName) != 0)
            {
                copyCut (device.deviceName, name);
                changes |= DR_DEVICE_CHANGE_NAMES;
            }

            // Without a default name in the answer, the device name stands in for it.
            storeAnswerName (name, defaultName != nullptr ? defaultName : deviceName);

            if (std::strcmp (name, device.defaultName) != 0)
            {
                copyCut (device.defaultName, name);
                changes |= DR_DEVICE_CHANGE_NAMES;
            }

            // The same fallback makes a missing network name count as equal. An answer that
            // carries just "desk" stores deviceName "desk", then compares "desk" with it, clears
            // the flag and leaves networkName empty.
            applyNetworkName (device, networkName != nullptr ? networkName : deviceName, changes);
        }

        // The protocol version taken here goes into the header of later requests and also decides
        // whether the next capabilities answer may supply flow counts. None of these fields is
        // reflected in the returned change bits.
        if (const auto* version = dgcp_msg_resolve (message, read16 (message, 14), DGCP_HEADER_SIZE, 1, 16))
        {
            device.routerMajor = version[4];
            device.routerMinor = version[5];
            device.routerPatch = version[6];
            device.protocolVersion = aud_read_be16 (version + 8);
        }

        return changes;
    }

    // Here the name is the message body itself, running from the end of the header to a zero byte
    // or the end of the message, with no offsets to follow.
    uint32_t applyPlainName (dr_device_t& device, const dgcp_msg_t* message)
    {
        uint32_t changes = 0;
        const auto length = dgcp_msg_length (message);
        char name[DR_DEVICE_NAME_SIZE] {};

        // Stops one short of the field size. The buffer starts zeroed, so the name is terminated
        // even when the body has no zero byte.
        for (unsigned int i = DGCP_HEADER_SIZE, n = 0; i < length && n < DR_DEVICE_NAME_SIZE - 1; ++i, ++n)
        {
            if (message->bytes[i] == 0)
                break;

            name[n] = (char) message->bytes[i];
        }

        if (std::strcmp (name, device.deviceName) != 0)
        {
            copyCut (device.deviceName, name);
            changes |= DR_DEVICE_CHANGE_NAMES;
        }

        // networkName is not part of this answer; the flag is worked out again because deviceName
        // may have moved towards it or away from it.
        const auto before = device.deviceFlags;

        if (dgcp_name_equal (device.deviceName, device.networkName))
            device.deviceFlags &= ~DR_DEVICE_FLAG_NETWORK_NAME;
        else
            device.deviceFlags |= DR_DEVICE_FLAG_NETWORK_NAME;

        if (before != device.deviceFlags)
            changes |= DR_DEVICE_CHANGE_FLAGS;

        return changes;
    }
}

//==============================================================================
uint16_t dr_property_id (unsigned int property)
{
    // Returns 0 for a number outside the table, so callers can pass unchecked values.
    return property < DR_NUM_PROPERTIES ? propertyIds[property] : 0;
}

// The reverse lookup. An unknown id gives DR_NUM_PROPERTIES, which has to be tested before the
// result is used as an index or a shift.
unsigned int dr_property_from_id (uint16_t id)
{
    for (unsigned int i = 0; i < DR_NUM_PROPERTIES; ++i)
        if (propertyIds[i] == id)
            return i;

    return DR_NUM_PROPERTIES;
}

//==============================================================================
aud_error_t dr_device_query_capabilities (dr_device_t* device, dr_request_callback_t callback, dr_request_t** requestOut)
{
    if (device == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (requestOut != nullptr)
        *requestOut = nullptr;

    // Depends on the declaration order of the states: whatever is declared before RESOLVED is
    // refused.
    if (device->state < DR_DEVICE_STATE_RESOLVED)
        return AUD_ERR_INVALIDSTATE;

    dr_request_t* request = nullptr;
    dgcp_packet_t* packet = nullptr;

    if (const auto error = dr_device_begin_request (device, callback, &request, &packet); error != AUD_SUCCESS)
        return error;

    dgcp_msg_init (packet->message, device->protocolVersion, 0, DR_OPCODE_CAPABILITIES);
    request->code = 0;

    // On a failed send neither queryFlags nor the state has been touched, so the handle stays as
    // it was.
    if (const auto error = dr_device_send_request (device, request, requestOut); error != AUD_SUCCESS)
        return error;

    // Both steps are set again for a repeated query, so it runs the whole chain.
    // dr_device_on_capabilities may still drop the names step.
    device->queryFlags = DR_DEVICE_QUERY_PROPERTY_AVAILABILITY | DR_DEVICE_QUERY_NAMES;

    // An ACTIVE handle stays ACTIVE, which is how dr_device_on_capabilities knows to compare the
    // counts instead of creating the stores a second time.
    if (device->state == DR_DEVICE_STATE_RESOLVED)
        dr_device_set_state (device, DR_DEVICE_STATE_QUERYING, AUD_SUCCESS, nullptr);

    return AUD_SUCCESS;
}

// Takes one of two paths. With requestOut given, the rename occupies a request slot and its answer
// reaches dr_device_on_rename; with a null requestOut it is sent once from a local packet, and
// callback is not used.
aud_error_t dr_device_set_name (dr_device_t* device, dr_request_callback_t callback, dr_request_t** requestOut,
                                const char* name)
{
    if (device == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (requestOut != nullptr)
        *requestOut = nullptr;

    // Null and "" mean the same, a return to the default name, and skip the name check.
    const bool empty = name == nullptr || name[0] == 0;

    if (! empty && ! dgcp_device_name_valid (name))
        return AUD_ERR_INVALIDDATA;

    aud_log (logOf (device), AUD_LOG_DEBUG, "%s: renaming device '%s' to '%s'\n", "dr_device_set_name",
             nameOrEmpty (device), empty ? "" : name);

    if (requestOut == nullptr)
    {
        // One message from a scratch packet: no slot, no answer awaited.
        dgcp_packet_t packet {};
        // The packet starts zeroed, so its capacity has to be filled in before the body is built.
        packet.capacity = DGCP_PACKET_SIZE;
        dgcp_msg_init (packet.message, device->protocolVersion, 0, DR_OPCODE_RENAME);

        if (dgcp_set_name_body (&packet, name) == 0)
            return AUD_ERR_INVALIDDATA;

        if (device->domainRouted)
            return dr_devices_send_domain (device->devices, nullptr, device, packet.message, dgcp_packet_length (&packet));

        // Without a request there is no slot to supply a sequence number, so the message is
        // stamped explicitly before it goes out.
        dr_devices_stamp_sequence (device->devices, nullptr, packet.message);
        return dr_devices_send_message (device->devices, device, packet.message, dgcp_packet_length (&packet));
    }

    dr_request_t* request = nullptr;
    dgcp_packet_t* packet = nullptr;

    if (const auto error = dr_device_begin_request (device, callback, &request, &packet); error != AUD_SUCCESS)
        return error;

    dgcp_msg_init (packet->message, device->protocolVersion, 0, DR_OPCODE_RENAME);

    if (dgcp_set_name_body (packet, name) == 0)
    {
        // The slot was opened by dr_device_begin_request; returning without cancelling it would
        // leave it occupied.
        dr_devices_cancel_request (device->devices, request);
        return AUD_ERR_INVALIDDATA;
    }

    return dr_device_send_request (device, request, requestOut);
}

// Hands out the handle's own array, not a copy. The pointer is good until
// dr_device_free_components runs, and the outputs are left untouched on an error.
aud_error_t dr_device_get_txchannels (const dr_device_t* device, uint16_t* count, dr_txchannel_t** channels)
{
    if (device == nullptr || count == nullptr || channels == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (device->state != DR_DEVICE_STATE_ACTIVE)
        return AUD_ERR_INVALIDSTATE;

    *count = device->numTxChannels;
    *channels = device->txChannels;
    return AUD_SUCCESS;
}

// Same ownership as for the transmit channels: the records belong to the handle and the caller
// must not free them.
aud_error_t dr_device_get_rxchannels (const dr_device_t* device, uint16_t* count, dr_rxchannel_t** channels)
{
    if (device == nullptr || count == nullptr || channels == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (device->state != DR_DEVICE_STATE_ACTIVE)
        return AUD_ERR_INVALIDSTATE;

    *count = device->numRxChannels;
    *channels = device->rxChannels;
    return AUD_SUCCESS;
}

//==============================================================================
aud_error_t dr_device_create_components (dr_device_t* device, const char** failure)
{
    // Needs the counts already stored in the device. On an error, what was made so far stays
    // attached to the device, and the caller must run dr_device_free_components. The general
    // message is set first and replaced for the flow stores.
    static constexpr const char* generic = "Querying capabilities";
    *failure = generic;

    // The owner record is filled in before dr_flow_set_new receives it, because the flow stores
    // reach the channels through these callbacks.
    device->flowOwner.maxInterfaces = device->numInterfaces;
    device->flowOwner.getTxChannel = ownerTxChannel;
    device->flowOwner.setRxChannelFlowSlot = ownerSetRxChannelFlowSlot;
    device->flowOwner.markRxChannelFlowStale = ownerMarkRxChannelFlowStale;

    // A count of 0 skips the allocation, so a null array is not mistaken for a lack of memory.
    if (device->numTxChannels > 0 && (device->txChannels = dr_txchannels_new (device, device->numTxChannels)) == nullptr)
        return AUD_ERR_NOMEMORY;

    if (device->numRxChannels > 0 && (device->rxChannels = dr_rxchannels_new (device, device->numRxChannels)) == nullptr)
        return AUD_ERR_NOMEMORY;

    if (device->numTxLabels > 0)
    {
        if (device->txLabels != nullptr)
            return AUD_ERR_ALREADY;

        if ((device->txLabels = dr_txlabels_new (device->numTxLabels)) == nullptr)
            return AUD_ERR_NOMEMORY;
    }

    // The channel count decides whether the store exists and the slot count gives its size, so a
    // device with channels but 0 slots still asks for a store.
    if (device->numTxChannels > 0)
    {
        device->txFlows = dr_flow_set_new (dr_device_get_flow_owner (device), 0, device->numTxFlowSlots);

        if (device->txFlows == nullptr)
        {
            *failure = "Querying capabilities, allocating txflows";
            return AUD_ERR_NOMEMORY;
        }
    }

    if (device->numRxChannels > 0)
    {
        device->rxFlows = dr_flow_set_new (dr_device_get_flow_owner (device), 0, device->numRxFlowSlots);
        // Templates are tried only after the flow set succeeded, so the single null check below
        // covers both allocations.
        device->rxTemplates = device->rxFlows != nullptr
                                  ? dr_rxtemplates_new (device->numRxFlowSlots, device->numInterfaces, device->numRxChannels)
                                  : nullptr;

        if (device->rxTemplates == nullptr)
        {
            *failure = "Querying capabilities, allocating rxflows";
            return AUD_ERR_NOMEMORY;
        }
    }

    return AUD_SUCCESS;
}

// Flows go before the channels because the flow owner's callbacks index the channel arrays. After
// a partial creation some of these pointers can still be null, so the free functions have to
// accept that. Clearing the pointers afterwards prevents a second free and lets the label table be
// created again.
void dr_device_free_components (dr_device_t* device)
{
    dr_txflows_free (device->txFlows);
    dr_rxflows_free (device->rxFlows);
    dr_rxtemplates_delete (device->rxTemplates);
    dr_txchannels_free (device->txChannels);
    dr_rxchannels_free (device->rxChannels);
    dr_txlabels_free (device->txLabels);
    device->txFlows = nullptr;
    device->rxFlows = nullptr;
    device->rxTemplates = nullptr;
    device->txChannels = nullptr;
    device->rxChannels = nullptr;
    device->txLabels = nullptr;
}

//==============================================================================
void dr_device_on_capabilities (dr_device_t* device, dr_request_t* request, const dgcp_msg_t* message)
{
    // The answer is first decoded into locals and checked; the device is changed only once its
    // state is known to accept the answer.
    static constexpr const char* queryFailure = "Querying capabilities";
    Counts counts;
    uint16_t capabilities = 0;
    uint32_t flags = 0;
    // Starts from what the query asked for. An empty answer or one of at least extendedVersion
    // overrides it; older answers leave the names step as it was.
    bool namesQuery = (device->queryFlags & DR_DEVICE_QUERY_NAMES) != 0;
    bool copyNetworkName = false;

    if (isEmptyCapabilities (message))
    {
        flags = DR_DEVICE_FLAG_1;
        // Nothing further is asked after an empty answer: with no step left, continueChain goes
        // straight to ACTIVE, with zero channels and one interface.
        device->queryFlags = 0;
        namesQuery = false;
    }
    else
    {
        const auto version = read16 (message, 0);
        capabilities = read16 (message, 10);
        counts.txChannels = read16 (message, 12);
        counts.rxChannels = read16 (message, 14);
        counts.txFlowSlots = read16 (message, 18);
        counts.rxFlowSlots = read16 (message, 20);

        // Both sides must be new enough. An answer of version 0x2700 to a handle still at 0x2500
        // keeps flows and labels at 0 and interfaces at 1.
        if (version >= flowCountsVersion && device->protocolVersion >= flowCountsVersion)
        {
            counts.txFlows = read16 (message, 22);
            counts.rxFlows = read16 (message, 24);
            counts.txLabels = read16 (message, 26);
            counts.interfaces = read16 (message, 30);
        }

        if (version >= extendedVersion)
        {
            // Bit 17 decides how the names are obtained: set, they are queried; clear, the network
            // name is taken over further down. For 0x00020002, bits 17 and 1 are set, which gives
            // DR_DEVICE_FLAG_NETWORK_NAME and DR_DEVICE_FLAG_2 and keeps the names step.
            const auto extended = read32 (message, 32);
            namesQuery = (extended & (1u << 17)) != 0;
            copyNetworkName = ! namesQuery;
            flags |= namesQuery ? (uint32_t) DR_DEVICE_FLAG_NETWORK_NAME : 0u;
            flags |= (extended & (1u << 16)) != 0 ? (uint32_t) DR_DEVICE_FLAG_1 : 0u;
            flags |= (extended & (1u << 1)) != 0 ? (uint32_t) DR_DEVICE_FLAG_2 : 0u;
        }
        else
        {
            // Older answers have no flag word, so the known network-name flag is carried over.
            // Dropping it would show up as a flags change on an ACTIVE handle.
            flags = device->deviceFlags & DR_DEVICE_FLAG_NETWORK_NAME;

            if (counts.txChannels == 0 && counts.rxChannels == 0)
                flags |= DR_DEVICE_FLAG_1;
        }
    }

    // Checked before the state is looked at, so an oversized count is neither stored nor used for
    // an allocation.
    if (! counts.withinBounds())
    {
        fail (device, request, DR_ERR_CAPABILITIES_CHANGED, queryFailure);
        return;
    }

    if (device->state == DR_DEVICE_STATE_QUERYING)
    {
        // Stored before the creation call, which reads its sizes from the device and not from
        // these locals.
        storeCounts (*device, counts);
        device->capabilities = capabilities;
        device->deviceFlags = flags;

        const char* failure = nullptr;

        if (const auto error = dr_device_create_components (device, &failure); error != AUD_SUCCESS)
        {
            // Partly built stores are released before the request completes, so they are already
            // gone when the caller hears of the failure.
            dr_device_free_components (device);
            fail (device, request, error, failure);
            return;
        }
    }
    else if (device->state == DR_DEVICE_STATE_ACTIVE)
    {
        // The arrays were sized by the first answer and callers may hold pointers into them, so
        // different counts end the handle instead of resizing them.
        if (! (counts == countsOf (*device)))
        {
            fail (device, request, DR_ERR_CAPABILITIES_CHANGED, queryFailure);
            return;
        }

        device->capabilities = capabilities;

        if (flags != device->deviceFlags)
        {
            // Stored before the notification, so a listener that reads the device sees the new
            // flags.
            device->deviceFlags = flags;
            dr_device_notify_changed (device, DR_DEVICE_CHANGE_FLAGS);
        }
    }
    else
    {
        fail (device, request, AUD_ERR_INVALIDSTATE, queryFailure);
        return;
    }

    // Passes the decision on to continueChain, which looks at queryFlags and not at this local.
    if (namesQuery)
        device->queryFlags |= DR_DEVICE_QUERY_NAMES;
    else
        device->queryFlags &= ~DR_DEVICE_QUERY_NAMES;

    if (copyNetworkName)
        copyCut (device->deviceName, device->networkName);

    // A repeated query marks the components stale as well, so their cached contents are due to be
    // read again even when the counts are equal.
    for (uint32_t component = 0; component < DR_DEVICE_NUM_COMPONENTS; ++component)
        dr_device_set_component_stale (device, component);

    continueChain (device, request);
}

void dr_device_on_rename (dr_device_t* device, dr_request_t* request, const dgcp_msg_t* message)
{
    // Both outcomes put the handle into ERROR; the code tells them apart, with AUD_ERR_DONE
    // standing for a successful rename.
    const auto result = resultOf (message);

    // The device now advertises its new name: the caller closes this handle and opens it again.
    if (result == DGCP_STATUS_SUCCESS)
        fail (device, request, AUD_ERR_DONE, "Device re-name done");
    else
        fail (device, request, dgcp_status_to_error (result), "DeviceRename: Error renaming");
}

void dr_device_on_names (dr_device_t* device, dr_request_t* request, const dgcp_msg_t* message)
{
    const auto result = resultOf (message);
    uint32_t changes = 0;

    // A result in this range is not a failure. The network name serves as the device name, an
    // empty one leaves the old name in place, and the chain continues.
    if (result >= namesUnsupportedFirst && result <= namesUnsupportedLast)
    {
        if (device->networkName[0] != 0)
            copyCut (device->deviceName, device->networkName);
    }
    else if (result != DGCP_STATUS_SUCCESS)
    {
        dr_devices_complete_request (device->devices, request, dgcp_status_to_error (result));
        return;
    }
    else if (read16 (message, 6) == DR_OPCODE_NAMES_EXTENDED)
    {
        // The parser is chosen by the opcode in the answer, at offset 6, so it matches the layout
        // that was really sent.
        changes = applyExtendedNames (*device, message);
    }
    else
    {
        changes = applyPlainName (*device, message);
    }

    // Within the chain the caller learns of new names from the completion.
    if (request->code != 0)
        dr_device_notify_changed (device, changes);

    // A names request made outside the chain passes through here too; with no step left in
    // queryFlags it is simply completed.
    continueChain (device, request);
}

void dr_device_on_property_availability (dr_device_t* device, dr_request_t* request, const dgcp_msg_t* message)
{
    if (const auto result = resultOf (message); result != DGCP_STATUS_SUCCESS)
    {
        fail (device, request, dgcp_status_to_error (result), "QueryCapabilities: Error handling PROP_AVAIL");
        return;
    }

    const auto count = dgcp_list_get_count (message);
    // Read once before the loop: a first query records the masks, while a repeated one checks that
    // they still hold.
    const bool querying = device->state == DR_DEVICE_STATE_QUERYING;

    for (unsigned int i = 0; i < count; ++i)
    {
        const auto* entry = dgcp_list_get_entry (message, i, 4);

        // An entry that cannot be fetched ends the list early; the entries before it keep their
        // effect.
        if (entry == nullptr)
            break;

        const auto property = dr_property_from_id (aud_read_be16 (entry));

        // Ids missing from the table are skipped. Their number would be DR_NUM_PROPERTIES, whose
        // shift would set a bit that belongs to no property.
        if (property == DR_NUM_PROPERTIES)
            continue;

        const auto flags = aud_read_be16 (entry + 2);
        // Id 0x0211 is at index 3, so its bit is 8; a flags word of 1 then sets that bit in the
        // readable mask and clears it in the writable one.
        const auto bit = 1u << property;
        const bool readable = (flags & 1) != 0;
        const bool writable = (flags & 2) != 0;

        if (querying)
        {
            // The bit is written either way, so a value left from an earlier query does not
            // survive. Properties that the answer does not list keep their bits.
            device->readableProperties = readable ? device->readableProperties | bit : device->readableProperties & ~bit;
            device->writableProperties = writable ? device->writableProperties | bit : device->writableProperties & ~bit;
        }
        else if (readable != ((device->readableProperties & bit) != 0)
                 || writable != ((device->writableProperties & bit) != 0))
        {
            // The first difference ends the handle, and the stored masks stay as they were.
            fail (device, request, DR_ERR_CAPABILITIES_CHANGED, "QueryCapabilities: Error updating PROP_AVAIL");
            return;
        }
    }

    continueChain (device, request);
}
