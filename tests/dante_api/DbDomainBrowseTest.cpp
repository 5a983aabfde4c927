/*
 * Drives a domain browse from start to teardown against a scripted provider. Messages built by the
 * tests are delivered to a watcher, whose callback hands them to the client; the effects are then
 * read from the tree, the recorded node changes and the packets the provider collected. The
 * fixture links provider, watcher, client, tree and browse, and most of its tests start the browse
 * first, because updates take their subscription id from it by default. Delivery and handling have
 * separate results, so a message can be delivered well and still be rejected by the client. Two
 * tests at the end work without the fixture, on sequence numbers and on the update parser.
 */
#include "dante_api/AudBytes.h"
#include "dante_api/AudErrors.h"
#include "dante_api/DbDomainBrowse.h"

#include "ScriptedDomainProvider.h"

#include <gtest/gtest.h>

namespace
{
    // The tests read block.record after readSent has returned and its local packet is gone, so the
    // bytes must come from the Sent entry. Keep that entry in provider.sent for as long as the
    // header is in use.
    struct SentHeader
    {
        uint8_t kind = 0;
        uint16_t opcode = 0;
        uint16_t sequence = 0;
        dmsg_block_t block {};
    };

    // Decodes a collected packet with the library's own reader. The checks are EXPECT and not
    // ASSERT because an ASSERT needs a function returning void; after a failed read the caller
    // therefore still gets a header, possibly with its default zeros.
    SentHeader readSent (const ScriptedDomainProvider::Sent& sent)
    {
        SentHeader header;
        dmsg_packet_t packet;
        EXPECT_EQ (AUD_SUCCESS, dmsg_packet_open (&packet, sent.packet.data(), sent.packet.size()));
        EXPECT_EQ (AUD_SUCCESS, db_domain_read_header (&packet, &header.kind, &header.opcode, &header.sequence, &header.block));
        return header;
    }

    class DomainBrowseFixture : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The browse is given the same identity as the provider reports, and connection state
            // 2 is the one in which the tests expect a start to subscribe at once. State 1 makes
            // it wait.
            provider.setIdentity (ScriptedDomainProvider::managedIdentity());
            provider.setConnectionState (2);
            identity = ScriptedDomainProvider::managedIdentity();

            // The watcher comes first because the client is built on it. Its callback looks up the
            // client through this fixture at delivery time, so no message may be delivered before
            // the next step has filled in client.
            watcher = dapi_domain_watcher_new (provider.provider, this, nullptr, &DomainBrowseFixture::onMessage);
            ASSERT_NE (nullptr, watcher);
            ASSERT_EQ (AUD_SUCCESS, db_domain_client_new (nullptr, watcher, &client));
            ASSERT_EQ (AUD_SUCCESS, db_tree_new (nullptr, DB_TYPE_ALL, &tree));
            db_tree_set_callback (tree, &DomainBrowseFixture::onNode, this);
            ASSERT_EQ (AUD_SUCCESS, db_domain_browse_new (nullptr, tree, client, watcher, &identity, &browse));
            db_domain_browse_set_network_changed_callback (browse, &DomainBrowseFixture::onNetwork, this);
        }

        void TearDown() override
        {
            // Deletes in the reverse order of use: the browse refers to the other three, and the
            // client to the watcher. A test that deletes one of these itself must set the member
            // to nullptr, or it would be deleted twice.
            db_domain_browse_delete (browse);
            db_domain_client_delete (client);
            db_tree_delete (tree);
            dapi_domain_watcher_delete (watcher);
        }

        static void onMessage (dapi_domain_watcher_t* w, const void* message)
        {
            // Stores the client's own verdict, which deliver does not return. An update for an
            // unknown subscription, for example, gives AUD_SUCCESS from deliver and
            // AUD_ERR_NOTFOUND in handled.
            auto* self = static_cast<DomainBrowseFixture*> (dapi_domain_watcher_get_context (w));
            self->handled = db_domain_client_handle_message (self->client, static_cast<const dapi_domain_packet_t*> (message));
        }

        static void onNode (void* context, const db_node_t* node, uint32_t change)
        {
            // Reports are kept in order of arrival, so changes.back() is the latest one. Tests
            // clear the list before the step they want to observe.
            static_cast<DomainBrowseFixture*> (context)->changes.push_back ({ node->kind, change });
        }

        static void onNetwork (void* context) { ++static_cast<DomainBrowseFixture*> (context)->networkChanges; }

        uint16_t watcherId() const { return dapi_domain_watcher_get_id (watcher); }

        // Delivers a device update as a request and returns the result of the delivery, not of the
        // handling. An id of 0 stands for the browse's current subscription, read at the time of
        // the call, so zero itself cannot be sent as an explicit id while a subscription is open.
        // The 77 is echoed in the first word of the reply, where a test looks for it.
        aud_error_t sendUpdate (const ScriptedDeviceRecord& device, bool final = false, uint32_t id = 0)
        {
            return provider.deliver (buildDomainMessage (watcherId(), 2, DB_DOMAIN_OPCODE_DEVICE_UPDATE, 77, 0,
                                                         id != 0 ? id : browse->subscriptionId, final, &device));
        }

        // A device with media and conmon services, both with TXT data, and no via service set
        // here. Tests change their own copy, and the major version 2 and process 3 they expect in
        // the tree come from these strings.
        static ScriptedDeviceRecord amp()
        {
            ScriptedDeviceRecord device;
            device.name = "Amp-1";
            device.hostTarget = "amp-1.local.";
            device.media = device.mediaHasTxt = true;
            device.mediaTxt = txtRecord ({ "arcp_vers=2.7.0", "model=X1" });
            device.conmon = device.conmonHasTxt = true;
            device.conmonTxt = txtRecord ({ "id=001dc1fffe000001", "process=3" });
            return device;
        }

        ScriptedDomainProvider provider;
        aud_id_t identity {};
        dapi_domain_watcher_t* watcher = nullptr;
        db_domain_client_t* client = nullptr;
        db_tree_t* tree = nullptr;
        db_domain_browse_t* browse = nullptr;
        aud_error_t handled = -1;
        std::vector<std::pair<uint32_t, uint32_t>> changes;
        int networkChanges = 0;
    };
}

TEST_F (DomainBrowseFixture, StartingInAUsableDomainSubscribesWithTheDomainIdentity)
{
    ASSERT_EQ (AUD_SUCCESS, db_domain_browse_set_subtype (browse, "_studio-a"));
    ASSERT_EQ (AUD_SUCCESS, db_domain_browse_start (browse));
    EXPECT_EQ ((uint32_t) DB_DOMAIN_BROWSE_SUBSCRIBED, browse->state);
    // The upper 16 bits of a subscription id carry the watcher's id: watcher 5 would give 0x0005
    // followed by four digits that are not checked here.
    EXPECT_EQ ((uint32_t) watcherId() << 16, browse->subscriptionId & 0xFFFF0000u);

    ASSERT_EQ (1u, provider.sent.size());
    const auto header = readSent (provider.sent[0]);
    EXPECT_EQ (DB_DOMAIN_KIND_REQUEST, header.kind);
    EXPECT_EQ (DB_DOMAIN_OPCODE_SUBSCRIBE, header.opcode);
    // The length is asserted before the record is read at fixed offsets. The domain identity fills
    // the first 16 bytes, and the filter flags are a big-endian word at offset 22; comparing for
    // equality also rules out further flags beside the subtype.
    ASSERT_EQ (32, header.block.recordLength);
    EXPECT_EQ (0, std::memcmp (identity.bytes, header.block.record, 16));
    EXPECT_EQ (DB_DOMAIN_FILTER_SUBTYPE, aud_read_be16 (header.block.record + 22));

    // A browse that is already subscribed refuses a second start.
    EXPECT_EQ (AUD_ERR_INVALIDSTATE, db_domain_browse_start (browse));
}

TEST_F (DomainBrowseFixture, WaitsUntilTheManagerIsConnectedAndCancelsWhenItGoes)
{
    provider.setConnectionState (1);
    ASSERT_EQ (AUD_SUCCESS, db_domain_browse_start (browse));
    EXPECT_EQ ((uint32_t) DB_DOMAIN_BROWSE_WAITING, browse->state);
    EXPECT_TRUE (provider.sent.empty());

    // The test changes the provider's state and then calls reevaluate itself, which is the step
    // that moves the browse on from waiting.
    provider.setConnectionState (2);
    db_domain_browse_reevaluate (browse);
    EXPECT_EQ ((uint32_t) DB_DOMAIN_BROWSE_SUBSCRIBED, browse->state);

    sendUpdate (amp());
    ASSERT_FALSE (tree->devices.empty());
    // Drops the reports of the device being added, so that the last report checked below must come
    // from the cancellation.
    changes.clear();

    provider.setConnectionState (1);
    db_domain_browse_reevaluate (browse);
    EXPECT_EQ ((uint32_t) DB_DOMAIN_BROWSE_WAITING, browse->state);
    EXPECT_EQ (DB_DOMAIN_OPCODE_UNSUBSCRIBE, readSent (provider.sent.back()).opcode);
    EXPECT_TRUE (client->subscriptions.empty());

    // What the cancelled subscription brought goes with it.
    EXPECT_TRUE (tree->devices.empty());
    EXPECT_EQ ((std::pair<uint32_t, uint32_t> { DB_NODE_DEVICE, DB_NODE_REMOVED }), changes.back());
}

TEST_F (DomainBrowseFixture, UpdatesFillTheTreeOnNetworkZeroAndAreAnsweredWithStatusZero)
{
    db_domain_browse_start (browse);
    ASSERT_EQ (AUD_SUCCESS, sendUpdate (amp()));
    EXPECT_EQ (AUD_SUCCESS, handled);

    const auto* device = db_tree_find_device (tree, "Amp-1");
    ASSERT_NE (nullptr, device);
    // The record names no network, and its two services are expected together at index 0.
    EXPECT_EQ ((uint32_t) (DB_TYPE_MEDIA_DEVICE | DB_TYPE_CONMON_DEVICE), device->presence.networks[0]);
    EXPECT_STREQ ("amp-1.local.", device->host);
    EXPECT_EQ (2, device->media.txt.arcpVers.major);
    EXPECT_EQ (3, device->conmon.identity.process);
    // One update with two services counts as a single network change, not one for each service.
    EXPECT_EQ (1, networkChanges);

    const auto reply = readSent (provider.sent.back());
    EXPECT_EQ (DB_DOMAIN_KIND_RESPONSE, reply.kind);
    EXPECT_EQ (DB_DOMAIN_OPCODE_DEVICE_UPDATE, reply.opcode);
    // A reply record starts with two big-endian words: the echoed 77 at offset 0 and the status at
    // offset 2.
    EXPECT_EQ (77, aud_read_be16 (reply.block.record));
    EXPECT_EQ (DB_DOMAIN_STATUS_OK, aud_read_be16 (reply.block.record + 2));
}

TEST_F (DomainBrowseFixture, ARecordWithNeitherPresenceNorKindsRemovesEveryKindOnNetworkZero)
{
    db_domain_browse_start (browse);
    auto device = amp();
    device.via = device.viaHasTxt = true;
    device.viaTxt = txtRecord ({ "id=0a0b0c0d", "process=1", "vers_min=1.0.0", "vers_curr=1.2.0" });
    ASSERT_EQ (AUD_SUCCESS, sendUpdate (device));
    // Safe mode is added straight to the tree, not through an update, to show that the removal
    // below also covers a kind that the earlier record did not bring.
    db_device_advert_t safe {};
    safe.kind = DB_TYPE_SAFE_MODE_DEVICE;
    db_tree_add_device_advert (tree, "Amp-1", 0, &safe);
    ASSERT_EQ ((uint32_t) (DB_TYPE_MEDIA_DEVICE | DB_TYPE_CONMON_DEVICE | DB_TYPE_VIA_DEVICE | DB_TYPE_SAFE_MODE_DEVICE),
               db_tree_find_device (tree, "Amp-1")->presence.combined);

    ScriptedDeviceRecord gone;
    gone.name = "Amp-1";
    gone.hostTarget = "amp-1.local.";
    // Presence 0 together with no service set on this record is what turns it into a removal; name
    // and host target are still given, since a record lacking the host target is ignored.
    gone.presence = 0;
    ASSERT_EQ (AUD_SUCCESS, sendUpdate (gone));

    EXPECT_EQ (nullptr, db_tree_find_device (tree, "Amp-1"));
    EXPECT_EQ ((std::pair<uint32_t, uint32_t> { DB_NODE_DEVICE, DB_NODE_REMOVED }), changes.back());
}

TEST_F (DomainBrowseFixture, AViaRecordWithoutTxtRemovesTheViaEntryEvenWithAConmonTxt)
{
    db_domain_browse_start (browse);
    auto device = amp();
    device.via = device.viaHasTxt = true;
    device.viaPort = 4500;
    device.viaTxt = txtRecord ({ "id=0a0b0c0d", "process=1", "vers_min=1.0.0", "vers_curr=1.2.0" });
    sendUpdate (device);
    ASSERT_EQ (4500, db_tree_find_device (tree, "Amp-1")->via.port);

    // The two changes act differently. With media off, the record says nothing about that service
    // and the tree keeps its entry; with via on but its TXT off, the via entry is removed. Media
    // and conmon therefore remain in the expected presence.
    device.media = false;
    device.viaHasTxt = false;
    ASSERT_EQ (AUD_SUCCESS, sendUpdate (device));

    const auto* node = db_tree_find_device (tree, "Amp-1");
    ASSERT_NE (nullptr, node);
    EXPECT_EQ ((uint32_t) (DB_TYPE_MEDIA_DEVICE | DB_TYPE_CONMON_DEVICE), node->presence.combined);
    // The port went from 4500 back to 0, so the removal clears the stored details as well as the
    // presence bit.
    EXPECT_EQ (0, node->via.port);
}

TEST_F (DomainBrowseFixture, ARecordWithoutNameOrHostTargetIsIgnored)
{
    db_domain_browse_start (browse);
    auto device = amp();
    // The name stays set, so the empty host target alone causes the record to be dropped. Delivery
    // still succeeds, and no network change is counted.
    device.hostTarget.clear();
    ASSERT_EQ (AUD_SUCCESS, sendUpdate (device));
    EXPECT_TRUE (tree->devices.empty());
    EXPECT_EQ (0, networkChanges);
}

TEST_F (DomainBrowseFixture, ARefusedSubscriptionClosesWithThreeAndEmptiesTheTree)
{
    // Starts at 99 so that a close callback that failed to run would show up in the comparison
    // with the refused reason.
    uint32_t reason = 99;
    db_domain_browse_start (browse);
    sendUpdate (amp());
    changes.clear();

    // A second subscription of the same client, watched directly.
    uint32_t other = 0;
    db_domain_filter_t filter {};
    ASSERT_EQ (AUD_SUCCESS, db_domain_client_subscribe (client, &reason, &filter, nullptr,
                                                        [] (void* context, uint32_t, uint32_t why) { *static_cast<uint32_t*> (context) = why; },
                                                        &other));
    // Responses are matched to a subscription by the sequence number of its subscribe request. It
    // is read straight after subscribing, while that request is still the last packet sent.
    const uint16_t otherSequence = readSent (provider.sent.back()).sequence;
    ASSERT_EQ (AUD_SUCCESS, provider.deliver (buildDomainMessage (watcherId(), 3, DB_DOMAIN_OPCODE_SUBSCRIBE,
                                                                  otherSequence, 4, 0, false, nullptr)));
    EXPECT_EQ ((uint32_t) DB_DOMAIN_CLOSED_REFUSED, reason);
    // Refusing the second subscription, here with status 4, leaves the device alone, because it
    // arrived through the browse's own subscription.
    EXPECT_FALSE (tree->devices.empty());

    // The browse subscribed before anything else was sent, so its request is the first packet.
    // Status 1 refuses it, and this time the tree has to empty.
    const uint16_t browseSequence = readSent (provider.sent[0]).sequence;
    ASSERT_EQ (AUD_SUCCESS, provider.deliver (buildDomainMessage (watcherId(), 3, DB_DOMAIN_OPCODE_SUBSCRIBE,
                                                                  browseSequence, 1, 0, false, nullptr)));
    EXPECT_EQ (AUD_SUCCESS, handled);
    EXPECT_TRUE (tree->devices.empty());
    EXPECT_EQ ((std::pair<uint32_t, uint32_t> { DB_NODE_DEVICE, DB_NODE_REMOVED }), changes.back());
    EXPECT_EQ (0u, browse->subscriptionId);
    EXPECT_TRUE (client->subscriptions.empty());

    // The same response again finds no subscription waiting for that sequence number, so the
    // client reports not found although the delivery succeeds.
    ASSERT_EQ (AUD_SUCCESS, provider.deliver (buildDomainMessage (watcherId(), 3, DB_DOMAIN_OPCODE_SUBSCRIBE,
                                                                  browseSequence, 1, 0, false, nullptr)));
    EXPECT_EQ (AUD_ERR_NOTFOUND, handled);
}

TEST_F (DomainBrowseFixture, ASubscribeResponseWithStatusZeroCarriesAnUpdate)
{
    db_domain_browse_start (browse);
    const uint16_t sequence = readSent (provider.sent[0]).sequence;
    const auto device = amp();
    // Status 0 accepts the subscription, and the device record in the same message is applied as
    // if it had come in an update.
    ASSERT_EQ (AUD_SUCCESS, provider.deliver (buildDomainMessage (watcherId(), 3, DB_DOMAIN_OPCODE_SUBSCRIBE, sequence,
                                                                  0, browse->subscriptionId, false, &device)));
    EXPECT_EQ (AUD_SUCCESS, handled);
    EXPECT_NE (nullptr, db_tree_find_device (tree, "Amp-1"));
}

TEST_F (DomainBrowseFixture, AFinalUpdateClosesTheSubscriptionAndEmptiesTheTree)
{
    db_domain_browse_start (browse);
    sendUpdate (amp());
    // The final flag outweighs the record: the message still describes a present device, yet the
    // tree ends up empty and the subscription id returns to 0.
    ASSERT_EQ (AUD_SUCCESS, sendUpdate (amp(), true));
    EXPECT_TRUE (tree->devices.empty());
    EXPECT_TRUE (client->subscriptions.empty());
    EXPECT_EQ (0u, browse->subscriptionId);
}

TEST_F (DomainBrowseFixture, AnUpdateForAnUnknownSubscriptionIsAnsweredWithStatusFive)
{
    db_domain_browse_start (browse);
    // This id differs from the one the browse holds. The client reports not found locally but
    // still answers the request, with the invalid status.
    ASSERT_EQ (AUD_SUCCESS, sendUpdate (amp(), false, 0x12345678));
    EXPECT_EQ (AUD_ERR_NOTFOUND, handled);
    EXPECT_TRUE (tree->devices.empty());

    const auto reply = readSent (provider.sent.back());
    EXPECT_EQ (DB_DOMAIN_KIND_RESPONSE, reply.kind);
    EXPECT_EQ (DB_DOMAIN_STATUS_INVALID, aud_read_be16 (reply.block.record + 2));
}

TEST_F (DomainBrowseFixture, RequestsOfOtherOpcodesAreAnsweredWithStatusTwoAndOtherResponsesIgnored)
{
    // The browse is not started here, so an unsupported request is answered even with no
    // subscription open.
    ASSERT_EQ (AUD_SUCCESS, provider.deliver (buildDomainMessage (watcherId(), 2, 0x2004, 5, 0, 0, false, nullptr)));
    EXPECT_EQ (AUD_SUCCESS, handled);
    EXPECT_EQ (DB_DOMAIN_STATUS_UNSUPPORTED, aud_read_be16 (readSent (provider.sent.back()).block.record + 2));

    // Counting the packets before and after shows that an unexpected response gets no answer,
    // unlike the request above.
    const auto sentBefore = provider.sent.size();
    ASSERT_EQ (AUD_SUCCESS, provider.deliver (buildDomainMessage (watcherId(), 3, 0x200A, 5, 0, 0, false, nullptr)));
    EXPECT_EQ (AUD_SUCCESS, handled);
    EXPECT_EQ (sentBefore, provider.sent.size());
}

TEST_F (DomainBrowseFixture, CancellingAnUnknownSubscriptionGivesNotFound)
{
    EXPECT_EQ (AUD_ERR_NOTFOUND, db_domain_client_cancel (client, 0x00010001));
}

TEST_F (DomainBrowseFixture, StoppingEmptiesTheTreeWithReportsAndUnsubscribes)
{
    db_domain_browse_start (browse);
    sendUpdate (amp());
    changes.clear();

    ASSERT_EQ (AUD_SUCCESS, db_domain_browse_stop (browse, true));
    // With true passed to stop, the removal of the device reaches the node callback. A second stop
    // is refused, as the browse is no longer running.
    EXPECT_EQ ((std::pair<uint32_t, uint32_t> { DB_NODE_DEVICE, DB_NODE_REMOVED }), changes.back());
    EXPECT_EQ (DB_DOMAIN_OPCODE_UNSUBSCRIBE, readSent (provider.sent.back()).opcode);
    EXPECT_EQ (AUD_ERR_INVALIDSTATE, db_domain_browse_stop (browse, true));
}

TEST_F (DomainBrowseFixture, DeletingTheClientUnsubscribesWhatIsOpen)
{
    db_domain_browse_start (browse);
    const auto id = browse->subscriptionId;
    db_domain_browse_delete (browse);
    browse = nullptr;
    // Clears what the browse sent while starting and being deleted. The second clear, after
    // subscribing, drops that request too, so the one packet left must be the unsubscribe sent by
    // deleting the client.
    provider.sent.clear();

    uint32_t second = 0;
    db_domain_filter_t filter {};
    db_domain_client_subscribe (client, nullptr, &filter, nullptr, nullptr, &second);
    provider.sent.clear();
    db_domain_client_delete (client);
    client = nullptr;

    ASSERT_EQ (1u, provider.sent.size());
    const auto header = readSent (provider.sent[0]);
    EXPECT_EQ (DB_DOMAIN_OPCODE_UNSUBSCRIBE, header.opcode);
    // The unsubscribe record begins with the 32-bit subscription id. The new id also differs from
    // the browse's earlier one, so an id is not reused right after its subscription ends.
    EXPECT_EQ (second, aud_read_be32 (header.block.record));
    EXPECT_NE (id, second);
}

TEST (DbDomainClient, SequenceNumbersSkipZero)
{
    db_domain_client_t* client = nullptr;
    ASSERT_EQ (AUD_SUCCESS, db_domain_client_new (nullptr, nullptr, &client));
    // Placed just before the 16-bit wrap: the next number is 0xFFFF, and the one after would be 0
    // but has to be 1.
    client->sequence = 0xFFFE;

    EXPECT_EQ (0xFFFF, db_domain_client_next_sequence (client));
    EXPECT_EQ (1, db_domain_client_next_sequence (client));
    EXPECT_EQ (2, db_domain_client_next_sequence (client));
    db_domain_client_delete (client);
}

TEST (DbDomainClient, MalformedUpdatesAreInvalidData)
{
    uint8_t bytes[64] {};
    // Built by hand with the record 8 bytes into a 64-byte block. A 20-byte record ends right
    // before the two words at offsets 20 and 22, so it is refused for being too short.
    dmsg_block_t block {};
    block.data = bytes;
    block.length = sizeof (bytes);
    block.record = bytes + 8;
    block.recordLength = 20;
    db_domain_update_t update;
    EXPECT_EQ (AUD_ERR_INVALIDDATA, db_domain_parse_device_update (&block, 0, &update));

    // With 24 bytes both words are inside the record, so the second refusal comes from what they
    // say and not from the record's length.
    block.recordLength = 24;
    aud_write_be16 (bytes + 8 + 20, 2);
    aud_write_be16 (bytes + 8 + 22, 60);         // a record that would run past the block
    EXPECT_EQ (AUD_ERR_INVALIDDATA, db_domain_parse_device_update (&block, 0, &update));
}
