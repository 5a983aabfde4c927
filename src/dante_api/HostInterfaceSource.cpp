/*
 * Reads the host's network state from getifaddrs and from the text files of /sys and /proc, and
 * holds the switch between that source and a registered one. The list of adapters comes first; the
 * kind and link speed of each are then looked up by its name below a folder the caller passes in.
 * The two text parsers work on strings already read, so they touch no files. Missing or unreadable
 * attributes lead to a default result, not to an error.
 */
#include "dante_api/HostInterfaceSource.h"

#include "dante_api/AudErrors.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <net/route.h>
#include <netinet/in.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace
{
    // Null stands for the system's source. The pointer is not owned: a registered source must
    // outlive its registration.
    std::atomic<dante_api::HostInterfaceSource*> registeredSource { nullptr };

    constexpr size_t attributeFileLimit = 256;
    constexpr uint32_t ieee1394LinkType = 24;

    /** True for a name that stays one folder below the attribute folder. */
    bool isPlainEntryName (const std::string& name)
    {
        return ! name.empty() && name != "." && name != ".." && name.find ('/') == std::string::npos;
    }

    // Base 0 takes decimal, octal and "0x" forms, and text after the number, such as the newline,
    // is ignored. An empty or missing file gives false. The value is overwritten even then, so use
    // it only after true.
    bool readNumber (const fs::path& file, long long& value)
    {
        const auto text = dante_api::readSmallFile (file, attributeFileLimit);
        const char* start = text.c_str();
        char* end = nullptr;
        errno = 0;
        value = std::strtoll (start, &end, 0);
        return end != start && errno == 0;
    }

    bool hasComponent (const fs::path& path, const std::string& component)
    {
        return std::any_of (path.begin(), path.end(), [&] (const fs::path& part) { return part == component; });
    }

    // True when the sequence stands in the path as neighbouring whole components:
    // "/sys/devices/virtual/net/br0" holds devices, virtual, net. The bound is written as a sum
    // because subtracting from an unsigned size would wrap for a path shorter than the sequence.
    bool hasComponents (const fs::path& path, const std::vector<std::string>& sequence)
    {
        const std::vector<fs::path> parts (path.begin(), path.end());

        for (size_t i = 0; i + sequence.size() <= parts.size(); ++i)
        {
            bool matches = true;

            for (size_t j = 0; j < sequence.size() && matches; ++j)
                matches = parts[i + j] == sequence[j];

            if (matches)
                return true;
        }

        return false;
    }

    // Eight digits at most keep the result within 32 bits, and the whole text must be used up. The
    // value is written only on success.
    bool parseHex (const std::string& text, uint32_t& value)
    {
        if (text.empty() || text.size() > 8)
            return false;

        char* end = nullptr;
        const auto parsed = std::strtoul (text.c_str(), &end, 16);

        if (*end != 0)
            return false;

        value = (uint32_t) parsed;
        return true;
    }

    int prefixLengthOf (const sockaddr* netmask)
    {
        if (netmask == nullptr || netmask->sa_family != AF_INET)
            return -1;

        auto mask = ntohl (reinterpret_cast<const sockaddr_in*> (netmask)->sin_addr.s_addr);
        int length = 0;

        while ((mask & 0x80000000u) != 0)
        {
            ++length;
            mask <<= 1;
        }

        return length;
    }

    // Finds the adapter or appends an empty one. The reference lasts only until the next append,
    // which may move the vector's elements, so listAdapters fetches it anew for each entry.
    dante_api::HostAdapter& adapterNamed (std::vector<dante_api::HostAdapter>& adapters, std::string name)
    {
        // Address aliases ("eth0:1") belong to their adapter.
        if (const auto colon = name.find (':'); colon != std::string::npos)
            name.resize (colon);

        for (auto& adapter : adapters)
            if (adapter.name == name)
                return adapter;

        adapters.push_back ({});
        adapters.back().name = name;
        return adapters.back();
    }
}

//==============================================================================
aud_error_t dante_api::SystemInterfaceSource::listAdapters (std::vector<HostAdapter>& adapters)
{
    adapters.clear();
    ifaddrs* list = nullptr;

    if (getifaddrs (&list) != 0)
        return aud_error_from_errno (errno);

    // getifaddrs reports one entry per address, so an adapter can turn up several times; its
    // entries are merged by name.
    for (const auto* entry = list; entry != nullptr; entry = entry->ifa_next)
    {
        if (entry->ifa_name == nullptr)
            continue;

        auto& adapter = adapterNamed (adapters, entry->ifa_name);
        // Set before the address test, so that an adapter without any address is still listed with
        // its flags.
        adapter.flags = entry->ifa_flags;

        if (entry->ifa_addr == nullptr)
            continue;

        if (entry->ifa_addr->sa_family == AF_PACKET)
        {
            const auto* link = reinterpret_cast<const sockaddr_ll*> (entry->ifa_addr);
            adapter.index = (uint32_t) link->sll_ifindex;
            // A hardware address can be longer or shorter than the 6 bytes kept: the excess is
            // cut, and missing bytes stay zero.
            std::copy_n (link->sll_addr, std::min<size_t> (link->sll_halen, adapter.mac.size()), adapter.mac.begin());
        }
        else if (entry->ifa_addr->sa_family == AF_INET && ! adapter.hasAddress)
        {
            adapter.hasAddress = true;
            adapter.address = reinterpret_cast<const sockaddr_in*> (entry->ifa_addr)->sin_addr.s_addr;
            adapter.prefixLength = prefixLengthOf (entry->ifa_netmask);
        }
    }

    freeifaddrs (list);

    // An adapter that had no link-level entry still has index 0, which is no valid interface
    // index; the system is asked by name, and 0 remains if it knows none.
    for (auto& adapter : adapters)
        if (adapter.index == 0)
            adapter.index = if_nametoindex (adapter.name.c_str());

    return AUD_SUCCESS;
}

fs::path dante_api::SystemInterfaceSource::getNetClassFolder() const    { return "/sys/class/net"; }
fs::path dante_api::SystemInterfaceSource::getRoutingTableFile() const  { return "/proc/net/route"; }
fs::path dante_api::SystemInterfaceSource::getResolverFile() const      { return "/etc/resolv.conf"; }

dante_api::HostInterfaceSource& dante_api::getHostInterfaceSource()
{
    static SystemInterfaceSource system;
    auto* source = registeredSource.load();
    return source != nullptr ? *source : system;
}

dante_api::HostInterfaceSource* dante_api::setHostInterfaceSource (HostInterfaceSource* source)
{
    return registeredSource.exchange (source);
}

//==============================================================================
uint32_t dante_api::classifyAdapter (const HostAdapter& adapter, const fs::path& netClassFolder)
{
    if ((adapter.flags & IFF_LOOPBACK) != 0)
        return AUD_INTERFACE_KIND_LOOPBACK;

    // The name becomes part of a path below, and one such as ".." would lead out of the attribute
    // folder.
    if (! isPlainEntryName (adapter.name))
        return AUD_INTERFACE_KIND_PHYSICAL;

    const auto folder = netClassFolder / adapter.name;
    std::error_code error;

    if (fs::exists (folder / "wireless", error) || fs::exists (folder / "phy80211", error))
        return AUD_INTERFACE_KIND_WIRELESS;

    if (long long type = 0; readNumber (folder / "type", type) && type == ieee1394LinkType)
        return AUD_INTERFACE_KIND_FIREWIRE;

    // Entries of /sys/class/net are links into the device tree. Only the resolved path shows where
    // the device hangs, which the component tests below depend on.
    const auto location = fs::canonical (folder, error);

    if (error)
        return AUD_INTERFACE_KIND_PHYSICAL;

    // Failure is normal here, as an adapter need not have a parent device; the error is then only
    // a reason to rely on the resolved location.
    const auto parentSubsystem = fs::canonical (folder / "device" / "subsystem", error);

    if ((! error && parentSubsystem.filename() == "bluetooth") || hasComponent (location, "bluetooth"))
        return AUD_INTERFACE_KIND_BLUETOOTH;

    if (hasComponents (location, { "devices", "virtual", "net" }))
        return AUD_INTERFACE_KIND_VIRTUAL;

    return AUD_INTERFACE_KIND_PHYSICAL;
}

uint32_t dante_api::readLinkSpeed (const HostAdapter& adapter, const fs::path& netClassFolder)
{
    long long speed = 0;

    if (! isPlainEntryName (adapter.name) || ! readNumber (netClassFolder / adapter.name / "speed", speed))
        return 0;

    // A driver that does not know its speed may report -1, which becomes 0. The upper bound keeps
    // the cast from cutting digits.
    return speed > 0 && speed <= 0xFFFFFFFFLL ? (uint32_t) speed : 0;
}

uint32_t dante_api::parseDefaultGateway (const std::string& routingTable, const std::string& interfaceName)
{
    std::istringstream lines (routingTable);
    std::string line;
    std::getline (lines, line); // the column titles

    while (std::getline (lines, line))
    {
        std::istringstream fields (line);
        std::string name, destinationText, gatewayText, flagsText, referenceCount, use, metric, maskText;

        // Eight columns are needed, up to the mask; later ones are ignored and shorter lines
        // passed over.
        if (! (fields >> name >> destinationText >> gatewayText >> flagsText >> referenceCount >> use >> metric >> maskText))
            continue;

        uint32_t destination = 0, gateway = 0, flags = 0, mask = 0;

        if (name != interfaceName || ! parseHex (destinationText, destination) || ! parseHex (gatewayText, gateway)
             || ! parseHex (flagsText, flags) || ! parseHex (maskText, mask))
            continue;

        // The table prints each address as the host reads its network-order bytes.
        if (destination == 0 && mask == 0 && gateway != 0 && (flags & (RTF_UP | RTF_GATEWAY)) == (RTF_UP | RTF_GATEWAY))
            return gateway;
    }

    return 0;
}

dante_api::ResolverSettings dante_api::parseResolverConfiguration (const std::string& text)
{
    ResolverSettings settings;
    std::istringstream lines (text);
    std::string line;

    while (std::getline (lines, line))
    {
        std::istringstream words (line);
        std::string keyword, value;

        // Comment lines and keywords without a value are passed over.
        if (! (words >> keyword >> value) || keyword[0] == '#' || keyword[0] == ';')
            continue;

        if (keyword == "nameserver" && settings.dnsServer == 0)
        {
            uint32_t address = 0;

            // A rejected address leaves dnsServer at 0, so the next "nameserver" line gets its
            // turn.
            if (aud_inet_aton (value.c_str(), &address) == AUD_SUCCESS)
                settings.dnsServer = address;
        }
        else if (keyword == "domain" || keyword == "search")
        {
            settings.suffix = value;
        }
    }

    return settings;
}

std::string dante_api::readSmallFile (const fs::path& file, size_t maximumBytes)
{
    std::ifstream stream (file, std::ios::binary);

    if (! stream)
        return {};

    // System files report no size; read them in pieces until they end.
    std::string text;
    char piece[4096];

    while (text.size() < maximumBytes)
    {
        // The request never exceeds what is left of the limit: with 256 allowed and 100 read, it
        // asks for 156.
        stream.read (piece, (std::streamsize) std::min (sizeof (piece), maximumBytes - text.size()));
        // Appended before the stream is tested, because the read that meets the end of the file
        // fails but may still have delivered bytes.
        text.append (piece, (size_t) stream.gcount());

        if (! stream)
            break;
    }

    return text;
}
