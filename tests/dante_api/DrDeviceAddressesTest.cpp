/*
 * Follows a device opened by name from the first DNS-SD lookup to a usable address, with a
 * scripted library giving the replies. Opening starts a resolve operation, whose answer brings the
 * host name, the port and the TXT record with the versions. A device on the host's own interface
 * is then resolved at once, while any other needs a second operation that queries the address of
 * that host name. Tests script a reply on an operation, pump the world and check the released
 * operations, the address entry and the reported changes.
 */
#include "RoutingTestWorld.h"

#include "FakeDnsSd.h"

#include "dante_api/DrDeviceAddresses.h"

#include <gtest/gtest.h>

namespace
{
    // Builds a TXT record in its wire form: each item is one length byte followed by its
    // characters, with no terminator. "arcp_vers=2.6.1" becomes the byte 15 and then 15
    // characters. An item must fit in 255 characters, the most that one length byte can express.
    std::vector<uint8_t> txtRecord (std::initializer_list<std::string> items)
    {
        std::vector<uint8_t> bytes;

        for (const auto& item : items)
        {
            bytes.push_back ((uint8_t) item.size());
            bytes.insert (bytes.end(), item.begin(), item.end());
        }

        return bytes;
    }

    const std::vector<uint8_t> versions = txtRecord ({ "arcp_vers=2.6.1", "router_vers=4.2.0" });

    /** A device opened by name on a host with a scripted DNS-SD library. */
    struct ResolvingDevice
    {
        // Declared before the world so that it is constructed first and destroyed last. Without a
        // DNS-SD library, opening by name fails.
        FakeDnsSd dnssd;
        RoutingTestWorld world;
        RoutingTestRecorder recorder;
        dr_device_t* device = nullptr;

        ResolvingDevice()
        {
            EXPECT_EQ (dr_device_open (world.devices, "stage-left", &device), AUD_SUCCESS);
            dr_device_set_changed_callback (device, RoutingTestRecorder::changed);
        }

        // Operation 0 is the resolve started by opening the device; at() throws if opening started
        // none.
        FakeDnsSd::Operation& resolve() { return *dnssd.operations.at (0); }

        const dr_device_address_t& entry() const { return device->addresses->entries[0]; }

        // The exact count matters: a third operation would mean that something was restarted.
        bool queryStarted() const
        {
            return dnssd.operations.size() == 2 && dnssd.operations[1]->kind == FakeDnsSd::Kind::query;
        }

        // Gives an empty string while the entry has no resolved address, so a failed comparison
        // still prints something useful.
        std::string resolvedAddress() const
        {
            const auto* address = dr_device_addresses_get (device->addresses, 0);
            char text[AUD_SOCKADDR_TEXT_SIZE] {};
            return address != nullptr ? aud_sockaddr_to_text (address, text, sizeof (text)) : "";
        }
    };
}

TEST (DrDeviceAddresses, OpeningByNameResolvesThenQueriesTheAddressAndReportsOnce)
{
    ResolvingDevice d;
    ASSERT_EQ (d.dnssd.operations.size(), 1u);
    EXPECT_EQ (d.resolve().kind, FakeDnsSd::Kind::resolve);
    EXPECT_EQ (d.resolve().name, "stage-left");
    EXPECT_EQ (d.resolve().regType, "_netaudio-arc._udp.");
    EXPECT_EQ (d.resolve().domain, "local");
    EXPECT_EQ (d.resolve().interfaceIndex, 0u);
    EXPECT_TRUE (d.world.logged ("Resolving device 'stage-left' on interface 0 using socket"));

    d.dnssd.replyToResolve (d.resolve(), 0, RoutingTestWorld::ethernetIndex, 0, "stage-left._netaudio-arc._udp.local.",
                            "stage-left.local.", 4440, versions);
    ASSERT_TRUE (d.world.pumpUntil ([&] { return d.queryStarted(); }));
    // The resolve ends as soon as its answer has been used, before the address is known.
    EXPECT_TRUE (d.resolve().released);

    auto& query = *d.dnssd.operations[1];
    EXPECT_EQ (query.name, "stage-left.local.");
    // Type 1 and class 1 ask for an Internet A record, that is an IPv4 address.
    EXPECT_EQ (query.recordType, 1);
    EXPECT_EQ (query.recordClass, 1);
    EXPECT_EQ (query.flags, 0x500u);
    EXPECT_EQ (dr_device_get_protocol_version (d.device), 0x2601);
    // The version is already taken from the TXT record, but the device stays in RESOLVING because
    // only the host name and port are known.
    EXPECT_EQ (dr_device_get_state (d.device), (uint32_t) DR_DEVICE_STATE_RESOLVING);

    d.dnssd.replyToQuery (query, 0, RoutingTestWorld::ethernetIndex, 0, "stage-left.local.", { 127, 0, 0, 9 }, 120);
    ASSERT_TRUE (d.world.pumpUntil ([&] { return dr_device_get_state (d.device) == DR_DEVICE_STATE_RESOLVED; }));

    EXPECT_TRUE (query.released);
    // The query supplies the address and the earlier resolve the port. Searching at position 0
    // only makes this a prefix check, so text after the port is tolerated.
    EXPECT_EQ (d.resolvedAddress().rfind ("127.0.0.9:4440", 0), 0u) << d.resolvedAddress();
    // A single report carries both bits; two separate reports would fail the comparison.
    EXPECT_EQ (d.recorder.changes, std::vector<uint32_t> { DR_DEVICE_CHANGE_ADDRESSES | DR_DEVICE_CHANGE_STATE });
}

TEST (DrDeviceAddresses, ADeviceOnTheHostsOwnInterfaceResolvesWithoutAQuery)
{
    ResolvingDevice d;
    d.dnssd.replyToResolve (d.resolve(), 0, RoutingTestWorld::loopbackIndex, 0, "stage-left._netaudio-arc._udp.local.",
                            "this-host.local.", 5000, versions);
    ASSERT_TRUE (d.world.pumpUntil ([&] { return dr_device_get_state (d.device) == DR_DEVICE_STATE_RESOLVED; }));

    EXPECT_EQ (d.dnssd.operations.size(), 1u);
    EXPECT_TRUE (d.resolve().released);
    EXPECT_EQ (d.resolvedAddress().rfind ("127.0.0.1:5000", 0), 0u) << d.resolvedAddress();
    EXPECT_EQ (d.recorder.changes, std::vector<uint32_t> { DR_DEVICE_CHANGE_ADDRESSES | DR_DEVICE_CHANGE_STATE });
}

TEST (DrDeviceAddresses, TheFirstAnswerFixesTheInterfaceAndLaterAnswersRestartNothing)
{
    struct Case
    {
        const char* name;
        uint32_t secondInterface;
        bool ignoredForInterface;
    };

    const Case cases[] = {
        { "second answer on another interface", 3, true },
        { "second answer on the same interface", RoutingTestWorld::ethernetIndex, false },
    };

    for (const auto& c : cases)
    {
        ResolvingDevice d;
        // The reply runs later, while the world is pumped, so it works on its own copy of the
        // value.
        const auto secondInterface = c.secondInterface;

        // Both answers arrive in one processing of the socket.
        d.resolve().queue ([=] (FakeDnsSd::Operation& op)
        {
            // The library's callback gets the port in network byte order, hence the conversion;
            // the entry stores it in host order as 1000.
            const auto port1 = htons (1000);
            const auto port2 = htons (2000);
            // The flag announces that another answer follows at once. The first answer must be
            // used all the same, without waiting for the last.
            op.resolveReply (&op, dante_api::dnssdFlagMoreComing, RoutingTestWorld::ethernetIndex, 0, "first",
                             "first.local.", port1, (uint16_t) versions.size(), versions.data(), op.context);
            op.resolveReply (&op, 0, secondInterface, 0, "second", "second.local.", port2, (uint16_t) versions.size(),
                             versions.data(), op.context);
        });

        ASSERT_TRUE (d.world.pumpUntil ([&] { return d.queryStarted(); })) << c.name;
        // More pumping gives the second answer the chance to start another operation, which the
        // count below would reveal.
        d.world.pumpFor (2);

        EXPECT_EQ (d.dnssd.operations.size(), 2u) << c.name;
        // Host, interface and port all stay those of the first answer, even when the second
        // arrives on the same interface.
        EXPECT_EQ (d.dnssd.operations[1]->name, "first.local.") << c.name;
        EXPECT_EQ (d.entry().interfaceIndex, RoutingTestWorld::ethernetIndex) << c.name;
        EXPECT_EQ (d.entry().waitingPort, 1000) << c.name;
        EXPECT_EQ (d.world.logged ("Resolved device 'stage-left' on invalid interface index 3"), c.ignoredForInterface)
            << c.name;
    }
}

TEST (DrDeviceAddresses, ASixteenByteAddressAnswerIsInvalidData)
{
    ResolvingDevice d;
    d.dnssd.replyToResolve (d.resolve(), 0, RoutingTestWorld::ethernetIndex, 0, "full", "stage-left.local.", 4440, versions);
    ASSERT_TRUE (d.world.pumpUntil ([&] { return d.queryStarted(); }));

    auto& query = *d.dnssd.operations[1];
    // An IPv4 address has 4 bytes, so a 16-byte record is rejected by its length alone.
    d.dnssd.replyToQuery (query, 0, RoutingTestWorld::ethernetIndex, 0, "stage-left.local.", std::vector<uint8_t> (16, 1), 120);
    ASSERT_TRUE (d.world.pumpUntil ([&] { return query.released; }));

    EXPECT_EQ (d.device->addresses->error, AUD_ERR_INVALIDDATA);
    EXPECT_TRUE (d.world.logged ("invalid rdlen querying device stage-left: 16"));
    EXPECT_EQ (dr_device_addresses_count_resolved (d.device->addresses), 0u);
    // The error is kept with the addresses and the query ends, but the device itself stays in
    // RESOLVING and reports no change.
    EXPECT_EQ (dr_device_get_state (d.device), (uint32_t) DR_DEVICE_STATE_RESOLVING);
    EXPECT_TRUE (d.recorder.changes.empty());
}

TEST (DrDeviceAddresses, ASafeKeyMarksSafeModeAndGivesNoVersions)
{
    ResolvingDevice d;
    d.dnssd.replyToResolve (d.resolve(), 0, RoutingTestWorld::loopbackIndex, 0, "full", "host.local.", 4440,
                            txtRecord ({ "safe", "arcp_vers=2.6.1" }));
    ASSERT_TRUE (d.world.pumpUntil ([&] { return dr_device_get_state (d.device) == DR_DEVICE_STATE_RESOLVED; }));

    EXPECT_TRUE (dr_device_is_safe_mode (d.device));
    // The version in the same record is ignored: 2.6.1 would have given 0x2601, but the device
    // keeps the 0x2729 it had when opened.
    EXPECT_EQ (dr_device_get_protocol_version (d.device), 0x2729);
    EXPECT_TRUE (d.world.logged ("txt record has 'safe' key, marking as being in safe mode"));
}

TEST (DrDeviceAddresses, ResolveFailuresEndTheOperation)
{
    struct Case
    {
        const char* name;
        std::function<void (ResolvingDevice&)> script;
        aud_error_t expected;
    };

    const Case cases[] = {
        { "a DNS-SD error in the answer", [] (ResolvingDevice& d)
          {
              d.dnssd.replyToResolve (d.resolve(), 0, 0, dante_api::dnssdUnknown, "full", "", 0, {});
          }, AUD_ERR_DNSSDFAIL },
        { "a TXT record without versions", [] (ResolvingDevice& d)
          {
              // The host and port here are usable, yet the answer counts as failed because its TXT
              // record has no version.
              d.dnssd.replyToResolve (d.resolve(), 0, RoutingTestWorld::ethernetIndex, 0, "full", "h.local.", 4440,
                                      txtRecord ({ "model=x" }));
          }, AUD_ERR_DNSSDFAIL },
        { "the library failing", [] (ResolvingDevice& d)
          {
              // The library call itself fails here, so the good reply queued after it must not
              // lead to a query.
              d.resolve().processFailure = dante_api::dnssdUnknown;
              d.dnssd.replyToResolve (d.resolve(), 0, RoutingTestWorld::ethernetIndex, 0, "full", "h.local.", 4440, versions);
          }, AUD_ERR_DNSSDFAIL },
    };

    for (const auto& c : cases)
    {
        ResolvingDevice d;
        c.script (d);
        auto& entry = d.device->addresses->entries[0];
        ASSERT_TRUE (d.world.pumpUntil ([&] { return d.resolve().released; })) << c.name;

        // Zero flags and an invalid socket show that the entry is idle again. The device still
        // reads RESOLVING and no address query has been started.
        EXPECT_EQ (entry.flags, 0u) << c.name;
        EXPECT_EQ (entry.socket, AUD_SOCKET_INVALID) << c.name;
        EXPECT_EQ (dr_device_get_state (d.device), (uint32_t) DR_DEVICE_STATE_RESOLVING) << c.name;
        EXPECT_EQ (d.dnssd.operations.size(), 1u) << c.name;
    }
}

TEST (DrDeviceAddresses, ASocketWithNothingToReadIsRefusedAndKeepsRunning)
{
    ResolvingDevice d;
    // Starts as true so that the check below proves the call has written false.
    bool done = true;
    auto& entry = d.device->addresses->entries[0];

    // No reply was scripted, so the socket has nothing to read. The call reports this as an error
    // but leaves the resolve running, and a later answer can still be processed.
    EXPECT_EQ (dr_device_address_process_socket (&entry, &done), AUD_ERR_INVALIDSTATE);
    EXPECT_FALSE (done);
    EXPECT_EQ (entry.flags, (uint32_t) DR_ADDRESS_RESOLVING);
    EXPECT_FALSE (d.resolve().released);
}

TEST (DrDeviceAddresses, ClosingStopsTheResolution)
{
    ResolvingDevice d;
    // The operation is reached through the fake library, not the device, because the device handle
    // must not be used after closing.
    auto& resolve = d.resolve();
    EXPECT_EQ (dr_device_close (d.device), AUD_SUCCESS);
    // The operation is released by the close itself, before the world is pumped again.
    EXPECT_TRUE (resolve.released);
    d.world.pumpFor (2);
    EXPECT_TRUE (d.world.logged ("dr_device_delete: finished"));
}
