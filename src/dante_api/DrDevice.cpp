/*
 * Implements the handle of one routing device, from open to deferred deletion. An open stores the
 * given addresses or starts a lookup, by address slot or through the domain client; the first
 * usable result moves the state from RESOLVING to RESOLVED. Requests then leave by socket or by
 * the domain, as domainRouted says, and their answers meet again in dr_device_dispatch_response,
 * which picks a handler by opcode and status. While inCallback is set, changes gather in
 * pendingChanges and reach the changed callback as one call. Pending calls and lookups hold the
 * raw device pointer, so they are ended before the device is freed.
 */
#include "dante_api/DrDevice.h"

#include "dante_api/AudBytes.h"
#include "dante_api/AudErrors.h"
#include "dante_api/AudLog.h"
#include "dante_api/DgcpRules.h"
#include "dante_api/DnsSdAdapter.h"
#include "dante_api/DrCapabilities.h"
#include "dante_api/DrComponents.h"
#include "dante_api/DrDeviceAddresses.h"
#include "dante_api/DrDomainClient.h"
#include "dante_api/DrProperties.h"

#include <array>
#include <cstring>
#include <new>
#include <utility>

namespace
{
    // Null when there is no device or it has no environment, so the log calls here need no check
    // of their own.
    aud_log_t* logOf (const dr_device_t* device)
    {
        return device != nullptr && device->env != nullptr ? device->env->log : nullptr;
    }

    // Turns a missing name into an empty text, because the result goes into %s, where a null
    // pointer is undefined.
    const char* nameOrEmpty (const dr_device_t* device)
    {
        const auto* name = dr_device_get_name (device);
        return name != nullptr ? name : "";
    }

    // The array size is deduced, so only real arrays fit, not pointers. At most size - 1
    // characters are copied over the zeroed array, which keeps the last byte as terminator:
    // "abcdef" into char[4] becomes "abc". A null source leaves an empty text.
    template <size_t size>
    void copyCut (char (&destination)[size], const char* source)
    {
        std::memset (destination, 0, size);

        if (source != nullptr)
            std::strncpy (destination, source, size - 1);
    }

    //==============================================================================
    struct ResponseHandler
    {
        uint16_t opcode;
        dr_device_response_handler_t handler;
    };

    // The handlers of answers that carry a result (success or data), and of
    // answers whose status marks an error that still carries data. An opcode
    // absent from the first completes its request with success, from the
    // second with the status's error.
    constexpr std::array<ResponseHandler, 17> resultHandlers { {
        { DR_OPCODE_CAPABILITIES, dr_device_on_capabilities },
        { DR_OPCODE_RENAME, dr_device_on_rename },
        { DR_OPCODE_NAMES, dr_device_on_names },
        { DR_OPCODE_NAMES_EXTENDED, dr_device_on_names },
        { DR_OPCODE_PROPERTY_AVAILABILITY, dr_device_on_property_availability },
        { DR_OPCODE_PROPERTY_QUERY, dr_device_on_property_query },
        { DR_OPCODE_PROPERTY_SET, dr_device_on_property_set },
        { DR_OPCODE_PROPERTY_EXTRA, dr_device_on_property_extra },
        { DR_OPCODE_TXCHANNEL_QUERY, dr_device_on_txchannels },
        { DR_OPCODE_TXCHANNEL_VALUES, dr_device_on_txchannel_values },
        { DR_OPCODE_RXCHANNEL_QUERY, dr_device_on_rxchannels },
        { DR_OPCODE_TXLABEL_QUERY, dr_device_on_txlabels },
        { DR_OPCODE_TXFLOW_QUERY, dr_device_on_txflows },
        { DR_OPCODE_RXFLOW_QUERY, dr_device_on_rxflows },
        { DR_OPCODE_TXLABEL_CHANGE, dr_device_on_txlabel_change },
        { DR_OPCODE_TXCHANNEL_ENABLE, dr_device_on_txchannel_enable },
        { DR_OPCODE_TXCHANNEL_DISABLE, dr_device_on_txchannel_enable },
    } };

    // The three handlers here also stand in the first table, so each is entered for good and for
    // error statuses and must tell them apart by the message.
    constexpr std::array<ResponseHandler, 3> errorStatusHandlers { {
        { DR_OPCODE_NAMES, dr_device_on_names },
        { DR_OPCODE_PROPERTY_QUERY, dr_device_on_property_query },
        { DR_OPCODE_PROPERTY_EXTRA, dr_device_on_property_extra },
    } };

    // The first entry with the opcode wins. Null tells the dispatcher to complete the request
    // itself.
    template <size_t n>
    dr_device_response_handler_t findHandler (const std::array<ResponseHandler, n>& table, uint16_t opcode)
    {
        for (const auto& entry : table)
            if (entry.opcode == opcode)
                return entry.handler;

        return nullptr;
    }

    constexpr uint16_t capabilitiesOpcode = DR_OPCODE_CAPABILITIES;

    //==============================================================================
    /** Parses "<major>.<minor>.<patch>" of decimal numbers that fit 32 bits. */
    bool parseVersion (const uint8_t* value, uint8_t length, uint32_t (&numbers)[3])
    {
        // The position runs on through all three parts. The value carries a length and no
        // terminator, so each read is guarded by it. Bytes after the third number are ignored:
        // "4.2.1x" gives 4, 2 and 1. On failure, numbers read earlier may already be stored.
        size_t at = 0;

        for (int part = 0; part < 3; ++part)
        {
            if (part > 0)
            {
                if (at >= length || value[at] != '.')
                    return false;

                ++at;
            }

            const auto start = at;
            uint64_t number = 0;

            while (at < length && value[at] >= '0' && value[at] <= '9')
            {
                number = number * 10 + (uint64_t) (value[at] - '0');

                // Checked after each digit, so the number is below 2^32 before the next
                // multiplication and the 64-bit value cannot wrap. 4294967295 passes, 4294967296
                // fails.
                if (number > 0xFFFFFFFFu)
                    return false;

                ++at;
            }

            // A part without digits fails, as in "1..2" or an empty value.
            if (at == start)
                return false;

            numbers[part] = (uint32_t) number;
        }

        return true;
    }

    constexpr uint8_t maxTxtVersionLength = 63;

    /** The value of a version key, or null (with its line) when missing or unreadable. */
    bool readTxtVersion (const dr_device_t* device, uint16_t txtLength, const uint8_t* txt, const char* key,
                         uint32_t (&numbers)[3])
    {
        // The log lines name the public function that asks for the versions, not this helper.
        static constexpr const char* function = "dr_device_extract_arcp_info";
        uint8_t length = 0;
        // A null record skips the adapter and is treated like a missing key.
        const auto* value = txt != nullptr ? dante_api::getDnsSdAdapter().getTxtValue (txtLength, txt, key, &length)
                                           : nullptr;

        if (value == nullptr || length == 0 || length > maxTxtVersionLength)
        {
            aud_log (logOf (device), AUD_LOG_ERROR, "%s: txt record has missing or empty field '%s'\n", function, key);
            return false;
        }

        if (! parseVersion (value, length, numbers))
        {
            aud_log (logOf (device), AUD_LOG_ERROR, "%s: error parsing txt record field '%s'\n", function, key);
            return false;
        }

        return true;
    }

    //==============================================================================
    void onResolvedCall (int argument, aud_event_loop_t*, uint32_t, void* context)
    {
        auto* device = static_cast<dr_device_t*> (context);
        // Cleared before the work, because the call is now spent and dr_device_schedule_resolved
        // refuses to add another while the id is set. With a nonzero argument nothing more
        // happens.
        device->resolvedCall = 0;

        if (argument == 0)
            dr_device_addresses_resolved (device);
    }

    // The queued call has the device as its context, so it must be gone before the device is
    // freed. Calling this with nothing queued does no harm.
    void cancelResolvedCall (dr_device_t& device)
    {
        if (device.resolvedCall != 0 && device.devices != nullptr && device.devices->loop != nullptr)
            aud_deferred_call_cancel (&device.devices->loop->deferred, device.resolvedCall, onResolvedCall, &device);

        device.resolvedCall = 0;
    }

    // The two flow owner callbacks get the device back from the context that newDevice stored.
    // They pass errors and changes through the device's own functions, so they are gathered like
    // others during a dispatch.
    void flowOwnerSetError (void* context, aud_error_t code, const char* message)
    {
        dr_device_set_state (static_cast<dr_device_t*> (context), DR_DEVICE_STATE_ERROR, code, message);
    }

    void flowOwnerNotify (void* context, uint32_t changes)
    {
        dr_device_notify_changed (static_cast<dr_device_t*> (context), changes);
    }

    /** Drops an answer from the wrong endpoint with a line; its request stays pending. */
    aud_error_t dropAnswer (dr_device_t* device, const char* line)
    {
        // The line is itself the format and must hold exactly one %s, for the function name.
        aud_log (logOf (device), AUD_LOG_ERROR, line, "dr_device_handle_socket_response");
        return AUD_ERR_ADDRNOTAVAIL;
    }

    /** Refuses an answer: the request completes with ADDRNOTAVAIL and the handle goes to ERROR. */
    aud_error_t refuseAnswer (dr_device_t* device, dr_request_t* request, const char* function, const char* line,
                              const char* message)
    {
        aud_log (logOf (device), AUD_LOG_ERROR, line, function);
        // The request is completed first, with its own code, and only then does the device change
        // state; a request callback therefore still sees the earlier state.
        dr_devices_complete_request (device->devices, request, AUD_ERR_ADDRNOTAVAIL);
        dr_device_set_state (device, DR_DEVICE_STATE_ERROR, AUD_ERR_INVALIDDATA, message);
        return AUD_ERR_ADDRNOTAVAIL;
    }

    // Creates a handle with the given number of address slots and links it into the devices' list.
    // Null means an allocation failed and nothing was linked.
    dr_device_t* newDevice (dr_devices_t* devices, const char* lookupName, unsigned int count)
    {
        auto* device = new (std::nothrow) dr_device_t {};

        if (device == nullptr)
            return nullptr;

        device->devices = devices;
        device->env = devices->env;
        aud_list_node_init (&device->node, device);
        device->addresses = dr_device_addresses_new (device, count);

        if (device->addresses == nullptr)
        {
            delete device;
            return nullptr;
        }

        // Starting values until the device's own data is known: dr_device_extract_arcp_info
        // replaces the protocol version if the service record names one.
        device->protocolVersion = DGCP_MAX_PROTOCOL_VERSION;
        device->numInterfaces = 1;
        copyCut (device->lookupName, lookupName);

        device->flowOwner.maxInterfaces = 1;
        device->flowOwner.context = device;
        device->flowOwner.setError = flowOwnerSetError;
        device->flowOwner.notifyChanged = flowOwnerNotify;

        // Linked last, so the failure paths above only have to free memory.
        aud_list_append (&devices->devices, &device->node);
        return device;
    }

    aud_error_t storeExplicitAddresses (dr_device_t& device, const dr_device_open_config_t& config)
    {
        bool any = false;

        for (unsigned int i = 0; i < config.count; ++i)
        {
            // A copy, so that filling in the default port does not alter the caller's
            // configuration.
            auto address = config.addresses[i];

            if (address.in.family != AUD_AF_INET || address.in.address == 0)
                continue;

            if (address.in.port == 0)
                aud_sockaddr_set_port (&address, DR_DEVICES_DEFAULT_PORT);

            dr_device_addresses_set_address (device.addresses, i, &address);
            any = true;
        }

        if (! any)
            return AUD_ERR_NOTFOUND;

        dr_device_set_state (&device, DR_DEVICE_STATE_RESOLVED, AUD_SUCCESS, nullptr);
        return AUD_SUCCESS;
    }

    aud_error_t startResolution (dr_device_t& device, dr_device_open_config_t& config)
    {
        // Set before a lookup starts, because dr_device_addresses_resolved moves to RESOLVED only
        // from RESOLVING.
        dr_device_set_state (&device, DR_DEVICE_STATE_RESOLVING, AUD_SUCCESS, nullptr);
        bool started = false;

        if ((config.flags & DR_DEVICE_OPEN_INTERFACES) != 0)
        {
            if (const auto error = aud_interface_resolve_requests (config.interfaces, config.count); error != AUD_SUCCESS)
                return error;

            // Request i belongs to address slot i. Interfaces not found, or found with index 0,
            // are passed over and leave their slot without a lookup. The |= does not
            // short-circuit, so the remaining slots are tried even after one has started.
            for (unsigned int i = 0; i < config.count; ++i)
                if (config.interfaces[i].flags == AUD_INTERFACE_REQUEST_FOUND && config.interfaces[i].index != 0)
                    started |= dr_device_addresses_resolve_address_at_index (device.addresses, i, config.interfaces[i].index)
                                   == AUD_SUCCESS;
        }
        else
        {
            // Without named interfaces, each slot is resolved with interface index 0.
            for (unsigned int i = 0; i < config.count; ++i)
                started |= dr_device_addresses_resolve_address_at_index (device.addresses, i, 0) == AUD_SUCCESS;
        }

        // One running lookup is enough. If none could start, no answer would ever end RESOLVING,
        // so the open fails.
        return started ? AUD_SUCCESS : AUD_ERR_NOTFOUND;
    }

    void stopResolution (dr_device_t& device)
    {
        if (device.addresses == nullptr)
            return;

        // Keeps the addresses known, ends what is still running.
        for (uint32_t i = 0; i < device.addresses->count; ++i)
        {
            const auto& entry = device.addresses->entries[i];

            if ((entry.flags & (DR_ADDRESS_RESOLVING | DR_ADDRESS_QUERYING)) != 0)
                dr_device_addresses_set_address (device.addresses, i, (entry.flags & DR_ADDRESS_KNOWN) != 0 ? &entry.address
                                                                                                              : nullptr);
        }
    }
}

//==============================================================================
aud_error_t dr_device_open (dr_devices_t* devices, const char* name, dr_device_t** device)
{
    // The zeroed configuration has count 0 and no flags. In an unmanaged domain the next function
    // turns this into one slot looked up by name; in a managed one the count of 0 is required.
    dr_device_open_config_t config {};
    config.name = name;
    return dr_device_open_with_config (devices, &config, device);
}

aud_error_t dr_device_open_with_config (dr_devices_t* devices, dr_device_open_config_t* config, dr_device_t** deviceOut)
{
    static constexpr const char* function = "dr_device_open_with_config";

    if (devices == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    aud_log (devices->env != nullptr ? devices->env->log : nullptr, AUD_LOG_DEBUG, "%s: starting\n", function);

    if (deviceOut == nullptr || config == nullptr || config->count > DR_DEVICE_MAX_ADDRESSES)
        return AUD_ERR_INVALIDPARAMETER;

    *deviceOut = nullptr;
    // The domain identity decides the way of opening: managed devices are found through the domain
    // client, unmanaged ones by explicit addresses or by resolving their name per slot.
    const auto identity = dr_devices_get_domain_identity (devices);
    const auto managed = dr_devices_identity_is_managed (identity);
    const bool emptyName = config->name == nullptr || config->name[0] == 0;

    // An unmanaged identity whose first byte is zero ends the open here, before anything is
    // allocated.
    if (! managed && identity.bytes[0] == 0)
        return AUD_ERR_INVALIDSTATE;

    if (managed)
    {
        // A managed device gets its address from the domain lookup, so slots in the configuration
        // are refused.
        if (config->count != 0)
            return AUD_ERR_INVALIDPARAMETER;
    }
    else if (emptyName)
    {
        // Without a name there is nothing to look up, so explicit addresses are the only way in.
        if ((config->flags & DR_DEVICE_OPEN_ADDRESSES) == 0 || config->count == 0)
            return AUD_ERR_INVALIDPARAMETER;
    }
    else if (config->count == 0)
    {
        // Changes the caller's configuration: a named open without slots gets one. Clearing the
        // flags keeps it from being read as an address or interface list that was never filled.
        config->count = 1;
        config->flags = 0;
    }

    auto* device = newDevice (devices, config->name, config->count);

    if (device == nullptr)
        return AUD_ERR_NOMEMORY;

    aud_error_t error = AUD_SUCCESS;

    // The address flag is tested first. A managed open that sets it arrives with count 0, finds no
    // address and fails with NOTFOUND.
    if ((config->flags & DR_DEVICE_OPEN_ADDRESSES) != 0)
        error = storeExplicitAddresses (*device, *config);
    else if (! managed)
        error = startResolution (*device, *config);
    else
    {
        dr_device_set_state (device, DR_DEVICE_STATE_RESOLVING, AUD_SUCCESS, nullptr);

        // Without the manager the lookup waits for its connection (a domain event).
        if (dapi_domain_watcher_get_connection_state (devices->watcher) == 2)
            error = dr_device_domain_lookup_start (device);
    }

    // The caller has not received the handle, so it is deleted at once instead of deferred as in
    // dr_device_close. The delete also ends whatever lookup was started before the error.
    if (error != AUD_SUCCESS)
    {
        aud_list_remove (&device->node);
        dr_device_delete (device);
        return error;
    }

    *deviceOut = device;
    aud_log (logOf (device), AUD_LOG_DEBUG, "%s: finished\n", function);
    return AUD_SUCCESS;
}

aud_error_t dr_device_close (dr_device_t* device)
{
    if (device == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    aud_log (logOf (device), AUD_LOG_DEBUG, "%s: starting, device '%s'\n", "dr_device_close", nameOrEmpty (device));
    // Cleared first, so that none of the following steps can call back into an owner that has
    // given up the handle.
    device->changed = nullptr;
    // Everything that could still come back to this device is ended before it is released: the
    // queued call, the domain lookup, then the address lookups.
    cancelResolvedCall (*device);
    dr_device_domain_lookup_stop (device);
    stopResolution (*device);
    dr_devices_release_device (device->devices, device);
    // Deferred because a close can come from inside a handler or request callback, and
    // dr_device_dispatch_response still writes to the device after its handler returns.
    dr_devices_defer_delete (device->devices, device);
    return AUD_SUCCESS;
}

aud_error_t dr_device_close_rename (dr_device_t* device, const char* name)
{
    if (device == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // Sent without callback or request handle, so nobody is told of the answer; the device is
    // closed as soon as sending succeeded. On an error the device stays open in ERROR and the
    // caller still has to close it.
    if (const auto error = dr_device_set_name (device, nullptr, nullptr, name); error != AUD_SUCCESS)
    {
        dr_device_set_state (device, DR_DEVICE_STATE_ERROR, error, "CloseRename: Error setting name");
        return error;
    }

    return dr_device_close (device);
}

// Frees the device immediately; owners use dr_device_close instead. The queued call and the lookup
// are cancelled first, since both hold this pointer.
void dr_device_delete (dr_device_t* device)
{
    if (device == nullptr)
        return;

    static constexpr const char* function = "dr_device_delete";
    aud_log (logOf (device), AUD_LOG_DEBUG, "%s: starting, device '%s'\n", function, nameOrEmpty (device));
    cancelResolvedCall (*device);
    dr_device_domain_lookup_stop (device);
    aud_list_remove (&device->node);
    dr_device_addresses_delete (device->addresses);
    dr_device_free_components (device);
    // Must stay before the delete, because the log is reached through the device.
    aud_log (logOf (device), AUD_LOG_DEBUG, "%s: finished\n", function);
    delete device;
}

//==============================================================================
uint32_t dr_device_get_state (const dr_device_t* device)
{
    // A null device counts as being in ERROR, so callers can test the state without a null check.
    return device != nullptr ? device->state : DR_DEVICE_STATE_ERROR;
}

const char* dr_device_get_name (const dr_device_t* device)
{
    if (device == nullptr)
        return nullptr;

    // The network name wins over the device name, and the name used for opening is the last
    // resort. Null when all three are empty, as for a device opened by address that has not
    // reported a name.
    if (device->networkName[0] != 0)
        return device->networkName;

    if (device->deviceName[0] != 0)
        return device->deviceName;

    return device->lookupName[0] != 0 ? device->lookupName : nullptr;
}

const char* dr_device_get_error_message (const dr_device_t* device)
{
    return device != nullptr && device->errorMessage[0] != 0 ? device->errorMessage : nullptr;
}

aud_error_t dr_device_get_error_code (const dr_device_t* device)
{
    return device != nullptr ? device->errorCode : AUD_ERR_INVALIDPARAMETER;
}

uint16_t dr_device_get_protocol_version (const dr_device_t* device)
{
    if (device == nullptr)
        return 0;

    // The stored version may be higher than this API speaks, as it comes from the device's record;
    // callers get at most the API's own maximum.
    return device->protocolVersion > DGCP_MAX_PROTOCOL_VERSION ? DGCP_MAX_PROTOCOL_VERSION : device->protocolVersion;
}

uint32_t dr_device_get_router_version (const dr_device_t* device)
{
    if (device == nullptr)
        return 0;

    // Major in the top byte, minor in the next, patch in the low 16 bits, so versions compare as
    // plain numbers: 4.2.3 gives 0x04020003.
    return (uint32_t) device->routerMajor << 24 | (uint32_t) device->routerMinor << 16 | device->routerPatch;
}

bool dr_device_is_safe_mode (const dr_device_t* device)
{
    return device != nullptr && device->safeMode;
}

void dr_device_set_safe_mode (dr_device_t* device)
{
    if (device != nullptr)
        device->safeMode = true;
}

void dr_device_set_changed_callback (dr_device_t* device, dr_device_changed_t callback)
{
    // Ignored while the state is still 0, that is, before an open has set one. A null callback
    // turns the notifications off.
    if (device != nullptr && device->state != 0)
        device->changed = callback;
}

const dr_device_addresses_t* dr_device_get_addresses (const dr_device_t* device)
{
    return device != nullptr ? device->addresses : nullptr;
}

dr_flow_owner_t* dr_device_get_flow_owner (dr_device_t* device)
{
    if (device == nullptr)
        return nullptr;

    // Refreshed on every call, so a pointer kept from earlier shows the values of the latest call.
    // The owner's routerVersion takes the protocol version, not the numbers of router_vers.
    device->flowOwner.routerVersion = device->protocolVersion;
    device->flowOwner.rxChannelCount = device->numRxChannels;
    return &device->flowOwner;
}

//==============================================================================
void dr_device_set_state (dr_device_t* device, uint32_t state, aud_error_t code, const char* message)
{
    // Setting the current state again changes nothing, not even code and message. A second error
    // in ERROR is therefore dropped and the first one stays readable.
    if (device == nullptr || device->state == state)
        return;

    aud_log (logOf (device), AUD_LOG_DEBUG, "%s(%s): Setting state to %s (was %s)\n", "dr_device_set_state",
             nameOrEmpty (device), dr_device_state_name ((int) state), dr_device_state_name ((int) device->state));
    device->state = state;
    device->errorCode = code;
    // Clears the old text even for a null message, so dr_device_get_error_message returns null
    // after a change without one.
    copyCut (device->errorMessage, message);
    dr_device_notify_changed (device, DR_DEVICE_CHANGE_STATE);
}

void dr_device_notify_changed (dr_device_t* device, uint32_t changes)
{
    if (device == nullptr || changes == 0)
        return;

    // During a dispatch the flags are only collected, and the code that set inCallback delivers
    // them at its end. Otherwise the callback runs at once, inside the caller. Without a callback
    // the changes are lost.
    if (device->inCallback)
        device->pendingChanges |= changes;
    else if (device->changed != nullptr)
        device->changed (device, changes);
}

aud_error_t dr_device_set_component_stale (dr_device_t* device, uint32_t component)
{
    if (device == nullptr || component >= DR_DEVICE_NUM_COMPONENTS)
        return AUD_ERR_INVALIDPARAMETER;

    // Only these five components depend on a channel count; the others are marked whatever the
    // counts are.
    const bool transmit = component == DR_DEVICE_COMPONENT_TXCHANNELS || component == DR_DEVICE_COMPONENT_TXLABELS
                       || component == DR_DEVICE_COMPONENT_TXFLOWS;
    const bool receive = component == DR_DEVICE_COMPONENT_RXCHANNELS || component == DR_DEVICE_COMPONENT_RXFLOWS;

    // Without channels in that direction there is nothing to query, so the component is not marked
    // and the result is still success.
    if ((transmit && device->numTxChannels == 0) || (receive && device->numRxChannels == 0))
        return AUD_SUCCESS;

    bool changed = device->stale[component] == 0;
    device->stale[component] = 1;

    // The entries of the tables carry marks of their own, which are set only while ACTIVE. Flows
    // have only the mark of their component here.
    if (device->state == DR_DEVICE_STATE_ACTIVE)
    {
        // The exchange returns the old mark, so changed becomes true if any entry was fresh. With
        // marks 1, 0, 1 the second entry causes a notification even when the component was already
        // stale. All entries are visited, as |= does not stop early.
        if (component == DR_DEVICE_COMPONENT_TXCHANNELS && device->txChannels != nullptr)
            for (uint16_t i = 0; i < device->numTxChannels; ++i)
                changed |= ! std::exchange (device->txChannels[i].stale, true);

        if (component == DR_DEVICE_COMPONENT_RXCHANNELS && device->rxChannels != nullptr)
            for (uint16_t i = 0; i < device->numRxChannels; ++i)
                changed |= ! std::exchange (device->rxChannels[i].stale, true);

        if (component == DR_DEVICE_COMPONENT_TXLABELS && device->txLabels != nullptr)
            for (uint16_t i = 0; i < device->numTxLabels; ++i)
                changed |= ! std::exchange (device->txLabels[i].stale, true);
    }

    // Marking something that is already wholly stale raises no further notification.
    if (changed)
        dr_device_notify_changed (device, DR_DEVICE_CHANGE_STALE);

    return AUD_SUCCESS;
}

bool dr_device_is_component_stale (const dr_device_t* device, uint32_t component)
{
    // Out-of-range components count as not stale, so this does not reveal a wrong index.
    return device != nullptr && component < DR_DEVICE_NUM_COMPONENTS && device->stale[component] != 0;
}

//==============================================================================
aud_error_t dr_device_begin_request (dr_device_t* device, dr_request_callback_t callback, dr_request_t** request,
                                     dgcp_packet_t** packet)
{
    if (device == nullptr || request == nullptr || packet == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // On success the caller owns an open request: it must fill the packet and pass it to
    // dr_device_send_request, or cancel it. The packet belongs to the request and is not freed
    // separately.
    if (const auto error = dr_devices_allocate_request (device->devices, device, callback, request); error != AUD_SUCCESS)
        return error;

    *packet = dr_devices_get_request_packet (device->devices, *request);
    return AUD_SUCCESS;
}

aud_error_t dr_device_send_request (dr_device_t* device, dr_request_t* request, dr_request_t** requestOut)
{
    if (device == nullptr || request == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // The route is fixed by the way the device was resolved: domainRouted is set when a domain
    // lookup gave its address.
    const auto error = device->domainRouted
                           ? dr_devices_send_domain (device->devices, request, device, request->packet.message,
                                                     dgcp_packet_length (&request->packet))
                           : dr_devices_send_socket (device->devices, request, device);

    if (error != AUD_SUCCESS)
    {
        // A request that could not be sent is cancelled here, so callers just return the error and
        // must not touch the request again. requestOut is then left unwritten.
        dr_devices_cancel_request (device->devices, request);
        return error;
    }

    if (requestOut != nullptr)
        *requestOut = request;

    return AUD_SUCCESS;
}

aud_error_t dr_device_ping (dr_device_t* device, dr_request_callback_t callback, dr_request_t** requestOut)
{
    if (device == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // Cleared up front because the send writes it only on success; otherwise a failed ping would
    // leave the caller's old value in place.
    if (requestOut != nullptr)
        *requestOut = nullptr;

    aud_log (logOf (device), AUD_LOG_DEBUG, "%s: pinging device '%s'\n", "dr_device_ping", nameOrEmpty (device));

    dr_request_t* request = nullptr;
    dgcp_packet_t* packet = nullptr;

    if (const auto error = dr_device_begin_request (device, callback, &request, &packet); error != AUD_SUCCESS)
        return error;

    // The ping opcode has no entry in resultHandlers, so a successful answer completes the request
    // directly with AUD_SUCCESS.
    dgcp_msg_init (packet->message, device->protocolVersion, 0, DR_OPCODE_PING);
    return dr_device_send_request (device, request, requestOut);
}

//==============================================================================
aud_error_t dr_device_handle_socket_response (dr_device_t* device, dr_request_t* request, const aud_sockaddr_t* source,
                                              const uint8_t* message, size_t length)
{
    if (device == nullptr || request == nullptr || message == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    bool portKnown = false;
    bool addressKnown = false;
    const auto sourcePort = aud_sockaddr_get_port (source);

    // Compares the source with each known address. The port is tracked apart from the full address
    // only to choose the log line; both must match for the answer to pass.
    for (uint32_t i = 0; device->addresses != nullptr && i < device->addresses->count; ++i)
    {
        const auto* address = dr_device_addresses_get (device->addresses, i);

        if (address == nullptr || aud_sockaddr_get_port (address) != sourcePort)
            continue;

        portKnown = true;
        addressKnown |= aud_sockaddr_equal (address, source);
    }

    // Any host can send a datagram with a pending sequence number: one that
    // did not come from where the request went is dropped, and the request
    // keeps waiting for its own answer.
    if (! portKnown)
        return dropAnswer (device, "%s: Message source port does not match any known addresses!\n");

    if (! addressKnown)
        return dropAnswer (device, "%s: Message source address does not match any known addresses!\n");

    // Only points at the received bytes, so handlers have to copy what they want to keep.
    const dgcp_msg_t received { message, length };
    dr_device_dispatch_response (device, request, &received);
    return AUD_SUCCESS;
}

aud_error_t dr_device_handle_domain_response (dr_device_t* device, dr_request_t* request, const uint8_t* message,
                                              size_t length)
{
    if (device == nullptr || request == nullptr || message == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // Unlike the socket path, which drops a stray answer and keeps waiting, an answer by this
    // route for a device without domain address completes the request and puts the device into
    // ERROR.
    if (! device->domainRouted)
        return refuseAnswer (device, request, "dr_device_handle_domain_response", "%s: Message not requested via DDM!\n",
                             "Device domain address not set");

    const dgcp_msg_t received { message, length };
    dr_device_dispatch_response (device, request, &received);
    return AUD_SUCCESS;
}

void dr_device_dispatch_response (dr_device_t* device, dr_request_t* request, const dgcp_msg_t* message)
{
    // A message shorter than a header is ignored and its request stays pending.
    if (device == nullptr || request == nullptr || message == nullptr || message->size < DGCP_HEADER_SIZE)
        return;

    // From here to the end, changes raised by the handler are collected, so the owner gets one
    // call after the handler is done and not several in the middle of its work.
    device->inCallback = true;
    device->pendingChanges = 0;

    // Both fields are big-endian: the opcode in bytes 6 and 7, the status in bytes 8 and 9.
    const auto status = aud_read_be16_at_8 (message->bytes);
    const auto opcode = aud_read_be16_at_6 (message->bytes);
    const auto result = (uint16_t) (status & DGCP_STATUS_RESULT_MASK);
    const bool headerOnly = dgcp_msg_length (message) == DGCP_HEADER_SIZE;

    if (result == DGCP_STATUS_SUCCESS || (status & 0x8000) != 0)
    {
        // Reached by plain success and by any status with the top bit set, whatever its result
        // bits are. The handler takes over the request; without one it is completed here.
        if (auto* handler = findHandler (resultHandlers, opcode))
            handler (device, request, message);
        else
            dr_devices_complete_request (device->devices, request, AUD_SUCCESS);
    }
    else if (opcode == capabilitiesOpcode && (status == 0x000F || status == 0x0601) && headerOnly
             && findHandler (resultHandlers, opcode) != nullptr)
    {
        // These two statuses without a body still go to the capabilities handler. Without this
        // branch 0x0601 would match the next one and 0x000F the last, and both would merely end
        // the request with an error.
        findHandler (resultHandlers, opcode) (device, request, message);
    }
    else if ((status & 0xF00) != 0 || (status & 0xFF0) == 0x030)
    {
        // Taken for a nonzero third hex digit from the right, or for 0x030 to 0x03F in the low 12
        // bits: 0x0031 comes here, 0x0022 goes on to the last branch.
        if (auto* handler = findHandler (errorStatusHandlers, opcode))
            handler (device, request, message);
        else
            dr_devices_complete_request (device->devices, request, dgcp_status_to_error (result));
    }
    else
    {
        dr_devices_complete_request (device->devices, request, dgcp_status_to_error (result));
    }

    // The flag falls and the collected changes are moved out before the owner is told, so changes
    // that its callback makes are delivered directly and are not lost.
    device->inCallback = false;
    const auto changes = device->pendingChanges;
    device->pendingChanges = 0;
    dr_device_notify_changed (device, changes);
}

//==============================================================================
aud_error_t dr_device_extract_arcp_info (dr_device_t* device, uint16_t txtLength, const uint8_t* txt)
{
    if (device == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    static constexpr const char* function = "dr_device_extract_arcp_info";
    uint32_t arcp[3] {};

    if (! readTxtVersion (device, txtLength, txt, "arcp_vers", arcp))
        return AUD_ERR_NOTFOUND;

    // Packs major, minor and patch into 4, 4 and 8 bits: 2.8.3 gives 0x2000 | 0x0800 | 0x03 =
    // 0x2803. Larger parts are cut to their field, so a minor of 16 becomes 0. The value stays set
    // even if the router version below cannot be read.
    device->protocolVersion = (uint16_t) ((arcp[0] << 12) | ((arcp[1] << 8) & 0xFFF) | (arcp[2] & 0xFF));
    aud_log (logOf (device), AUD_LOG_DEBUG, "%s: device %s has arcp version %u.%u.%u (0x%04x)\n", function,
             nameOrEmpty (device), arcp[0], arcp[1], arcp[2], (unsigned int) device->protocolVersion);

    uint32_t router[3] {};

    if (! readTxtVersion (device, txtLength, txt, "router_vers", router))
        return AUD_ERR_NOTFOUND;

    // A major version of 0 is treated like an unreadable field; the router numbers stored before
    // are kept.
    if (router[0] == 0)
    {
        aud_log (logOf (device), AUD_LOG_ERROR, "%s: error parsing txt record field '%s'\n", function, "router_vers");
        return AUD_ERR_NOTFOUND;
    }

    // Narrowed to the 8, 8 and 16 bits that dr_device_get_router_version packs together.
    device->routerMajor = (uint8_t) router[0];
    device->routerMinor = (uint8_t) router[1];
    device->routerPatch = (uint16_t) router[2];
    aud_log (logOf (device), AUD_LOG_DEBUG, "%s: device %s has apec version %u.%u.%u\n", function, nameOrEmpty (device),
             router[0], router[1], router[2]);
    return AUD_SUCCESS;
}

aud_error_t dr_device_schedule_resolved (dr_device_t* device)
{
    if (device == nullptr || device->devices == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // One queued call is enough for several addresses that arrive before it runs, since it looks
    // at the whole address table.
    if (device->resolvedCall != 0)
        return AUD_SUCCESS;

    // Without an event loop nothing could run the call later, so the work is done inside this
    // call.
    if (device->devices->loop == nullptr)
    {
        dr_device_addresses_resolved (device);
        return AUD_SUCCESS;
    }

    return aud_deferred_call_add (&device->devices->loop->deferred, &device->resolvedCall, onResolvedCall, device);
}

void dr_device_addresses_resolved (dr_device_t* device)
{
    if (device == nullptr)
        return;

    device->inCallback = true;
    // Starts with the address flag instead of 0, so the owner is always told; a state change joins
    // it in the same call.
    device->pendingChanges = DR_DEVICE_CHANGE_ADDRESSES;

    // Only a device that is still RESOLVING moves on, so an address that arrives late does not
    // throw an ACTIVE device back to RESOLVED.
    if (device->state == DR_DEVICE_STATE_RESOLVING && dr_device_addresses_count_resolved (device->addresses) > 0)
        dr_device_set_state (device, DR_DEVICE_STATE_RESOLVED, AUD_SUCCESS, nullptr);

    device->inCallback = false;
    const auto changes = device->pendingChanges;
    device->pendingChanges = 0;
    dr_device_notify_changed (device, changes);
}

//==============================================================================
namespace
{
    /** Delivers the flags raised while the handle takes a lookup answer, in one callback. */
    struct ChangeScope
    {
        // The constructor starts collecting and the destructor delivers, so each return path of
        // onLookupUpdate sends its changes. The owner is called only after the code in the scope
        // has finished with the device.
        explicit ChangeScope (dr_device_t& d) : device (d)
        {
            device.inCallback = true;
            device.pendingChanges = DR_DEVICE_CHANGE_ADDRESSES;
        }

        ~ChangeScope()
        {
            device.inCallback = false;
            const auto changes = device.pendingChanges;
            device.pendingChanges = 0;
            dr_device_notify_changed (&device, changes);
        }

        dr_device_t& device;
    };

    aud_error_t onLookupUpdate (void* context, uint32_t id, const db_domain_update_t* update)
    {
        auto* device = static_cast<dr_device_t*> (context);

        // Updates from a lookup that was stopped or replaced carry another id and are ignored, as
        // are those that come after the device has left RESOLVING.
        if (device == nullptr || update == nullptr || device->domainLookup != id
             || device->state != DR_DEVICE_STATE_RESOLVING)
            return AUD_SUCCESS;

        const auto& record = update->device;

        // Only an answer naming the device's routing service resolves it.
        if (! update->hasDevice || (record.kinds & DB_DOMAIN_KIND_MEDIA) == 0)
            return AUD_SUCCESS;

        // Opened only after the checks above, so ignored updates do not notify the owner.
        const ChangeScope scope (*device);

        if (! record.hasAddress)
        {
            // Stopping clears the lookup's id before cancelling, so the close that may follow
            // cannot overwrite this error with "Lookup Failure".
            dr_device_domain_lookup_stop (device);
            dr_device_set_state (device, DR_DEVICE_STATE_ERROR, AUD_ERR_INVALIDDATA, "Lookup answer without domain address");
            return AUD_SUCCESS;
        }

        std::memcpy (device->domainAddress, record.address, sizeof (device->domainAddress));

        // The result is not used: a record without readable versions still resolves the device,
        // which then keeps its starting protocol version.
        if (record.mediaTxt != nullptr)
            dr_device_extract_arcp_info (device, record.mediaTxtLength, record.mediaTxt);

        // From now on dr_device_send_request uses the domain and dr_device_handle_domain_response
        // accepts answers. Set before the state, so that RESOLVED means the route is ready.
        device->domainRouted = true;
        dr_device_set_state (device, DR_DEVICE_STATE_RESOLVED, AUD_SUCCESS, nullptr);
        dr_device_domain_lookup_stop (device);
        return AUD_SUCCESS;
    }

    void onLookupClosed (void* context, uint32_t id, uint32_t reason)
    {
        auto* device = static_cast<dr_device_t*> (context);

        // After dr_device_domain_lookup_stop the stored id is 0, so the close of a lookup stopped
        // by the device itself ends here.
        if (device == nullptr || device->domainLookup != id)
            return;

        // Frees the place for another lookup, as dr_device_domain_lookup_start refuses while an id
        // is stored.
        device->domainLookup = 0;

        // Only a lookup that ended by itself before giving an address is a failure. After
        // RESOLVED, or when cancelled, its end changes nothing.
        if (reason != DB_DOMAIN_CLOSED_CANCELLED && device->state == DR_DEVICE_STATE_RESOLVING)
            dr_device_set_state (device, DR_DEVICE_STATE_ERROR, AUD_ERR_NOTFOUND, "Lookup Failure");
    }
}

aud_error_t dr_device_domain_lookup_start (dr_device_t* device)
{
    if (device == nullptr || device->devices == nullptr || device->devices->domainClient == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // One lookup per device: a second would overwrite the id, and the first could then no longer
    // be cancelled.
    if (device->domainLookup != 0)
        return AUD_ERR_ALREADY;

    auto* requests = dr_domain_client_get_requests (device->devices->domainClient);
    const auto identity = dr_devices_get_domain_identity (device->devices);

    // Restricts the lookup to this domain and to the name the device was opened with. The name is
    // passed as a pointer into the device.
    db_domain_filter_t filter {};
    std::memcpy (filter.identity, identity.bytes, sizeof (filter.identity));
    filter.presence = DB_DOMAIN_FILTER_NAME;
    filter.name = device->lookupName;

    uint32_t id = 0;
    // The device is the context of both callbacks, which is why close and delete stop the lookup
    // before the memory goes.
    const auto error = db_domain_client_subscribe (requests, device, &filter, onLookupUpdate, onLookupClosed, &id);

    if (error != AUD_SUCCESS)
    {
        // A lookup that was not sent is not left waiting for an answer.
        if (id != 0)
            db_domain_client_cancel (requests, id);

        return error;
    }

    device->domainLookup = id;
    return AUD_SUCCESS;
}

aud_error_t dr_device_domain_lookup_cancel (dr_domain_client_t* client, uint32_t lookup)
{
    return db_domain_client_cancel (dr_domain_client_get_requests (client), lookup);
}

// Can be called repeatedly and without a running lookup; then it does nothing.
void dr_device_domain_lookup_stop (dr_device_t* device)
{
    if (device == nullptr || device->domainLookup == 0 || device->devices == nullptr)
        return;

    // The id is cleared before the cancel, so if cancelling calls onLookupClosed, the ids differ
    // and the state of the device stays as it is.
    const auto lookup = device->domainLookup;
    device->domainLookup = 0;
    dr_device_domain_lookup_cancel (device->devices->domainClient, lookup);
}
