/*
 * Turns the host's adapters into an array of fixed-size records and answers lookups over it. A
 * listing asks the source for the adapters, reads the routing and resolver files once, fills one
 * zeroed record per adapter and sorts the result. The lookups go through one helper that fetches a
 * new list, lets a visitor search it and frees it, so whatever a caller needs is copied out during
 * the visit. Logging happens just when the caller passes an environment that has a log.
 */
#include "dante_api/AudInterfaces.h"

#include "dante_api/AudErrors.h"
#include "dante_api/AudLog.h"
#include "dante_api/AudStrings.h"
#include "dante_api/HostInterfaceSource.h"

#include "foundation/XUtf8Decoding.h"

#include <arpa/inet.h>
#include <net/if.h>

#include <cstdlib>
#include <memory>
#include <new>

namespace
{
    const char* const listingName = "aud_interface_list_with_env";
    // 1 << 20 is 1048576; the same limit goes to readSmallFile for the routing table and the
    // resolver file.
    constexpr size_t configurationFileLimit = 1 << 20;

    aud_log_t* logOf (aud_env_t* env)
    {
        return env != nullptr ? env->log : nullptr;
    }

    // Builds the mask in host order and returns it in network order. For prefix 24, 0xFFFFFFFF >>
    // 24 is 0xFF and its complement 0xFFFFFF00, that is 255.255.255.0. Lengths of 32 and more are
    // handled apart because shifting a 32-bit value by 32 is undefined.
    uint32_t netmaskOf (int prefixLength)
    {
        if (prefixLength <= 0)
            return 0;

        return htonl (prefixLength >= 32 ? 0xFFFFFFFFu : ~(0xFFFFFFFFu >> prefixLength));
    }

    // Copies whole characters until the next one would not fit in 63 units, leaving room for the
    // terminator. With 62 units written, a two-unit character ends the copy at 62.
    void copyName (aud_utf16_t (&destination)[AUD_INTERFACE_NAME_UNITS], const std::string& name)
    {
        const auto text = XUtility::textFromUtf8Bytes (name.data(), name.size());
        auto units = text.toUTF16();
        int count = 0;

        while (! units.isEmpty())
        {
            // A character that needs two units is not split at the end.
            const auto character = (uint32_t) units.getAndAdvance();
            const int needed = character >= 0x10000 ? 2 : 1;

            if (count + needed > AUD_INTERFACE_NAME_UNITS - 1)
                break;

            if (needed == 2)
            {
                // Splits the character into a surrogate pair: for U+1F600 the offset is 0xF600,
                // whose upper bits 0x3D give 0xD83D and lower ten bits 0x200 give 0xDE00.
                destination[count++] = (aud_utf16_t) (0xD800 + ((character - 0x10000) >> 10));
                destination[count++] = (aud_utf16_t) (0xDC00 + ((character - 0x10000) & 0x3FF));
            }
            else
            {
                destination[count++] = (aud_utf16_t) character;
            }
        }

        destination[count] = 0;
    }

    // What is read once per listing and shared by the records, so they all get the same DNS server
    // and suffix.
    struct HostFacts
    {
        std::string routingTable;
        dante_api::ResolverSettings resolver;
        std::filesystem::path netClassFolder;
    };

    // Expects a zeroed record: an address, netmask, gateway or DNS server that the host does not
    // supply is not written and so stays empty.
    void fillRecord (aud_interface_t& record, const dante_api::HostAdapter& adapter, const HostFacts& facts, aud_log_t* log)
    {
        record.kind = dante_api::classifyAdapter (adapter, facts.netClassFolder);
        copyName (record.name, adapter.name);
        aud_strlcpy (record.adapterName, adapter.name.c_str(), sizeof (record.adapterName));
        aud_strlcpy (record.dnsSuffix, facts.resolver.suffix.c_str(), sizeof (record.dnsSuffix));

        record.index = adapter.index;
        record.pktinfoIndex = adapter.index & 0xFFFFu;

        // The two differ when the index needs more than 16 bits: 65538 (0x10002) becomes 2, which
        // could equal another adapter's index.
        if (record.pktinfoIndex != record.index)
            aud_log (log, AUD_LOG_WARNING,
                     "%s: Possible windows interface index corruption: interface %s claims to have index %d.Setting pktinfo_index to %d.\n",
                     listingName, record.adapterName, (int) record.index, (int) record.pktinfoIndex);

        std::copy (adapter.mac.begin(), adapter.mac.end(), record.mac);

        if (adapter.hasAddress)
        {
            aud_sockaddr_from_ipv4 (&record.address, adapter.address, 0);

            // A negative length means no prefix and leaves the netmask empty; a length of 0 is a
            // real prefix and writes the mask 0.0.0.0.
            if (adapter.prefixLength >= 0)
                aud_sockaddr_from_ipv4 (&record.netmask, netmaskOf (adapter.prefixLength), 0);
        }

        if (facts.resolver.dnsServer != 0)
            aud_sockaddr_from_ipv4 (&record.dnsServer, facts.resolver.dnsServer, 0);

        if (const auto gateway = dante_api::parseDefaultGateway (facts.routingTable, adapter.name); gateway != 0)
            aud_sockaddr_from_ipv4 (&record.gateway, gateway, 0);

        // Both flags are needed, so an adapter that is enabled but not running is reported as
        // down.
        record.up = ((adapter.flags & IFF_UP) != 0 && (adapter.flags & IFF_RUNNING) != 0) ? 1 : 0;
        record.loopback = (adapter.flags & IFF_LOOPBACK) != 0 ? 1 : 0;
        record.multicast = (adapter.flags & IFF_MULTICAST) != 0 ? 1 : 0;

        const uint32_t speed = record.up != 0 ? dante_api::readLinkSpeed (adapter, facts.netClassFolder) : 0;
        // Widened before multiplying: 10000 Mbit/s is 10000000000 bit/s, more than 32 bits can
        // hold. The record itself keeps Mbit/s.
        const auto bitsPerSecond = (unsigned long long) speed * 1000000ull;
        aud_log (log, AUD_LOG_DEBUG, "%s: UP=%u TX=%llu RX=%llu\n", listingName, record.up, bitsPerSecond, bitsPerSecond);
        record.linkSpeed = speed;
    }

    // The records live just until visit returns, so a visitor must copy what it wants to keep. If
    // the listing fails, visit is not called and the error is passed on.
    template <typename Visit>
    aud_error_t withInterfaceList (Visit&& visit)
    {
        aud_interface_t* records = nullptr;
        unsigned int count = 0;
        const auto error = aud_interface_list (&records, &count);

        if (error != AUD_SUCCESS)
            return error;

        const auto result = visit (records, count);
        aud_free (records);
        return result;
    }

    // Stops at the first difference or at a shared terminator, so units after the end of a name do
    // not count. "en0" and "en01" differ at unit 3, where one has its terminator. The bound also
    // covers names that fill all 64 units without one.
    bool sameName (const aud_utf16_t* a, const aud_utf16_t* b)
    {
        int i = 0;

        for (; i < AUD_INTERFACE_NAME_UNITS && a[i] == b[i]; ++i)
            if (a[i] == 0)
                return true;

        return i == AUD_INTERFACE_NAME_UNITS;
    }
}

//==============================================================================
aud_error_t dante_api::listInterfaces (HostInterfaceSource& source, aud_env_t* env, aud_interface_t** records,
                                       unsigned int* count)
{
    if (records == nullptr || count == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    *records = nullptr;
    *count = 0;

    try
    {
        std::vector<HostAdapter> adapters;

        if (const auto error = source.listAdapters (adapters); error != AUD_SUCCESS)
            return error;

        if (adapters.empty())
            return AUD_SUCCESS;

        // calloc gives the zeroed records that fillRecord relies on. The pointer owns them until
        // release() below, so an allocation failure while filling frees the array.
        std::unique_ptr<aud_interface_t, decltype (&std::free)> list (
            static_cast<aud_interface_t*> (std::calloc (adapters.size(), sizeof (aud_interface_t))), &std::free);

        if (list == nullptr)
            return AUD_ERR_NOMEMORY;

        HostFacts facts;
        facts.netClassFolder = source.getNetClassFolder();
        facts.routingTable = readSmallFile (source.getRoutingTableFile(), configurationFileLimit);
        facts.resolver = parseResolverConfiguration (readSmallFile (source.getResolverFile(), configurationFileLimit));

        for (size_t i = 0; i < adapters.size(); ++i)
            fillRecord (list.get()[i], adapters[i], facts, logOf (env));

        if (adapters.size() > 1)
            std::qsort (list.get(), adapters.size(), sizeof (aud_interface_t), aud_interface_compare);

        *count = (unsigned int) adapters.size();
        *records = list.release();
        return AUD_SUCCESS;
    }
    catch (const std::bad_alloc&)
    {
        return AUD_ERR_NOMEMORY;
    }
}

aud_error_t aud_interface_list_with_env (aud_env_t* env, aud_interface_t** records, unsigned int* count)
{
    return dante_api::listInterfaces (dante_api::getHostInterfaceSource(), env, records, count);
}

aud_error_t aud_interface_list (aud_interface_t** records, unsigned int* count)
{
    return aud_interface_list_with_env (nullptr, records, count);
}

aud_error_t aud_interface_find_by_index (aud_interface_t* entry, uint32_t index)
{
    if (entry == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    // On failure the caller's entry is left as it was.
    return withInterfaceList ([entry, index] (const aud_interface_t* records, unsigned int count)
    {
        for (unsigned int i = 0; i < count; ++i)
        {
            if (records[i].index == index)
            {
                *entry = records[i];
                return AUD_SUCCESS;
            }
        }

        return AUD_ERR_NOTFOUND;
    });
}

aud_error_t aud_interface_find_loopback (aud_interface_t* entry)
{
    if (entry == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    return withInterfaceList ([entry] (const aud_interface_t* records, unsigned int count)
    {
        for (unsigned int i = 0; i < count; ++i)
        {
            // Goes by the interface flag, not the kind; with several loopback entries, the list
            // order decides which is first.
            if (records[i].loopback != 0)
            {
                *entry = records[i];
                return AUD_SUCCESS;
            }
        }

        return AUD_ERR_NOTFOUND;
    });
}

aud_error_t aud_interface_resolve_requests (aud_interface_request_t* requests, unsigned int count)
{
    if (requests == nullptr || count == 0)
        return AUD_ERR_INVALIDPARAMETER;

    // Success means the requests were processed, not that each was found; callers must check the
    // flags of each one.
    return withInterfaceList ([requests, count] (const aud_interface_t* records, unsigned int numRecords)
    {
        if (numRecords == 0)
            return AUD_ERR_NOTFOUND;

        for (unsigned int r = 0; r < count; ++r)
        {
            auto& request = requests[r];
            const aud_interface_t* found = nullptr;

            for (unsigned int i = 0; i < numRecords && found == nullptr; ++i)
            {
                // The index is tested first, so a request still carrying flags 3 from an earlier
                // call, which has both bits set, is looked up by its index again. With neither bit
                // set nothing matches and the flags end as 0.
                if ((request.flags & AUD_INTERFACE_REQUEST_BY_INDEX) != 0)
                {
                    if (records[i].index == request.index)
                        found = &records[i];
                }
                else if ((request.flags & AUD_INTERFACE_REQUEST_BY_NAME) != 0)
                {
                    if (sameName (records[i].name, request.name))
                        found = &records[i];
                }
            }

            if (found != nullptr)
            {
                // Copied in both cases, because found points into the list that is freed after
                // this visit.
                aud_wstrlcpy (request.name, found->name, AUD_INTERFACE_NAME_UNITS);
                request.index = found->index;
                request.flags = AUD_INTERFACE_REQUEST_FOUND;
            }
            else
            {
                request.flags = 0;
            }
        }

        return AUD_SUCCESS;
    });
}

// Kind outranks index: kind 1 with index 7 comes before kind 2 with index 1. The values are
// compared, not subtracted, since an unsigned difference would wrap.
int aud_interface_compare (const void* a, const void* b)
{
    const auto& first = *static_cast<const aud_interface_t*> (a);
    const auto& second = *static_cast<const aud_interface_t*> (b);

    if (first.kind != second.kind)
        return first.kind < second.kind ? -1 : 1;

    if (first.index != second.index)
        return first.index < second.index ? -1 : 1;

    return 0;
}
