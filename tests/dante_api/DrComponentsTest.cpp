/*
 * Drives an open routing device through component queries, subscriptions and label changes, with
 * the test itself answering as the device on the network. The fixture opens the device at the
 * fake's address, answers the setup chain until the device is active and then empties the
 * recorder, so the first completion a test sees is its own. A test then starts an operation,
 * answers the request with a hand-built wire message, pumps the world until the completion arrives
 * and looks at the device's tables. Several tests write those tables directly to reach a starting
 * state without another exchange.
 */
#include "RoutingTestWorld.h"

#include "FakeRoutingDevice.h"
#include "RoutingFlowRecords.h"
#include "RoutingWireMessage.h"

#include "dante_api/DrCapabilities.h"
#include "dante_api/DrComponents.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

using namespace RoutingFlowRecords;

namespace
{
    /** A device made ACTIVE by a capabilities chain the test answers: 32 transmit
        and 16 receive channels, 64 labels, 32 and 16 flows. */
    class DrComponents : public testing::Test
    {
    protected:
        DrComponents()
        {
            // An explicit address avoids any name lookup, so the device can be queried as soon as
            // it is open.
            dr_device_open_config_t config {};
            config.name = "stage-left";
            config.count = 1;
            config.flags = DR_DEVICE_OPEN_ADDRESSES;
            config.addresses[0] = fake.getAddress();
            EXPECT_EQ (dr_device_open_with_config (world.devices, &config, &device), AUD_SUCCESS);
            dr_device_set_changed_callback (device, RoutingTestRecorder::changed);

            RoutingWireMessage capabilities (0x2729, 0x1000, 36);
            // The first argument of each call is an offset from the start of the whole message,
            // header included. The tests depend on these counts: 32 transmit channels make id 33
            // invalid, and 64 labels give the table its length.
            capabilities.u16 (12, 32).u16 (14, 16).u16 (18, 8).u16 (20, 8).u16 (22, 32).u16 (24, 16).u16 (26, 64).u16 (30, 1).u32 (32, 1u << 17);

            EXPECT_EQ (dr_device_query_capabilities (device, RoutingTestRecorder::complete, nullptr), AUD_SUCCESS);
            // The query takes three exchanges: the capabilities, an empty list and a name. The
            // completion is awaited only after the third, and each answer needs the request that
            // the previous one set off.
            answer (0x0001, capabilities);
            answer (0x0001, RoutingWireMessage (0x2729, 0x1102).list (0, 4));
            const auto names = next();
            EXPECT_TRUE (names.has_value() && fake.answer (*names, 0x0001, { 's', 0 }));
            EXPECT_TRUE (world.pumpUntil ([&] { return ! recorder.completions.empty(); }));
            EXPECT_EQ (dr_device_get_state (device), (uint32_t) DR_DEVICE_STATE_ACTIVE);
            // Dropping what the setup recorded lets the tests use completions[0] and
            // changes.back() for their own operation.
            recorder.completions.clear();
            recorder.changes.clear();
        }

        // Polls the fake without blocking between pumps, because a follow-up request is sent only
        // while the world is processing the previous answer. The result is empty if no request
        // arrives before the pump gives up.
        std::optional<FakeRoutingDevice::Request> next()
        {
            std::optional<FakeRoutingDevice::Request> received;
            world.pumpUntil ([&]
                             {
                                 received = fake.receive (0);
                                 return received.has_value();
                             });
            return received;
        }

        /** Answers the next request with the wire message's body; gives the request. */
        std::optional<FakeRoutingDevice::Request> answer (uint16_t status, RoutingWireMessage wire)
        {
            auto received = next();
            // The message has to be completed before its bytes are copied below.
            wire.message();

            // The first 10 bytes are the header, which the fake supplies itself from the request
            // and the status. Offsets used in the tests still count from the start of the header,
            // so offset 12 in a wire message is byte 2 of the body passed here.
            if (received.has_value())
                fake.answer (*received, status, std::vector<uint8_t> (wire.bytes.begin() + 10, wire.bytes.end()));

            return received;
        }

        // Reads the list of ranges in a query: byte 11 holds their number, and each takes 4 bytes
        // from offset 12 as two big-endian values. The first range is read at 12 and 14, the
        // second at 16 and 18. A request too short to hold the list header gives an empty result.
        static std::vector<std::pair<uint16_t, uint16_t>> ranges (const FakeRoutingDevice::Request& request)
        {
            std::vector<std::pair<uint16_t, uint16_t>> result;

            for (size_t i = 0; request.bytes.size() >= 12 && i < request.bytes[11]; ++i)
                result.emplace_back (aud_read_be16 (request.bytes.data() + 12 + i * 4),
                                     aud_read_be16 (request.bytes.data() + 14 + i * 4));

            return result;
        }

        /** A transmit channel answer for ids first to last, each named "ch<id>". */
        static RoutingWireMessage txChannels (uint16_t first, uint16_t last)
        {
            RoutingWireMessage wire (0x2729, 0x2000);
            const auto count = (uint8_t) (last - first + 1);
            wire.list (count, 8);

            for (uint16_t id = first; id <= last; ++id)
            {
                // Records are 8 bytes each and start at offset 12. For ids 17 to 32, id 17 is at
                // 12 and id 18 at 20.
                const auto at = (size_t) (12 + (id - first) * 8);
                wire.u16 (at, id).u16 (at + 2, 0x0004);
                // The record holds only the value appendText returns for the name; the text itself
                // is added outside the fixed-size records, so its length does not move them.
                wire.u16 (at + 6, wire.appendText ("ch" + std::to_string (id)));
            }

            return wire;
        }

        // Gives false when the pump ends without a completion, so callers assert on it before they
        // read completions[0].
        bool waitForCompletion()
        {
            return world.pumpUntil ([&] { return ! recorder.completions.empty(); });
        }

        RoutingTestWorld world;
        FakeRoutingDevice fake;
        RoutingTestRecorder recorder;
        dr_device_t* device = nullptr;
    };
}

//==============================================================================
TEST_F (DrComponents, APartialTransmitAnswerAsksForTheRestOnTheSameRequest)
{
    dr_request_t* request = nullptr;
    ASSERT_EQ (dr_device_update_component (device, RoutingTestRecorder::complete, &request, DR_DEVICE_COMPONENT_TXCHANNELS),
               AUD_SUCCESS);
    ASSERT_NE (request, nullptr);

    // Status 0x8112 marks the answer as partial. The request must stay open and ask again from the
    // id after the last one received, here 17 after 1 to 16.
    const auto first = answer (0x8112, txChannels (1, 16));
    ASSERT_TRUE (first.has_value());
    EXPECT_EQ (first->opcode, DR_OPCODE_TXCHANNEL_QUERY);
    EXPECT_EQ (ranges (*first), (std::vector<std::pair<uint16_t, uint16_t>> { { 1, 0 } }));

    const auto second = answer (0x0001, txChannels (17, 32));
    ASSERT_TRUE (second.has_value());
    EXPECT_EQ (ranges (*second), (std::vector<std::pair<uint16_t, uint16_t>> { { 17, 0 } }));
    ASSERT_TRUE (waitForCompletion());
    // The extra pumping gives a wrongly repeated completion time to show up before the count is
    // checked.
    world.pumpFor();

    ASSERT_EQ (recorder.completions.size(), 1u);
    // Both exchanges run under the one request handle the caller was given, so the caller sees a
    // single completion.
    EXPECT_EQ (recorder.completions[0].request, request);
    EXPECT_EQ (recorder.completions[0].result, AUD_SUCCESS);
    EXPECT_FALSE (dr_device_is_component_stale (device, DR_DEVICE_COMPONENT_TXCHANNELS));
    EXPECT_STREQ (dr_txchannel_get_name (dr_device_txchannel_by_id (device, 32)), "ch32");
    // The wire value 0x0004 in the channel record becomes 0x2 in the channel's own flags.
    EXPECT_EQ (dr_device_txchannel_by_id (device, 17)->flags, 0x2);
}

// The capabilities promised 32 channels, so id 32 is valid and 33 is one too many. Such an answer
// contradicts what the device said earlier, and it fails both the request and the whole device,
// not just the one record.
TEST_F (DrComponents, AChannelIdBeyondTheCountPutsTheDeviceIntoError)
{
    ASSERT_EQ (dr_device_update_component (device, RoutingTestRecorder::complete, nullptr, DR_DEVICE_COMPONENT_TXCHANNELS),
               AUD_SUCCESS);
    answer (0x0001, txChannels (32, 33));
    ASSERT_TRUE (waitForCompletion());

    EXPECT_EQ (recorder.completions[0].result, DR_ERR_CAPABILITIES_CHANGED);
    EXPECT_EQ (dr_device_get_state (device), (uint32_t) DR_DEVICE_STATE_ERROR);
    EXPECT_STREQ (dr_device_get_error_message (device), "TxChannelQuery: invalid ID");
}

// Labels 4, 5 and 6 are asked for and the answer holds only 5. A label that was asked for but is
// absent from the answer no longer exists, so 4 and 6 must lose their channel and name, while 5
// takes channel 2 and its new name.
TEST_F (DrComponents, ALabelAnswerFreesTheAskedLabelsItSkips)
{
    // Table indexes are one below the ids, so indexes 3 to 5 are labels 4 to 6. Only stale labels
    // are asked for.
    for (uint16_t i = 0; i < 64; ++i)
        device->txLabels[i].stale = i >= 3 && i <= 5;

    // The two labels the answer will skip get old contents, since clearing an empty entry would
    // prove nothing.
    for (const uint16_t id : { 4, 6 })
    {
        device->txLabels[id - 1].channel = dr_device_txchannel_by_id (device, 1);
        std::strcpy (device->txLabels[id - 1].name, "old");
    }

    dr_request_t* request = nullptr;
    ASSERT_EQ (dr_device_update_component (device, RoutingTestRecorder::complete, &request, DR_DEVICE_COMPONENT_TXLABELS),
               AUD_SUCCESS);

    RoutingWireMessage wire (0x2729, 0x2010);
    wire.list (1, 6);
    // A label record is 6 bytes: the label id, the id of the channel carrying it, and the
    // reference to its name.
    wire.u16 (12, 5).u16 (14, 2).u16 (16, wire.appendText ("vocals"));
    ASSERT_TRUE (answer (0x0001, wire).has_value());
    ASSERT_TRUE (waitForCompletion());

    EXPECT_EQ (recorder.completions[0].result, AUD_SUCCESS);
    EXPECT_EQ (device->txLabels[3].channel, nullptr);
    EXPECT_STREQ (device->txLabels[3].name, "");
    EXPECT_EQ (device->txLabels[5].channel, nullptr);
    EXPECT_EQ (device->txLabels[4].channel, dr_device_txchannel_by_id (device, 2));
    EXPECT_STREQ (device->txLabels[4].name, "vocals");
    EXPECT_FALSE (dr_device_is_component_stale (device, DR_DEVICE_COMPONENT_TXLABELS));
}

TEST_F (DrComponents, AReceiveEntryWithoutSubscriptionClearsIt)
{
    auto* channel = dr_device_rxchannel_by_id (device, 3);
    // The three strings describe one subscription, kept both in parts and in the joined form
    // channel@device.
    std::strcpy (channel->subscribedChannel, "ch1");
    std::strcpy (channel->subscribedDevice, "stage-right");
    std::strcpy (channel->subscription, "ch1@stage-right");

    // With only channel 3 stale, the query has to start at 3 instead of 1.
    for (uint16_t i = 0; i < 16; ++i)
        device->rxChannels[i].stale = i == 2;

    ASSERT_EQ (dr_device_update_component (device, RoutingTestRecorder::complete, nullptr, DR_DEVICE_COMPONENT_RXCHANNELS),
               AUD_SUCCESS);

    RoutingWireMessage wire (0x2729, 0x3000);
    wire.list (1, 20);
    // The record is 20 bytes long, but only the id and, 10 bytes in, the name are filled. An
    // answer without subscription text has to remove the old subscription, not leave it standing.
    wire.u16 (12, 3).u16 (22, wire.appendText ("in3"));
    const auto query = answer (0x0001, wire);
    ASSERT_TRUE (query.has_value());
    EXPECT_EQ (ranges (*query), (std::vector<std::pair<uint16_t, uint16_t>> { { 3, 0 } }));
    ASSERT_TRUE (waitForCompletion());

    EXPECT_EQ (recorder.completions[0].result, AUD_SUCCESS);
    EXPECT_EQ (dr_rxchannel_get_subscription (channel), nullptr);
    EXPECT_STREQ (dr_rxchannel_get_name (channel), "in3");
}

TEST_F (DrComponents, UpdatingNeedsAnActiveDeviceAndAKnownComponent)
{
    dr_request_t* request = nullptr;
    // Component 6 is out of range and is refused even on an active device.
    EXPECT_EQ (dr_device_update_component (device, RoutingTestRecorder::complete, &request, 6), AUD_ERR_INVALIDPARAMETER);

    device->stale[DR_DEVICE_COMPONENT_PROPERTIES] = 0;
    EXPECT_EQ (dr_device_update_component (device, RoutingTestRecorder::complete, &request, DR_DEVICE_COMPONENT_PROPERTIES),
               AUD_SUCCESS);
    // Updating a component that is not stale succeeds without creating a request, so a caller must
    // be ready for success with a null request.
    EXPECT_EQ (request, nullptr);

    // This comes last because the error state refuses updates, including that of the transmit
    // channels, which the other tests can query straight after setup.
    dr_device_set_state (device, DR_DEVICE_STATE_ERROR, AUD_ERR_INVALIDDATA, nullptr);
    EXPECT_EQ (dr_device_update_component (device, RoutingTestRecorder::complete, &request, DR_DEVICE_COMPONENT_TXCHANNELS),
               AUD_ERR_INVALIDSTATE);
}

// Flow ids may have gaps, so the follow-up range starts after the highest id received and not
// after the number of flows: ids 3 and 7 lead to a query from 8.
TEST_F (DrComponents, APartialFlowAnswerContinuesAfterTheHighestId)
{
    dr_request_t* request = nullptr;
    ASSERT_EQ (dr_device_update_component (device, RoutingTestRecorder::complete, &request, DR_DEVICE_COMPONENT_TXFLOWS),
               AUD_SUCCESS);

    RoutingWireMessage wire (0x2729, 0x2200);
    // The list has two entries of 2 bytes each, and each entry refers to a flow record elsewhere
    // in the message.
    wire.list (2, 2);

    for (const uint16_t id : { 3, 7 })
    {
        TxFlow flow;
        flow.id = id;
        flow.channelIds = { 1 };
        // Flow 3 fills the list entry at offset 12 and flow 7 the one at 14.
        wire.u16 (id == 3 ? 12 : 14, appendTxFlow (wire, flow));
    }

    const auto first = answer (0x8112, wire);
    ASSERT_TRUE (first.has_value());
    EXPECT_EQ (ranges (*first), (std::vector<std::pair<uint16_t, uint16_t>> { { 1, 0 } }));

    // An empty final answer ends the query and keeps the two flows already taken from the partial
    // one.
    const auto second = answer (0x0001, RoutingWireMessage (0x2729, 0x2200).list (0, 2));
    ASSERT_TRUE (second.has_value());
    EXPECT_EQ (second->opcode, DR_OPCODE_TXFLOW_QUERY);
    EXPECT_EQ (ranges (*second), (std::vector<std::pair<uint16_t, uint16_t>> { { 8, 0 } }));
    ASSERT_TRUE (waitForCompletion());

    EXPECT_EQ (recorder.completions[0].result, AUD_SUCCESS);
    EXPECT_EQ (device->txFlows->count, 2);
    EXPECT_FALSE (dr_device_is_component_stale (device, DR_DEVICE_COMPONENT_TXFLOWS));
}

TEST_F (DrComponents, TheEndOfAReceiveFlowQueryClearsLeftoverFlowStaleFlags)
{
    // Receive channel 5 waits for flow information that the empty answer will not bring. Once the
    // query has ended nothing else would clear the flag, so the end of the query does it.
    device->rxChannels[4].flowStale = true;
    ASSERT_EQ (dr_device_update_component (device, RoutingTestRecorder::complete, nullptr, DR_DEVICE_COMPONENT_RXFLOWS),
               AUD_SUCCESS);
    ASSERT_TRUE (answer (0x0001, RoutingWireMessage (0x2729, 0x3200).list (0, 2)).has_value());
    ASSERT_TRUE (waitForCompletion());

    EXPECT_EQ (recorder.completions[0].result, AUD_SUCCESS);
    EXPECT_FALSE (device->rxChannels[4].flowStale);
    ASSERT_FALSE (recorder.changes.empty());
    // Clearing the flag alters a channel, so the last report must name the receive channels as
    // well as the flows.
    EXPECT_NE (recorder.changes.back() & DR_DEVICE_CHANGE_RXCHANNELS, 0u);
    EXPECT_NE (recorder.changes.back() & DR_DEVICE_CHANGE_RXFLOWS, 0u);
}

//==============================================================================
TEST_F (DrComponents, SubscribingToTheDeviceItselfNeedsTheChannelsPermission)
{
    auto* channel = dr_device_rxchannel_by_id (device, 1);
    // The device name "." means the device itself. Without flag bit 0 on the channel such a
    // subscription is refused.
    channel->flags = 0;
    EXPECT_EQ (dr_rxchannel_subscribe (channel, RoutingTestRecorder::complete, nullptr, "ch1", "."), AUD_ERR_NOTSUPPORTED);
    // An '@' is not allowed in the channel name; it is the separator in the joined form
    // channel@device.
    EXPECT_EQ (dr_rxchannel_subscribe (channel, RoutingTestRecorder::complete, nullptr, "ch@1", "stage-right"),
               AUD_ERR_INVALIDPARAMETER);

    channel->flags = 1;
    // The channel and the receive flows start out fresh, so the stale marks checked below can only
    // come from subscribing.
    channel->stale = false;
    device->stale[DR_DEVICE_COMPONENT_RXFLOWS] = 0;
    dr_request_t* request = nullptr;
    ASSERT_EQ (dr_rxchannel_subscribe (channel, RoutingTestRecorder::complete, &request, "ch1", "."), AUD_SUCCESS);
    EXPECT_NE (request, nullptr);
    const auto sent = next();
    ASSERT_TRUE (sent.has_value());
    EXPECT_EQ (sent->opcode, DR_OPCODE_RXCHANNEL_SUBSCRIBE);
    // No answer has been given at this point: sending the subscription is enough to mark the
    // channel and the receive flows as stale.
    EXPECT_TRUE (channel->stale);
    EXPECT_TRUE (dr_device_is_component_stale (device, DR_DEVICE_COMPONENT_RXFLOWS));
}

// Every case is decided from the local tables and sends nothing. Names are compared without regard
// to case, so "CH1" matches the channel ch1 and "lead" the label Lead.
TEST_F (DrComponents, LabelChangesAreCheckedAgainstChannelAndLabelNames)
{
    std::strcpy (device->txChannels[0].name, "ch1");
    std::strcpy (device->txChannels[1].name, "ch2");
    device->txLabels[0].channel = &device->txChannels[0];
    std::strcpy (device->txLabels[0].name, "Lead");
    auto* channel = &device->txChannels[0];
    auto* other = &device->txChannels[1];

    struct Case
    {
        const char* name;
        std::function<aud_error_t()> call;
        aud_error_t expected;
    };

    // Adding a label the channel already carries succeeds, while the same label on another channel
    // is an error as long as no move is asked for. Removal tells an unknown label from one that
    // belongs to another channel.
    const Case cases[] = {
        { "own channel name", [&] { return dr_txchannel_add_label (channel, nullptr, nullptr, "CH1", 0); },
          DR_ERR_LABEL_CANONICAL_THIS },
        { "another channel's name", [&] { return dr_txchannel_add_label (channel, nullptr, nullptr, "ch2", 0); },
          DR_ERR_LABEL_CANONICAL_OTHER },
        { "label already here", [&] { return dr_txchannel_add_label (channel, nullptr, nullptr, "lead", 0); },
          AUD_SUCCESS },
        { "label on another channel", [&] { return dr_txchannel_add_label (other, nullptr, nullptr, "lead", 0); },
          DR_ERR_LABEL_EXISTS },
        { "removing an unknown label", [&] { return dr_txchannel_remove_label (channel, nullptr, nullptr, "bass"); },
          DR_ERR_LABEL_MISSING },
        { "removing another channel's label", [&] { return dr_txchannel_remove_label (other, nullptr, nullptr, "Lead"); },
          DR_ERR_LABEL_EXISTS },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.call(), c.expected) << c.name;

    // The host gets time to send before the fake is checked, otherwise a late request would go
    // unnoticed.
    world.pumpFor();
    EXPECT_FALSE (fake.receive (20).has_value());
}

TEST_F (DrComponents, MovingALabelSendsItsIdAndTheAnswerAppliesIt)
{
    std::strcpy (device->txChannels[0].name, "ch1");
    device->txLabels[6].channel = &device->txChannels[0];
    std::strcpy (device->txLabels[6].name, "Lead");
    auto* other = &device->txChannels[1];

    // With the move flag, a label held by another channel is accepted instead of giving
    // DR_ERR_LABEL_EXISTS.
    ASSERT_EQ (dr_txchannel_add_label (other, RoutingTestRecorder::complete, nullptr, "Lead", DR_TXLABEL_MOVE), AUD_SUCCESS);

    RoutingWireMessage wire (0x2729, 0x2011);
    wire.list (1, 4);
    // The answer names label 7 but not channel 2, so the new owner cannot come from the answer.
    wire.u16 (12, 7).u16 (14, 7);
    const auto sent = answer (0x0001, wire);
    ASSERT_TRUE (sent.has_value());
    ASSERT_GE (sent->bytes.size(), 18u);
    // The request carries the label id first and the id of the new channel second: label 7 goes to
    // channel 2.
    EXPECT_EQ (aud_read_be16 (sent->bytes.data() + 12), 7);
    EXPECT_EQ (aud_read_be16 (sent->bytes.data() + 14), 2);
    ASSERT_TRUE (waitForCompletion());

    EXPECT_EQ (recorder.completions[0].result, AUD_SUCCESS);
    EXPECT_EQ (device->txLabels[6].channel, other);
    // The channel that gained the label is marked stale once the answer has been applied.
    EXPECT_TRUE (other->stale);
}

TEST_F (DrComponents, AnEnableAnswerSetsTheFlagOnTheRequestedRangeOnly)
{
    ASSERT_EQ (dr_device_update_component (device, RoutingTestRecorder::complete, nullptr, DR_DEVICE_COMPONENT_TXCHANNELS),
               AUD_SUCCESS);
    answer (0x0001, txChannels (1, 32));
    ASSERT_TRUE (waitForCompletion());
    recorder.completions.clear();

    // The channel answer has just set 0x2 on all 32 channels, so the flags are reset to make the
    // effect of the enable answer visible.
    for (uint16_t i = 0; i < 32; ++i)
        device->txChannels[i].flags = 0;

    // The answer is read against the request's own range list: {2, 4}.
    dr_request_t* request = nullptr;
    ASSERT_EQ (dr_txchannel_set_enabled (&device->txChannels[1], RoutingTestRecorder::complete, &request, true), AUD_SUCCESS);
    // The call concerned channel 2 alone. Rewriting the stored packet to the range 2 to 4 shows
    // that the answer is applied to that list and not to the channel the call was made on.
    auto& packet = request->packet;
    dgcp_msg_init (packet.message, 0x2729, 0, DR_OPCODE_TXCHANNEL_ENABLE);
    dgcp_list_init (&packet);
    dgcp_list_add_range (&packet, 2, 4);
    answer (0x0001, RoutingWireMessage (0x2729, 0x2020));
    ASSERT_TRUE (waitForCompletion());

    // Channels 1, 5 and 6 are checked as well, to catch a range that is off by one at either end.
    for (uint16_t id = 1; id <= 6; ++id)
        EXPECT_EQ ((device->txChannels[id - 1].flags & 0x2) != 0, id >= 2 && id <= 4) << id;
}

TEST_F (DrComponents, AChannelListsTheLabelsItCarriesInTableOrder)
{
    auto* channel = dr_device_txchannel_by_id (device, 3);

    // The ids are assigned out of order, but the result must follow the table: 2, 9, 40.
    for (const uint16_t id : { 9, 2, 40 })
    {
        device->txLabels[id - 1].channel = channel;
        std::snprintf (device->txLabels[id - 1].name, sizeof (device->txLabels[0].name), "label%u", (unsigned int) id);
    }

    // Label 5 lies between the others but belongs to channel 4, so it must be neither listed nor
    // counted.
    device->txLabels[4].channel = dr_device_txchannel_by_id (device, 4);

    dr_txlabel_info_t labels[2] {};
    // Going in, count is the room in the array; coming out, it is the number of labels the channel
    // has. With room for 2 and 3 labels, two are written and count becomes 3, which tells the
    // caller how much room it needs.
    unsigned int count = 2;
    ASSERT_EQ (dr_txchannel_get_labels (channel, &count, labels), AUD_SUCCESS);
    EXPECT_EQ (count, 3u);
    EXPECT_EQ (labels[0].id, 2);
    EXPECT_STREQ (labels[1].name, "label9");
    EXPECT_EQ (labels[1].channel, channel);

    // This channel knows its device but is not an entry of the device's channel table, so its
    // labels cannot be looked up and its format is 0.
    dr_txchannel_t detached {};
    detached.device = device;
    EXPECT_EQ (dr_txchannel_get_labels (&detached, &count, labels), AUD_ERR_INVALIDSTATE);
    EXPECT_EQ (dr_txchannel_get_format (&detached), 0u);
}
