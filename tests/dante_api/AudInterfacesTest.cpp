/*
 * Checks the listing, searching and resolving of network interfaces against a made-up host. A
 * FakeHost holds the adapters in memory and their attribute and system files in a temporary
 * folder; the library calls take no host argument, yet they read from it while it lives. A test
 * adds adapters, writes the files it needs, lists, and compares the resulting records, which come
 * back sorted rather than in the order they were added. Log output is caught by a recorder set in
 * a bare environment record. The last test makes no FakeHost and so reads the machine it runs on.
 */
#include "dante_api/AudErrors.h"
#include "dante_api/AudInterfaces.h"
#include "dante_api/AudStrings.h"

#include "DanteApiTestSupport.h"
#include "FakeHostInterfaces.h"
#include "XTemporaryFolder.h"

#include <gtest/gtest.h>

#include <net/if.h>
#include <net/route.h>

#include <cstdio>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace DanteApiTest;

namespace
{
    // An adapter counts as up only with both IFF_UP and IFF_RUNNING, so tests that pass IFF_UP
    // alone get one that is down.
    constexpr unsigned int runningFlags = IFF_UP | IFF_RUNNING | IFF_MULTICAST;

    // The text is copied into the returned string while the local buffer still exists.
    std::string addressText (const aud_sockaddr_t& record)
    {
        char text[AUD_SOCKADDR_TEXT_SIZE];
        return aud_sockaddr_to_text (&record, text, sizeof (text));
    }

    uint32_t addressOf (const char* text)
    {
        uint32_t address = 0;
        // EXPECT rather than ASSERT, because a fatal gtest assertion returns without a value and
        // cannot be used in a function that returns one.
        EXPECT_EQ (aud_inet_aton (text, &address), AUD_SUCCESS) << text;
        return address;
    }

    /** A host of the test's making: adapters, their attribute folders and the system files. */
    struct FakeHost
    {
        // Must stay above the host: members are initialised in the order they are declared, and
        // the host is built from this folder's path.
        XTemporaryFolder folder;
        FakeHostInterfaces host { folder.path() };

        // The result refers to the adapter stored in the host, so a test can fill in addresses
        // after adding it. Finish with it before adding another adapter, since growing the
        // container may move its elements.
        dante_api::HostAdapter& addAdapter (const std::string& name, uint32_t index, unsigned int flags = runningFlags)
        {
            dante_api::HostAdapter adapter;
            adapter.name = name;
            adapter.index = index;
            adapter.flags = flags;
            host.adapters.push_back (adapter);
            return host.adapters.back();
        }

        /** Gives the adapter an attribute folder at a place below "sys/devices". */
        void placeDevice (const std::string& name, const std::string& location)
        {
            fs::create_directories (folder.path() / "sys" / location);
            fs::create_directories (host.getNetClassFolder());
            // A relative link target is resolved from the folder that holds the link, so "../../"
            // climbs from sys/class/net to sys. For veth1 the link leads to
            // sys/devices/virtual/net/veth1. The call throws if the name already exists, so place
            // a device before writing its attributes.
            fs::create_directory_symlink ("../../" + location, host.getNetClassFolder() / name);
        }

        // Works with or without placeDevice: a placed adapter gets the file through its link,
        // another one gets a plain folder under sys/class/net.
        void writeAttribute (const std::string& name, const std::string& attribute, const std::string& value)
        {
            folder.addFile ("sys/class/net/" + name + "/" + attribute, value);
        }

        /** The whole list; fails the test when listing fails. */
        std::vector<aud_interface_t> list (aud_env_t* env = nullptr)
        {
            aud_interface_t* records = nullptr;
            unsigned int count = 0;
            EXPECT_EQ (aud_interface_list_with_env (env, &records, &count), AUD_SUCCESS);
            // The records are copied out before the library's array is freed. If listing fails,
            // the pointer is null and the count 0, which makes an empty vector.
            std::vector<aud_interface_t> result (records, records + count);
            aud_free (records);
            return result;
        }
    };

    /** A routing table, as this host's kernel prints it, with one default route. */
    std::string defaultRouteTable (const char* name, const char* gateway)
    {
        char row[128];
        // Destination and mask are both zero, which is what makes the route a default one. The
        // gateway is printed as the number stands in memory, with no change of byte order, and the
        // flags come out as 0003. The eleven tab-separated fields have to line up with the header
        // below.
        std::snprintf (row, sizeof (row), "%s\t00000000\t%08X\t%04X\t0\t0\t0\t00000000\t0\t0\t0\n",
                       name, addressOf (gateway), (unsigned int) (RTF_UP | RTF_GATEWAY));
        return std::string ("Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\tMTU\tWindow\tIRTT\n") + row;
    }

    // Makes a string out of the fixed array, so that comparisons look at the characters and not at
    // pointers.
    std::u16string nameOf (const aud_interface_t& record)
    {
        return record.name;
    }
}

TEST (AudInterfaces, ListsByKindThenIndex)
{
    // The adapters are added out of order on purpose. Kind outranks index: wlan0 has index 3 but
    // follows eth1 with index 7, and only within a kind does the lower index go first, as with
    // veth0 (5) and veth1 (9).
    FakeHost h;
    h.addAdapter ("veth1", 9);
    h.addAdapter ("lo", 1, IFF_UP | IFF_RUNNING | IFF_LOOPBACK);
    h.addAdapter ("wlan0", 3);
    h.addAdapter ("eth1", 7);
    h.addAdapter ("veth0", 5);
    // eth0 and eth1 get no attribute folder at all, and still count as physical.
    h.addAdapter ("eth0", 2);
    h.placeDevice ("veth1", "devices/virtual/net/veth1");
    h.placeDevice ("veth0", "devices/virtual/net/veth0");
    h.placeDevice ("wlan0", "devices/pci0000:00/net/wlan0");
    // Created through the link, so it lands in the device folder of wlan0. This subfolder marks
    // the adapter as wireless; the veth pair is told apart by its place below devices/virtual.
    fs::create_directories (h.host.getNetClassFolder() / "wlan0" / "wireless");

    const auto records = h.list();
    ASSERT_EQ (records.size(), 6u);

    const std::pair<const char16_t*, uint32_t> expected[] =
    {
        { u"eth0", AUD_INTERFACE_KIND_PHYSICAL }, { u"eth1", AUD_INTERFACE_KIND_PHYSICAL },
        { u"lo", AUD_INTERFACE_KIND_LOOPBACK }, { u"wlan0", AUD_INTERFACE_KIND_WIRELESS },
        { u"veth0", AUD_INTERFACE_KIND_VIRTUAL }, { u"veth1", AUD_INTERFACE_KIND_VIRTUAL }
    };

    for (size_t i = 0; i < records.size(); ++i)
    {
        EXPECT_EQ (nameOf (records[i]), expected[i].first) << i;
        EXPECT_EQ (records[i].kind, expected[i].second) << i;
    }

    EXPECT_EQ (records[2].loopback, 1u);
    EXPECT_EQ (records[0].loopback, 0u);
}

TEST (AudInterfaces, TheCompareOrderPutsUnidentifiedFirstAndBluetoothLast)
{
    std::vector<aud_interface_t> records (7);

    for (uint32_t kind = 0; kind < 7; ++kind)
    {
        // Kind falls while index rises, so sorting by index alone would give exactly the reverse
        // of the expected order. The record added below shares kind 1 with the one at index 5 and
        // has to come before it, which tests the index as tie-breaker.
        records[kind].kind = 6 - kind;
        records[kind].index = kind;
    }

    records.push_back ({});
    records.back().kind = AUD_INTERFACE_KIND_PHYSICAL;
    records.back().index = 1;

    std::qsort (records.data(), records.size(), sizeof (aud_interface_t), aud_interface_compare);

    const std::pair<uint32_t, uint32_t> expected[] = { { 0, 6 }, { 1, 1 }, { 1, 5 }, { 2, 4 }, { 3, 3 }, { 4, 2 }, { 5, 1 }, { 6, 0 } };

    for (size_t i = 0; i < records.size(); ++i)
    {
        EXPECT_EQ (records[i].kind, expected[i].first) << i;
        EXPECT_EQ (records[i].index, expected[i].second) << i;
    }
}

TEST (AudInterfaces, FillsNameAddressesAndFlagsOfARecord)
{
    FakeHost h;
    auto& adapter = h.addAdapter ("eth0", 2);
    adapter.mac = { 0x00, 0x1d, 0xc1, 0x12, 0x34, 0x56 };
    adapter.hasAddress = true;
    adapter.address = addressOf ("192.0.2.10");
    adapter.prefixLength = 24;
    // The value ends in a newline, as kernel attribute files do, and reading has to cope with it.
    h.writeAttribute ("eth0", "speed", "1000\n");
    h.folder.addFile ("proc/net/route", defaultRouteTable ("eth0", "192.0.2.1"));
    h.folder.addFile ("etc/resolv.conf", "nameserver 192.0.2.53\nsearch studio.example\n");

    const auto records = h.list();
    ASSERT_EQ (records.size(), 1u);
    const auto& r = records[0];

    EXPECT_EQ (nameOf (r), u"eth0");
    EXPECT_STREQ (r.adapterName, "eth0");
    EXPECT_EQ (r.index, 2u);
    EXPECT_EQ (r.pktinfoIndex, 2u);
    EXPECT_EQ (r.kind, AUD_INTERFACE_KIND_PHYSICAL);
    EXPECT_EQ (std::vector<uint8_t> (r.mac, r.mac + 6), (std::vector<uint8_t> { 0x00, 0x1d, 0xc1, 0x12, 0x34, 0x56 }));
    // The port is 0 because an interface address has none; 16 is the size of an IPv4 socket
    // address.
    EXPECT_EQ (addressText (r.address), "192.0.2.10:0 (len=16)");
    EXPECT_EQ (addressText (r.netmask), "255.255.255.0:0 (len=16)");
    EXPECT_EQ (addressText (r.gateway), "192.0.2.1:0 (len=16)");
    EXPECT_EQ (addressText (r.dnsServer), "192.0.2.53:0 (len=16)");
    EXPECT_STREQ (r.dnsSuffix, "studio.example");
    EXPECT_EQ (r.up, 1u);
    EXPECT_EQ (r.loopback, 0u);
    EXPECT_EQ (r.multicast, 1u);
    EXPECT_EQ (r.linkSpeed, 1000u);
}

TEST (AudInterfaces, LeavesWhatTheHostLacksEmpty)
{
    FakeHost h;
    h.addAdapter ("eth0", 2, IFF_UP);
    // The speed is there to be read, so the 0 expected below comes from the adapter not running
    // and not from a missing file.
    h.writeAttribute ("eth0", "speed", "1000\n");

    const auto records = h.list();
    ASSERT_EQ (records.size(), 1u);
    const auto& r = records[0];

    EXPECT_EQ (r.address.in.family, AUD_AF_UNSPEC);
    EXPECT_EQ (r.netmask.in.family, AUD_AF_UNSPEC);
    EXPECT_EQ (r.gateway.in.family, AUD_AF_UNSPEC);
    EXPECT_EQ (r.dnsServer.in.family, AUD_AF_UNSPEC);
    EXPECT_STREQ (r.dnsSuffix, "");
    EXPECT_EQ (r.up, 0u) << "up but not running";
    EXPECT_EQ (r.linkSpeed, 0u) << "no speed while not running";
    EXPECT_EQ (r.multicast, 0u);
}

TEST (AudInterfaces, DerivesTheNetmaskFromThePrefixLength)
{
    struct Case
    {
        int prefixLength;
        const char* expected;
    };

    const Case cases[] =
    {
        { 32, "255.255.255.255:0 (len=16)" },
        { 24, "255.255.255.0:0 (len=16)" },
        { 17, "255.255.128.0:0 (len=16)" },
        { 1,  "128.0.0.0:0 (len=16)" },
        { 0,  "0.0.0.0:0 (len=16)" },
        { -1, "" }
    };

    for (const auto& c : cases)
    {
        FakeHost h;
        auto& adapter = h.addAdapter ("eth0", 2);
        adapter.hasAddress = true;
        adapter.address = addressOf ("10.1.2.3");
        adapter.prefixLength = c.prefixLength;

        const auto records = h.list();
        ASSERT_EQ (records.size(), 1u);
        EXPECT_EQ (addressText (records[0].netmask), c.expected) << "prefix " << c.prefixLength;
    }
}

TEST (AudInterfaces, WarnsOnceWhenTheIndexDoesNotFitSixteenBits)
{
    FakeHost h;
    // 70000 needs 17 bits; its low 16 are 70000 - 65536 = 4464, the value expected in
    // pktinfoIndex, while index keeps the full number. 65535 is the largest that fits and must not
    // cause a warning. Sorting by index puts eth1 first in the result.
    h.addAdapter ("eth0", 70000);
    h.addAdapter ("eth1", 65535);

    LogRecorder recorder;
    // A zeroed record with just a logger is enough for listing; it never goes through aud_env_new,
    // so there is nothing to delete.
    aud_env_t env {};
    env.log = recorder.get();
    const auto records = h.list (&env);
    ASSERT_EQ (records.size(), 2u);

    EXPECT_EQ (records[0].index, 65535u);
    EXPECT_EQ (records[0].pktinfoIndex, 65535u);
    EXPECT_EQ (records[1].index, 70000u);
    EXPECT_EQ (records[1].pktinfoIndex, 4464u);

    EXPECT_EQ (recorder.textsAt (AUD_LOG_WARNING), (std::vector<std::string> {
        "aud_interface_list_with_env: Possible windows interface index corruption: interface eth0 claims to have index 70000.Setting pktinfo_index to 4464.\n" }));

    // Without an environment nothing is logged, and nothing fails.
    EXPECT_EQ (h.list().size(), 2u);
}

TEST (AudInterfaces, LogsTheLinkStateOfEveryAdapterForDebugging)
{
    FakeHost h;
    h.addAdapter ("eth0", 2);
    h.writeAttribute ("eth0", "speed", "100\n");
    h.addAdapter ("eth1", 3, IFF_UP);

    LogRecorder recorder;
    aud_env_t env {};
    env.log = recorder.get();
    h.list (&env);

    // The speed file counts in megabits and the log in bits per second: 100 becomes 100000000. The
    // second adapter lacks IFF_RUNNING, so it is reported as down with no speed.
    EXPECT_EQ (recorder.textsAt (AUD_LOG_DEBUG), (std::vector<std::string> {
        "aud_interface_list_with_env: UP=1 TX=100000000 RX=100000000\n",
        "aud_interface_list_with_env: UP=0 TX=0 RX=0\n" }));
}

TEST (AudInterfaces, CutsLongNamesToSixtyThreeUnits)
{
    FakeHost h;
    h.addAdapter (std::string (70, 'n'), 2);
    // In UTF-16 the 62 letters and the accented one fill 63 units exactly. The last character
    // takes four bytes here and would need two more units, so it is dropped whole.
    h.addAdapter (std::string (62, 'e') + "\xc3\xa9\xf0\x9f\x98\x80", 3);

    const auto records = h.list();
    ASSERT_EQ (records.size(), 2u);
    EXPECT_EQ (nameOf (records[0]), std::u16string (63, u'n'));
    // Only the wide name is cut; the narrow one keeps all 70 characters.
    EXPECT_EQ (std::string (records[0].adapterName), std::string (70, 'n'));

    // A character of two units is not split at the end.
    EXPECT_EQ (nameOf (records[1]), std::u16string (62, u'e') + u"\u00e9");
}

TEST (AudInterfaces, AHostWithoutAdaptersGivesAnEmptyList)
{
    FakeHost h;
    // A pointer and a count that cannot be right, so the test notices if the call leaves either
    // output unwritten.
    aud_interface_t* records = reinterpret_cast<aud_interface_t*> (1);
    unsigned int count = 5;
    EXPECT_EQ (aud_interface_list (&records, &count), AUD_SUCCESS);
    EXPECT_EQ (records, nullptr);
    EXPECT_EQ (count, 0u);
}

TEST (AudInterfaces, ListingFailuresReturnNothing)
{
    FakeHost h;
    h.addAdapter ("eth0", 2);
    h.host.failure = AUD_ERR_NOMEMORY;

    aud_interface_t* records = reinterpret_cast<aud_interface_t*> (1);
    unsigned int count = 5;
    // The host's own error comes back unchanged, and both outputs are still reset, so a caller may
    // not count on old values surviving a failure.
    EXPECT_EQ (aud_interface_list (&records, &count), AUD_ERR_NOMEMORY);
    EXPECT_EQ (records, nullptr);
    EXPECT_EQ (count, 0u);

    EXPECT_EQ (aud_interface_list (nullptr, &count), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (aud_interface_list (&records, nullptr), AUD_ERR_INVALIDPARAMETER);

    aud_interface_t entry {};
    // A failed listing is passed on as it is, which keeps it distinct from AUD_ERR_NOTFOUND for an
    // index that no adapter has.
    EXPECT_EQ (aud_interface_find_by_index (&entry, 2), AUD_ERR_NOMEMORY);
}

TEST (AudInterfaces, FindsEntriesByIndexAndTheLoopback)
{
    FakeHost h;
    h.addAdapter ("eth0", 2);
    h.addAdapter ("lo", 1, IFF_UP | IFF_RUNNING | IFF_LOOPBACK);

    aud_interface_t entry {};
    ASSERT_EQ (aud_interface_find_by_index (&entry, 2), AUD_SUCCESS);
    EXPECT_EQ (nameOf (entry), u"eth0");
    EXPECT_EQ (aud_interface_find_by_index (&entry, 9), AUD_ERR_NOTFOUND);
    EXPECT_EQ (aud_interface_find_by_index (nullptr, 2), AUD_ERR_INVALIDPARAMETER);

    ASSERT_EQ (aud_interface_find_loopback (&entry), AUD_SUCCESS);
    EXPECT_EQ (nameOf (entry), u"lo");
    EXPECT_EQ (entry.loopback, 1u);
    EXPECT_EQ (aud_interface_find_loopback (nullptr), AUD_ERR_INVALIDPARAMETER);

    // Takes away lo, the last one added. The host keeps its own order, whatever the sorting of the
    // listed records.
    h.host.adapters.pop_back();
    EXPECT_EQ (aud_interface_find_loopback (&entry), AUD_ERR_NOTFOUND);
}

TEST (AudInterfaces, ResolvesRequestsByIndexOrByName)
{
    FakeHost h;
    h.addAdapter ("eth0", 2);
    h.addAdapter ("eth1", 4);

    // The flags work both ways: they say how to search on the way in and hold the outcome on the
    // way out, either found or 0. A match also fills in the other half of the request, the name
    // for an index and the index for a name.
    aud_interface_request_t requests[5] {};
    requests[0].flags = AUD_INTERFACE_REQUEST_BY_INDEX;
    requests[0].index = 4;
    requests[1].flags = AUD_INTERFACE_REQUEST_BY_NAME;
    aud_wstrlcpy (requests[1].name, u"eth0", AUD_INTERFACE_NAME_UNITS);
    requests[2].flags = AUD_INTERFACE_REQUEST_BY_NAME;
    aud_wstrlcpy (requests[2].name, u"ETH0", AUD_INTERFACE_NAME_UNITS);
    requests[3].flags = AUD_INTERFACE_REQUEST_BY_INDEX | AUD_INTERFACE_REQUEST_BY_NAME;
    requests[3].index = 9;
    aud_wstrlcpy (requests[3].name, u"eth0", AUD_INTERFACE_NAME_UNITS);
    // Index 2 belongs to eth0, but without a flag the field is not looked at.
    requests[4].index = 2;

    // Success means that the requests were gone through, not that they all matched; three of the
    // five do not, so callers have to look at the flags of each.
    ASSERT_EQ (aud_interface_resolve_requests (requests, 5), AUD_SUCCESS);

    EXPECT_EQ (requests[0].flags, AUD_INTERFACE_REQUEST_FOUND);
    EXPECT_EQ (std::u16string (requests[0].name), u"eth1");
    EXPECT_EQ (requests[1].flags, AUD_INTERFACE_REQUEST_FOUND);
    EXPECT_EQ (requests[1].index, 2u);
    EXPECT_EQ (requests[2].flags, 0u) << "names compare exactly";
    EXPECT_EQ (requests[3].flags, 0u) << "an index request is not retried by name";
    EXPECT_EQ (requests[4].flags, 0u) << "a request that asks for nothing";

    EXPECT_EQ (aud_interface_resolve_requests (nullptr, 1), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (aud_interface_resolve_requests (requests, 0), AUD_ERR_INVALIDPARAMETER);

    h.host.adapters.clear();
    // Has to be set again, because the earlier call replaced the search flag with its outcome.
    requests[0].flags = AUD_INTERFACE_REQUEST_BY_INDEX;
    EXPECT_EQ (aud_interface_resolve_requests (requests, 1), AUD_ERR_NOTFOUND);
}

TEST (AudInterfaces, TheSystemHostHasALoopbackInterface)
{
    aud_interface_t entry {};
    ASSERT_EQ (aud_interface_find_loopback (&entry), AUD_SUCCESS);
    EXPECT_EQ (entry.kind, AUD_INTERFACE_KIND_LOOPBACK);
    EXPECT_EQ (entry.index, if_nametoindex ("lo"));
    EXPECT_EQ (addressText (entry.address), "127.0.0.1:0 (len=16)");
    EXPECT_EQ (addressText (entry.netmask), "255.0.0.0:0 (len=16)");
}
