/*
 * Routes subscriptions, monitoring and control messages either through a local ConMon server or
 * through a domain connection, depending on the current domain mode. The mode is derived from a
 * domain watcher's identity and is unknown, ad hoc or managed; domain events refresh it and
 * conmon_client_update_state turns it into connected and ready. Local traffic enters at
 * conmon_client_process_sockets_inner, is validated, and then splits into events, which update
 * stored state and call handlers, and responses, which are matched to a pending request by id.
 * Those requests live in a table that conmon_client_pre_connect allocates, so none can be acquired
 * before it has run. The domain side delivers its messages through
 * conmon_client_deliver_monitoring, so both routes end in the same handler table.
 */
#include "dante_api/ConmonClient.h"

#include "dante_api/AudLog.h"
#include "dante_api/AudStrings.h"
#include "dante_api/ConmonClientDomain.h"
#include "dante_api/ConmonClientLocal.h"
#include "dante_api/ConmonStatusBodies.h"
#include "dante_api/DapiHandle.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

// Exactly eight characters without a terminator, so compare it over 8 bytes and never as a string.
const uint8_t CONMON_VENDOR_ID_AUDINATE[8] = { 'A', 'u', 'd', 'i', 'n', 'a', 't', 'e' };

namespace
{
    // A config whose mask has one of these bits is refused by conmon_client_new_in.
    constexpr uint32_t channelsWithSocketsOfTheirOwn = (1u << CONMON_CHANNEL_TYPE_METERING)
                                                     | (1u << CONMON_CHANNEL_TYPE_SERIAL)
                                                     | (1u << CONMON_CHANNEL_TYPE_VENDOR_BROADCAST);
    // Values of the two tag bits of a channel message. Control messages with tag 3 are dropped
    // outside managed mode and those with tag 2 outside ad hoc mode; tags 0 and 1 pass in any
    // mode.
    constexpr uint8_t managedOnlyTag = 3;
    constexpr uint8_t adhocOnlyTag = 2;

    aud_log_t* logOf (const conmon_client_t& client)
    {
        return client.env != nullptr ? client.env->log : nullptr;
    }

    // Asks the local connection itself. The connected field in the client is only the value last
    // reported by conmon_client_update_state and may lag behind.
    bool isConnected (const conmon_client_t& client)
    {
        return conmon_client_local_get_state (client.local) == CONMON_LOCAL_CONNECTED;
    }

    // The bound comes first because shifting a 32-bit value by 32 or more is undefined. Type 40,
    // for example, is simply not in the mask.
    bool inMask (const conmon_client_t& client, uint16_t channelType)
    {
        return channelType < 32 && (client.config.channel_mask & (1u << channelType)) != 0;
    }

    // Logs and returns the code in one step, so callers can return its result. The callers in this
    // code use it for a channel type outside the configured mask.
    aud_error_t notInitialised (const conmon_client_t& client, const char* operation)
    {
        aud_log (logOf (client), AUD_LOG_ERROR, "%s: not initialised", operation);
        return AUD_ERR_NOTINITIALISED;
    }

    /** Mode and largest body from the watcher's identity; true when the body size changed. */
    bool updateDomainMode (conmon_client_t& client)
    {
        const auto* identity = dapi_domain_watcher_get_identity (client.watcher);
        aud_id_t zero {};
        const auto adhoc = aud_id_adhoc();

        // No identity at all counts as ad hoc, while an all-zero identity means the domain is not
        // known yet. Anything else is a managed domain.
        if (identity == nullptr || aud_id_compare (identity, &adhoc) == 0)
            client.domain_mode = CONMON_DOMAIN_MODE_ADHOC;
        else if (aud_id_compare (identity, &zero) == 0)
            client.domain_mode = CONMON_DOMAIN_MODE_UNDETERMINED;
        else
            client.domain_mode = CONMON_DOMAIN_MODE_MANAGED;

        // The undetermined mode gets the local limit too, so the larger or smaller managed limit
        // applies only once a domain is confirmed.
        const size_t size = client.domain_mode == CONMON_DOMAIN_MODE_MANAGED ? CONMON_MANAGED_MAX_BODY_SIZE
                                                                              : CONMON_LOCAL_MAX_BODY_SIZE;
        const bool changed = size != client.max_body_size;
        client.max_body_size = size;
        return changed;
    }

    // Forgets the global subscriptions recorded by conmon_client_subscribe_global; called when the
    // domain changes or a managed connection is lost.
    void clearSubscriptionState (conmon_client_t& client)
    {
        for (auto& flag : client.subscribed_to_all)
            flag = false;
    }

    // Each event passes two stages: the switch informs the local and domain parts, then the mode
    // is recomputed and the state reported. The mode seen inside the switch is therefore still the
    // one from before the event.
    void onDomainEvent (dapi_domain_watcher_t* watcher, const dapi_domain_watcher_event_t* event)
    {
        auto& client = *static_cast<conmon_client_t*> (dapi_domain_watcher_get_context (watcher));
        uint32_t flags = 0;

        switch (event->kind)
        {
            case DAPI_DOMAIN_EVENT_CHANGING:
                // Reported before the parts are told, so the application's callback runs while the
                // old domain's subscriptions are still recorded.
                conmon_client_update_state (&client, CONMON_CLIENT_CHANGED_BEFORE_DOMAIN);
                conmon_client_domain_on_domain_changing (client.domain);
                conmon_client_adhoc_on_domain_changing (client.local);
                clearSubscriptionState (client);
                break;

            case DAPI_DOMAIN_EVENT_CHANGED:
                conmon_client_domain_on_domain_changed (client.domain);
                flags = CONMON_CLIENT_CHANGED_AFTER_DOMAIN;
                break;

            case DAPI_DOMAIN_EVENT_CONNECTION:
                // State 2 is the connected one; conmon_client_update_state tests for the same
                // value. Any other state matters only in managed mode, because an ad hoc client
                // has no domain connection to lose.
                if (dapi_domain_watcher_get_connection_state (watcher) == 2)
                {
                    conmon_client_domain_set_connected (client.domain, true);
                }
                else if (client.domain_mode == CONMON_DOMAIN_MODE_MANAGED)
                {
                    conmon_client_domain_set_connected (client.domain, false);
                    clearSubscriptionState (client);
                }

                flags = CONMON_CLIENT_CHANGED_DOMAIN_CONNECTION;
                break;

            default:
                break;
        }

        // Must precede the state update, which derives ready from the mode. The maximum body size
        // is compared in the same step, so a switch between ad hoc and managed can report both
        // changes in one callback.
        if (updateDomainMode (client))
            flags |= CONMON_CLIENT_CHANGED_MAX_BODY;

        // Also runs for a changing event with flags 0, where it calls back only if connected or
        // ready turned out different.
        conmon_client_update_state (&client, flags);
    }

    void onDomainMessage (dapi_domain_watcher_t* watcher, const void* message)
    {
        auto& client = *static_cast<conmon_client_t*> (dapi_domain_watcher_get_context (watcher));
        const auto* packet = static_cast<const dapi_domain_packet_t*> (message);

        // A message that cannot be handled is logged and dropped; the watcher gets no error back.
        if (const auto error = conmon_client_domain_handle_message (client.domain, packet))
            aud_log (logOf (client), AUD_LOG_WARNING, "%s: Error handling a domain message: %d",
                     "conmon_client_domain_handle_message", (int) error);
    }

    // Looks in two places: the connection's own record, which is not part of the table, and then
    // the table itself. Null means no request is waiting for this id on the local socket.
    conmon_client_request_t* findRequest (conmon_client_t& client, uint16_t requestId)
    {
        auto* own = conmon_client_local_get_request (client.local);

        if (own != nullptr && own->in_use != 0 && own->request_id == requestId)
            return own;

        // Requests through the domain manager are answered only by it.
        for (uint32_t i = 0; client.requests != nullptr && i < client.max_requests; ++i)
            if (client.requests[i].in_use != 0 && client.requests[i].in_use != CONMON_REQUEST_IN_USE_DOMAIN
                && client.requests[i].request_id == requestId)
                return &client.requests[i];

        return nullptr;
    }

    // Both parts must agree, so two processes on one device are different instances.
    bool sameIdentity (const conmon_instance_id_t& a, const conmon_instance_id_t& b)
    {
        return std::memcmp (a.device_id, b.device_id, sizeof (a.device_id)) == 0 && a.process_id == b.process_id;
    }

    conmon_device_t* findRemote (conmon_device_list_t* list, const conmon_device_t& entry)
    {
        // An entry with an identity is matched by identity alone. If none matches, the result is
        // null even when a record has the same name, so a new instance under an old name gets a
        // record of its own.
        if (const auto* identity = conmon_device_get_identity (&entry))
        {
            for (size_t i = 0; i < aud_list_count (list); ++i)
            {
                auto* record = conmon_device_list_get (list, i);
                const auto* known = conmon_device_get_identity (record);

                // Slots not in use are skipped, as they may still hold an earlier identity.
                if ((record->flags & CONMON_DEVICE_FLAGS_IN_USE) != 0 && known != nullptr && sameIdentity (*known, *identity))
                    return record;
            }

            return nullptr;
        }

        // Without an identity, channel type, name and key value together identify the device.
        const conmon_device_key_t key { entry.channel_type, entry.name, entry.key_value };
        return conmon_device_list_find (list, &key);
    }

    /** Applies a device list of a Subscribe response or a Subscriptions Changed event. */
    aud_error_t applyDeviceList (conmon_client_t& client, const uint8_t* message, size_t length)
    {
        // Collects pointers into the remote device list, not copies. The array is on the stack, so
        // the callback must not keep it.
        const conmon_device_t* changed[CONMON_DEVICE_LIST_SIZE];
        size_t numChanged = 0;
        aud_error_t result = AUD_SUCCESS;
        const auto count = ipc_subscriptions_count (message, length);

        for (uint16_t i = 0; i < count; ++i)
        {
            conmon_device_t entry;

            // An unreadable entry ends the walk without an error. Entries before it stay applied
            // and are still reported.
            if (ipc_subscription_get (message, length, i, &entry) != AUD_SUCCESS)
                break;

            // When enabled, the entry is also stored at its own position i, so the subscribed list
            // mirrors the order of the server's list.
            if (client.subscription_lists_enabled)
                if (auto* slot = conmon_device_list_get (client.subscribed_devices, i))
                    *slot = entry;

            auto* record = findRemote (client.remote_devices, entry);

            // Unknown devices are added first, so the comparison and the overwrite below work the
            // same for new and known records.
            if (record == nullptr)
            {
                const conmon_device_key_t key { entry.channel_type, entry.name, entry.key_value };
                result = conmon_device_list_add (client.remote_devices, &key, entry.status, &record);

                // A failed add stops the walk, but the changes made so far still reach the
                // callback before the error is returned.
                if (result != AUD_SUCCESS)
                    break;
            }

            // Compared before the record is overwritten, since afterwards the two would always be
            // equal.
            const bool same = conmon_device_equal (record, &entry);
            *record = entry;

            // The bound keeps the pointer array from overflowing if a message lists more changes
            // than it holds; further records are still updated.
            if (! same && numChanged < CONMON_DEVICE_LIST_SIZE)
                changed[numChanged++] = record;
        }

        // One call covers the whole message and runs after the updates, so the application sees
        // the list in its final form.
        if (numChanged > 0 && client.devices_changed != nullptr)
            client.devices_changed (&client, numChanged, changed);

        return result;
    }

    // Stores the networks and rebuilds the matching interface slots from them, so the two stay in
    // step. The connect response and the networks event both come through here.
    void takeNetworks (conmon_client_t& client, const conmon_networks_t& networks)
    {
        client.networks = networks;

        for (int i = 0; i < CONMON_LOCAL_MAX_NETWORKS; ++i)
        {
            // Reset before the bounds test, so slots beyond the new count do not keep an interface
            // of the previous set. Going from two networks to one clears slot 1.
            client.interfaces[i] = {};

            if (i >= networks.num_networks)
                continue;

            const auto error = aud_interface_find_by_index (&client.interfaces[i], networks.networks[i].interface_index);

            // A failed lookup is logged and the loop goes on, so one missing interface does not
            // stop the others.
            if (error != AUD_SUCCESS)
            {
                aud_errbuf_t text;
                aud_log (logOf (client), AUD_LOG_WARNING, "%s: Error initialising interfaces: %s",
                         "conmon_client_networks_changed", aud_error_text (error, text));
            }
        }
    }

    // Copies up to a terminator, the available bytes or size - 1, whichever is least, and always
    // leaves the result terminated. With size 4 and the six bytes "abcdef", the span is 3 and the
    // result is "abc". The size must be at least 1.
    void copyText (char* out, size_t size, const uint8_t* from, size_t available)
    {
        // Zeroing the whole buffer supplies the terminator and clears the rest, so no part of an
        // older, longer text remains.
        std::memset (out, 0, size);
        const size_t span = std::min (size - 1, available);
        const auto* end = static_cast<const uint8_t*> (std::memchr (from, 0, span));
        std::memcpy (out, from, end != nullptr ? (size_t) (end - from) : span);
    }

    /** Stores a text event's value; true when it changed. */
    bool takeText (char* stored, size_t size, const uint8_t* message, size_t length)
    {
        // The local buffer has the size of a domain name field, so size must not be larger than
        // that. The text of these events starts at byte 10.
        char text[CONMON_LOCAL_DOMAIN_NAME_SIZE];
        copyText (text, size, message + 10, length - 10);

        // An identical text is not stored or reported, which keeps a repeated event from calling
        // the application again.
        if (std::strncmp (text, stored, size) == 0)
            return false;

        std::memcpy (stored, text, size);
        return true;
    }

    // The last step for local and domain messages alike. Local and remote handlers of a channel
    // type are separate, at index 0 and 1, and a message without a handler is dropped.
    void deliverMonitoring (conmon_client_t& client, uint16_t channelType, bool remote, const uint8_t* message,
                            size_t length)
    {
        // Needed before indexing, because the type is taken from a received message.
        if (channelType >= CONMON_NUM_CHANNEL_TYPES)
            return;

        if (auto handler = client.handlers[channelType][remote ? 1 : 0])
        {
            // The old value is restored instead of writing false, so a delivery nested inside a
            // handler does not end the outer one's processing state.
            const bool wasProcessing = client.processing_event;
            client.processing_event = true;
            handler (&client, channelType, remote, message, length);
            client.processing_event = wasProcessing;
        }
    }

    // Unwraps a monitoring message that starts at byte 16, where the embedded message has its own
    // length at its bytes 2 and 3, which is why the length is read at byte 18.
    void handleChannelMessage (conmon_client_t& client, const uint8_t* message)
    {
        uint16_t channelType, remote;
        // Copied as stored, without swapping, so these two fields are in host byte order, unlike
        // the big-endian length below. Copying also avoids any need for alignment.
        std::memcpy (&channelType, message + 10, sizeof (channelType));
        std::memcpy (&remote, message + 12, sizeof (remote));
        const uint8_t tag = message[15] & 3;

        // Only control messages are filtered by tag. On other channels the tag is just passed on
        // through conmon_client_get_current_domain_tag.
        if (channelType == CONMON_CHANNEL_TYPE_CONTROL)
        {
            if (tag == managedOnlyTag && client.domain_mode != CONMON_DOMAIN_MODE_MANAGED)
                return;

            if (tag == adhocOnlyTag && client.domain_mode != CONMON_DOMAIN_MODE_ADHOC)
                return;
        }

        // Visible to the handler for the length of the call and reset to 0 afterwards, so a stale
        // tag is not read outside a delivery.
        client.current_domain_tag = tag;
        deliverMonitoring (client, channelType, remote != 0, message + 16, aud_read_be16 (message + 18));
        client.current_domain_tag = 0;
    }

    // Like handleChannelMessage, but the sender's name stands at byte 16 and the embedded message
    // begins at byte 48. No tag is read or filtered here.
    void handleNamedChannelMessage (conmon_client_t& client, const uint8_t* message)
    {
        uint16_t channelType, remote;
        std::memcpy (&channelType, message + 10, sizeof (channelType));
        std::memcpy (&remote, message + 12, sizeof (remote));
        const uint8_t* embedded = message + 48;
        const size_t embeddedLength = aud_read_be16 (embedded + 2);

        // Saved and restored so that a nested delivery does not lose the outer message's sender.
        const auto saved = client.current_sender;
        client.current_sender = {};

        // An empty name leaves the sender marked invalid, and conmon_client_device_name_for_id
        // then does not consult it.
        if (message[16] != 0)
        {
            client.current_sender.valid = true;
            copyText (client.current_sender.name, sizeof (client.current_sender.name), message + 16, CONMON_LOCAL_NAME_SIZE);
            conmon_message_get_source_id (embedded, embeddedLength, &client.current_sender.identity);
        }

        deliverMonitoring (client, channelType, remote != 0, embedded, embeddedLength);
        client.current_sender = saved;
    }

    // Handles messages the server sends unasked. Stored values are updated before the matching
    // callback runs, so the callback can read them through the getters.
    void handleEvent (conmon_client_t& client, const uint8_t* message, size_t length, uint16_t opcode)
    {
        switch (opcode)
        {
            case IPC_OP_NETWORKS_CHANGED:
            {
                conmon_networks_t networks {};

                // The parsed struct starts zeroed and is compared as a whole with the stored one.
                // Unchanged networks therefore cause neither an interface lookup nor a callback.
                if (ipc_networks_parse (message, length, &networks) == AUD_SUCCESS
                    && std::memcmp (&networks, &client.networks, sizeof (networks)) != 0)
                {
                    takeNetworks (client, networks);

                    if (client.networks_changed != nullptr)
                        client.networks_changed (&client);
                }
                break;
            }

            case IPC_OP_DEVICE_NAME_CHANGED:
                // The text is taken first in the condition, so the name is stored even when no
                // callback is set.
                if (takeText (client.server_name, sizeof (client.server_name), message, length) && client.device_name_changed != nullptr)
                    client.device_name_changed (&client);
                break;

            case IPC_OP_DNS_DOMAIN_NAME_CHANGED:
                if (takeText (client.dns_domain_name, sizeof (client.dns_domain_name), message, length)
                    && client.dns_domain_name_changed != nullptr)
                    client.dns_domain_name_changed (&client);
                break;

            case IPC_OP_CHANNEL_MESSAGE:
                handleChannelMessage (client, message);
                break;

            case IPC_OP_NAMED_CHANNEL_MESSAGE:
                handleNamedChannelMessage (client, message);
                break;

            case IPC_OP_SUBSCRIPTIONS_CHANGED:
                // There is no request to pass an error to, so the result is not used.
                applyDeviceList (client, message, length);
                break;

            default:
                break;
        }
    }

    // Finds the request, checks that the answer belongs to it, applies what the answer carries and
    // finally completes the request. The exceptions are Connect, which the local connection
    // finishes itself, and answers on the connection's own record.
    void handleResponse (conmon_client_t& client, const uint8_t* message, size_t length, const ipc_header_t& header)
    {
        auto* slot = findRequest (client, header.request_id);

        // Keep-alives go unrecorded: their answer only shows the server is there.
        if (slot == nullptr && header.opcode == IPC_OP_NULL)
            return;

        if (slot == nullptr)
        {
            aud_log (logOf (client), AUD_LOG_INFO, "%s: Unhandled response seqnum=0x%04x opcode=0x%04x",
                     "process_local_message", header.request_id, header.opcode);
            return;
        }

        auto* own = conmon_client_local_get_request (client.local);
        const bool isOwn = slot == own;

        // The id matches but the operation does not, so the answer cannot be used. The request
        // still ends with INVALIDDATA, because leaving it pending would keep its slot occupied.
        if (slot->opcode != header.opcode)
        {
            aud_log (logOf (client), AUD_LOG_ERROR, "%s: Response seqnum=0x%04x has opcode 0x%04x, expected 0x%04x",
                     "process_local_message", header.request_id, header.opcode, slot->opcode);

            if (isOwn)
            {
                // Read before the record is wiped. The callback then receives the record's address
                // as an identifier, with its contents already cleared.
                const auto callback = own->callback;
                *own = {};

                if (callback != nullptr)
                    callback (&client, own, AUD_ERR_INVALIDDATA);
            }
            else
            {
                conmon_client_complete_request (&client, slot, AUD_ERR_INVALIDDATA);
            }
            return;
        }

        // Strips the bits outside the status mask, so the comparisons and the error mapping see
        // the plain status.
        const uint16_t status = header.status & IPC_STATUS_MASK;

        switch (header.opcode)
        {
            // Returns without releasing anything here: the slot is handed over, and its completion
            // is up to the local connection.
            case IPC_OP_CONNECT:
                conmon_client_local_on_connect_response (client.local, message, length, slot);
                return;

            case IPC_OP_SET_DEVICE_NAME:
                // The name is taken from the answer, so the stored name follows what the server
                // reports, and a refused request leaves the old one.
                if (status == IPC_STATUS_RESPONSE)
                    copyText (client.server_name, sizeof (client.server_name), message + 10, length - 10);
                break;

            case IPC_OP_SUBSCRIBE:
                // Ten bytes are only the part before the list, so a response of that length
                // carries no devices to apply.
                if (status == IPC_STATUS_RESPONSE && length > 10)
                    applyDeviceList (client, message, length);
                break;

            // From this answer on, applyDeviceList also mirrors entries by position into the
            // subscribed list.
            case IPC_OP_ENABLE_TX_METERING:
                if (status == IPC_STATUS_RESPONSE)
                    client.subscription_lists_enabled = true;
                break;

            default:
                break;
        }

        if (isOwn)
        {
            // Only the Connect belongs to the connection; anything else on its record is answered and dropped.
            *own = {};
            return;
        }

        // Done last, so the request's callback already sees the new name or device list.
        conmon_client_complete_request (&client, slot, ipc_status_to_error (status));
    }

    // Returns at the first failure with the client partly built. The caller deletes it, so the
    // steps here need no cleanup of their own.
    aud_error_t createClient (conmon_client_t& client, aud_env_t* env, dapi_domain_provider_t* provider,
                              const conmon_client_config_t& config)
    {
        client.env = env;
        client.config = config;
        client.max_requests = CONMON_DEFAULT_MAX_REQUESTS;
        client.watcher = dapi_domain_watcher_new (provider, &client, onDomainEvent, onDomainMessage);

        if (client.watcher == nullptr)
            return AUD_ERR_NOMEMORY;

        // Only modes 1 and 2 are accepted; conmon_client_send_control_message later chooses its
        // route by this mode.
        const int mode = dapi_domain_watcher_get_mode (client.watcher);

        if (mode != 1 && mode != 2)
            return AUD_ERR_INVALIDDATA;

        // Pinned before the first mode calculation below, so that it is made from the watcher as
        // configured.
        if (config.pin_domain != 0)
        {
            aud_id_t pinned;
            std::memcpy (pinned.bytes, config.pinned_domain, sizeof (pinned.bytes));
            dapi_domain_watcher_pin (client.watcher, &pinned);
        }

        auto error = conmon_client_local_new (&client, &client.local);

        if (error != AUD_SUCCESS)
            return error;

        error = conmon_client_domain_new (&client, &client.domain);

        if (error != AUD_SUCCESS)
            return error;

        // Sets the first mode and body limit. The change result is not needed, as the application
        // cannot have set a callback yet.
        updateDomainMode (client);
        client.remote_devices = conmon_device_list_new (CONMON_DEVICE_LIST_SIZE);
        client.subscribed_devices = conmon_device_list_new (CONMON_DEVICE_LIST_SIZE);

        if (client.remote_devices == nullptr || client.subscribed_devices == nullptr)
            return AUD_ERR_NOMEMORY;

        // Enabled last, because onDomainEvent and onDomainMessage use the local and domain parts
        // made above.
        dapi_domain_watcher_enable_callbacks (client.watcher, true);
        return AUD_SUCCESS;
    }

    // A null or empty name means the local server. While disconnected the server name is
    // unavailable, so a named device counts as remote even if it carries the server's own name.
    bool isLocalTarget (const conmon_client_t& client, const char* deviceName)
    {
        if (deviceName == nullptr || deviceName[0] == 0)
            return true;

        const char* serverName = conmon_client_get_server_name (&client);
        return serverName != nullptr && std::strcmp (serverName, deviceName) == 0;
    }
}

//==============================================================================
aud_error_t conmon_client_new (dapi_t* api, const conmon_client_config_t* config, conmon_client_t** client)
{
    if (api == nullptr || config == nullptr || client == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    return conmon_client_new_in (dapi_get_env (api), dapi_get_core (api), config, client);
}

aud_error_t conmon_client_new_in (aud_env_t* env, dapi_domain_provider_t* provider,
                                  const conmon_client_config_t* config, conmon_client_t** client)
{
    if (config == nullptr || client == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // A missing environment or provider gives INVALIDDATA, while the missing arguments above give
    // INVALIDPARAMETER. Through conmon_client_new this tells a handle without them from a null
    // handle.
    if (env == nullptr || provider == nullptr)
        return AUD_ERR_INVALIDDATA;

    if ((config->channel_mask & channelsWithSocketsOfTheirOwn) != 0)
        return AUD_ERR_NOTSUPPORTED;

    // Value initialisation zeroes the struct, so conmon_client_delete can tell which parts of a
    // partial build exist.
    auto* made = new (std::nothrow) conmon_client_t {};

    if (made == nullptr)
        return AUD_ERR_NOMEMORY;

    const auto error = createClient (*made, env, provider, *config);

    // The caller's pointer is written only on success and keeps its old value here.
    if (error != AUD_SUCCESS)
    {
        conmon_client_delete (made);
        return error;
    }

    *client = made;
    return AUD_SUCCESS;
}

void conmon_client_delete (conmon_client_t* client)
{
    if (client == nullptr)
        return;

    // Disconnects while the rest of the client still exists, because the local part was created
    // with a pointer to it. The watcher goes after the parts that were built on top of it.
    if (client->local != nullptr)
    {
        conmon_client_local_disconnect (client->local);
        conmon_client_local_delete (client->local);
    }

    conmon_client_domain_delete (client->domain);
    delete[] client->requests;
    conmon_device_list_delete (client->remote_devices);
    conmon_device_list_delete (client->subscribed_devices);

    if (client->watcher != nullptr)
        dapi_domain_watcher_delete (client->watcher);

    delete client;
}

aud_error_t conmon_client_connect (conmon_client_t* client, conmon_client_response_fn handler,
                                   conmon_client_request_id_t* request)
{
    if (client == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // The request reported back is the connection's own record, not a table entry. It is written
    // only when the connect was sent.
    const auto error = conmon_client_local_connect (client->local, handler);

    if (error == AUD_SUCCESS && request != nullptr)
        *request = conmon_client_local_get_request (client->local);

    return error;
}

// A null client has nothing to disconnect and counts as success, unlike the other calls that
// return INVALIDPARAMETER.
aud_error_t conmon_client_disconnect (conmon_client_t* client)
{
    return client != nullptr ? conmon_client_local_disconnect (client->local) : AUD_SUCCESS;
}

aud_error_t conmon_client_send_keepalive (conmon_client_t* client)
{
    return client != nullptr ? conmon_client_local_send_keepalive (client->local) : AUD_ERR_INVALIDPARAMETER;
}

uint32_t conmon_client_set_max_requests (conmon_client_t* client, uint32_t count)
{
    if (client == nullptr)
        return 0;

    // The size can change only until conmon_client_pre_connect has allocated the table, since the
    // index arithmetic relies on it. A count of 0 changes nothing, so passing 0 reads the current
    // limit.
    if (client->requests == nullptr && count != 0)
        client->max_requests = count;

    return client->max_requests;
}

// Prepares what a connect needs: the request table and a complete server address. The table is
// kept once made, so calling this again for a reconnect does not disturb pending requests.
aud_error_t conmon_client_pre_connect (conmon_client_t* client)
{
    if (client->requests == nullptr)
    {
        client->requests = new (std::nothrow) conmon_client_request_t[client->max_requests] {};

        if (client->requests == nullptr)
            return AUD_ERR_NOMEMORY;
    }

    // A reference into the config, so a resolved default address stays there and is not resolved
    // again next time.
    auto& address = client->config.server_address;

    if (address.in.family == AUD_AF_UNSPEC)
    {
        // Eight characters hold the largest 16-bit port, five digits, and the terminator.
        char port[8];
        std::snprintf (port, sizeof (port), "%u", (unsigned int) CONMON_DEFAULT_SERVER_PORT);
        const auto error = aud_resolve_host_address ("127.0.0.1", port, AUD_AF_INET, &address);

        if (error != AUD_SUCCESS)
        {
            aud_log (logOf (*client), AUD_LOG_ERROR, "%s: Unknown address %s port %s", "conmon_client_pre_connect",
                     "127.0.0.1", port);
            return error;
        }
    }

    // Covers a configured address that leaves its port at 0; any other port is kept.
    if (aud_sockaddr_get_port (&address) == 0)
        aud_sockaddr_set_port (&address, CONMON_DEFAULT_SERVER_PORT);

    return AUD_SUCCESS;
}

conmon_client_request_t* conmon_client_acquire_request (conmon_client_t* client)
{
    // The counter gives a quick answer when the table is full, without the search.
    if (client->requests == nullptr || client->requests_in_use >= client->max_requests)
        return nullptr;

    for (uint32_t n = 0; n < client->max_requests; ++n)
    {
        // The search starts after the slot given out last and wraps round, so a freed slot is not
        // reused at once. With 4 slots, next 3 and slot 3 busy, n = 0 tries 3, n = 1 tries 0 and
        // takes it, and next becomes 1.
        const uint32_t i = (client->next_request + n) % client->max_requests;

        if (client->requests[i].in_use == 0)
        {
            // Wiped before use so that no id, opcode or callback of an earlier request is carried
            // over.
            client->requests[i] = {};
            client->requests[i].in_use = 1;
            client->next_request = (i + 1) % client->max_requests;
            ++client->requests_in_use;
            return &client->requests[i];
        }
    }

    return nullptr;
}

void conmon_client_release_request (conmon_client_t* client, conmon_client_request_t* request)
{
    // Releasing a slot twice is harmless to the count: the first release clears in_use and the
    // second stops here, where the unsigned counter could otherwise wrap.
    if (request == nullptr || request->in_use == 0)
        return;

    *request = {};
    --client->requests_in_use;
}

// Frees the slot before calling back, so the callback can start another request even when the
// table was full. The pointer it receives then only identifies the request; its fields have been
// cleared.
void conmon_client_complete_request (conmon_client_t* client, conmon_client_request_t* request, aud_error_t result)
{
    const auto callback = request->callback;
    conmon_client_release_request (client, request);

    if (callback != nullptr)
        callback (client, request, result);
}

//==============================================================================
aud_error_t conmon_client_subscribe (conmon_client_t* client, conmon_client_response_fn callback,
                                     conmon_client_request_id_t* request, uint16_t channelType, const char* deviceName)
{
    if (client == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // A type outside the mask was never set up for this client and is reported as not initialised.
    if (! inMask (*client, channelType))
        return notInitialised (*client, "conmon_client_subscribe");

    // Without a known domain it is not clear which route the request must take, so nothing is
    // sent.
    if (client->domain_mode == CONMON_DOMAIN_MODE_UNDETERMINED)
        return AUD_ERR_INVALIDSTATE;

    const auto error = client->domain_mode == CONMON_DOMAIN_MODE_MANAGED
                           ? conmon_client_domain_subscribe (client->domain, callback, request, channelType, deviceName, true)
                           : conmon_client_adhoc_subscribe (client->local, callback, request, channelType, deviceName, 0, true);

    // Recorded when the request was sent, not when it is confirmed. A subscription without a
    // device name has no entry in this list.
    if (error == AUD_SUCCESS && deviceName != nullptr && deviceName[0] != 0)
    {
        const conmon_device_key_t key { channelType, deviceName, 0 };

        // Subscribing again to the same device and channel must not add a second record.
        if (conmon_device_list_find_by_name (client->subscribed_devices, &key) == nullptr)
            conmon_device_list_add (client->subscribed_devices, &key, 0, nullptr);
    }

    return error;
}

aud_error_t conmon_client_unsubscribe (conmon_client_t* client, conmon_client_response_fn callback,
                                       conmon_client_request_id_t* request, uint16_t channelType, const char* deviceName)
{
    if (client == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (! inMask (*client, channelType))
        return notInitialised (*client, "conmon_client_unsubscribe");

    if (client->domain_mode == CONMON_DOMAIN_MODE_UNDETERMINED)
        return AUD_ERR_INVALIDSTATE;

    const conmon_device_key_t key { channelType, deviceName, 0 };

    // The record is removed before the request is sent, and this does not depend on the outcome of
    // the request.
    if (auto* record = conmon_device_list_find_by_name (client->subscribed_devices, &key))
        conmon_device_list_remove (client->subscribed_devices, record);

    if (client->domain_mode == CONMON_DOMAIN_MODE_MANAGED)
        return conmon_client_domain_subscribe (client->domain, callback, request, channelType, deviceName, false);

    return conmon_client_adhoc_subscribe (client->local, callback, request, channelType, deviceName, 0, false);
}

aud_error_t conmon_client_subscribe_global (conmon_client_t* client, conmon_client_response_fn callback,
                                            conmon_client_request_id_t* request, uint16_t channelType)
{
    if (client == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // The mask allows types up to 31, but the array below has one flag per known channel type,
    // hence the second bound.
    if (! inMask (*client, channelType) || channelType >= CONMON_NUM_CHANNEL_TYPES)
        return notInitialised (*client, "conmon_client_subscribe_global");

    // Set before the mode is looked at, so the wish is remembered even if the domain is not known
    // yet.
    client->subscribed_to_all[channelType] = true;

    // Reports success although nothing was sent. The callback will not run for this call and the
    // request id is left unwritten.
    if (client->domain_mode == CONMON_DOMAIN_MODE_UNDETERMINED)
        return AUD_SUCCESS;

    if (client->domain_mode == CONMON_DOMAIN_MODE_MANAGED)
        return conmon_client_domain_subscribe (client->domain, callback, request, channelType, nullptr, true);

    return conmon_client_adhoc_subscribe (client->local, callback, request, channelType, nullptr, 0, true);
}

aud_error_t conmon_client_register_monitoring_messages (conmon_client_t* client, conmon_client_response_fn callback,
                                                        conmon_client_request_id_t* request, uint16_t channelType,
                                                        bool remote, conmon_client_monitoring_fn handler)
{
    if (client == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    auto* log = logOf (*client);
    aud_log (log, AUD_LOG_DEBUG, "%s: starting", "conmon_client_register_monitoring_messages");

    if (! inMask (*client, channelType) || channelType >= CONMON_NUM_CHANNEL_TYPES)
        return notInitialised (*client, "conmon_client_register_monitoring_messages");

    const bool managed = client->domain_mode == CONMON_DOMAIN_MODE_MANAGED;

    // Only remote messages depend on the domain. Local ones always go through the local server and
    // can be registered while the mode is undetermined.
    if (remote && client->domain_mode == CONMON_DOMAIN_MODE_UNDETERMINED)
        return AUD_ERR_INVALIDSTATE;

    // With watcher mode 2 in a managed domain, only remote channels other than the local type can
    // be registered.
    if (managed && dapi_domain_watcher_get_mode (client->watcher) == 2
        && (! remote || channelType == CONMON_CHANNEL_TYPE_LOCAL))
        return AUD_ERR_INVALIDSTATE;

    // Stored before the request goes out, so a message arriving right after it finds its handler.
    // A null handler clears the slot and turns the request into an unregistration.
    client->handlers[channelType][remote ? 1 : 0] = handler;

    // Only the combination of remote and managed uses the domain; the other cases go through the
    // local server.
    const auto error = remote && managed
                           ? conmon_client_domain_register_monitoring_messages (client->domain, callback, request,
                                                                               channelType, handler != nullptr)
                           : conmon_client_adhoc_register_monitoring_messages (client->local, callback, request,
                                                                               channelType, remote ? 1 : 0, 0,
                                                                               handler != nullptr);
    aud_log (log, AUD_LOG_DEBUG, "%s: finished", "conmon_client_register_monitoring_messages");
    return error;
}

aud_error_t conmon_client_send_control_message (conmon_client_t* client, conmon_client_response_fn callback,
                                                conmon_client_request_id_t* request, const char* deviceName,
                                                uint16_t messageType, const uint8_t* vendorId,
                                                const uint8_t* body, size_t length,
                                                const conmon_client_timeout_t* timeout)
{
    if (client == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    auto* log = logOf (*client);
    aud_log (log, AUD_LOG_DEBUG, "%s: starting", "conmon_client_send_control_message");

    if (client->domain_mode == CONMON_DOMAIN_MODE_UNDETERMINED)
        return AUD_ERR_INVALIDSTATE;

    // The limit follows the domain mode, so a body accepted in one mode may be refused in the
    // other.
    if (length > client->max_body_size)
        return AUD_ERR_TRUNCATED;

    // Bodies under this vendor id need at least 8 bytes, so one of 6 bytes gives MSGSIZE. Other
    // vendor ids, or none, have no minimum here.
    if (vendorId != nullptr && std::memcmp (vendorId, CONMON_VENDOR_ID_AUDINATE, 8) == 0 && length < 8)
    {
        aud_log (log, AUD_LOG_ERROR, "%s: message (body) size too small %u\n", "conmon_client_send_control_message",
                 (unsigned int) length);
        return AUD_ERR_MSGSIZE;
    }

    const bool local = isLocalTarget (*client, deviceName);
    const bool managed = client->domain_mode == CONMON_DOMAIN_MODE_MANAGED;
    bool viaDomain = false;

    switch (dapi_domain_watcher_get_mode (client->watcher))
    {
        case 1:
            // In mode 1 the domain carries messages to other devices only; the local server is
            // still reached directly.
            viaDomain = managed && ! local;
            break;

        case 2:
            // In mode 2 a managed client cannot address the local server, so such a target is
            // refused. Outside a managed domain the message takes the local route.
            if (managed && local)
                return AUD_ERR_INVALIDSTATE;

            viaDomain = managed;
            break;

        case 3:
            break;

        default:
            return AUD_ERR_INVALIDSTATE;
    }

    // On the local route the server's own name and a null name both become an empty string, which
    // stands for the server itself.
    const auto error = viaDomain
                           ? conmon_client_domain_send_control_message (client->domain, callback, request, deviceName,
                                                                        messageType, vendorId, body, length, timeout)
                           : conmon_client_adhoc_send_control_message (client->local, callback, request,
                                                                       local ? "" : deviceName, messageType, vendorId,
                                                                       body, length, timeout);
    aud_log (log, AUD_LOG_DEBUG, "%s: finished", "conmon_client_send_control_message");
    return error;
}

//==============================================================================
const char* conmon_client_get_server_name (const conmon_client_t* client)
{
    // The stored name outlives the connection, so it is hidden while disconnected instead of being
    // returned out of date.
    return client != nullptr && isConnected (*client) ? client->server_name : nullptr;
}

// Tries the server, then the subscribed devices, then the sender of the message being handled. The
// result points into the client's own storage and should be copied if it is needed later.
const char* conmon_client_device_name_for_id (const conmon_client_t* client, const conmon_instance_id_t* identity)
{
    if (client == nullptr || identity == nullptr)
        return nullptr;

    if (client->has_server_identity && sameIdentity (client->server_identity, *identity))
        return client->server_name;

    for (size_t i = 0; i < aud_list_count (client->subscribed_devices); ++i)
    {
        const auto* record = conmon_device_list_get (client->subscribed_devices, i);
        const auto* known = conmon_device_get_identity (record);

        if (known != nullptr && sameIdentity (*known, *identity))
            return record->name;
    }

    // The sender is known only while its message is being delivered, so this name must not be used
    // after the handler returns.
    if (client->processing_event && client->current_sender.valid
        && sameIdentity (client->current_sender.identity, *identity))
        return client->current_sender.name;

    return nullptr;
}

void conmon_client_deliver_monitoring (conmon_client_t* client, uint16_t channelType, bool remote,
                                       const conmon_client_sender_t* sender, const uint8_t* message, size_t length)
{
    if (client == nullptr || message == nullptr)
        return;

    // A null sender installs an empty one, so a nested delivery is not attributed to the outer
    // message's sender. The outer sender is put back afterwards.
    const auto saved = client->current_sender;
    client->current_sender = sender != nullptr ? *sender : conmon_client_sender_t {};
    deliverMonitoring (*client, channelType, remote, message, length);
    client->current_sender = saved;
}

// Meaningful inside a monitoring handler; at other times it is 0.
uint8_t conmon_client_get_current_domain_tag (const conmon_client_t* client)
{
    return client != nullptr ? client->current_domain_tag : 0;
}

int conmon_client_get_domain_mode (const conmon_client_t* client) { return client != nullptr ? client->domain_mode : 0; }
size_t conmon_client_get_max_body_size (const conmon_client_t* client) { return client != nullptr ? client->max_body_size : 0; }
const conmon_networks_t* conmon_client_get_networks (const conmon_client_t* client) { return client != nullptr ? &client->networks : nullptr; }
const char* conmon_client_get_dns_domain_name (const conmon_client_t* client) { return client != nullptr ? client->dns_domain_name : nullptr; }
conmon_device_list_t* conmon_client_get_remote_devices (const conmon_client_t* client) { return client != nullptr ? client->remote_devices : nullptr; }
conmon_device_list_t* conmon_client_get_subscribed_devices (const conmon_client_t* client) { return client != nullptr ? client->subscribed_devices : nullptr; }

void conmon_client_set_context (conmon_client_t* client, void* context) { if (client != nullptr) client->context = context; }
void* conmon_client_get_context (const conmon_client_t* client) { return client != nullptr ? client->context : nullptr; }
// The flags passed to this callback are the change bits gathered in conmon_client_update_state,
// several of which can be set in one call.
void conmon_client_set_connection_changed_callback (conmon_client_t* client, conmon_client_flags_fn callback) { if (client != nullptr) client->connection_changed = callback; }
void conmon_client_set_networks_changed_callback (conmon_client_t* client, conmon_client_event_fn callback) { if (client != nullptr) client->networks_changed = callback; }
void conmon_client_set_device_name_changed_callback (conmon_client_t* client, conmon_client_event_fn callback) { if (client != nullptr) client->device_name_changed = callback; }
void conmon_client_set_dns_domain_name_changed_callback (conmon_client_t* client, conmon_client_event_fn callback) { if (client != nullptr) client->dns_domain_name_changed = callback; }
void conmon_client_set_devices_changed_callback (conmon_client_t* client, conmon_client_devices_fn callback) { if (client != nullptr) client->devices_changed = callback; }

//==============================================================================
aud_error_t conmon_client_process_sockets_inner (conmon_client_t* client)
{
    // Goes in as the buffer's capacity and comes back as the number of bytes received. One call
    // handles at most one message.
    size_t length = sizeof (client->rx_buffer);
    const auto error = conmon_client_local_receive (client->local, client->rx_buffer, &length);

    // A timeout only means that nothing was waiting, so it is no failure.
    if (error == AUD_ERR_TIMEDOUT)
        return AUD_SUCCESS;

    // These errors say that the server is gone. The local connection gets the chance to deal with
    // them, and a nonzero answer means it did; otherwise they are logged and returned like other
    // errors.
    if (error == AUD_ERR_CONNREFUSED || error == AUD_ERR_CONNRESET)
        if (conmon_client_local_on_socket_error (client->local, error) != 0)
            return AUD_SUCCESS;

    if (error != AUD_SUCCESS)
    {
        aud_errbuf_t text;
        aud_log (logOf (*client), AUD_LOG_ERROR, "%s: Error reading local socket: %s",
                 "conmon_client_process_sockets_inner", aud_error_text (error, text));
        return error;
    }

    return length > 0 ? conmon_client_process_local_message (client, client->rx_buffer, length) : AUD_SUCCESS;
}

aud_error_t conmon_client_process_local_message (conmon_client_t* client, const uint8_t* message, size_t length)
{
    if (client == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // Must come before any dispatch, since the handlers read at fixed offsets and rely on the
    // message having been checked.
    const auto code = ipc_message_validate (message, length);

    if (code != 0)
    {
        const char* name = ipc_status_name (code);
        aud_log (logOf (*client), AUD_LOG_ERROR, "%s: Error validating: %s!", "process_local_message",
                 name != nullptr ? name : "?");
        return AUD_ERR_INVALIDDATA;
    }

    const auto header = ipc_header_read (message);

    // Anything that is not marked as an event is treated as a response and must match a pending
    // request.
    if ((header.status & IPC_STATUS_MASK) == IPC_STATUS_EVENT)
        handleEvent (*client, message, length, header.opcode);
    else
        handleResponse (*client, message, length, header);

    return AUD_SUCCESS;
}

// Takes over the data of a successful Connect. The names are copied at the full size of the
// client's fields, so the fields in the data must be at least as large. No callback runs from
// here.
void conmon_client_set_ipc_connect_response_data (conmon_client_t* client, const ipc_connect_response_t* data)
{
    client->has_server_identity = true;
    client->server_identity = data->server_identity;
    std::memcpy (client->server_name, data->server_name, sizeof (client->server_name));
    std::memcpy (client->dns_domain_name, data->dns_domain_name, sizeof (client->dns_domain_name));
    takeNetworks (*client, data->networks);
}

// Recomputes connected and ready and reports the differences together with the caller's flags. It
// can be called at any time; with no flags and no difference it does nothing visible.
void conmon_client_update_state (conmon_client_t* client, uint32_t flags)
{
    const bool connected = isConnected (*client);
    bool ready = false;

    // While the domain is changing, ready stays false whatever the connections say. Otherwise an
    // ad hoc client is ready with its local connection and a managed one with its domain
    // connection; an undetermined one is not ready.
    if (! dapi_domain_watcher_is_changing (client->watcher))
    {
        if (client->domain_mode == CONMON_DOMAIN_MODE_ADHOC)
            ready = connected;
        else if (client->domain_mode == CONMON_DOMAIN_MODE_MANAGED)
            ready = dapi_domain_watcher_get_connection_state (client->watcher) == 2;
    }

    // When an ad hoc client's server connects, both values turn from false to true, and one
    // callback carries both bits.
    if (connected != client->connected)
        flags |= CONMON_CLIENT_CHANGED_CONNECTED;

    if (ready != client->ready)
        flags |= CONMON_CLIENT_CHANGED_READY;

    // Stored before the callback, so a nested call from inside it does not report the same change
    // again.
    client->connected = connected;
    client->ready = ready;

    if (flags != 0 && client->connection_changed != nullptr)
        client->connection_changed (client, flags);
}

// Clears what was learned about other devices and the server's identity. The subscribed list,
// names and networks are kept.
void conmon_client_drop_remote_state (conmon_client_t* client)
{
    client->has_server_identity = false;
    client->server_identity = {};
    conmon_device_list_clear (client->remote_devices);
}

//==============================================================================
aud_error_t aud_error_from_resolver (int resolverError)
{
    // Turns getaddrinfo's codes into API errors. Codes not listed become AUD_ERR_SYSTEM.
    switch (resolverError)
    {
        case 0:             return AUD_SUCCESS;
        case EAI_MEMORY:    return AUD_ERR_NOMEMORY;
        case EAI_FAMILY:
        case EAI_SOCKTYPE:  return AUD_ERR_NOTSUPPORTED;
        case EAI_SERVICE:   return AUD_ERR_NOTFOUND;
        case EAI_NONAME:    return AUD_ERR_NODATA;
        case EAI_AGAIN:     return AUD_ERR_TRYAGAIN;
        case EAI_FAIL:      return AUD_ERR_FAULT;
        case EAI_BADFLAGS:  return AUD_ERR_INVALIDPARAMETER;
        // The real cause is in errno, so this must run before another call can overwrite it.
        case EAI_SYSTEM:    return aud_error_from_errno (errno);
        default:            return AUD_ERR_SYSTEM;
    }
}

aud_error_t aud_resolve_host_address (const char* host, const char* service, uint16_t family, aud_sockaddr_t* address)
{
    if (host == nullptr || address == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    if (family != AUD_AF_INET)
        return AUD_ERR_NOTSUPPORTED;

    // The hints limit the results to IPv4 datagram addresses, which is what allows the cast to
    // sockaddr_in below.
    addrinfo hints {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_protocol = IPPROTO_UDP;

    addrinfo* results = nullptr;
    const int status = getaddrinfo (host, service, &hints, &results);

    // Nothing was allocated on failure, so there is no list to free.
    if (status != 0)
        return aud_error_from_resolver (status);

    // Only the first result is used. The address stays in network order while the port is
    // converted to host order.
    const auto* in = reinterpret_cast<const sockaddr_in*> (results->ai_addr);
    const auto error = aud_sockaddr_from_ipv4 (address, in->sin_addr.s_addr, ntohs (in->sin_port));
    // Freed only after the address has been taken out, since the pointer above refers into the
    // list.
    freeaddrinfo (results);
    return error;
}
