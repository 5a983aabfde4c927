/*
 * Tests how a domain packet is decoded and how a dispatcher routes it. Incoming bytes become a
 * record that names a watcher; the dispatcher asks its lookup function for that watcher, which
 * searches the provider, and the watcher's callback puts the record into the fixture's lists.
 * Outgoing messages go the other way and end up as byte copies in the list of sent packets. The C
 * callbacks find their way back to the test through a context pointer to the fixture, so provider,
 * dispatcher and watcher must not outlive it.
 */
#include "dante_api/AudErrors.h"
#include "dante_api/DapiDomainDispatcher.h"

#include "FakeDomainManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
    constexpr dmsg_address_t sender { 0x12345678, 0x55 };

    /** A dispatcher routing to the watchers of a provider, sending into a list of packets. */
    class DapiDomainDispatcher : public testing::Test
    {
    protected:
        void SetUp() override
        {
            // The provider reaches its dispatcher through dispatcherOf, which reads the member at
            // the time of the call. That lets the provider be created first; until the dispatcher
            // exists the answer is null.
            const dapi_domain_provider_callbacks_t callbacks { nullptr, nullptr, nullptr, &dispatcherOf, nullptr };
            ASSERT_EQ (dapi_domain_provider_new (&callbacks, this, 1, &provider), AUD_SUCCESS);
            ASSERT_EQ (dapi_domain_dispatcher_new (&dispatcher), AUD_SUCCESS);
            // The 1500 bytes given here are the limit to which receive holds a payload. The
            // dispatcher works with the vector's raw pointer, so the vector must not be resized
            // while the dispatcher uses it.
            dapi_domain_dispatcher_set_buffer (dispatcher, buffer.data(), buffer.size());
            dapi_domain_dispatcher_set_mode (dispatcher, DAPI_DOMAIN_DISPATCH_WATCHERS);
            dapi_domain_dispatcher_set_lookup (dispatcher, &findWatcher, this);
            dapi_domain_dispatcher_set_send (dispatcher, &collect, this);
            watcher = dapi_domain_watcher_new (provider, this, nullptr, &onMessage);
            ASSERT_NE (watcher, nullptr);
        }

        void TearDown() override
        {
            // The reverse of the order in SetUp: the watcher came from the provider and goes
            // before it, and the provider goes last, when neither of the others is left to refer
            // to it.
            dapi_domain_watcher_delete (watcher);
            dapi_domain_dispatcher_delete (dispatcher);
            EXPECT_EQ (dapi_domain_provider_delete (provider), AUD_SUCCESS);
        }

        uint16_t watcherId() const { return dapi_domain_watcher_get_id (watcher); }

        // The cast is valid because SetUp hands out its this pointer as exactly this class.
        static DapiDomainDispatcher& self (void* context) { return *static_cast<DapiDomainDispatcher*> (context); }

        static void* dispatcherOf (void* context) { return self (context).dispatcher; }

        // When the provider has no watcher of this id, dispatch answers AUD_ERR_NOTFOUND.
        static dapi_domain_watcher_t* findWatcher (void* context, uint16_t id)
        {
            return dapi_domain_provider_find_watcher (self (context).provider, id);
        }

        // Copies the bytes, so a test can still read the packet after the send has returned.
        static aud_error_t collect (void* context, const uint8_t* data, size_t length)
        {
            self (context).sent.emplace_back (data, data + length);
            return AUD_SUCCESS;
        }

        // A domain watcher's message is a decoded packet record. The copy kept here is shallow:
        // its data still points at the packet's own bytes and is good only as long as they are.
        static void onMessage (dapi_domain_watcher_t* w, const void* message)
        {
            auto& test = self (dapi_domain_watcher_get_context (w));
            const auto& record = *static_cast<const dapi_domain_packet_t*> (message);
            test.delivered.push_back (record);
            test.deliveredLengths.push_back (record.length);
        }

        dapi_domain_provider_t* provider = nullptr;
        dapi_domain_dispatcher_t* dispatcher = nullptr;
        dapi_domain_watcher_t* watcher = nullptr;
        std::vector<uint8_t> buffer = std::vector<uint8_t> (1500);
        std::vector<std::vector<uint8_t>> sent;
        std::vector<dapi_domain_packet_t> delivered;
        std::vector<size_t> deliveredLengths;
    };

    // Builds a packet of one value block behind either both address options or the first one
    // alone.
    std::vector<uint8_t> withOptions (const dmsg_address_t& first, const dmsg_address_t* second)
    {
        std::vector<uint8_t> bytes (64);
        dmsg_packet_writer_t packet {};
        dmsg_block_writer_t block {};
        // Reserves 16 bytes for options behind the 8-byte header: room for two options of 8 bytes.
        dmsg_packet_init_options (&packet, bytes.data(), bytes.size(), 16);

        if (second != nullptr)
        {
            dmsg_options_write (&packet, &first, second);
        }
        else
        {
            // Option 64 alone: an 8-byte option, then free space.
            bytes[8] = 8;
            bytes[9] = DMSG_OPTION_FIRST_ADDRESS;
            // Identifier and value are big-endian: { 7, 4 } fills bytes 10 to 15 with 0 0 0 7 0 4.
            bytes[10] = (uint8_t) (first.identifier >> 24);
            bytes[11] = (uint8_t) (first.identifier >> 16);
            bytes[12] = (uint8_t) (first.identifier >> 8);
            bytes[13] = (uint8_t) first.identifier;
            bytes[14] = (uint8_t) (first.value >> 8);
            bytes[15] = (uint8_t) first.value;
        }

        dmsg_add_value_block (&packet, &block, 0x2009, 1, 2);
        // Cuts off the unused rest of the 64 bytes, so that the vector's size is the packet's
        // length.
        bytes.resize (packet.used);
        return bytes;
    }
}

//==============================================================================
TEST (DapiDomainPacket, DecodingFindsTheWatcherThatOption64Names)
{
    const dmsg_address_t secondOption { 9, 9 };
    auto withoutOption64 = withOptions ({ 7, 3 }, &secondOption);
    withoutOption64[9] = 66;    // the first option becomes one of another type

    struct Case
    {
        const char* name;
        std::vector<uint8_t> packet;
        aud_error_t expected;
        uint16_t watcherId;
    };

    // The value of option 64 is the watcher's id, so { 7, 3 } names watcher 3. An identifier of 0
    // or an id of 0xFFFF is refused, and after a failure the record's watcherId has to read 0.
    const Case cases[] = {
        { "both options", withOptions ({ 7, 3 }, &secondOption), AUD_SUCCESS, 3 },
        { "option 64 alone", withOptions ({ 7, 4 }, nullptr), AUD_SUCCESS, 4 },
        { "connection identifier 0", withOptions ({ 0, 3 }, nullptr), AUD_ERR_INVALIDDATA, 0 },
        { "watcher 0xFFFF", withOptions ({ 7, 0xFFFF }, nullptr), AUD_ERR_INVALIDDATA, 0 },
        { "no option 64", withoutOption64, AUD_ERR_NOTFOUND, 0 },
        { "a cut header", { 0, 8, 0, 1 }, AUD_ERR_INVALIDDATA, 0 },
    };

    for (const auto& c : cases)
    {
        // Left uninitialised: the check of watcherId relies on decode writing the record even when
        // it fails.
        dapi_domain_packet_t record;
        EXPECT_EQ (dapi_domain_packet_decode (&record, c.packet.data(), c.packet.size()), c.expected) << c.name;
        EXPECT_EQ (record.watcherId, c.watcherId) << c.name;

        if (c.expected == AUD_SUCCESS)
        {
            // The record points into the caller's packet instead of copying it, so the packet has
            // to outlive the record.
            EXPECT_EQ (record.data, c.packet.data()) << c.name;
            EXPECT_EQ (record.length, c.packet.size()) << c.name;
            EXPECT_EQ (record.options.first.identifier, 7u) << c.name;
        }
    }

    EXPECT_EQ (dapi_domain_packet_decode (nullptr, cases[0].packet.data(), 8), AUD_ERR_INVALIDPARAMETER);
}

TEST_F (DapiDomainDispatcher, APacketReachesTheWatcherItNamesOnlyWhileRoutingToWatchers)
{
    const auto packet = FakeDomainManager::watcherPacket (7, watcherId(), sender, 0x2009, 42);
    dapi_domain_packet_t record;
    ASSERT_EQ (dapi_domain_packet_decode (&record, packet.data(), packet.size()), AUD_SUCCESS);

    EXPECT_EQ (dapi_domain_dispatcher_dispatch (dispatcher, &record), AUD_SUCCESS);
    ASSERT_EQ (delivered.size(), 1u);
    EXPECT_EQ (delivered[0].options.second.identifier, sender.identifier);
    EXPECT_EQ (delivered[0].options.second.value, sender.value);

    // Only the decoded id changes, while the options still name the real watcher. AUD_ERR_NOTFOUND
    // therefore shows that dispatch goes by watcherId and does not read the options again.
    auto elsewhere = record;
    elsewhere.watcherId = (uint16_t) (watcherId() + 1);
    EXPECT_EQ (dapi_domain_dispatcher_dispatch (dispatcher, &elsewhere), AUD_ERR_NOTFOUND);

    dapi_domain_dispatcher_set_mode (dispatcher, DAPI_DOMAIN_DISPATCH_OFF);
    EXPECT_EQ (dapi_domain_dispatcher_dispatch (dispatcher, &record), AUD_ERR_INVALIDSTATE);
    EXPECT_EQ (delivered.size(), 1u);
    EXPECT_EQ (dapi_domain_dispatcher_set_mode (dispatcher, 2), AUD_ERR_INVALIDPARAMETER);
}

TEST_F (DapiDomainDispatcher, APayloadLargerThanTheBufferIsDroppedWholeNeverCut)
{
    // A valid packet for the watcher, padded after its block: cut to the
    // buffer's size it would still read as a packet.
    auto packet = FakeDomainManager::watcherPacket (7, watcherId(), sender, 0x2009, 42);
    const auto padding = buffer.size() - packet.size();
    packet.resize (buffer.size());

    // Exactly 1500 bytes still fit, and the watcher is given the full length, padding included.
    EXPECT_EQ (dapi_domain_dispatcher_receive (dispatcher, packet.data(), packet.size()), AUD_SUCCESS);
    ASSERT_EQ (deliveredLengths, (std::vector<size_t> { 1500 }));
    EXPECT_GT (padding, 0u);

    // A known pattern makes a write into the buffer visible; one more byte then takes the packet
    // to 1501, just over the limit.
    std::fill (buffer.begin(), buffer.end(), 0xEE);
    packet.push_back (0);

    EXPECT_EQ (dapi_domain_dispatcher_receive (dispatcher, packet.data(), packet.size()), AUD_ERR_MSGSIZE);
    EXPECT_EQ (deliveredLengths.size(), 1u);
    EXPECT_EQ (std::count (buffer.begin(), buffer.end(), 0xEE), 1500);

    dapi_domain_dispatcher_set_buffer (dispatcher, nullptr, 0);
    EXPECT_EQ (dapi_domain_dispatcher_receive (dispatcher, packet.data(), 8), AUD_ERR_NOTINITIALISED);
}

TEST_F (DapiDomainDispatcher, SendingWritesTheAddressingOnceAndHandsThePacketOn)
{
    std::vector<uint8_t> bytes (128);
    dapi_domain_message_t message;
    ASSERT_EQ (dapi_domain_message_init (&message, bytes.data(), bytes.size(), &sender), AUD_SUCCESS);
    dmsg_block_writer_t block {};
    ASSERT_EQ (dmsg_add_value_block (&message.packet, &block, 0x2009, 9, 3), AUD_SUCCESS);

    // The 77 goes into the second option as the value, with identifier 0; the first option holds
    // the sender given at initialisation.
    EXPECT_EQ (dapi_domain_dispatcher_send (dispatcher, 77, &message), AUD_SUCCESS);
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent[0].size(), message.packet.used);

    dmsg_packet_t packet;
    dmsg_options_t options;
    ASSERT_EQ (dmsg_packet_open (&packet, sent[0].data(), sent[0].size()), AUD_SUCCESS);
    ASSERT_EQ (dmsg_options_read (&packet, &options), AUD_SUCCESS);
    EXPECT_EQ (options.first.identifier, sender.identifier);
    EXPECT_EQ (options.first.value, sender.value);
    ASSERT_TRUE (options.hasSecond);
    EXPECT_EQ (options.second.identifier, 0u);
    EXPECT_EQ (options.second.value, 77);

    // A message can be sent once: the first send filled its room for options, so a second one
    // fails and hands nothing on.
    EXPECT_EQ (dapi_domain_dispatcher_send (dispatcher, 77, &message), AUD_ERR_NOMEMORY);
    EXPECT_EQ (sent.size(), 1u);

    // The lack of a send function is noticed before the addressing is written, or this spent
    // message would give AUD_ERR_NOMEMORY again.
    dapi_domain_dispatcher_set_send (dispatcher, nullptr, nullptr);
    EXPECT_EQ (dapi_domain_dispatcher_send (dispatcher, 77, &message), AUD_ERR_NOTSUPPORTED);
}
