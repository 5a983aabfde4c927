/*
 * Looks up a device's IPv4 address and port in two DNS-SD steps for each entry: a resolve gives
 * the host name and port, then an address query gives the IPv4 address. The event loop calls the
 * socket handler, which lets the DNS-SD library run onResolve or onQuery. Those callbacks leave
 * their results in the entry and their failures in the owner's error field. Once they have
 * returned, dr_device_address_process_socket reads both and finishes, waits or starts the query.
 * The flags tell which step is running, and waitingPort carries the port from the first step to
 * the second.
 */
#include "dante_api/DrDeviceAddresses.h"

#include "dante_api/AudErrors.h"
#include "dante_api/AudLog.h"
#include "dante_api/DrDevice.h"

#include <arpa/inet.h>
#include <poll.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
    constexpr const char* routingServiceType = "_netaudio-arc._udp.";
    constexpr const char* routingDomain = "local";
    constexpr const char* processFunction = "dr_device_address_process_socket";
    constexpr dante_api::DnsSdFlags queryFlags = 0x500;
    constexpr uint16_t recordTypeA = 1;
    constexpr uint16_t recordClassIN = 1;

    dr_device_t* deviceOf (const dr_device_address_t& entry)
    {
        return entry.owner != nullptr ? entry.owner->device : nullptr;
    }

    dr_devices_t* setOf (const dr_device_address_t& entry)
    {
        auto* device = deviceOf (entry);
        return device != nullptr ? device->devices : nullptr;
    }

    aud_log_t* logOf (const dr_device_address_t& entry)
    {
        auto* device = deviceOf (entry);
        return device != nullptr && device->env != nullptr ? device->env->log : nullptr;
    }

    const char* deviceName (const dr_device_address_t& entry)
    {
        // The empty string stands in for a missing name, because the result goes straight into
        // "%s" log formats.
        const auto* name = dr_device_get_name (deviceOf (entry));
        return name != nullptr ? name : "";
    }

    /** Ends the entry's DNS-SD operation and takes its socket out of the loop. */
    void cancelEntry (dr_device_address_t& entry)
    {
        // The loop's registration holds a pointer to this entry, so it has to go before the entry
        // is reused or freed. A null callback is what takes the socket out.
        if (entry.socket != AUD_SOCKET_INVALID)
        {
            if (auto* devices = setOf (entry))
                dr_devices_set_socket (devices, entry.socket, nullptr, nullptr);

            entry.socket = AUD_SOCKET_INVALID;
        }

        if (entry.operation != nullptr)
        {
            dante_api::getDnsSdAdapter().release (entry.operation);
            entry.operation = nullptr;
        }

        // DR_ADDRESS_KNOWN is left as it is, so that a found address outlives the operation that
        // found it: flags of 5 (known and querying) become 1.
        entry.flags &= ~(uint32_t) (DR_ADDRESS_RESOLVING | DR_ADDRESS_QUERYING);
    }

    // Expects a started operation in the entry. It undoes nothing on failure, so both callers
    // follow an error with cancelEntry.
    aud_error_t registerEntry (dr_device_address_t& entry)
    {
        entry.socket = dante_api::getDnsSdAdapter().getSocket (entry.operation);

        if (entry.socket == AUD_SOCKET_INVALID)
            return AUD_ERR_DNSSDFAIL;

        auto* devices = setOf (entry);
        // Without a device set there is nowhere to register the socket. That counts as success,
        // and the socket is still kept in the entry.
        return devices != nullptr ? dr_devices_set_socket (devices, entry.socket, dr_device_address_socket_event, &entry)
                                  : AUD_SUCCESS;
    }

    const aud_interface_t* localInterface (const dr_device_address_t& entry)
    {
        return dr_devices_get_local_interface (setOf (entry));
    }

    /** True when an answer's interface may serve the entry; the first answer fixes an entry of interface 0. */
    bool acceptsInterface (dr_device_address_t& entry, uint32_t interfaceIndex)
    {
        if (entry.interfaceIndex == 0)
        {
            // The choice is kept for the rest of the lookup, so the address query that follows a
            // resolve is held to the same interface.
            entry.interfaceIndex = interfaceIndex;
            return true;
        }

        const auto* local = localInterface (entry);
        // The host's own interface is accepted next to the wanted one, since a device on this host
        // may answer there. With entry interface 3 and local index 1, answers on 1 and 3 pass and
        // one on 2 is refused.
        return interfaceIndex == entry.interfaceIndex || (local != nullptr && interfaceIndex == local->index);
    }

    // Runs inside processResult and can't return a result, so it reports failure through the
    // owner's error field. It must not release the operation itself;
    // dr_device_address_process_socket does that after the library has returned.
    void onResolve (dante_api::DnsSdOperation*, dante_api::DnsSdFlags flags, uint32_t interfaceIndex,
                    dante_api::DnsSdError error, const char* fullName, const char* hostTarget, uint16_t port,
                    uint16_t txtLength, const uint8_t* txt, void* context)
    {
        auto& entry = *static_cast<dr_device_address_t*> (context);
        auto* log = logOf (entry);
        static constexpr const char* function = "device_address_resolve_callback";

        if (error != dante_api::dnssdNoError)
        {
            aud_log (log, AUD_LOG_ERROR, "%s: dnssd error resolving record '%s': %d\n", function,
                     fullName != nullptr ? fullName : "", (int) error);
            entry.owner->error = AUD_ERR_DNSSDFAIL;
            return;
        }

        // An answer on the wrong interface sets no error. The host name stays empty, which the
        // caller reads as a resolve that is still pending.
        if (! acceptsInterface (entry, interfaceIndex))
        {
            aud_log (log, AUD_LOG_WARNING, "%s: Resolved device '%s' on invalid interface index %u using socket %d\n",
                     function, deviceName (entry), interfaceIndex, entry.socket);
            return;
        }

        // A port that is already waiting means an earlier answer has chosen the host, so further
        // answers must not replace it before the query starts.
        if (entry.waitingPort != 0)
            return;

        const auto hostPort = ntohs (port);     // the reply gives it in network order
        aud_log (log, AUD_LOG_DEBUG, "%s: Resolved device '%s' using socket %d\n", function, deviceName (entry), entry.socket);
        aud_log (log, AUD_LOG_DEBUG, "%s: interface_index=%u flags=0x%08x fullname=%s hosttarget=%s port=%u)\n", function,
                 interfaceIndex, flags, fullName != nullptr ? fullName : "", hostTarget != nullptr ? hostTarget : "",
                 (unsigned int) hostPort);

        const auto* local = localInterface (entry);

        // The device runs on this host, so the address is that of the local interface. Setting
        // DR_ADDRESS_KNOWN here is what lets the caller finish without a query.
        if (local != nullptr && interfaceIndex == local->index)
        {
            aud_sockaddr_from_ipv4 (&entry.address, local->address.in.address, hostPort);
            entry.addressInterface = interfaceIndex;
            entry.flags |= DR_ADDRESS_KNOWN;
        }
        else
        {
            // snprintf ends the text with a zero even if it has to cut the name to fit the buffer.
            std::snprintf (entry.hostTarget, sizeof (entry.hostTarget), "%s", hostTarget != nullptr ? hostTarget : "");
            // An address record carries no port, so the advertised one has to wait here until
            // onQuery joins it with the address.
            entry.waitingPort = hostPort;
        }

        auto* device = deviceOf (entry);

        // The presence of the key is enough; its value isn't read. In that case the rest of the
        // TXT record is not extracted.
        if (dante_api::getDnsSdAdapter().txtContainsKey (txtLength, txt, "safe"))
        {
            aud_log (log, AUD_LOG_DEBUG, "%s: txt record has 'safe' key, marking as being in safe mode\n", function);
            dr_device_set_safe_mode (device);
        }
        else if (dr_device_extract_arcp_info (device, txtLength, txt) != AUD_SUCCESS)
        {
            // The caller checks this error before it looks at the flags, so a TXT record that
            // can't be extracted fails the lookup even when the address was found above.
            entry.owner->error = AUD_ERR_DNSSDFAIL;
        }
    }

    // Turns the first acceptable IPv4 answer into the entry's address. Like onResolve it runs
    // inside processResult and only leaves its outcome behind.
    void onQuery (dante_api::DnsSdOperation*, dante_api::DnsSdFlags flags, uint32_t interfaceIndex,
                  dante_api::DnsSdError error, const char*, uint16_t, uint16_t, uint16_t dataLength, const void* data,
                  uint32_t, void* context)
    {
        auto& entry = *static_cast<dr_device_address_t*> (context);
        auto* log = logOf (entry);
        static constexpr const char* function = "device_address_query_callback";

        // The port goes back to 0 once an address is stored, so a host with several address
        // records keeps the first accepted one and the others are dropped here.
        if (entry.waitingPort == 0)
            return;

        if (error != dante_api::dnssdNoError)
        {
            aud_log (log, AUD_LOG_ERROR, "%s: dnssd error querying device %s: %d\n", function, deviceName (entry), (int) error);
            entry.owner->error = AUD_ERR_DNSSDFAIL;
            return;
        }

        if (! acceptsInterface (entry, interfaceIndex))
        {
            aud_log (log, AUD_LOG_WARNING, "%s: Query result for %s on invalid interface %u\n", function,
                     deviceName (entry), interfaceIndex);
            return;
        }

        // An IPv4 address record holds exactly four bytes. The check comes before the copy below,
        // which reads four bytes whatever the length says.
        if (dataLength != 4 || data == nullptr)
        {
            aud_log (log, AUD_LOG_ERROR, "%s: invalid rdlen querying device %s: %d\n", function, deviceName (entry),
                     (int) dataLength);
            entry.owner->error = AUD_ERR_INVALIDDATA;
            return;
        }

        const auto* bytes = static_cast<const uint8_t*> (data);
        uint32_t address = 0;
        // memcpy is used because the record data need not be aligned for a 32-bit read. The bytes
        // stay in the order in which they arrived.
        std::memcpy (&address, bytes, 4);
        aud_sockaddr_from_ipv4 (&entry.address, address, entry.waitingPort);
        entry.addressInterface = interfaceIndex;
        entry.flags |= DR_ADDRESS_KNOWN;
        // Cleared only after the port has gone into the address above; from here on further
        // answers are ignored.
        entry.waitingPort = 0;

        aud_log (log, AUD_LOG_DEBUG, "%s: queried device %s on interface %u using socket %d (flags=0x%08x host=%s)\n",
                 function, deviceName (entry), interfaceIndex, entry.socket, flags, entry.hostTarget);
        aud_log (log, AUD_LOG_DEBUG, "%s: address %u.%u.%u.%u\n", function, bytes[0], bytes[1], bytes[2], bytes[3]);
    }

    void logFinished (const dr_device_address_t& entry, const char* what)
    {
        aud_log (logOf (entry), AUD_LOG_DEBUG, "%s: dt_dns_sd_process_result %s\n", processFunction, what);
    }

    // Moves the entry from the resolve step to the query step. It is called after processResult
    // has returned, because it releases the very operation that was being processed.
    aud_error_t startQuery (dr_device_address_t& entry)
    {
        dante_api::getDnsSdAdapter().release (entry.operation);
        entry.operation = nullptr;

        if (auto* devices = setOf (entry); devices != nullptr && entry.socket != AUD_SOCKET_INVALID)
            dr_devices_set_socket (devices, entry.socket, nullptr, nullptr);

        entry.socket = AUD_SOCKET_INVALID;
        entry.flags &= ~(uint32_t) DR_ADDRESS_RESOLVING;
        logFinished (entry, "finished, resolve finished, time to query");

        // Interface 0 asks on all interfaces, and acceptsInterface then filters the answers. The
        // entry's address is handed over as the context, so the entry must stay in place while the
        // query runs.
        const auto error = dante_api::getDnsSdAdapter().queryRecord (&entry.operation, queryFlags, 0, entry.hostTarget,
                                                                     recordTypeA, recordClassIN, onQuery, &entry);

        if (error != dante_api::dnssdNoError || entry.operation == nullptr)
        {
            aud_log (logOf (entry), AUD_LOG_ERROR, "%s: Error querying device %s: %d\n", processFunction,
                     deviceName (entry), (int) error);
            // Set to null so that a later cancelEntry doesn't try to release an operation that
            // never started.
            entry.operation = nullptr;
            return AUD_ERR_DNSSDFAIL;
        }

        // Set before the socket is registered, so that cancelEntry clears it again if registration
        // fails.
        entry.flags |= DR_ADDRESS_QUERYING;

        if (const auto registered = registerEntry (entry); registered != AUD_SUCCESS)
        {
            cancelEntry (entry);
            return registered;
        }

        aud_log (logOf (entry), AUD_LOG_DEBUG, "%s: Querying device %s using socket %d\n", processFunction,
                 deviceName (entry), entry.socket);
        return AUD_SUCCESS;
    }

    /** True when the socket has something to read now. */
    bool isReadable (const dr_device_address_t& entry)
    {
        pollfd descriptor { entry.socket, POLLIN, 0 };
        // A timeout of 0 makes poll return at once, so this check never holds up the thread.
        const auto ready = poll (&descriptor, 1, 0);

        if (ready < 0)
        {
            std::fprintf (stderr, "%s(device=%s state=%d sdref=%p socket=%d): ERROR, poll failed errno=%d\n",
                          processFunction, deviceName (entry), (int) dr_device_get_state (deviceOf (entry)),
                          static_cast<void*> (entry.operation), entry.socket, errno);
            // A failed poll says nothing about the socket, so the read goes ahead and
            // processResult reports what it finds.
            return true;
        }

        // POLLERR and POLLHUP count as readable too. The library then meets the broken connection
        // itself, and its error ends the lookup.
        if (ready == 0 || (descriptor.revents & (POLLIN | POLLERR | POLLHUP)) == 0)
        {
            std::fprintf (stderr,
                          "%s(device=%s state=%d sdref=%p socket=%d): ERROR, about to read blocked mDNS socket (select returned %d)\n",
                          processFunction, deviceName (entry), (int) dr_device_get_state (deviceOf (entry)),
                          static_cast<void*> (entry.operation), entry.socket, ready);
            return false;
        }

        return true;
    }
}

//==============================================================================
dr_device_addresses_t* dr_device_addresses_new (dr_device_t* device, uint32_t count)
{
    auto* addresses = new (std::nothrow) dr_device_addresses_t {};

    if (addresses == nullptr)
        return nullptr;

    addresses->device = device;
    addresses->count = count;

    if (count > 0)
    {
        // The array never grows or moves. Pointers to its entries are given to the loop and to the
        // DNS-SD library, and they have to hold until the set is deleted. A count of 0 leaves the
        // pointer null, and the loops over the entries then do nothing.
        addresses->entries = new (std::nothrow) dr_device_address_t[count] {};

        if (addresses->entries == nullptr)
        {
            delete addresses;
            return nullptr;
        }
    }

    for (uint32_t i = 0; i < count; ++i)
    {
        addresses->entries[i].owner = addresses;
        // Zero-filling isn't enough here, because 0 is a valid descriptor number.
        addresses->entries[i].socket = AUD_SOCKET_INVALID;
    }

    return addresses;
}

void dr_device_addresses_delete (dr_device_addresses_t* addresses)
{
    if (addresses == nullptr)
        return;

    // Each operation and loop registration points at an entry, so all of them have to end before
    // the array is freed.
    for (uint32_t i = 0; i < addresses->count; ++i)
        cancelEntry (addresses->entries[i]);

    delete[] addresses->entries;
    delete addresses;
}

aud_error_t dr_device_addresses_resolve_address_at_index (dr_device_addresses_t* addresses, uint32_t i,
                                                         uint32_t interfaceIndex)
{
    if (addresses == nullptr || i >= addresses->count)
        return AUD_ERR_INVALIDPARAMETER;

    auto& entry = addresses->entries[i];
    // A lookup that is still running is dropped first, so calling this again for the same entry
    // restarts it.
    cancelEntry (entry);
    // From here until the new lookup succeeds, dr_device_addresses_get returns null for this entry
    // instead of the earlier address.
    entry.flags &= ~(uint32_t) DR_ADDRESS_KNOWN;
    entry.hostTarget[0] = 0;
    // A port left over from an earlier lookup would make onResolve ignore the new answer.
    entry.waitingPort = 0;
    entry.interfaceIndex = interfaceIndex;

    const auto* name = dr_device_get_name (addresses->device);
    // The resolve itself isn't tied to interfaceIndex. Answers from all interfaces reach
    // onResolve, which also allows one from the host's own interface.
    const auto error = dante_api::getDnsSdAdapter().resolve (&entry.operation, 0, 0, name != nullptr ? name : "",
                                                             routingServiceType, routingDomain, onResolve, &entry);

    if (error != dante_api::dnssdNoError || entry.operation == nullptr)
    {
        entry.operation = nullptr;
        return AUD_ERR_DNSSDFAIL;
    }

    entry.flags |= DR_ADDRESS_RESOLVING;

    if (const auto registered = registerEntry (entry); registered != AUD_SUCCESS)
    {
        cancelEntry (entry);
        return registered;
    }

    aud_log (logOf (entry), AUD_LOG_DEBUG, "%s: Resolving device '%s' on interface %d using socket %d\n",
             "dr_device_addresses_resolve_address_at_index", deviceName (entry), (int) interfaceIndex, entry.socket);
    return AUD_SUCCESS;
}

aud_error_t dr_device_addresses_set_address (dr_device_addresses_t* addresses, uint32_t i, const aud_sockaddr_t* address)
{
    if (addresses == nullptr || i >= addresses->count)
        return AUD_ERR_INVALIDPARAMETER;

    auto& entry = addresses->entries[i];
    // Copied first, so the caller may pass a pointer to this entry's own address, and null takes
    // the same path as an empty address.
    const auto stored = address != nullptr ? *address : aud_sockaddr_t {};
    cancelEntry (entry);

    // The port isn't checked, so an address with port 0 is stored as known as well.
    if (stored.in.family == AUD_AF_INET && stored.in.address != 0)
    {
        entry.address = stored;
        entry.flags |= DR_ADDRESS_KNOWN;
    }
    else
    {
        aud_sockaddr_clear (&entry.address);
        entry.flags &= ~(uint32_t) DR_ADDRESS_KNOWN;
    }

    return AUD_SUCCESS;
}

const aud_sockaddr_t* dr_device_addresses_get (const dr_device_addresses_t* addresses, uint32_t i)
{
    if (addresses == nullptr || i >= addresses->count || (addresses->entries[i].flags & DR_ADDRESS_KNOWN) == 0)
        return nullptr;

    // The pointer leads into the entry itself: it sees later changes to the address and ends with
    // the set.
    return &addresses->entries[i].address;
}

uint32_t dr_device_addresses_count_resolved (const dr_device_addresses_t* addresses)
{
    uint32_t count = 0;

    for (uint32_t i = 0; addresses != nullptr && i < addresses->count; ++i)
        if ((addresses->entries[i].flags & DR_ADDRESS_KNOWN) != 0)
            ++count;

    return count;
}

aud_error_t dr_device_address_process_socket (dr_device_address_t* entryPointer, bool* done)
{
    if (entryPointer == nullptr || done == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    auto& entry = *entryPointer;
    *done = false;

    // Nothing is cancelled here. Reading now could block the thread, so the lookup waits for the
    // next event.
    if (! isReadable (entry))
        return AUD_ERR_INVALIDSTATE;

    aud_log (logOf (entry), AUD_LOG_DEBUG, "%s: dt_dns_sd_process_result starting!\n", processFunction);
    // All entries of the set share this field, so an old error would otherwise be taken for a
    // result of this pass.
    entry.owner->error = AUD_SUCCESS;
    const auto dnsError = dante_api::getDnsSdAdapter().processResult (entry.operation);

    if (dnsError != dante_api::dnssdNoError)
    {
        aud_log (logOf (entry), AUD_LOG_DEBUG, "%s: dt_dns_sd_process_result finished, dns error=%d!\n", processFunction,
                 (int) dnsError);
        cancelEntry (entry);
        return AUD_ERR_DNSSDFAIL;
    }

    if (const auto error = entry.owner->error; error != AUD_SUCCESS)
    {
        aud_log (logOf (entry), AUD_LOG_DEBUG, "%s: dt_dns_sd_process_result finished, audinate error=%d!\n",
                 processFunction, (int) error);
        cancelEntry (entry);
        return error;
    }

    if ((entry.flags & DR_ADDRESS_QUERYING) != 0)
    {
        // The query can still be open after a pass, for example when its answer came on an
        // interface that isn't accepted.
        if ((entry.flags & DR_ADDRESS_KNOWN) == 0)
        {
            logFinished (entry, "finished, query still pending");
            return AUD_SUCCESS;
        }

        logFinished (entry, "finished, queried an address");
        cancelEntry (entry);
        *done = true;
        return AUD_SUCCESS;
    }

    // Neither step is running, so there is no lookup that this result could belong to.
    if ((entry.flags & DR_ADDRESS_RESOLVING) == 0)
        return AUD_ERR_INVALIDSTATE;

    // In the resolve step the address becomes known only through the host's own interface, so no
    // query is needed.
    if ((entry.flags & DR_ADDRESS_KNOWN) != 0)
    {
        logFinished (entry, "finished, resolved an address");
        cancelEntry (entry);
        *done = true;
        return AUD_SUCCESS;
    }

    if (entry.hostTarget[0] == 0)
    {
        logFinished (entry, "finished, resolve still pending");
        return AUD_SUCCESS;
    }

    // The host name is known but its address isn't. done stays false, and the answer comes with a
    // later event on the new socket.
    return startQuery (entry);
}

void dr_device_address_socket_event (int cause, aud_socket_t, int interest, void* context)
{
    if (cause != 0 || interest != AUD_INTEREST_READ || context == nullptr)
        return;

    auto* entry = static_cast<dr_device_address_t*> (context);
    bool done = false;

    // A pass that leaves the lookup pending also returns success, so done is needed to tell it
    // from a finished one.
    if (dr_device_address_process_socket (entry, &done) == AUD_SUCCESS && done)
        dr_device_schedule_resolved (entry->owner->device);
}
