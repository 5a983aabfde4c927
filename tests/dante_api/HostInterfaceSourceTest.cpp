/*
 * Checks how facts about the host's network adapters are read from system folders and text. A
 * temporary folder takes the place of the sysfs tree, and literal text that of the routing table
 * and resolver settings, so the parsers get fixed input; the system source and one file read run
 * against the real host. Absent or malformed input is expected to give a default, such as 0, an
 * empty string or the physical kind, rather than an error.
 */
#include "dante_api/AudErrors.h"
#include "dante_api/HostInterfaceSource.h"

#include "XTemporaryFolder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <net/if.h>
#include <net/route.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace fs = std::filesystem;

namespace
{
    uint32_t addressOf (const char* text)
    {
        uint32_t address = 0;
        EXPECT_EQ (aud_inet_aton (text, &address), AUD_SUCCESS) << text;
        return address;
    }

    /** A routing-table row as this host's kernel prints it: each address the host's reading of its bytes. */
    std::string routeRow (const char* name, const char* destination, const char* gateway, unsigned int flags, const char* mask)
    {
        char row[160];
        std::snprintf (row, sizeof (row), "%s\t%08X\t%08X\t%04X\t0\t0\t0\t%08X\t0\t0\t0\n",
                       name, addressOf (destination), addressOf (gateway), flags, addressOf (mask));
        return row;
    }

    const char* const routeTitles = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
}

TEST (HostInterfaceSource, ClassifiesAdaptersByTheirAttributeFolder)
{
    XTemporaryFolder folder;
    const auto sys = folder.path() / "sys";
    const auto netClass = sys / "class" / "net";
    fs::create_directories (netClass);
    fs::create_directories (sys / "class" / "bluetooth");

    const auto addDevice = [&] (const std::string& name, const std::string& location)
    {
        fs::create_directories (sys / location);
        // The link is relative to the folder that holds it: from sys/class/net, "../../" leads
        // back to sys. The real folder is returned so that a caller can add attributes to it.
        fs::create_directory_symlink ("../../" + location, netClass / name);
        return sys / location;
    };

    const std::string pci = "devices/pci0000:00/0000:00:1f.6/net/";
    addDevice ("lo", "devices/virtual/net/lo");
    addDevice ("eth0", pci + "eth0");
    fs::create_directories (addDevice ("wlan0", pci + "wlan0") / "wireless");
    // Either a "wireless" folder or a "phy80211" entry marks an adapter as wireless. What the link
    // points to does not matter here, so it leads to a folder that already exists.
    fs::create_directory_symlink (sys / "devices", addDevice ("wlp2s0", pci + "wlp2s0") / "phy80211");
    folder.addFile ("sys/" + pci + "fw0/type", "24\n");
    fs::create_directory_symlink ("../../" + pci + "fw0", netClass / "fw0");
    addDevice ("bnep0", "devices/pci0000:00/usb1/1-7/1-7:1.0/bluetooth/hci0/net/bnep0");
    // Its location is under devices/virtual, like that of veth0, so the device/subsystem link is
    // what makes it Bluetooth. bnep0 is the reverse case: it has no such link, but a "bluetooth"
    // part in its path.
    const auto pan = addDevice ("pan1", "devices/virtual/net/pan1");
    fs::create_directories (pan / "device");
    fs::create_directory_symlink (sys / "class" / "bluetooth", pan / "device" / "subsystem");
    addDevice ("veth0", "devices/virtual/net/veth0");
    folder.addFile ("sys/devices/virtual/net/ifb0/type", "1\n");
    fs::create_directory_symlink ("../../devices/virtual/net/ifb0", netClass / "ifb0");

    struct Case
    {
        const char* name;
        unsigned int flags;
        uint32_t expected;
    };

    // The last two rows cover names without an adapter folder of their own: "missing" has no
    // entry, and ".." would lead to the parent of the class folder. Both are expected to fall back
    // to the physical kind.
    const Case cases[] =
    {
        { "lo",      IFF_LOOPBACK | IFF_UP, AUD_INTERFACE_KIND_LOOPBACK },
        { "eth0",    IFF_UP,                AUD_INTERFACE_KIND_PHYSICAL },
        { "wlan0",   IFF_UP,                AUD_INTERFACE_KIND_WIRELESS },
        { "wlp2s0",  IFF_UP,                AUD_INTERFACE_KIND_WIRELESS },
        { "fw0",     IFF_UP,                AUD_INTERFACE_KIND_FIREWIRE },
        { "bnep0",   IFF_UP,                AUD_INTERFACE_KIND_BLUETOOTH },
        { "pan1",    IFF_UP,                AUD_INTERFACE_KIND_BLUETOOTH },
        { "veth0",   IFF_UP,                AUD_INTERFACE_KIND_VIRTUAL },
        { "ifb0",    0,                     AUD_INTERFACE_KIND_VIRTUAL },
        { "missing", IFF_UP,                AUD_INTERFACE_KIND_PHYSICAL },
        { "..",      IFF_UP,                AUD_INTERFACE_KIND_PHYSICAL }
    };

    for (const auto& c : cases)
    {
        dante_api::HostAdapter adapter;
        adapter.name = c.name;
        adapter.flags = c.flags;
        EXPECT_EQ (dante_api::classifyAdapter (adapter, netClass), c.expected) << c.name;
    }
}

TEST (HostInterfaceSource, ReadsTheLinkSpeedInMegabits)
{
    XTemporaryFolder folder;
    folder.addFile ("net/eth0/speed", "1000\n");
    folder.addFile ("net/eth1/speed", "-1\n");
    folder.addFile ("net/eth2/speed", "fast\n");

    // Only eth0 holds a usable number. A negative speed, a word and an absent file (eth3) are all
    // reported as 0.
    const std::pair<const char*, uint32_t> cases[] = { { "eth0", 1000 }, { "eth1", 0 }, { "eth2", 0 }, { "eth3", 0 } };

    for (const auto& [name, expected] : cases)
    {
        dante_api::HostAdapter adapter;
        adapter.name = name;
        EXPECT_EQ (dante_api::readLinkSpeed (adapter, folder.path() / "net"), expected) << name;
    }
}

TEST (HostInterfaceSource, FindsTheGatewayOfAnInterfacesDefaultRoute)
{
    const auto table = std::string (routeTitles)
                     + routeRow ("eth0", "192.0.2.0", "0.0.0.0", RTF_UP, "255.255.255.0")
                     + routeRow ("eth0", "198.51.100.0", "192.0.2.254", RTF_UP | RTF_GATEWAY, "255.255.255.0")
                     + routeRow ("eth1", "0.0.0.0", "203.0.113.1", RTF_UP, "0.0.0.0")
                     + "garbage line\n"
                     + routeRow ("eth0", "0.0.0.0", "192.0.2.1", RTF_UP | RTF_GATEWAY, "0.0.0.0")
                     + routeRow ("eth0", "0.0.0.0", "192.0.2.2", RTF_UP | RTF_GATEWAY, "0.0.0.0");

    EXPECT_EQ (dante_api::parseDefaultGateway (table, "eth0"), addressOf ("192.0.2.1"));
    EXPECT_EQ (dante_api::parseDefaultGateway (table, "eth1"), 0u) << "a route that is no gateway route";
    // "eth" is the beginning of both interface names, so this fails if names are compared by their
    // leading part instead of whole.
    EXPECT_EQ (dante_api::parseDefaultGateway (table, "eth"), 0u);
    EXPECT_EQ (dante_api::parseDefaultGateway ("", "eth0"), 0u);
    EXPECT_EQ (dante_api::parseDefaultGateway (routeRow ("eth0", "0.0.0.0", "192.0.2.1", RTF_UP | RTF_GATEWAY, "0.0.0.0"), "eth0"), 0u)
        << "the first line holds the column titles";
}

TEST (HostInterfaceSource, ReadsTheFirstIPv4NameServerAndTheLastSearchSuffix)
{
    const auto settings = dante_api::parseResolverConfiguration (
        "# nameserver 10.0.0.1\n"
        "; another comment\n"
        "nameserver fd00::1\n"
        "nameserver\n"
        "nameserver 192.0.2.53\n"
        "nameserver 192.0.2.54\n"
        "domain example.org\n"
        "search studio.example.com example.com\n"
        "options ndots:2\n");

    EXPECT_EQ (settings.dnsServer, addressOf ("192.0.2.53"));
    EXPECT_EQ (settings.suffix, "studio.example.com");

    const auto empty = dante_api::parseResolverConfiguration ("");
    EXPECT_EQ (empty.dnsServer, 0u);
    EXPECT_EQ (empty.suffix, "");
}

TEST (HostInterfaceSource, TheSystemSourceListsTheLoopbackInterface)
{
    dante_api::SystemInterfaceSource system;
    std::vector<dante_api::HostAdapter> adapters;
    ASSERT_EQ (system.listAdapters (adapters), AUD_SUCCESS);

    const auto loopback = std::find_if (adapters.begin(), adapters.end(),
                                        [] (const dante_api::HostAdapter& a) { return a.name == "lo"; });
    // An ASSERT is needed here because the iterator is dereferenced below.
    ASSERT_NE (loopback, adapters.end());
    EXPECT_NE (loopback->flags & IFF_LOOPBACK, 0u);
    EXPECT_EQ (loopback->index, if_nametoindex ("lo"));
    EXPECT_TRUE (loopback->hasAddress);
    EXPECT_EQ (loopback->address, addressOf ("127.0.0.1"));
    EXPECT_EQ (loopback->prefixLength, 8);
}

TEST (HostInterfaceSource, ReadsFilesInPiecesUpToTheLimit)
{
    XTemporaryFolder folder;
    std::string content;

    // The letters repeat every 26 bytes, which does not divide common buffer sizes: byte 4096 is
    // 'o', not 'a'. A piece that is read twice or put in the wrong place therefore changes the
    // text.
    for (int i = 0; i < 10000; ++i)
        content += (char) ('a' + i % 26);

    const auto file = folder.addFile ("big", content);
    EXPECT_EQ (dante_api::readSmallFile (file, 1 << 20), content);
    EXPECT_EQ (dante_api::readSmallFile (file, 5000), content.substr (0, 5000));
    EXPECT_EQ (dante_api::readSmallFile (folder.path() / "missing", 100), "");
    // The proc file system reports a size of 0 for such files, so a reader that trusts the
    // reported size would return nothing.
    EXPECT_FALSE (dante_api::readSmallFile ("/proc/net/route", 1 << 20).empty()) << "a system file without a size";
}
