/*
 * Covers the life of a device handle: opening under different domain states and settings,
 * exchanging a ping, rejecting answers from the wrong sender, renaming on close, and the versions
 * and stale marks the device keeps. Most tests open the device at an explicit address, which
 * resolves it without any lookup, and exchange real datagrams with a fake device on a loopback
 * address. An answer is matched to a waiting request and its source is checked before its status
 * may complete that request. Results are read from the recorder, the log and the device after the
 * world has been pumped.
 */
#include "RoutingTestWorld.h"

#include "FakeDnsSd.h"
#include "FakeRoutingDevice.h"

#include "dante_api/DrDeviceAddresses.h"

#include <gtest/gtest.h>

namespace
{
    // Takes any IPv4 text, not only a loopback address: one of the open cases passes 0.0.0.0.
    aud_sockaddr_t loopbackAddress (const char* text, uint16_t port)
    {
        aud_sockaddr_t address {};
        aud_sockaddr_from_text (&address, AUD_AF_INET, text, port);
        return address;
    }

    // With the address given, the device is resolved as soon as it is open and no DNS-SD library
    // is needed. A failed open is recorded as a test failure but does not stop the test.
    dr_device_t* openAt (RoutingTestWorld& world, const aud_sockaddr_t& address, const char* name = "stage-left")
    {
        dr_device_open_config_t config {};
        config.name = name;
        config.count = 1;
        config.flags = DR_DEVICE_OPEN_ADDRESSES;
        config.addresses[0] = address;
        dr_device_t* device = nullptr;
        EXPECT_EQ (dr_device_open_with_config (world.devices, &config, &device), AUD_SUCCESS);
        return device;
    }

    std::vector<uint8_t> txtRecord (std::initializer_list<std::string> items)
    {
        std::vector<uint8_t> bytes;

        for (const auto& item : items)
        {
            // Each item is preceded by its length in one byte, as a TXT record requires, so
            // "arcp_vers=" is stored as 10 and then 10 characters.
            bytes.push_back ((uint8_t) item.size());
            bytes.insert (bytes.end(), item.begin(), item.end());
        }

        return bytes;
    }
}

//==============================================================================
TEST (DrDevice, OpenFollowsTheDomainStateAndTheConfiguration)
{
    // The state is compared only when opening succeeds; a resolvedPort of 0 skips the address
    // check, and a null address leaves the configured one zeroed.
    struct Case
    {
        const char* name;
        aud_id_t identity;
        const char* deviceName;
        unsigned int count;
        uint32_t flags;
        const char* address;
        uint16_t port;
        aud_error_t expected;
        uint32_t state;
        uint16_t resolvedPort;
    };

    // Explicit addresses are accepted in an ad hoc domain but refused in a managed one, and a
    // count without the address flag does not replace a missing name. Port 0 turns into the
    // default 4440, while 4100 is kept. Looking up a name fails in the ad hoc domain because this
    // test has no DNS-SD library; in the managed domain the device goes to RESOLVING.
    const Case cases[] = {
        { "domain not yet known", RoutingTestWorld::unknownIdentity(), "stage-left", 0, 0, nullptr, 0, AUD_ERR_INVALIDSTATE, 0, 0 },
        { "managed domain with addresses", RoutingTestWorld::managedIdentity(), "stage-left", 1, DR_DEVICE_OPEN_ADDRESSES,
          "127.0.0.1", 4000, AUD_ERR_INVALIDPARAMETER, 0, 0 },
        { "ad hoc, no name, no addresses", aud_id_adhoc(), "", 0, 0, nullptr, 0, AUD_ERR_INVALIDPARAMETER, 0, 0 },
        { "ad hoc, no name, count without the address flag", aud_id_adhoc(), nullptr, 1, 0, "127.0.0.1", 4000,
          AUD_ERR_INVALIDPARAMETER, 0, 0 },
        { "explicit address on port 0", aud_id_adhoc(), "", 1, DR_DEVICE_OPEN_ADDRESSES, "127.0.0.1", 0,
          AUD_SUCCESS, DR_DEVICE_STATE_RESOLVED, 4440 },
        { "explicit address and port", aud_id_adhoc(), "stage-left", 1, DR_DEVICE_OPEN_ADDRESSES, "127.0.0.1", 4100,
          AUD_SUCCESS, DR_DEVICE_STATE_RESOLVED, 4100 },
        { "no usable address", aud_id_adhoc(), "stage-left", 1, DR_DEVICE_OPEN_ADDRESSES, "0.0.0.0", 4100,
          AUD_ERR_NOTFOUND, 0, 0 },
        { "by name without a DNS-SD library", aud_id_adhoc(), "stage-left", 0, 0, nullptr, 0, AUD_ERR_NOTFOUND, 0, 0 },
        { "by name in a managed domain", RoutingTestWorld::managedIdentity(), "stage-left", 0, 0, nullptr, 0,
          AUD_SUCCESS, DR_DEVICE_STATE_RESOLVING, 0 },
        { "more than two slots", aud_id_adhoc(), "stage-left", 3, DR_DEVICE_OPEN_ADDRESSES, "127.0.0.1", 4100,
          AUD_ERR_INVALIDPARAMETER, 0, 0 },
    };

    for (const auto& c : cases)
    {
        // Each case gets its own world, since the identity is fixed when the world is made and the
        // number of open devices is checked below.
        RoutingTestWorld world (c.identity);
        dr_device_open_config_t config {};
        config.name = c.deviceName;
        config.count = c.count;
        config.flags = c.flags;

        if (c.address != nullptr)
            config.addresses[0] = loopbackAddress (c.address, c.port);

        dr_device_t* device = nullptr;
        EXPECT_EQ (dr_device_open_with_config (world.devices, &config, &device), c.expected) << c.name;
        // After a failed open the state reads as ERROR and no device may be left behind in the
        // count.
        EXPECT_EQ (dr_device_get_state (device), c.expected == AUD_SUCCESS ? c.state : (uint32_t) DR_DEVICE_STATE_ERROR)
            << c.name;
        EXPECT_EQ (world.numOpenDevices(), c.expected == AUD_SUCCESS ? 1u : 0u) << c.name;

        if (c.resolvedPort != 0)
        {
            const auto* resolved = dr_device_addresses_get (dr_device_get_addresses (device), 0);
            ASSERT_NE (resolved, nullptr) << c.name;
            EXPECT_EQ (aud_sockaddr_get_port (resolved), c.resolvedPort) << c.name;
        }
    }
}

TEST (DrDevice, APlainNameFillsInOneSlotAndNoFlags)
{
    FakeDnsSd dnssd;
    RoutingTestWorld world;
    dr_device_open_config_t config {};
    config.name = "stage-left";
    // The flag is set without any interface count, so it has no effect and is removed.
    config.flags = DR_DEVICE_OPEN_INTERFACES;
    dr_device_t* device = nullptr;

    ASSERT_EQ (dr_device_open_with_config (world.devices, &config, &device), AUD_SUCCESS);
    // The configuration is also an output: opening by plain name writes back one slot and no
    // flags.
    EXPECT_EQ (config.count, 1u);
    EXPECT_EQ (config.flags, 0u);
    EXPECT_EQ (dr_device_get_state (device), (uint32_t) DR_DEVICE_STATE_RESOLVING);
    EXPECT_STREQ (dr_device_get_name (device), "stage-left");
    // No TXT record has arrived yet, so this is the version a device starts with.
    EXPECT_EQ (dr_device_get_protocol_version (device), 0x2729);
}

TEST (DrDevice, APingToTheDeviceCompletesWithSuccess)
{
    RoutingTestWorld world;
    FakeRoutingDevice fake;
    auto* device = openAt (world, fake.getAddress());
    RoutingTestRecorder recorder;
    dr_request_t* request = nullptr;

    ASSERT_EQ (dr_device_ping (device, RoutingTestRecorder::complete, &request), AUD_SUCCESS);
    ASSERT_NE (request, nullptr);
    // The world has not been pumped since the ping, so the request must have been sent by the call
    // itself.
    const auto received = fake.receive (1000);
    ASSERT_TRUE (received.has_value());
    // A ping is nothing but the 10-byte header: the protocol version is at offset 0 and the
    // status, 0 in a request, at offset 8.
    EXPECT_EQ (received->bytes.size(), 10u);
    EXPECT_EQ (received->opcode, DR_OPCODE_PING);
    EXPECT_EQ (aud_read_be16 (received->bytes.data()), 0x2729);
    EXPECT_EQ (aud_read_be16 (received->bytes.data() + 8), 0);

    ASSERT_TRUE (fake.answer (*received, 0x0001));
    ASSERT_TRUE (world.pumpUntil ([&] { return ! recorder.completions.empty(); }));
    EXPECT_EQ (recorder.completions[0].result, AUD_SUCCESS);
    EXPECT_EQ (recorder.completions[0].device, device);
    // A successful ping leaves the device in RESOLVED; it does not make it active.
    EXPECT_EQ (dr_device_get_state (device), (uint32_t) DR_DEVICE_STATE_RESOLVED);
}

TEST (DrDevice, AnAnswersStatusDecidesThePingsResult)
{
    struct Case
    {
        const char* name;
        uint16_t status;
        aud_error_t expected;
    };

    // Status 0x0001 is plain success, and 0x8002 also ends as success although its lower digits
    // differ. The others each turn into their own error code.
    const Case cases[] = {
        { "success", 0x0001, AUD_SUCCESS },
        { "data whatever the result", 0x8002, AUD_SUCCESS },
        { "unsupported", 0x0031, AUD_ERR_NOTSUPPORTED },
        { "bad data", 0x0101, AUD_ERR_INVALIDDATA },
        { "version", 0x0011, AUD_ERR_VERSION },
        { "refused by policy", 0x0601, AUD_ERR_POLICY },
    };

    for (const auto& c : cases)
    {
        RoutingTestWorld world;
        FakeRoutingDevice fake;
        auto* device = openAt (world, fake.getAddress());
        RoutingTestRecorder recorder;

        ASSERT_EQ (dr_device_ping (device, RoutingTestRecorder::complete, nullptr), AUD_SUCCESS) << c.name;
        const auto received = fake.receive (1000);
        ASSERT_TRUE (received.has_value()) << c.name;
        ASSERT_TRUE (fake.answer (*received, c.status)) << c.name;
        ASSERT_TRUE (world.pumpUntil ([&] { return ! recorder.completions.empty(); })) << c.name;
        EXPECT_EQ (recorder.completions[0].result, c.expected) << c.name;
    }
}

TEST (DrDevice, AnotherDevicesAnswerIsDroppedAndTheRequestWaitsForItsOwn)
{
    RoutingTestWorld world;
    FakeRoutingDevice amp;
    FakeRoutingDevice desk ("127.0.0.2");
    ASSERT_TRUE (desk.isReady());
    auto* device = openAt (world, amp.getAddress());
    // The second device is open in the same world, so the wrong answer comes from a known device,
    // just not from the one that was asked.
    openAt (world, desk.getAddress(), "desk");
    RoutingTestRecorder recorder;
    dr_device_set_changed_callback (device, RoutingTestRecorder::changed);

    ASSERT_EQ (dr_device_ping (device, RoutingTestRecorder::complete, nullptr), AUD_SUCCESS);
    const auto received = amp.receive (1000);
    ASSERT_TRUE (received.has_value());

    // The desk on 127.0.0.2 answers the amp's pending request first.
    ASSERT_TRUE (desk.sendTo (*received, FakeRoutingDevice::makeAnswer (*received, 0x0601)));
    ASSERT_TRUE (world.pumpUntil ([&] { return world.logged ("Message source port does not match any known addresses!"); }));
    // Pumping on after the log line gives a late completion the chance to appear.
    world.pumpFor();
    EXPECT_TRUE (recorder.completions.empty());
    EXPECT_EQ (dr_device_get_state (device), (uint32_t) DR_DEVICE_STATE_RESOLVED);
    EXPECT_TRUE (recorder.changes.empty());

    // The genuine answer still completes it.
    ASSERT_TRUE (amp.answer (*received, 0x0001));
    ASSERT_TRUE (world.pumpUntil ([&] { return ! recorder.completions.empty(); }));
    EXPECT_EQ (recorder.completions[0].result, AUD_SUCCESS);
    EXPECT_EQ (dr_device_get_state (device), (uint32_t) DR_DEVICE_STATE_RESOLVED);
}

TEST (DrDevice, AnAnswerFromTheRightPortOfAnotherAddressIsDroppedToo)
{
    RoutingTestWorld world;
    FakeRoutingDevice elsewhere ("127.0.0.2");
    ASSERT_TRUE (elsewhere.isReady());
    RoutingTestRecorder recorder;

    // The device is believed to be at 127.0.0.1 on the other fake's port.
    auto* device = openAt (world, loopbackAddress ("127.0.0.1", elsewhere.getPort()));
    dr_request_t* sent = nullptr;
    ASSERT_EQ (dr_device_ping (device, RoutingTestRecorder::complete, &sent), AUD_SUCCESS);

    // Nothing listens there: answer the request as if it had arrived, from 127.0.0.2.
    FakeRoutingDevice::Request request;
    // The fake never received this request, so the fields that an answer needs are copied from the
    // pending one.
    request.sequence = sent->sequence;
    request.opcode = DR_OPCODE_PING;
    request.from.sin_family = AF_INET;
    inet_pton (AF_INET, "127.0.0.1", &request.from.sin_addr);
    sockaddr_in local {};
    socklen_t size = sizeof (local);
    getsockname (world.devices->socket, reinterpret_cast<sockaddr*> (&local), &size);
    request.from.sin_port = local.sin_port;

    ASSERT_TRUE (elsewhere.sendTo (request, FakeRoutingDevice::makeAnswer (request, 0x0001)));
    ASSERT_TRUE (world.pumpUntil ([&] { return world.logged ("Message source address does not match any known addresses!"); }));
    world.pumpFor();

    EXPECT_TRUE (recorder.completions.empty());
    // The request keeps its slot after the drop, so the real answer could still complete it.
    EXPECT_NE (sent->inUse, 0u) << "the request still waits for its answer";
    EXPECT_EQ (dr_device_get_state (device), (uint32_t) DR_DEVICE_STATE_RESOLVED);
}

TEST (DrDevice, AnAnswerThroughTheDomainManagerNeedsADomainRoutedDevice)
{
    RoutingTestWorld world;
    FakeRoutingDevice fake;
    auto* device = openAt (world, fake.getAddress());
    RoutingTestRecorder recorder;
    dr_request_t* request = nullptr;
    ASSERT_EQ (dr_device_ping (device, RoutingTestRecorder::complete, &request), AUD_SUCCESS);

    uint8_t answer[10] {};
    // Builds a complete answer with the sequence of the pending ping and a success status, so only
    // the route it takes can make it fail.
    dgcp_msg_init (answer, 0x2729, request->sequence, DR_OPCODE_PING);
    aud_write_be16 (answer + 8, 0x0001);
    // The message goes straight into the processing for domain messages. The completion is there
    // when the call returns, so no pumping is needed.
    EXPECT_EQ (dr_devices_process_domain_message (world.devices, answer, sizeof (answer)), AUD_SUCCESS);

    ASSERT_EQ (recorder.completions.size(), 1u);
    // Unlike an answer from a foreign address, which is dropped, this one ends the request. The
    // success status is overruled because the device has no domain address.
    EXPECT_EQ (recorder.completions[0].result, AUD_ERR_ADDRNOTAVAIL);
    EXPECT_STREQ (dr_device_get_error_message (device), "Device domain address not set");
    EXPECT_TRUE (world.logged ("Message not requested via DDM!"));
}

TEST (DrDevice, ACloseRenameThatCannotBeSentLeavesTheHandleOpenInError)
{
    FakeDnsSd dnssd;
    RoutingTestWorld world;
    dr_device_t* device = nullptr;
    ASSERT_EQ (dr_device_open (world.devices, "stage-left", &device), AUD_SUCCESS);
    // A device that is still resolving has no address to which the new name could be sent.
    ASSERT_EQ (dr_device_get_state (device), (uint32_t) DR_DEVICE_STATE_RESOLVING);

    EXPECT_EQ (dr_device_close_rename (device, "stage-right"), AUD_ERR_INVALIDSTATE);
    EXPECT_EQ (dr_device_get_state (device), (uint32_t) DR_DEVICE_STATE_ERROR);
    EXPECT_EQ (dr_device_get_error_code (device), AUD_ERR_INVALIDSTATE);
    EXPECT_STREQ (dr_device_get_error_message (device), "CloseRename: Error setting name");
    // After this failure the caller still owns the handle and can read the error from it; only a
    // successful call closes the device.
    EXPECT_EQ (world.numOpenDevices(), 1u);
    EXPECT_EQ (dr_device_close_rename (nullptr, "x"), AUD_ERR_INVALIDPARAMETER);
}

TEST (DrDevice, ACloseRenameSendsTheNameOnceAndCloses)
{
    RoutingTestWorld world;
    FakeRoutingDevice fake;
    auto* device = openAt (world, fake.getAddress());

    EXPECT_EQ (dr_device_close_rename (device, "stage-right"), AUD_SUCCESS);
    // The handle is closed when the call returns, although the world was not pumped and the fake
    // has not answered.
    EXPECT_EQ (world.numOpenDevices(), 0u);
    EXPECT_EQ (world.devices->numInUse, 0u);

    const auto received = fake.receive (1000);
    ASSERT_TRUE (received.has_value());
    EXPECT_EQ (received->opcode, DR_OPCODE_RENAME);
    // The new name follows the 10-byte header as zero-terminated text.
    EXPECT_EQ (std::string (reinterpret_cast<const char*> (received->bytes.data() + 10)), "stage-right");
    // A second read that finds nothing shows that the rename is not repeated, even though it was
    // never answered.
    EXPECT_FALSE (fake.receive (100).has_value());
}

TEST (DrDevice, TheTxtRecordGivesTheProtocolAndRouterVersions)
{
    // The protocol and router values are checked on failure too, because a bad record may still
    // have set one of them.
    struct Case
    {
        const char* name;
        std::vector<uint8_t> txt;
        aud_error_t expected;
        uint16_t protocol;
        uint32_t router;
        const char* line;
    };

    // The protocol version packs 4 bits of major, 4 of minor and 8 of patch: 2.7.41 is 0x2729, and
    // 1.18.300 is cut to 1, 18 & 15 = 2 and 300 & 255 = 44. The router version uses 8, 8 and 16
    // bits, so 4.1.2 is 0x04010002. The protocol is stored before the router field is read, which
    // is why 2.6.0 alone fails and still leaves 0x2600. A value of 64 characters is treated as
    // missing.
    const Case cases[] = {
        { "both versions", txtRecord ({ "arcp_vers=2.7.41", "router_vers=4.1.2" }), AUD_SUCCESS, 0x2729, 0x04010002,
          "has arcp version 2.7.41 (0x2729)" },
        { "minor and patch are cut", txtRecord ({ "arcp_vers=1.18.300", "router_vers=3.0.70000" }), AUD_SUCCESS,
          (uint16_t) (0x1000 | 0x200 | 0x2C), 0x03000000 | (70000 & 0xFFFF), "has apec version 3.0.70000" },
        { "router major 0", txtRecord ({ "arcp_vers=2.7.41", "router_vers=0.1.2" }), AUD_ERR_NOTFOUND, 0x2729, 0,
          "error parsing txt record field 'router_vers'" },
        { "no arcp version", txtRecord ({ "router_vers=4.1.2" }), AUD_ERR_NOTFOUND, 0x2729, 0,
          "txt record has missing or empty field 'arcp_vers'" },
        { "empty arcp version", txtRecord ({ "arcp_vers=" }), AUD_ERR_NOTFOUND, 0x2729, 0,
          "txt record has missing or empty field 'arcp_vers'" },
        { "two numbers", txtRecord ({ "arcp_vers=2.7", "router_vers=4.1.2" }), AUD_ERR_NOTFOUND, 0x2729, 0,
          "error parsing txt record field 'arcp_vers'" },
        { "no router version", txtRecord ({ "arcp_vers=2.6.0" }), AUD_ERR_NOTFOUND, 0x2600, 0,
          "txt record has missing or empty field 'router_vers'" },
        { "a 64-character value", txtRecord ({ "arcp_vers=" + std::string (62, '1') + ".1" }), AUD_ERR_NOTFOUND, 0x2729, 0,
          "txt record has missing or empty field 'arcp_vers'" },
    };

    for (const auto& c : cases)
    {
        RoutingTestWorld world;
        auto* device = openAt (world, loopbackAddress ("127.0.0.1", 4440));

        EXPECT_EQ (dr_device_extract_arcp_info (device, (uint16_t) c.txt.size(), c.txt.data()), c.expected) << c.name;
        EXPECT_EQ (device->protocolVersion, c.protocol) << c.name;
        EXPECT_EQ (dr_device_get_router_version (device), c.router) << c.name;
        // The log shows the numbers as they were read, before they are cut: 3.0.70000 stays whole
        // there.
        EXPECT_TRUE (world.logged (c.line)) << c.name;
    }
}

TEST (DrDevice, StaleMarkingNeedsChannelsOfThatKindAndReportsOnce)
{
    RoutingTestWorld world;
    auto* device = openAt (world, loopbackAddress ("127.0.0.1", 4440));
    RoutingTestRecorder recorder;
    dr_device_set_changed_callback (device, RoutingTestRecorder::changed);

    // The device has no transmit channels yet. The call succeeds but neither marks the component
    // nor reports a change.
    EXPECT_EQ (dr_device_set_component_stale (device, DR_DEVICE_COMPONENT_TXCHANNELS), AUD_SUCCESS);
    EXPECT_FALSE (dr_device_is_component_stale (device, DR_DEVICE_COMPONENT_TXCHANNELS));
    EXPECT_EQ (dr_device_set_component_stale (device, DR_DEVICE_COMPONENT_PROPERTIES), AUD_SUCCESS);
    // Marking a component that is already stale succeeds again without a second report.
    EXPECT_EQ (dr_device_set_component_stale (device, DR_DEVICE_COMPONENT_PROPERTIES), AUD_SUCCESS);
    EXPECT_TRUE (dr_device_is_component_stale (device, DR_DEVICE_COMPONENT_PROPERTIES));
    EXPECT_EQ (dr_device_set_component_stale (device, 6), AUD_ERR_INVALIDPARAMETER);

    // Setting the receive channel count by hand is enough for the receive flows to be marked; no
    // capabilities query is needed.
    device->numRxChannels = 2;
    EXPECT_EQ (dr_device_set_component_stale (device, DR_DEVICE_COMPONENT_RXFLOWS), AUD_SUCCESS);
    EXPECT_TRUE (dr_device_is_component_stale (device, DR_DEVICE_COMPONENT_RXFLOWS));
    // Of the five calls only two report: the first one for the properties and the one for the
    // receive flows.
    EXPECT_EQ (recorder.changes, (std::vector<uint32_t> { DR_DEVICE_CHANGE_STALE, DR_DEVICE_CHANGE_STALE }));
}

TEST (DrDevice, TheFlowOwnerRecordReachesTheDevice)
{
    RoutingTestWorld world;
    auto* device = openAt (world, loopbackAddress ("127.0.0.1", 4440));
    // The flow code reaches its device through this record: a context pointer and functions that
    // take it as their first argument.
    auto* owner = dr_device_get_flow_owner (device);
    ASSERT_NE (owner, nullptr);
    EXPECT_EQ (owner->context, device);

    // Calling through the record must put the device into ERROR and keep both the code and the
    // text.
    owner->setError (owner->context, DR_ERR_CAPABILITIES_CHANGED, "AddTxFlow: NumSlots > MaxSlots");
    EXPECT_EQ (dr_device_get_state (device), (uint32_t) DR_DEVICE_STATE_ERROR);
    EXPECT_EQ (dr_device_get_error_code (device), DR_ERR_CAPABILITIES_CHANGED);
    EXPECT_STREQ (dr_device_get_error_message (device), "AddTxFlow: NumSlots > MaxSlots");
}
