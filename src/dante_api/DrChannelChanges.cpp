/*
 * Sends the changes of single channels (enable, mute, rename, subscribe, labels) and applies the
 * answers for labels and transmit enabling. A sender checks its arguments, opens a request with
 * begin, builds the list and passes it to sendBuilt, which sends it or cancels the slot. A
 * successful send marks the channel stale, as its cached record may no longer match the device.
 * The two answer handlers read the request's own packet again to learn what was asked, so that
 * packet must stay unchanged until the answer arrives.
 */
#include "dante_api/DrComponents.h"

#include "dante_api/AudBytes.h"
#include "dante_api/AudLog.h"
#include "dante_api/DgcpRules.h"

#include <cstring>

namespace
{
    // Three 16-bit fields: label id, channel id and the offset of the name. The senders and
    // dr_device_on_txlabel_change share this size and must agree on it.
    constexpr uint16_t labelEntrySize = 6;
    constexpr uint16_t subscriptionReservedSize = 20;
    constexpr uint16_t nameEntrySize = 4;
    // Two 16-bit fields; the enable handler reads them as the first and last channel of a range.
    constexpr uint16_t rangeEntrySize = 4;

    aud_log_t* logOf (const dr_device_t* device)
    {
        return device != nullptr && device->env != nullptr ? device->env->log : nullptr;
    }

    const char* nameOrEmpty (const dr_device_t* device)
    {
        const auto* name = dr_device_get_name (device);
        return name != nullptr ? name : "";
    }

    // Acts on the first change only: a channel that is already stale raises no second notification
    // until something clears its flag.
    void markTxStale (dr_txchannel_t& channel)
    {
        if (! channel.stale)
        {
            channel.stale = true;
            dr_device_set_component_stale (channel.device, DR_DEVICE_COMPONENT_TXCHANNELS);
            dr_device_notify_changed (channel.device, DR_DEVICE_CHANGE_STALE);
        }
    }

    // Receive counterpart of markTxStale; it marks the receive channel component instead.
    void markRxStale (dr_rxchannel_t& channel)
    {
        if (! channel.stale)
        {
            channel.stale = true;
            dr_device_set_component_stale (channel.device, DR_DEVICE_COMPONENT_RXCHANNELS);
            dr_device_notify_changed (channel.device, DR_DEVICE_CHANGE_STALE);
        }
    }

    /** Begins a request of the channel's device with the opcode; the packet goes to packet. */
    aud_error_t begin (dr_device_t* device, dr_request_callback_t callback, dr_request_t** requestOut, uint16_t opcode,
                       dr_request_t*& request, dgcp_packet_t*& packet)
    {
        // Cleared ahead of the checks, so the caller does not see an old pointer after an error.
        // On success the slot is open and has to be finished through sendBuilt, which sends or
        // cancels it.
        if (requestOut != nullptr)
            *requestOut = nullptr;

        if (device == nullptr)
            return AUD_ERR_INVALIDPARAMETER;

        if (const auto error = dr_device_begin_request (device, callback, &request, &packet); error != AUD_SUCCESS)
            return error;

        dgcp_msg_init (packet->message, device->protocolVersion, 0, opcode);
        return AUD_SUCCESS;
    }

    // Takes the outcome of the list building as a flag, so that the senders share one place that
    // gives the slot back when an entry did not fit or could not be made.
    aud_error_t sendBuilt (dr_device_t* device, dr_request_t* request, dr_request_t** requestOut, bool built)
    {
        if (! built)
        {
            dr_devices_cancel_request (device->devices, request);
            return AUD_ERR_INVALIDPARAMETER;
        }

        return dr_device_send_request (device, request, requestOut);
    }

    aud_error_t sendIdList (dr_device_t* device, dr_request_callback_t callback, dr_request_t** requestOut, uint16_t opcode,
                            uint16_t id)
    {
        dr_request_t* request = nullptr;
        dgcp_packet_t* packet = nullptr;

        if (const auto error = begin (device, callback, requestOut, opcode, request, packet); error != AUD_SUCCESS)
            return error;

        // The second call runs only if the list was set up, and a null entry counts as a failed
        // build.
        const bool built = dgcp_list_init (packet) != 0 && dgcp_list_add_id (packet, id) != nullptr;
        return sendBuilt (device, request, requestOut, built);
    }

    // Table places without a channel are free and are skipped, so the text left in them does not
    // matter. A missing table behaves like an empty one.
    dr_txlabel_t* findLabel (dr_device_t* device, const char* name)
    {
        for (uint16_t i = 0; device->txLabels != nullptr && i < device->numTxLabels; ++i)
            if (device->txLabels[i].channel != nullptr && dgcp_name_equal (device->txLabels[i].name, name))
                return &device->txLabels[i];

        return nullptr;
    }

    /** The DR_ERR_LABEL_CANONICAL_ code when the name is a transmit channel's own name. */
    aud_error_t checkCanonical (const dr_txchannel_t* channel, const char* name)
    {
        const auto* device = channel->device;

        // The matching record's address is compared with channel to choose the code. If channel 3
        // is named "Mic", adding the label "Mic" to channel 3 gives the THIS code and adding it to
        // channel 1 gives the OTHER code.
        for (uint16_t i = 0; device->txChannels != nullptr && i < device->numTxChannels; ++i)
            if (dgcp_name_equal (device->txChannels[i].name, name))
                return &device->txChannels[i] == channel ? DR_ERR_LABEL_CANONICAL_THIS : DR_ERR_LABEL_CANONICAL_OTHER;

        return AUD_SUCCESS;
    }

    // Overloaded for both record types so that sendChannelSwitch can call it for either.
    bool valid (const dr_txchannel_t* channel) { return channel != nullptr && channel->device != nullptr; }
    bool valid (const dr_rxchannel_t* channel) { return channel != nullptr && channel->device != nullptr; }

    /** Sends a one-channel switch (enable, mute, ...) and marks the channel stale once it is on its way. */
    template <typename Channel>
    aud_error_t sendChannelSwitch (Channel* channel, dr_request_callback_t callback, dr_request_t** request,
                                   uint16_t opcode, void (*markStale) (Channel&))
    {
        if (! valid (channel))
            return AUD_ERR_INVALIDPARAMETER;

        // Channel ids start at 1; 0 means that the record does not stand for a device channel yet,
        // so there is nothing to address.
        if (channel->id == 0)
            return AUD_ERR_INVALIDSTATE;

        const auto error = sendIdList (channel->device, callback, request, opcode, channel->id);

        // Marked only after a successful send. A failed one has changed nothing on the device, and
        // the cached record remains as good as before.
        if (error == AUD_SUCCESS)
            markStale (*channel);

        return error;
    }
}

//==============================================================================
aud_error_t dr_txchannel_set_enabled (dr_txchannel_t* channel, dr_request_callback_t callback, dr_request_t** request,
                                      bool enabled)
{
    // Chooses between two opcodes, as the request carries just the channel id and no on/off value.
    // The answer handler recovers the direction from the opcode.
    return sendChannelSwitch (channel, callback, request,
                              enabled ? DR_OPCODE_TXCHANNEL_ENABLE : DR_OPCODE_TXCHANNEL_DISABLE, markTxStale);
}

aud_error_t dr_txchannel_set_muted (dr_txchannel_t* channel, dr_request_callback_t callback, dr_request_t** request,
                                    bool muted)
{
    return sendChannelSwitch (channel, callback, request,
                              muted ? DR_OPCODE_TXCHANNEL_MUTE : DR_OPCODE_TXCHANNEL_UNMUTE, markTxStale);
}

aud_error_t dr_rxchannel_set_muted (dr_rxchannel_t* channel, dr_request_callback_t callback, dr_request_t** request,
                                    bool muted)
{
    return sendChannelSwitch (channel, callback, request,
                              muted ? DR_OPCODE_RXCHANNEL_MUTE : DR_OPCODE_RXCHANNEL_UNMUTE, markRxStale);
}

aud_error_t dr_rxchannel_set_name (dr_rxchannel_t* channel, dr_request_callback_t callback, dr_request_t** requestOut,
                                   const char* name)
{
    if (! valid (channel))
        return AUD_ERR_INVALIDPARAMETER;

    if (channel->id == 0)
        return AUD_ERR_INVALIDSTATE;

    // Null asks for the default name and skips the check; an empty string is not null and has to
    // pass it.
    if (name != nullptr && ! dgcp_channel_name_valid (name))
        return AUD_ERR_INVALIDPARAMETER;

    auto* device = channel->device;

    if (name != nullptr)
        aud_log (logOf (device), AUD_LOG_DEBUG, "%s: renaming %d to %s\n", nameOrEmpty (device), (int) channel->id, name);
    else
        aud_log (logOf (device), AUD_LOG_DEBUG, "%s: renaming %d to default value\n", nameOrEmpty (device), (int) channel->id);

    dr_request_t* request = nullptr;
    dgcp_packet_t* packet = nullptr;

    if (const auto error = begin (device, callback, requestOut, DR_OPCODE_RXCHANNEL_RENAME, request, packet);
        error != AUD_SUCCESS)
        return error;

    // Reserves room for one entry and then fills it; the null name is passed through to the entry
    // builder.
    const bool built = dgcp_list_init_reserved (packet, 1, nameEntrySize) != 0
                    && dgcp_list_add_name_entry (packet, channel->id, name) != nullptr;
    const auto error = sendBuilt (device, request, requestOut, built);

    if (error == AUD_SUCCESS)
        markRxStale (*channel);

    return error;
}

aud_error_t dr_rxchannel_subscribe (dr_rxchannel_t* channel, dr_request_callback_t callback, dr_request_t** requestOut,
                                    const char* channelName, const char* deviceName)
{
    if (! valid (channel))
        return AUD_ERR_INVALIDPARAMETER;

    if (channel->id == 0)
        return AUD_ERR_INVALIDSTATE;

    // Null and "" are treated alike for both names.
    const bool hasChannel = channelName != nullptr && channelName[0] != 0;
    const bool hasDevice = deviceName != nullptr && deviceName[0] != 0;

    // The device name "." is kept apart from the naming rule and is accepted only when bit 0 of
    // the channel's flags is set.
    if (hasDevice && std::strcmp (deviceName, ".") == 0)
    {
        if ((channel->flags & 1) == 0)
            return AUD_ERR_NOTSUPPORTED;
    }
    else if (hasDevice && ! dgcp_channel_name_valid (deviceName))
    {
        return AUD_ERR_INVALIDPARAMETER;
    }

    if (hasChannel && ! dgcp_channel_name_valid (channelName))
        return AUD_ERR_INVALIDPARAMETER;

    auto* device = channel->device;
    dr_request_t* request = nullptr;
    dgcp_packet_t* packet = nullptr;
    bool built = false;

    if (hasChannel && hasDevice)
        aud_log (logOf (device), AUD_LOG_DEBUG, "%s: subscribing %d to %s@%s\n", nameOrEmpty (device), (int) channel->id,
                 channelName, deviceName);
    else
        aud_log (logOf (device), AUD_LOG_DEBUG, "%s: unsubscribing %d\n", nameOrEmpty (device), (int) channel->id);

    if (hasChannel)
    {
        if (const auto error = begin (device, callback, requestOut, DR_OPCODE_RXCHANNEL_SUBSCRIBE, request, packet);
            error != AUD_SUCCESS)
            return error;

        built = dgcp_list_init_reserved (packet, 1, subscriptionReservedSize) != 0
             && (! hasDevice || dgcp_list_add_subscription_entry (packet, channel->id, channelName, deviceName) != nullptr);
    }
    else
    {
        // With no channel name the request is an unsubscribe that carries the channel id alone; a
        // device name given with it has been checked but is not sent.
        if (const auto error = begin (device, callback, requestOut, DR_OPCODE_RXCHANNEL_UNSUBSCRIBE, request, packet);
            error != AUD_SUCCESS)
            return error;

        built = dgcp_list_init (packet) != 0 && dgcp_list_add_id (packet, channel->id) != nullptr;
    }

    const auto error = sendBuilt (device, request, requestOut, built);

    if (error == AUD_SUCCESS)
    {
        markRxStale (*channel);
        // Subscriptions also affect the receive flows. This is marked separately because
        // markRxStale does nothing for a channel that was already stale.
        dr_device_set_component_stale (device, DR_DEVICE_COMPONENT_RXFLOWS);
    }

    return error;
}

aud_error_t dr_txchannel_add_label (dr_txchannel_t* channel, dr_request_callback_t callback, dr_request_t** requestOut,
                                    const char* name, uint32_t flags)
{
    // Done here as well as in begin, because several returns below happen before begin is reached.
    if (requestOut != nullptr)
        *requestOut = nullptr;

    if (! valid (channel))
        return AUD_ERR_INVALIDPARAMETER;

    if (channel->id == 0)
        return AUD_ERR_INVALIDSTATE;

    if (name == nullptr || ! dgcp_channel_name_valid (name))
        return AUD_ERR_INVALIDPARAMETER;

    // A label may not repeat a transmit channel's own name, whether it belongs to this channel or
    // to another.
    if (const auto error = checkCanonical (channel, name); error != AUD_SUCCESS)
        return error;

    auto* device = channel->device;
    uint16_t labelId = 0;

    if (const auto* existing = findLabel (device, name))
    {
        // The label is already where it should be: success is returned without sending, so no
        // request exists, requestOut stays null and the callback has nothing to report.
        if (existing->channel == channel)
            return AUD_SUCCESS;

        if ((flags & DR_TXLABEL_MOVE) == 0)
            return DR_ERR_LABEL_EXISTS;

        // The known id turns the entry into a move of that label. For a new label the id stays 0,
        // and the handler takes the real one from the answer.
        labelId = existing->id;
    }

    dr_request_t* request = nullptr;
    dgcp_packet_t* packet = nullptr;

    if (const auto error = begin (device, callback, requestOut, DR_OPCODE_TXLABEL_CHANGE, request, packet);
        error != AUD_SUCCESS)
        return error;

    const bool built = dgcp_list_init_reserved (packet, 1, labelEntrySize) != 0
                    && dgcp_list_add_label_entry (packet, labelId, channel->id, name) != nullptr;
    const auto error = sendBuilt (device, request, requestOut, built);

    if (error == AUD_SUCCESS)
        markTxStale (*channel);

    return error;
}

aud_error_t dr_txchannel_remove_label (dr_txchannel_t* channel, dr_request_callback_t callback, dr_request_t** requestOut,
                                       const char* name)
{
    if (requestOut != nullptr)
        *requestOut = nullptr;

    if (! valid (channel))
        return AUD_ERR_INVALIDPARAMETER;

    if (channel->id == 0)
        return AUD_ERR_INVALIDSTATE;

    if (name == nullptr || ! dgcp_channel_name_valid (name))
        return AUD_ERR_INVALIDPARAMETER;

    if (const auto error = checkCanonical (channel, name); error != AUD_SUCCESS)
        return error;

    auto* device = channel->device;
    // The request identifies the label by id, so the name has to be found in the local table
    // first. A label the table does not know yet cannot be removed.
    const auto* existing = findLabel (device, name);

    if (existing == nullptr)
        return DR_ERR_LABEL_MISSING;

    if (existing->channel != channel)
        return DR_ERR_LABEL_EXISTS;

    dr_request_t* request = nullptr;
    dgcp_packet_t* packet = nullptr;

    if (const auto error = begin (device, callback, requestOut, DR_OPCODE_TXLABEL_CHANGE, request, packet);
        error != AUD_SUCCESS)
        return error;

    // Channel 0 together with a null name is the form of a removal; the answer handler recognises
    // it by the zero channel.
    const bool built = dgcp_list_init_reserved (packet, 1, labelEntrySize) != 0
                    && dgcp_list_add_label_entry (packet, existing->id, 0, nullptr) != nullptr;
    const auto error = sendBuilt (device, request, requestOut, built);

    if (error == AUD_SUCCESS)
        markTxStale (*channel);

    return error;
}

//==============================================================================
void dr_device_on_txlabel_change (dr_device_t* device, dr_request_t* request, const dgcp_msg_t* message)
{
    // Wraps the sent packet as a message so that the list functions can read it. The wanted name
    // and channel are taken from here, and the answer supplies the label id.
    const dgcp_msg_t own { request->packet.message, dgcp_packet_length (&request->packet) };
    const auto* asked = dgcp_list_get_entry (&own, 0, labelEntrySize);
    aud_error_t result = AUD_ERR_INVALIDDATA;
    bool changed = false;

    if (asked != nullptr && device->txLabels != nullptr)
    {
        const auto askedLabel = aud_read_be16 (asked);
        const auto askedChannel = aud_read_be16 (asked + 2);
        const auto* name = dgcp_list_get_string (&own, aud_read_be16 (asked + 4), labelEntrySize);

        if (name != nullptr && askedChannel != 0)
        {
            // One label was asked for, so an answer with another number of entries is not used;
            // first and second then stay 0 and fail the test below.
            const auto* entry = dgcp_list_get_count (message) == 1 ? dgcp_list_get_entry (message, 0, rangeEntrySize) : nullptr;
            const auto first = entry != nullptr ? aud_read_be16 (entry) : 0;
            const auto second = entry != nullptr ? aud_read_be16 (entry + 2) : 0;
            auto* channel = askedChannel <= device->numTxChannels && device->txChannels != nullptr
                                ? &device->txChannels[askedChannel - 1]
                                : nullptr;

            // second is the label id that the device settled on. Asking (0, 3, "Mic") and
            // receiving (0, 7) puts "Mic" for channel 3 into txLabels[6]. Asking with label 5 and
            // receiving (5, 7) is refused, as the ids disagree, and the result stays
            // AUD_ERR_INVALIDDATA.
            if (second != 0 && second <= device->numTxLabels && (first == 0 || first == second)
                && (askedLabel == 0 || askedLabel == second) && channel != nullptr)
            {
                // The same name under another id is freed first. Two records with one name would
                // make findLabel return whichever comes first in the table.
                if (auto* other = findLabel (device, name); other != nullptr && other->id != second)
                {
                    other->channel = nullptr;
                    other->name[0] = 0;
                    changed = true;
                }

                auto& label = device->txLabels[second - 1];

                // An answer that confirms what the table already holds writes nothing and causes
                // no notification.
                if (label.channel != channel || std::strcmp (label.name, name) != 0)
                {
                    label.channel = channel;
                    std::strncpy (label.name, name, sizeof (label.name) - 1);
                    label.name[sizeof (label.name) - 1] = 0;
                    label.stale = true;     // the next label query confirms it
                    changed = true;
                }

                result = AUD_SUCCESS;
            }
            else
            {
                // The table is left as it is, but listeners are still notified while the request
                // completes with AUD_ERR_INVALIDDATA.
                changed = true;
            }
        }
        else if (askedChannel == 0 && askedLabel != 0)
        {
            // A removal is checked against the local table: an id beyond it gives RANGE, and a
            // place that is already free gives NOTFOUND, for instance when the same label is
            // removed twice. Only the places up to numTxLabels exist.
            if (askedLabel > device->numTxLabels)
                result = AUD_ERR_RANGE;
            else if (device->txLabels[askedLabel - 1].channel == nullptr)
                result = AUD_ERR_NOTFOUND;
            else
            {
                // Clearing the channel is what frees the place; the name is emptied with it so
                // that no old text remains.
                device->txLabels[askedLabel - 1].channel = nullptr;
                device->txLabels[askedLabel - 1].name[0] = 0;
                changed = true;
                result = AUD_SUCCESS;
            }
        }
    }

    // Sent before the completion, so listeners hear of the new labels before the request ends.
    if (changed)
        dr_device_notify_changed (device, DR_DEVICE_CHANGE_TXLABELS);

    dr_devices_complete_request (device->devices, request, result);
}

void dr_device_on_txchannel_enable (dr_device_t* device, dr_request_t* request, const dgcp_msg_t* message)
{
    // One handler serves both directions; the opcode in the answer decides whether the bit is set
    // or cleared.
    const bool enable = aud_read_be16_at_6 (message->bytes) == DR_OPCODE_TXCHANNEL_ENABLE;
    const dgcp_msg_t own { request->packet.message, dgcp_packet_length (&request->packet) };

    // Walks the ranges of the request, not of the answer, so the channels that were asked for are
    // the ones updated.
    for (unsigned int i = 0; i < dgcp_list_get_count (&own); ++i)
    {
        const auto* entry = dgcp_list_get_entry (&own, i, rangeEntrySize);

        if (entry == nullptr || device->txChannels == nullptr)
            break;

        uint16_t first = aud_read_be16 (entry);
        uint16_t last = aud_read_be16 (entry + 2);
        const auto maximum = device->numTxChannels;

        // A zero first means a single channel, and a zero last means up to the end. With 8
        // channels, (0, 5) gives 5 to 5, (5, 0) gives 5 to 8, and (0, 0) gives nothing because the
        // loop refuses id 0.
        if (first == 0)
            first = last;
        else if (last == 0 || last > maximum)
            last = maximum;

        // The test against maximum is still needed for a pair such as (0, 9) with 8 channels,
        // where last has not been limited. The wider counter cannot wrap when last is 65,535.
        for (unsigned int id = first; id != 0 && id <= last && id <= maximum; ++id)
        {
            auto& flags = device->txChannels[id - 1].flags;
            // Changes bit 0x2 and keeps the other flags of the channel.
            flags = enable ? (uint16_t) (flags | 0x2) : (uint16_t) (flags & ~0x2);
        }
    }

    dr_device_notify_changed (device, DR_DEVICE_CHANGE_TXCHANNELS);
    dr_devices_complete_request (device->devices, request, AUD_SUCCESS);
}
