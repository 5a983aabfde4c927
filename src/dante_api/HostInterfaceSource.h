#pragma once

#include "dante_api/AudInterfaces.h"

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace dante_api
{
    /** One network adapter as the system reports it: the facts the interface
        list is built from. */
    struct HostAdapter
    {
        std::string name;                   // the interface name ("eth0")
        uint32_t index = 0;                 // the system's interface index
        unsigned int flags = 0;             // IFF_UP, IFF_RUNNING, IFF_LOOPBACK, IFF_MULTICAST, ...
        std::array<uint8_t, 6> mac {};
        bool hasAddress = false;
        uint32_t address = 0;               // first IPv4 address, network order
        int prefixLength = -1;              // of that address; -1 when no prefix is known
    };

    /**
        Where the interface list reads the host from: the adapters, the folder
        of per-interface attributes (/sys/class/net), the routing table
        (/proc/net/route) and the resolver configuration (/etc/resolv.conf).

        The system's source is used unless another is registered; tests
        register one that gives adapters and a folder of their own. Called
        on the thread that runs the API.
    */
    class HostInterfaceSource
    {
    public:
        virtual ~HostInterfaceSource() = default;

        /** Replaces adapters with the host's; a mapped system error on failure. */
        virtual aud_error_t listAdapters (std::vector<HostAdapter>& adapters) = 0;

        virtual std::filesystem::path getNetClassFolder() const = 0;
        virtual std::filesystem::path getRoutingTableFile() const = 0;
        virtual std::filesystem::path getResolverFile() const = 0;
    };

    /** This machine's adapters (getifaddrs) and its system files. */
    class SystemInterfaceSource final : public HostInterfaceSource
    {
    public:
        aud_error_t listAdapters (std::vector<HostAdapter>& adapters) override;
        std::filesystem::path getNetClassFolder() const override;
        std::filesystem::path getRoutingTableFile() const override;
        std::filesystem::path getResolverFile() const override;
    };

    /** The registered source, else the system's. */
    HostInterfaceSource& getHostInterfaceSource();

    /** Registers a source (null: the system's again) and returns the one registered before. */
    HostInterfaceSource* setHostInterfaceSource (HostInterfaceSource* source);

    //==============================================================================
    /** The adapter's kind: loopback by its flag; wireless when its folder has
        "wireless" or "phy80211"; FireWire for link type 24; Bluetooth when it
        hangs below a Bluetooth device; virtual when it lives under
        devices/virtual/net; physical otherwise (also when the folder cannot
        be read). */
    uint32_t classifyAdapter (const HostAdapter& adapter, const std::filesystem::path& netClassFolder);

    /** The adapter's "speed" in Mbit/s; 0 when absent, unreadable or not positive. */
    uint32_t readLinkSpeed (const HostAdapter& adapter, const std::filesystem::path& netClassFolder);

    /** The gateway (network order) of the interface's default route in a
        routing table in the /proc/net/route form; 0 when it has none. */
    uint32_t parseDefaultGateway (const std::string& routingTable, const std::string& interfaceName);

    struct ResolverSettings
    {
        uint32_t dnsServer = 0;             // first IPv4 name server, network order; 0 none
        std::string suffix;                 // first entry of the last "search" or "domain" line
    };

    /** Reads a resolver configuration in the /etc/resolv.conf form. */
    ResolverSettings parseResolverConfiguration (const std::string& text);

    /** Up to maximumBytes of a file's start; empty when it cannot be read. */
    std::string readSmallFile (const std::filesystem::path& file, size_t maximumBytes);

    //==============================================================================
    /** Builds the interface list from a source (see aud_interface_list_with_env). */
    aud_error_t listInterfaces (HostInterfaceSource& source, aud_env_t* env, aud_interface_t** records,
                                unsigned int* count);
}
