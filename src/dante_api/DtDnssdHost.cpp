/*
 * Tracks the IPv4 addresses that DNS-SD reports for a host and tells registered callbacks about
 * them. host_addr_callback checks a reply, adds or removes the address for one interface and
 * registers notify_done_cb, which later reports the gathered completionFlags in one call. A host
 * lives by its reference count; a release from inside a callback is noted in its flags and carried
 * out by notify_done_cb. An address stays while at least one interface bit is set. The ghbn
 * functions keep a lookup with its answer bytes and its list of hosts, which are released when it
 * stops.
 */
#include "dante_api/DtDnssdHost.h"

#include "dante_api/AudErrors.h"
#include "dante_api/AudTrace.h"

#include <cstring>
#include <new>

namespace
{
    // Type 1 is the DNS A record, whose data is the 4 bytes of an IPv4 address.
    constexpr uint16_t addressRecordType = 1;
    constexpr uint16_t addressLength = 4;

    // Gives the traces a printable string, since null for %s is undefined.
    const char* nameOf (const dt_dnssd_host_t* host)
    {
        return host != nullptr && host->name != nullptr ? host->name : "(null)";
    }

    // Holds for nodes of callback lists, where addEntry sets data to the entry; the nodes of
    // address and host lists carry other types.
    dt_dnssd_host_callback_entry_t* entryOf (aud_list_node_t* node)
    {
        return static_cast<dt_dnssd_host_callback_entry_t*> (node->data);
    }

    //==============================================================================
    aud_error_t addEntry (dt_dnssd_host_callbacks_t& list, dt_dnssd_host_callback_t callback, void* context)
    {
        if (callback == nullptr)
            return AUD_ERR_INVALIDPARAMETER;

        // There is no check for duplicates: a pair added twice is called twice and needs two
        // removals.
        auto* entry = new (std::nothrow) dt_dnssd_host_callback_entry_t { callback, context, true, {} };

        if (entry == nullptr)
            return AUD_ERR_NOMEMORY;

        aud_list_node_init (&entry->node, entry);
        aud_list_append (&list.entries, &entry->node);
        return AUD_SUCCESS;
    }

    // Without all, just the entries marked inactive go. It must not run while notify walks the
    // same list, which is why the removal looks at busy first.
    void freeEntries (dt_dnssd_host_callbacks_t& list, bool all)
    {
        for (auto* node = list.entries.head; node != nullptr;)
        {
            // Read before the delete, as the node is part of the entry.
            auto* next = node->next;
            auto* entry = entryOf (node);

            if (all || ! entry->active)
            {
                aud_list_remove (node);
                delete entry;
            }

            node = next;
        }
    }

    /** Calls every active entry, then frees the marked ones, or all of them. */
    void notify (dt_dnssd_host_callbacks_t& list, dt_dnssd_host_t* host, dt_dnssd_host_addr_t* address, bool freeAll)
    {
        // While busy is set, dt_dnssd_host_remove_callback merely marks entries, so the running
        // entry and the saved next one stay allocated until the walk ends.
        list.busy = true;

        for (auto* node = list.entries.head; node != nullptr;)
        {
            // Saved before the call, so an entry that the last callback appends is not called in
            // this round.
            auto* next = node->next;
            auto* entry = entryOf (node);

            // Looked at just before the call, so an entry removed by an earlier callback of this
            // round is skipped.
            if (entry->active)
                entry->callback (host, address, entry->context);

            node = next;
        }

        list.busy = false;
        freeEntries (list, freeAll);
    }

    /** Calls the host's or an address's callbacks with the host marked as
        being inside a callback, so that a release there waits for the end. */
    template <typename Calls>
    void insideCallbacks (dt_dnssd_host_t& host, Calls calls)
    {
        // When calls are nested, the flag stays set until the outermost level clears it. Nothing
        // is released here: a release asked for meanwhile waits for notify_done_cb.
        const bool wasInside = (host.flags & DT_DNSSD_HOST_IN_CALLBACK) != 0;
        host.flags |= DT_DNSSD_HOST_IN_CALLBACK;
        calls();

        if (! wasInside)
            host.flags &= ~DT_DNSSD_HOST_IN_CALLBACK;
    }

    dt_dnssd_host_addr_t* findAddress (dt_dnssd_host_t& host, const aud_sockaddr_t& address)
    {
        for (auto* node = host.addresses.head; node != nullptr; node = node->next)
        {
            auto* record = static_cast<dt_dnssd_host_addr_t*> (node->data);

            if (aud_sockaddr_equal (&record->address, &address))
                return record;
        }

        return nullptr;
    }

    // Final step of a release. The handler goes first, then each address's callbacks are told, and
    // last the host's own, with a null address because the host itself is going.
    void freeHost (dt_dnssd_host_t* host)
    {
        aud_list_remove (&host->node);
        // The result is not needed: a handler without a context gives INVALIDSTATE but is zeroed
        // all the same.
        dt_dnssd_handler_stop (&host->handler);

        // With the flag set, a callback that releases this host again just returns from
        // dt_dnssd_host_release and does not start a second freeHost.
        insideCallbacks (*host, [host]
        {
            while (auto* node = host->addresses.head)
            {
                auto* address = static_cast<dt_dnssd_host_addr_t*> (node->data);
                // Must precede the release, which refuses to free an address that is still in a
                // list; it also moves the loop on to the next head.
                aud_list_remove (node);
                notify (address->callbacks, host, address, true);
                dt_dnssd_host_addr_release (address);
            }

            notify (host->callbacks, host, nullptr, true);
        });

        delete[] host->name;
        delete host;
    }

    //==============================================================================
    void addAddress (dt_dnssd_host_t& host, const aud_sockaddr_t& address, uint32_t interfaceIndex)
    {
        // A known address, for instance one seen on another interface, gets its interface bit; the
        // host's callbacks are not called again, but the completion still reports an addition.
        if (auto* existing = findAddress (host, address))
        {
            dt_dnssd_host_addr_retain (existing, interfaceIndex);
            host.completionFlags |= DT_DNSSD_HOST_ADDRESS_ADDED;
            return;
        }

        auto* record = new (std::nothrow) dt_dnssd_host_addr_t {};

        if (record == nullptr)
        {
            aud_trace (AUD_TRACE_CRITICAL, "%s: memory error", "host_addr_callback");
            return;
        }

        aud_list_node_init (&record->node, record);
        record->address = address;
        record->host = &host;
        // Gives the record its reference and first interface bit before any callback sees it.
        dt_dnssd_host_addr_retain (record, interfaceIndex);
        aud_list_prepend (&host.addresses, &record->node);

        insideCallbacks (host, [&] { notify (host.callbacks, &host, record, false); });
        host.completionFlags |= DT_DNSSD_HOST_ADDRESS_ADDED;
    }

    void removeAddress (dt_dnssd_host_t& host, const aud_sockaddr_t& address, uint32_t interfaceIndex)
    {
        auto* existing = findAddress (host, address);

        if (existing == nullptr)
            return;

        // The shift needs an index within the mask, which host_addr_callback has checked.
        const auto bit = uint32_t { 1 } << interfaceIndex;

        // With interfaces 0 and 2 the mask is 5 and the count 2. Removing 2 leaves mask 1 and
        // count 1, so the address stays; removing 0 then gives mask 0 and it is freed. A repeated
        // removal finds the bit clear and leaves the count alone.
        if ((existing->interfaces & bit) != 0)
        {
            existing->interfaces &= ~bit;
            --existing->interfaceCount;
        }

        if (existing->interfaces == 0)
        {
            // The record is still complete when its callbacks are told; their entries are all
            // freed afterwards, as the record goes next.
            insideCallbacks (host, [&] { notify (existing->callbacks, &host, existing, true); });
            aud_list_remove (&existing->node);
            dt_dnssd_host_addr_release (existing);
        }

        // Also reached while other interfaces still have the address, so the flag does not mean
        // that the address is gone.
        host.completionFlags |= DT_DNSSD_HOST_ADDRESS_REMOVED;
    }
}

//==============================================================================
aud_error_t dt_dnssd_host_new (dt_dnssd_ghbn_t* lookup, const char* name, dt_dnssd_host_t** host)
{
    if (name == nullptr || host == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    *host = nullptr;
    auto* made = new (std::nothrow) dt_dnssd_host_t {};
    const auto length = std::strlen (name);
    // Tried only once the host itself exists, so a null copy covers both failures, and deleting a
    // null made does nothing.
    auto* copy = made != nullptr ? new (std::nothrow) char[length + 1] : nullptr;

    if (copy == nullptr)
    {
        delete made;
        return AUD_ERR_NOMEMORY;
    }

    // Takes the terminator along. The host owns this copy and freeHost deletes it.
    std::memcpy (copy, name, length + 1);
    made->name = copy;
    // For a host in a lookup's list, this is the reference that dt_dnssd_ghbn_stop drops; joining
    // the list adds none.
    made->references = 1;
    aud_list_node_init (&made->node, made);

    if (lookup != nullptr)
        aud_list_append (&lookup->hosts, &made->node);

    *host = made;
    return AUD_SUCCESS;
}

// Released inside a callback with one reference, the count goes from 1 to 0 and RELEASE_REQUESTED
// is set. notify_done_cb then calls again with the count at 0, which takes the post-callback
// branch and, with the in-callback flag now clear, reaches freeHost.
void dt_dnssd_host_release (dt_dnssd_host_t* host)
{
    if (host == nullptr)
        return;

    constexpr const char* function = "dt_dnssd_host_release";

    if (host->references > 0)
    {
        --host->references;
        aud_trace (AUD_TRACE_DEBUG, "%s: release for '%s' is %u", function, nameOf (host), (unsigned int) host->references);

        if (host->references > 0)
            return;
    }
    else if ((host->flags & DT_DNSSD_HOST_RELEASE_REQUESTED) != 0)
    {
        aud_trace (AUD_TRACE_DEBUG, "%s: post-callback cleanup of '%s'", function, nameOf (host));
    }
    else
    {
        aud_trace (AUD_TRACE_ERROR, "%s: release for '%s' already 0", function, nameOf (host));
    }

    if ((host->flags & DT_DNSSD_HOST_IN_CALLBACK) != 0)
    {
        host->flags |= DT_DNSSD_HOST_RELEASE_REQUESTED;
        return;
    }

    freeHost (host);
}

aud_error_t dt_dnssd_host_add_callback (dt_dnssd_host_t* host, dt_dnssd_host_callback_t callback, void* context)
{
    // A null callback is turned down by addEntry.
    return host != nullptr ? addEntry (host->callbacks, callback, context) : AUD_ERR_INVALIDPARAMETER;
}

aud_error_t dt_dnssd_host_addr_add_callback (dt_dnssd_host_addr_t* address, dt_dnssd_host_callback_t callback,
                                             void* context)
{
    return address != nullptr ? addEntry (address->callbacks, callback, context) : AUD_ERR_INVALIDPARAMETER;
}

aud_error_t dt_dnssd_host_remove_callback (dt_dnssd_host_t* host, dt_dnssd_host_callback_t callback, void* context)
{
    if (host == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    for (auto* node = host->callbacks.entries.head; node != nullptr; node = node->next)
    {
        auto* entry = entryOf (node);

        // Marked entries are passed over, so a pair that was added twice loses its second entry on
        // the second call, even during a notify.
        if (entry->active && entry->callback == callback && entry->context == context)
        {
            entry->active = false;

            // In a busy list the entry may be the one running now, so its deletion is left to the
            // end of notify.
            if (! host->callbacks.busy)
                freeEntries (host->callbacks, false);

            // Returns at once, because node may have been freed with its entry.
            return AUD_SUCCESS;
        }
    }

    return AUD_ERR_NOTFOUND;
}

//==============================================================================
aud_error_t dt_dnssd_host_addr_retain (dt_dnssd_host_addr_t* address, uint32_t interfaceIndex)
{
    if (address == nullptr || interfaceIndex >= DT_DNSSD_HOST_MAX_INTERFACES)
        return AUD_ERR_INVALIDPARAMETER;

    // The count goes from 0 to 1 here and no higher; further interfaces show in the mask alone, so
    // one release is enough however many interfaces reported the address.
    if (address->references == 0)
    {
        address->references = 1;
        aud_trace (AUD_TRACE_DEBUG, "%s: retain for '%s' (0x%p) is %u", "dt_dnssd_host_addr_retain",
                   nameOf (address->host), (void*) address, (unsigned int) address->references);
    }

    const auto bit = uint32_t { 1 } << interfaceIndex;

    // The same interface reported twice is counted once, which keeps interfaceCount equal to the
    // number of set bits.
    if ((address->interfaces & bit) == 0)
    {
        address->interfaces |= bit;
        ++address->interfaceCount;
    }

    return AUD_SUCCESS;
}

void dt_dnssd_host_addr_release (dt_dnssd_host_addr_t* address)
{
    if (address == nullptr)
        return;

    constexpr const char* function = "dt_dnssd_host_addr_release";

    if (address->references > 0)
        --address->references;

    char text[AUD_SOCKADDR_TEXT_SIZE];
    aud_inet_ntoa (address->address.in.address, text, sizeof (text));

    if (address->host != nullptr)
        aud_trace (AUD_TRACE_DEBUG, "%s: release for %s for '%s' (0x%p) is %u", function, text,
                   nameOf (address->host), (void*) address, (unsigned int) address->references);
    else
        aud_trace (AUD_TRACE_DEBUG, "%s: release for %s [no parent] (0x%p) is %u", function, text,
                   (void*) address, (unsigned int) address->references);

    if (address->references > 0)
        return;

    // Freeing a listed address would leave a dangling node in the host's list, so it is kept and
    // its reference restored to 1. Callers take it out of the list first.
    if (address->node.list != nullptr)
    {
        aud_trace (AUD_TRACE_CRITICAL, "%s: release while still in list - too many 'release' calls?", function);
        address->references = 1;
        return;
    }

    // These entries are dropped without being called; removeAddress and freeHost have run notify
    // before they come here.
    freeEntries (address->callbacks, true);
    delete address;
}

//==============================================================================
void host_addr_callback (dante_api::DnsSdOperation*, dante_api::DnsSdFlags flags, uint32_t interfaceIndex,
                         dante_api::DnsSdError, const char* fullName, uint16_t recordType, uint16_t,
                         uint16_t dataLength, const void* data, uint32_t, void* context)
{
    constexpr const char* function = "host_addr_callback";
    auto* host = static_cast<dt_dnssd_host_t*> (context);

    if (host == nullptr)
    {
        aud_trace (AUD_TRACE_ERROR, "%s: no host in callback for '%s', type %u", function,
                   fullName != nullptr ? fullName : "(null)", (unsigned int) recordType);
        return;
    }

    if (recordType != addressRecordType)
    {
        aud_trace (AUD_TRACE_CRITICAL, "%s: Unexpected RR type %u while resolving address for '%s'", function,
                   (unsigned int) recordType, nameOf (host));
        return;
    }

    if (dataLength != addressLength)
    {
        aud_trace (AUD_TRACE_ERROR, "%s: Invalid rdlen = %u for A record", function, (unsigned int) dataLength);
        return;
    }

    aud_sockaddr_t address {};
    uint32_t networkOrder = 0;

    // Copied rather than read through a cast, as record data need not be aligned for a uint32_t.
    // The bytes stay in network order.
    if (data != nullptr)
        std::memcpy (&networkOrder, data, addressLength);

    if (data == nullptr || aud_sockaddr_from_ipv4 (&address, networkOrder, 0) != AUD_SUCCESS)
    {
        aud_trace (AUD_TRACE_ERROR, "%s: bad address (type %u) while resolving '%s'", function,
                   (unsigned int) recordType, nameOf (host));
        return;
    }

    // One bit per interface: an index past the mask cannot be followed.
    if (interfaceIndex >= DT_DNSSD_HOST_MAX_INTERFACES)
    {
        aud_trace (AUD_TRACE_ERROR, "%s: interface %u out of range for '%s'", function, (unsigned int) interfaceIndex,
                   nameOf (host));
        return;
    }

    const bool added = (flags & dante_api::dnssdFlagAdd) != 0;
    char text[AUD_SOCKADDR_TEXT_SIZE];
    aud_inet_ntoa (networkOrder, text, sizeof (text));
    aud_trace (AUD_TRACE_DEBUG, "%s: '%s': address '%s' %s on interface %u", function, nameOf (host), text,
               added ? "added" : "removed", (unsigned int) interfaceIndex);

    if (added)
        addAddress (*host, address, interfaceIndex);
    else
        removeAddress (*host, address, interfaceIndex);

    // Registered after each handled reply but held once, because the handler overwrites its single
    // pair or finds it in the table. Until it runs, completionFlags gathers, so an addition and a
    // removal can be reported together. The host still exists here, as a release by the callbacks
    // above was only noted.
    dt_dnssd_handler_add_callback (&host->handler, &notify_done_cb, host);
}

void notify_done_cb (dt_dnssd_handler_t*, void* context)
{
    constexpr const char* function = "notify_done_cb";
    auto* host = static_cast<dt_dnssd_host_t*> (context);

    if (host == nullptr)
        return;

    if (host->completionFlags != 0 && host->completion != nullptr)
    {
        aud_trace (AUD_TRACE_NOTICE, "%s: '%s' firing (callback=%p flags=0x%0x)", function, nameOf (host),
                   (void*) host->completion, (unsigned int) host->completionFlags);

        // The completion may release the host; the flag turns that into a request, so the host is
        // still valid in the lines below.
        host->flags |= DT_DNSSD_HOST_IN_CALLBACK;
        host->completion (host, host->completionFlags);
        host->flags &= ~DT_DNSSD_HOST_IN_CALLBACK;
    }
    else
    {
        aud_trace (AUD_TRACE_NOTICE, "%s: '%s' no callback / flags (callback=%p flags=0x%0x)", function,
                   nameOf (host), (void*) host->completion, (unsigned int) host->completionFlags);
    }

    // Comes last because the release can delete the host, after which its fields must not be
    // touched. Otherwise the flags start from 0 for the next replies.
    if ((host->flags & DT_DNSSD_HOST_RELEASE_REQUESTED) != 0)
        dt_dnssd_host_release (host);
    else
        host->completionFlags = 0;
}

//==============================================================================
void ghbn_query_reply (dante_api::DnsSdOperation*, dante_api::DnsSdFlags, uint32_t, dante_api::DnsSdError error,
                       const char*, uint16_t, uint16_t, uint16_t dataLength, const void* data, uint32_t, void* context)
{
    constexpr const char* function = "ghbn_query_reply";
    auto* lookup = static_cast<dt_dnssd_ghbn_t*> (context);

    if (lookup == nullptr)
        return;

    if (error != dante_api::dnssdNoError)
    {
        aud_trace (AUD_TRACE_ERROR, "%s: MDNS error: %d", function, (int) error);
        // Set for an error reply alone; a reply of the wrong size also stops the lookup but leaves
        // lastError as it was.
        lookup->lastError = error;
        lookup->state = DT_DNSSD_GHBN_STOPPED;
        return;
    }

    // The length must match exactly, and the buffer size bounds the copy as well. A later good
    // reply overwrites the answer.
    if (data != nullptr && dataLength == lookup->expectedLength && dataLength <= sizeof (lookup->answer))
    {
        std::memcpy (lookup->answer, data, dataLength);
        lookup->state = DT_DNSSD_GHBN_ANSWERED;
        return;
    }

    aud_trace (AUD_TRACE_ERROR, "%s: bad rdata length %u (expected %u)", function, (unsigned int) dataLength,
               (unsigned int) lookup->expectedLength);
    lookup->state = DT_DNSSD_GHBN_STOPPED;
}

aud_error_t dt_dnssd_ghbn_new (uint16_t expectedLength, dt_dnssd_ghbn_t** lookup)
{
    // The limit ensures that an answer of the expected length fits the buffer in ghbn_query_reply.
    if (lookup == nullptr || expectedLength > DT_DNSSD_GHBN_ANSWER_SIZE)
        return AUD_ERR_INVALIDPARAMETER;

    *lookup = new (std::nothrow) dt_dnssd_ghbn_t {};
    // The lookup and its processing record are made together or not at all; after a failure the
    // caller's pointer is null.
    auto* processing = *lookup != nullptr ? new (std::nothrow) dt_dnssd_processing_t {} : nullptr;

    if (processing == nullptr)
    {
        delete *lookup;
        *lookup = nullptr;
        return AUD_ERR_NOMEMORY;
    }

    (*lookup)->processing = processing;
    (*lookup)->expectedLength = expectedLength;
    return AUD_SUCCESS;
}

aud_error_t dt_dnssd_ghbn_stop (dt_dnssd_ghbn_t* lookup)
{
    if (lookup == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // Set before the hosts go, so callbacks run by their release already find the lookup stopped.
    lookup->state = DT_DNSSD_GHBN_STOPPED;

    while (auto* node = lookup->hosts.head)
    {
        // Taken off here because the release may leave the host alive, when it has other
        // references or is inside a callback, and the loop would then meet the same head forever.
        // The node is part of the host, so it is not used after the release.
        aud_list_remove (node);
        dt_dnssd_host_release (static_cast<dt_dnssd_host_t*> (node->data));
    }

    return AUD_SUCCESS;
}

aud_error_t dt_dnssd_ghbn_delete (dt_dnssd_ghbn_t* lookup)
{
    if (lookup == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // Empties the host list before the memory that holds it goes; a host with further references
    // lives on without the lookup.
    dt_dnssd_ghbn_stop (lookup);
    dt_dnssd_stop_processing (lookup->processing);
    delete lookup;
    return AUD_SUCCESS;
}
