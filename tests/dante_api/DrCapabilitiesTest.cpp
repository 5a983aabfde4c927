/*
 * Drives device handles with the test playing the remote end through FakeRoutingDevice: the handle
 * sends a request, the test reads it, answers with hand-built bytes and pumps the world until the
 * recorder holds a completion. ChainFixture walks the opening sequence of capabilities, property
 * availability and names; ActiveDevice starts from a device that has finished it. The body
 * builders leave out the ten-byte message header, yet offsets stored inside a message count it.
 * Renames and property requests follow the same pattern of send, answer and complete.
 */
#include "RoutingTestWorld.h"

#include "FakeRoutingDevice.h"

#include "dante_api/DrCapabilities.h"
#include "dante_api/DrProperties.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    // Opens by explicit address, so requests can go to the fake without the name being resolved
    // first. The check is non-fatal because a function that returns a value cannot use ASSERT, so
    // a failed open can hand a null device to the caller.
    dr_device_t* openAt (RoutingTestWorld& world, const FakeRoutingDevice& fake)
    {
        dr_device_open_config_t config {};
        config.name = "stage-left";
        config.count = 1;
        config.flags = DR_DEVICE_OPEN_ADDRESSES;
        config.addresses[0] = fake.getAddress();
        dr_device_t* device = nullptr;
        EXPECT_EQ (dr_device_open_with_config (world.devices, &config, &device), AUD_SUCCESS);
        return device;
    }

    // Offsets count from the start of the message while the body starts after its ten-byte header,
    // so offset 12 writes body bytes 2 and 3. The offset must be at least 10, or the subtraction
    // wraps. Growing the body fills skipped fields with zeros.
    void put16 (std::vector<uint8_t>& body, size_t messageOffset, uint16_t value)
    {
        const auto at = messageOffset - 10;

        if (body.size() < at + 2)
            body.resize (at + 2);

        aud_write_be16 (body.data() + at, value);
    }

    // The defaults describe a device that completes the chain. Tests change single fields before
    // calling body(), so a different outcome comes from that field.
    struct Capabilities
    {
        uint16_t capabilities = 0;
        uint16_t txChannels = 32, rxChannels = 16;
        uint16_t txFlowSlots = 8, rxFlowSlots = 4;
        uint16_t txFlows = 32, rxFlows = 16, txLabels = 64, interfaces = 1;
        uint32_t extended = 1u << 17;

        std::vector<uint8_t> body() const
        {
            // Offsets 16 and 28 are not written and stay zero because put16 resizes past them. The
            // extended value is split high half first: 1 << 17 puts 2 at offset 32 and 0 at offset
            // 34. The body ends up 26 bytes long.
            std::vector<uint8_t> bytes;
            put16 (bytes, 10, capabilities);
            put16 (bytes, 12, txChannels);
            put16 (bytes, 14, rxChannels);
            put16 (bytes, 18, txFlowSlots);
            put16 (bytes, 20, rxFlowSlots);
            put16 (bytes, 22, txFlows);
            put16 (bytes, 24, rxFlows);
            put16 (bytes, 26, txLabels);
            put16 (bytes, 30, interfaces);
            put16 (bytes, 32, (uint16_t) (extended >> 16));
            put16 (bytes, 34, (uint16_t) extended);
            return bytes;
        }
    };

    /** A property availability answer: {id, flags} entries. */
    std::vector<uint8_t> availabilityBody (std::initializer_list<std::pair<uint16_t, uint16_t>> entries)
    {
        // The entry count is written twice, then four big-endian bytes per entry. The count is a
        // single byte, so a list can hold at most 255 entries.
        std::vector<uint8_t> bytes { (uint8_t) entries.size(), (uint8_t) entries.size() };

        for (const auto& [id, flags] : entries)
        {
            bytes.push_back ((uint8_t) (id >> 8));
            bytes.push_back ((uint8_t) id);
            bytes.push_back ((uint8_t) (flags >> 8));
            bytes.push_back ((uint8_t) flags);
        }

        return bytes;
    }

    /** An extended names answer: names record at 20, version record after it, then the texts. */
    std::vector<uint8_t> extendedNamesBody (const char* deviceName, const char* defaultName, const char* networkName,
                                            uint16_t protocolVersion = 0x2729)
    {
        // These 36 bytes cover message offsets 10 to 45: ten bytes that include the two record
        // offsets, the names record at 20 and the 16-byte version record at 30. The texts
        // therefore start at offset 46.
        std::vector<uint8_t> bytes (10 + 10 + 16);
        put16 (bytes, 12, 20);
        put16 (bytes, 14, 30);

        const auto addText = [&] (size_t recordField, const char* text)
        {
            if (text == nullptr)
                return;

            // The offset must be stored before the text is appended, because it is the current end
            // of the message. With "amp.rack" at 46, nine bytes with its terminator, the next text
            // lands at 55. A null text leaves its offset field zero.
            put16 (bytes, recordField, (uint16_t) (bytes.size() + 10));
            bytes.insert (bytes.end(), text, text + std::strlen (text) + 1);
        };

        addText (22, deviceName);
        addText (24, defaultName);
        addText (26, networkName);
        // Message offsets 34, 35 and 36 hold 4, 2 and 1, which the extended names test reads back
        // as (4 << 24) | (2 << 16) | 1.
        bytes[30 - 10 + 4] = 4;
        bytes[30 - 10 + 5] = 2;
        bytes[30 - 10 + 6] = 1;
        put16 (bytes, 38, protocolVersion);
        return bytes;
    }

    /** Runs a device through open and the capabilities request, with the test answering. */
    struct ChainFixture
    {
        RoutingTestWorld world;
        FakeRoutingDevice fake;
        RoutingTestRecorder recorder;
        dr_device_t* device = nullptr;
        dr_request_t* request = nullptr;
        // Grows with each request that next() receives and is not cleared by start(), so a second
        // run appends to the first.
        std::vector<uint16_t> opcodes;

        ChainFixture()
        {
            device = openAt (world, fake);
            dr_device_set_changed_callback (device, RoutingTestRecorder::changed);
        }

        // Waits for the next request and logs its opcode, which is how the tests check the order
        // of the chain. An empty result means pumpUntil gave up before a request came.
        std::optional<FakeRoutingDevice::Request> next()
        {
            // The device sends from the loop: keep it turning while waiting.
            std::optional<FakeRoutingDevice::Request> received;
            world.pumpUntil ([&]
                             {
                                 received = fake.receive (0);
                                 return received.has_value();
                             });

            if (received.has_value())
                opcodes.push_back (received->opcode);

            return received;
        }

        // Old completions are cleared first, otherwise waitForCompletion would return at once on
        // the result of an earlier run.
        bool start()
        {
            recorder.completions.clear();
            recorder.changes.clear();
            return dr_device_query_capabilities (device, RoutingTestRecorder::complete, &request) == AUD_SUCCESS;
        }

        bool answerNext (uint16_t status, const std::vector<uint8_t>& body)
        {
            const auto received = next();
            return received.has_value() && fake.answer (*received, status, body);
        }

        bool waitForCompletion()
        {
            return world.pumpUntil ([&] { return ! recorder.completions.empty(); });
        }

        /** The whole chain with a plain names answer. */
        bool runChain (const Capabilities& capabilities, const char* name = "stage-left")
        {
            if (! start() || ! answerNext (0x0001, capabilities.body()))
                return false;

            // Flag bit 0 makes a property readable and bit 1 writable: 0x8205 with 3 is both,
            // 0x0210 with 1 is read-only. The id 0x9999 must change neither mask, which the first
            // chain test checks.
            if (! answerNext (0x0001, availabilityBody ({ { 0x8205, 3 }, { 0x0210, 1 }, { 0x9999, 3 } })))
                return false;

            const auto names = next();

            if (! names.has_value())
                return false;

            // The capability bits decide which names request arrives, so the answer follows the
            // opcode received. The extended form carries three names and a version; the plain form
            // is just the terminated device name.
            if (names->opcode == DR_OPCODE_NAMES_EXTENDED)
                fake.answer (*names, 0x0001, extendedNamesBody (name, "factory", "stage-left-net"));
            else
                fake.answer (*names, 0x0001, std::vector<uint8_t> (name, name + std::strlen (name) + 1));

            return waitForCompletion();
        }
    };
}

//==============================================================================
TEST (DrCapabilities, TheChainQueriesCapabilitiesAvailabilityAndNamesThenTheDeviceIsActive)
{
    ChainFixture f;
    ASSERT_TRUE (f.runChain (Capabilities {}));

    EXPECT_EQ (f.opcodes, (std::vector<uint16_t> { 0x1000, 0x1102, 0x1002 }));
    ASSERT_EQ (f.recorder.completions.size(), 1u);
    EXPECT_EQ (f.recorder.completions[0].result, AUD_SUCCESS);
    EXPECT_EQ (f.recorder.completions[0].request, f.request);
    EXPECT_EQ (dr_device_get_state (f.device), (uint32_t) DR_DEVICE_STATE_ACTIVE);
    EXPECT_STREQ (f.device->deviceName, "stage-left");

    uint16_t count = 0;
    dr_txchannel_t* tx = nullptr;
    dr_rxchannel_t* rx = nullptr;
    ASSERT_EQ (dr_device_get_txchannels (f.device, &count, &tx), AUD_SUCCESS);
    ASSERT_EQ (count, 32);
    // Ids count from 1, so an id is one more than its index. The entries exist once the chain is
    // done but start out stale.
    EXPECT_EQ (tx[0].id, 1);
    EXPECT_EQ (tx[31].id, 32);
    EXPECT_TRUE (tx[31].stale);
    EXPECT_EQ (tx[5].device, f.device);
    ASSERT_EQ (dr_device_get_rxchannels (f.device, &count, &rx), AUD_SUCCESS);
    ASSERT_EQ (count, 16);
    EXPECT_EQ (rx[15].id, 16);
    EXPECT_TRUE (rx[15].stale);

    ASSERT_NE (f.device->txLabels, nullptr);
    EXPECT_EQ (f.device->txLabels[63].id, 64);
    EXPECT_NE (f.device->txFlows, nullptr);
    EXPECT_NE (f.device->rxFlows, nullptr);
    EXPECT_NE (f.device->rxTemplates, nullptr);

    EXPECT_EQ (f.device->readableProperties, (1u << DR_PROPERTY_LATENCY) | (1u << DR_PROPERTY_FPP));
    EXPECT_EQ (f.device->writableProperties, 1u << DR_PROPERTY_LATENCY);

    for (uint32_t component = 0; component < DR_DEVICE_NUM_COMPONENTS; ++component)
        EXPECT_TRUE (dr_device_is_component_stale (f.device, component)) << component;

    // Names learnt in the chain reach the caller through the completion only.
    for (const auto changes : f.recorder.changes)
        EXPECT_EQ (changes & DR_DEVICE_CHANGE_NAMES, 0u);
}

TEST (DrCapabilities, CapabilityBitEightAsksForTheExtendedNames)
{
    ChainFixture f;
    Capabilities capabilities;
    // 0x0100 is bit 8 alone; it turns the third request of the chain from 0x1002 into 0x1003.
    capabilities.capabilities = 0x0100;
    ASSERT_TRUE (f.runChain (capabilities, "amp.rack"));

    EXPECT_EQ (f.opcodes, (std::vector<uint16_t> { 0x1000, 0x1102, 0x1003 }));
    EXPECT_EQ (f.recorder.completions[0].result, AUD_SUCCESS);
    // A name with a full stop is never a device name.
    EXPECT_STREQ (f.device->deviceName, "");
    EXPECT_STREQ (f.device->defaultName, "factory");
    EXPECT_STREQ (f.device->networkName, "stage-left-net");
    EXPECT_NE (f.device->deviceFlags & DR_DEVICE_FLAG_NETWORK_NAME, 0u);
    EXPECT_EQ (dr_device_get_router_version (f.device), (4u << 24) | (2u << 16) | 1u);
}

TEST (DrCapabilities, AnEmptyRefusedAnswerGivesNoChannels)
{
    ChainFixture f;
    ASSERT_TRUE (f.start());
    // Status 0x0601 with an empty body counts as success: the device goes active without channels
    // and the chain stops after this first request.
    ASSERT_TRUE (f.answerNext (0x0601, {}));
    ASSERT_TRUE (f.waitForCompletion());

    EXPECT_EQ (f.recorder.completions[0].result, AUD_SUCCESS);
    EXPECT_EQ (dr_device_get_state (f.device), (uint32_t) DR_DEVICE_STATE_ACTIVE);
    EXPECT_EQ (f.device->deviceFlags, DR_DEVICE_FLAG_1);
    EXPECT_EQ (f.device->numTxChannels, 0);
    EXPECT_EQ (f.device->numRxChannels, 0);
    EXPECT_EQ (f.device->txChannels, nullptr);
    EXPECT_EQ (f.device->txFlows, nullptr);
    // Gives the loop time to send, so that the empty receive shows no follow-up request was made.
    f.world.pumpFor();
    EXPECT_FALSE (f.fake.receive (50).has_value());
}

TEST (DrCapabilities, ARequeryWhoseCountsChangedPutsTheDeviceIntoError)
{
    ChainFixture f;
    Capabilities capabilities;
    ASSERT_TRUE (f.runChain (capabilities));

    // One more than the 16 channels already known. The chain ends at this first answer, and
    // numRxChannels keeps the old count instead of taking the new one.
    capabilities.rxChannels = 17;
    ASSERT_TRUE (f.start());
    ASSERT_TRUE (f.answerNext (0x0001, capabilities.body()));
    ASSERT_TRUE (f.waitForCompletion());

    EXPECT_EQ (f.recorder.completions[0].result, DR_ERR_CAPABILITIES_CHANGED);
    EXPECT_EQ (dr_device_get_state (f.device), (uint32_t) DR_DEVICE_STATE_ERROR);
    EXPECT_EQ (dr_device_get_error_code (f.device), DR_ERR_CAPABILITIES_CHANGED);
    EXPECT_STREQ (dr_device_get_error_message (f.device), "Querying capabilities");
    EXPECT_EQ (f.device->numRxChannels, 16);
}

TEST (DrCapabilities, ARequeryWithTheSameCountsStaysActive)
{
    ChainFixture f;
    ASSERT_TRUE (f.runChain (Capabilities {}));
    // The second run goes through all three requests again and picks up the new name. Because the
    // completion reports it, the change callback must not announce names here either.
    ASSERT_TRUE (f.runChain (Capabilities {}, "stage-right"));

    EXPECT_EQ (f.recorder.completions[0].result, AUD_SUCCESS);
    EXPECT_EQ (dr_device_get_state (f.device), (uint32_t) DR_DEVICE_STATE_ACTIVE);
    EXPECT_STREQ (f.device->deviceName, "stage-right");

    for (const auto changes : f.recorder.changes)
        EXPECT_EQ (changes & DR_DEVICE_CHANGE_NAMES, 0u);
}

TEST (DrCapabilities, CountsBeyondTheBoundsAllocateNothing)
{
    struct Case
    {
        const char* name;
        Capabilities capabilities;
    };

    // Each case puts one count out of bounds and leaves the rest at their defaults, so a failure
    // points to that count. The result is the same code as for changed counts, although these
    // devices have no earlier counts to compare with.
    Case cases[4];
    cases[0].name = "transmit channels";
    cases[0].capabilities.txChannels = 4097;
    cases[1].name = "labels";
    cases[1].capabilities.txLabels = 65535;
    cases[2].name = "receive flows";
    cases[2].capabilities.rxFlows = 1025;
    cases[3].name = "flow slots";
    cases[3].capabilities.rxFlowSlots = 513;

    for (const auto& c : cases)
    {
        // A new fixture for each case, because the failed answer ends the chain and the next case
        // needs a device without earlier results.
        ChainFixture f;
        ASSERT_TRUE (f.start()) << c.name;
        ASSERT_TRUE (f.answerNext (0x0001, c.capabilities.body())) << c.name;
        ASSERT_TRUE (f.waitForCompletion()) << c.name;

        EXPECT_EQ (f.recorder.completions[0].result, DR_ERR_CAPABILITIES_CHANGED) << c.name;
        EXPECT_STREQ (dr_device_get_error_message (f.device), "Querying capabilities") << c.name;
        EXPECT_EQ (f.device->txChannels, nullptr) << c.name;
        EXPECT_EQ (f.device->txLabels, nullptr) << c.name;
        EXPECT_EQ (f.device->rxFlows, nullptr) << c.name;
    }
}

TEST (DrCapabilities, AFailedAvailabilityAnswerEndsTheChain)
{
    ChainFixture f;
    ASSERT_TRUE (f.start());
    ASSERT_TRUE (f.answerNext (0x0001, Capabilities {}.body()));
    // Status 0x8101 without data fails the chain, unlike the 0x0601 accepted for capabilities. No
    // names request is answered here, so the completion has to come from this failure itself.
    ASSERT_TRUE (f.answerNext (0x8101, {}));
    ASSERT_TRUE (f.waitForCompletion());

    EXPECT_EQ (f.recorder.completions[0].result, AUD_ERR_INVALIDDATA);
    EXPECT_EQ (dr_device_get_state (f.device), (uint32_t) DR_DEVICE_STATE_ERROR);
    EXPECT_STREQ (dr_device_get_error_message (f.device), "QueryCapabilities: Error handling PROP_AVAIL");
}

TEST (DrCapabilities, QueryingBeforeResolutionIsRefused)
{
    // The device is opened by name alone and nothing pumps the world, so it is still unresolved
    // when the query is made. Both the query and the channel getter must then report an invalid
    // state.
    RoutingTestWorld world (RoutingTestWorld::managedIdentity());
    dr_device_t* device = nullptr;
    ASSERT_EQ (dr_device_open (world.devices, "stage-left", &device), AUD_SUCCESS);
    dr_request_t* request = nullptr;
    EXPECT_EQ (dr_device_query_capabilities (device, RoutingTestRecorder::complete, &request), AUD_ERR_INVALIDSTATE);
    EXPECT_EQ (request, nullptr);

    uint16_t count = 0;
    dr_txchannel_t* channels = nullptr;
    EXPECT_EQ (dr_device_get_txchannels (device, &count, &channels), AUD_ERR_INVALIDSTATE);
}

//==============================================================================
TEST (DrCapabilities, ARenameTooLongIsRefusedBeforeSending)
{
    RoutingTestWorld world;
    FakeRoutingDevice fake;
    auto* device = openAt (world, fake);
    dr_request_t* request = nullptr;

    // The name has 32 characters before its terminator. The refusal has to be local: no request is
    // handed out and the fake receives nothing.
    EXPECT_EQ (dr_device_set_name (device, RoutingTestRecorder::complete, &request, std::string (32, 'a').c_str()),
               AUD_ERR_INVALIDDATA);
    EXPECT_EQ (request, nullptr);
    EXPECT_FALSE (fake.receive (100).has_value());
}

TEST (DrCapabilities, AnEmptyNameSendsAHeaderOnlyRename)
{
    RoutingTestWorld world;
    FakeRoutingDevice fake;
    auto* device = openAt (world, fake);
    dr_request_t* request = nullptr;

    ASSERT_EQ (dr_device_set_name (device, RoutingTestRecorder::complete, &request, ""), AUD_SUCCESS);
    const auto received = fake.receive (1000);
    ASSERT_TRUE (received.has_value());
    EXPECT_EQ (received->opcode, DR_OPCODE_RENAME);
    // Ten bytes is the header alone. An empty name is sent without even a terminator, while the
    // non-empty name in the next test carries one.
    EXPECT_EQ (received->bytes.size(), 10u);
}

TEST (DrCapabilities, ARenameAnswerEndsTheHandle)
{
    struct Case
    {
        const char* name;
        uint16_t status;
        aud_error_t expected;
        const char* message;
    };

    // A successful rename also leaves the device in the error state, with AUD_ERR_DONE as its
    // code. Callers have to tell success from failure by the code, not by the state.
    const Case cases[] = {
        { "success", 0x0001, AUD_ERR_DONE, "Device re-name done" },
        { "refused with data", 0x8101, AUD_ERR_INVALIDDATA, "DeviceRename: Error renaming" },
    };

    for (const auto& c : cases)
    {
        RoutingTestWorld world;
        FakeRoutingDevice fake;
        auto* device = openAt (world, fake);
        RoutingTestRecorder recorder;
        dr_request_t* request = nullptr;

        ASSERT_EQ (dr_device_set_name (device, RoutingTestRecorder::complete, &request, "stage-right"), AUD_SUCCESS)
            << c.name;
        const auto received = fake.receive (1000);
        ASSERT_TRUE (received.has_value()) << c.name;
        // The payload after the ten-byte header is the name with its terminator: 11 characters and
        // one null make 12.
        EXPECT_EQ (std::string (received->bytes.begin() + 10, received->bytes.end()),
                   std::string ("stage-right", 12)) << c.name;
        ASSERT_TRUE (fake.answer (*received, c.status)) << c.name;
        ASSERT_TRUE (world.pumpUntil ([&] { return ! recorder.completions.empty(); })) << c.name;

        EXPECT_EQ (recorder.completions[0].result, c.expected) << c.name;
        EXPECT_EQ (dr_device_get_state (device), (uint32_t) DR_DEVICE_STATE_ERROR) << c.name;
        EXPECT_EQ (dr_device_get_error_code (device), c.expected) << c.name;
        EXPECT_STREQ (dr_device_get_error_message (device), c.message) << c.name;
    }
}

//==============================================================================
namespace
{
    /** A property list answer: {id, value} entries, 32-bit values (ids with the top bit) in the heap. */
    std::vector<uint8_t> propertyBody (std::initializer_list<std::pair<uint16_t, uint32_t>> entries)
    {
        // The count goes in twice, then four bytes per entry, then the heap of 32-bit values.
        // Three entries take 14 bytes, so the first heap value sits at message offset 24 and the
        // next at 28.
        std::vector<uint8_t> bytes { (uint8_t) entries.size(), (uint8_t) entries.size() };
        bytes.resize (2 + entries.size() * 4);
        size_t index = 0;

        for (const auto& [id, value] : entries)
        {
            auto* entry = bytes.data() + 2 + index++ * 4;
            aud_write_be16 (entry, id);

            if ((id & 0x8000) == 0 || id == 1 || id == 2)
            {
                aud_write_be16 (entry + 2, (uint16_t) value);
                continue;
            }

            // Heap offsets include the ten-byte header, so alignment to four is measured on the
            // message and not on the body.
            while ((bytes.size() + 10) % 4 != 0)
                bytes.push_back (0);

            const auto offset = (uint16_t) (bytes.size() + 10);
            bytes.resize (bytes.size() + 4);
            aud_write_be32 (bytes.data() + bytes.size() - 4, value);
            // The entry is addressed afresh because the resize may have moved the vector's storage
            // and left the entry pointer dangling. index has already advanced, hence the minus
            // one.
            aud_write_be16 (bytes.data() + 2 + (index - 1) * 4 + 2, offset);
        }

        return bytes;
    }

    /** The {id, value} entries of a property request, 32-bit values read from its heap. */
    std::vector<std::pair<uint16_t, uint32_t>> propertyEntries (const FakeRoutingDevice::Request& request)
    {
        std::vector<std::pair<uint16_t, uint32_t>> entries;
        const auto& bytes = request.bytes;

        // The count is message byte 11 and the entries start at byte 12. A heap offset without
        // room for four bytes behind it is returned as it stands, so a malformed request shows up
        // as a mismatch in the comparison.
        for (size_t i = 0; bytes.size() >= 12 && i < bytes[11]; ++i)
        {
            const auto id = aud_read_be16 (bytes.data() + 12 + i * 4);
            const auto value = aud_read_be16 (bytes.data() + 14 + i * 4);
            entries.emplace_back (id, (id & 0x8000) != 0 && value + 4u <= bytes.size() ? aud_read_be32 (bytes.data() + value)
                                                                                      : value);
        }

        return entries;
    }

    // Starts from a device that has completed the chain, with the recorder emptied so that the
    // next completion belongs to the test. The chain leaves the components stale, so a test that
    // needs clean ones has to clear the flag itself.
    struct ActiveDevice : ChainFixture
    {
        ActiveDevice()
        {
            EXPECT_TRUE (runChain (Capabilities {}));
            recorder.completions.clear();
            recorder.changes.clear();
        }
    };
}

TEST (DrProperties, UnicastPerformanceNeedsAVersionAndSomethingToSet)
{
    ActiveDevice f;
    dr_request_t* request = nullptr;

    // The chain made the latency property writable, so the version alone causes this refusal.
    f.device->protocolVersion = 0x2600;
    EXPECT_EQ (dr_device_set_unicast_performance_us (f.device, RoutingTestRecorder::complete, &request, 1000, 16),
               AUD_ERR_VERSION);

    f.device->protocolVersion = 0x2729;
    // The version now passes, but with no writable property and major version 3 there is nothing
    // to set. Neither refusal may send a message.
    f.device->writableProperties = 0;
    f.device->routerMajor = 3;
    EXPECT_EQ (dr_device_set_unicast_performance_us (f.device, RoutingTestRecorder::complete, &request, 1000, 16),
               AUD_ERR_NOTSUPPORTED);
    EXPECT_EQ (request, nullptr);
    EXPECT_FALSE (f.fake.receive (50).has_value());
}

TEST (DrProperties, UnicastPerformanceSendsTheWritablePropertiesInOrder)
{
    ActiveDevice f;
    f.device->writableProperties = (1u << DR_PROPERTY_LATENCY) | (1u << DR_PROPERTY_FPP_2) | (1u << DR_PROPERTY_RX_LATENCY)
                                 | (1u << DR_PROPERTY_RX_FPP);
    f.device->routerMajor = 2;
    dr_request_t* request = nullptr;

    ASSERT_EQ (dr_device_set_unicast_performance_us (f.device, RoutingTestRecorder::complete, &request, 1000, 16),
               AUD_SUCCESS);
    ASSERT_NE (request, nullptr);
    const auto sent = f.next();
    ASSERT_TRUE (sent.has_value());
    EXPECT_EQ (sent->opcode, DR_OPCODE_PROPERTY_SET);
    // 1000 microseconds go out as 1000000 in the latency entries, while 0x8304 carries 1000
    // unscaled. The four writable bits match the first four entries; the fifth is sent without a
    // bit set by this test.
    EXPECT_EQ (propertyEntries (*sent), (std::vector<std::pair<uint16_t, uint32_t>> {
                                            { 0x8205, 1000000 }, { 0x0211, 16 }, { 0x8301, 1000000 }, { 0x0310, 16 },
                                            { 0x8304, 1000 } }));

    // The device echoes nothing: the sent values apply, and each group is applied by its own message.
    ASSERT_TRUE (f.fake.answer (*sent, 0x0001, propertyBody ({})));
    ASSERT_TRUE (f.waitForCompletion());
    EXPECT_EQ (f.recorder.completions[0].result, AUD_SUCCESS);
    EXPECT_EQ (dr_device_get_latency_us (f.device), 1000u);
    EXPECT_EQ (f.device->properties[DR_PROPERTY_RX_FPP], 16u);

    // The completion above needs only the answer to the set request. The two apply messages follow
    // it, transmit before receive, and are left unanswered here.
    const auto first = f.next();
    const auto second = f.next();
    ASSERT_TRUE (first.has_value() && second.has_value());
    EXPECT_EQ (first->opcode, DR_OPCODE_TX_PERFORMANCE_APPLY);
    EXPECT_EQ (second->opcode, DR_OPCODE_RX_PERFORMANCE_APPLY);
}

TEST (DrProperties, ASetAnswerOfZeroOrAnErrorEntryMarksThePropertiesStale)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> answer;
        aud_error_t expected;
    };

    // A returned value of 0 still completes with success. An entry with id 2 carries the failed
    // property, here 0x0211, as its value and turns the result into an error. Either way the
    // properties must become stale.
    const Case cases[] = {
        { "value zero", propertyBody ({ { 0x0211, 0 } }), AUD_SUCCESS },
        { "error entry", propertyBody ({ { 2, 0x0211 } }), AUD_ERR_INVALIDDATA },
    };

    for (const auto& c : cases)
    {
        ActiveDevice f;
        f.device->writableProperties = 1u << DR_PROPERTY_FPP_2;
        f.device->routerMajor = 3;
        // Cleared by hand because the chain leaves it stale; otherwise the final check would pass
        // whatever the answer did.
        f.device->stale[DR_DEVICE_COMPONENT_PROPERTIES] = 0;
        f.device->properties[DR_PROPERTY_FPP_2] = 32;

        ASSERT_EQ (dr_device_set_unicast_performance_us (f.device, RoutingTestRecorder::complete, nullptr, 1000, 16),
                   AUD_SUCCESS) << c.name;
        const auto sent = f.next();
        ASSERT_TRUE (sent.has_value()) << c.name;
        ASSERT_TRUE (f.fake.answer (*sent, 0x0001, c.answer)) << c.name;
        ASSERT_TRUE (f.waitForCompletion()) << c.name;

        EXPECT_EQ (f.recorder.completions[0].result, c.expected) << c.name;
        EXPECT_TRUE (dr_device_is_component_stale (f.device, DR_DEVICE_COMPONENT_PROPERTIES)) << c.name;
    }
}

TEST (DrProperties, QueryingCleanPropertiesSendsNothing)
{
    ActiveDevice f;
    f.device->stale[DR_DEVICE_COMPONENT_PROPERTIES] = 0;
    // A non-null dummy, so that the null check proves the call cleared it. Success with a null
    // request tells the caller that nothing was sent.
    dr_request_t* request = reinterpret_cast<dr_request_t*> (&f);

    EXPECT_EQ (dr_device_query_properties (f.device, RoutingTestRecorder::complete, &request), AUD_SUCCESS);
    EXPECT_EQ (request, nullptr);
    EXPECT_FALSE (f.fake.receive (50).has_value());
}

TEST (DrProperties, ThePropertyQueryStoresTheValuesThenAsksForTheExtraValues)
{
    ActiveDevice f;
    dr_request_t* request = nullptr;

    // The properties are still stale from the chain, so this query does send, in contrast to the
    // test above.
    ASSERT_EQ (dr_device_query_properties (f.device, RoutingTestRecorder::complete, &request), AUD_SUCCESS);
    ASSERT_NE (request, nullptr);
    const auto query = f.next();
    ASSERT_TRUE (query.has_value());
    EXPECT_EQ (query->opcode, DR_OPCODE_PROPERTY_QUERY);
    ASSERT_GE (query->bytes.size(), 14u);
    // Byte 11 is the number of entries asked for, and the first id follows at byte 12, the same
    // layout that propertyEntries reads.
    EXPECT_EQ (query->bytes[11], 15);
    EXPECT_EQ (aud_read_be16 (query->bytes.data() + 12), 0x0201);

    ASSERT_TRUE (f.fake.answer (*query, 0x0001, propertyBody ({ { 0x8205, 2000000 }, { 0x0210, 32 }, { 0x8306, 250000 } })));
    const auto extra = f.next();
    ASSERT_TRUE (extra.has_value());
    EXPECT_EQ (extra->opcode, DR_OPCODE_PROPERTY_EXTRA);
    // The first answer must not complete the request, because the extra values are still
    // outstanding. The caller gets one completion for both messages.
    EXPECT_TRUE (f.recorder.completions.empty());

    // Four bytes precede the values, so 0x1234 sits at message offset 14 and 0x5678 at 16.
    ASSERT_TRUE (f.fake.answer (*extra, 0x0001, { 0, 0, 0, 0, 0x12, 0x34, 0x56, 0x78 }));
    ASSERT_TRUE (f.waitForCompletion());
    EXPECT_EQ (f.recorder.completions[0].result, AUD_SUCCESS);
    // The getters return a thousandth of the values sent: 2000000 gives 2000 and 250000 gives 250.
    // The packet count of 32 is returned unscaled.
    EXPECT_EQ (dr_device_get_latency_us (f.device), 2000u);
    EXPECT_EQ (dr_device_get_latency_min_us (f.device), 250u);
    EXPECT_EQ (dr_device_get_fpp (f.device), 32);
    EXPECT_EQ (f.device->extraValues[0], 0x1234);
    EXPECT_EQ (f.device->extraValues[1], 0x5678);
    EXPECT_FALSE (dr_device_is_component_stale (f.device, DR_DEVICE_COMPONENT_PROPERTIES));
}
