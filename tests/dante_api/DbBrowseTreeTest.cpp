/*
 * Checks the tree that merges adverts from several networks into device, channel and label nodes,
 * and the encoding rules of a channel's format. Adding or removing an advert updates a node's
 * presence and reports the change through a callback during the call; the fixture records the
 * reports so that tests can compare their order. A node stays while a network still advertises it
 * or a node below it remains. Parents are reported first when nodes appear and last when they go.
 * The final two tests use the format functions without a tree.
 */
#include "dante_api/AudErrors.h"
#include "dante_api/DbBrowseTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    struct Report
    {
        uint32_t kind;
        std::string name;
        uint32_t change;

        // Lets EXPECT_EQ compare whole lists of reports, order included.
        bool operator== (const Report& other) const
        {
            return kind == other.kind && name == other.name && change == other.change;
        }
    };

    // GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
    // Report. Without it a failed comparison would print raw bytes.
    void PrintTo (const Report& report, std::ostream* out)
    {
        *out << "{" << report.kind << " \"" << report.name << "\" " << report.change << "}";
    }

    class TreeFixture : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_EQ (AUD_SUCCESS, db_tree_new (nullptr, DB_TYPE_ALL, &tree));
            // Networks 0 and 1 get slots of their own; a later test lowers this to one.
            db_tree_set_num_networks (tree, 2);
            db_tree_set_callback (tree, &TreeFixture::record, this);
        }

        void TearDown() override { db_tree_delete (tree); }

        static void record (void* context, const db_node_t* node, uint32_t change)
        {
            // A channel known just by a label has an empty name, so kind and name together tell
            // the reports apart.
            const char* name = db_node_get_name (node);
            static_cast<TreeFixture*> (context)->reports.push_back ({ node->kind, name != nullptr ? name : "", change });
        }

        aud_error_t addMedia (const char* name, uint32_t network, uint16_t port = 4440, const char* host = "host")
        {
            // Fields a test does not set stay zero, and port and host have defaults, so two calls
            // with equal arguments give equal adverts.
            db_device_advert_t advert {};
            advert.kind = DB_TYPE_MEDIA_DEVICE;
            advert.host = host;
            advert.media.port = port;
            return db_tree_add_device_advert (tree, name, network, &advert);
        }

        aud_error_t addChannel (const char* device, const char* channel, uint16_t id, bool isDefault, uint32_t network = 0)
        {
            db_channel_advert_t advert {};
            advert.deviceName = device;
            advert.channelName = channel;
            advert.channelId = id;
            // Decides what the name means: the channel's own name when true, a label on the
            // channel with this id when false.
            advert.isDefaultName = isDefault;
            // The rate is the same in each call, so the format gives no reason for a change
            // report.
            dr_format_init (&advert.format, 48000);
            return db_tree_add_channel_advert (tree, network, &advert);
        }

        db_tree_t* tree = nullptr;
        std::vector<Report> reports;
    };
}

TEST_F (TreeFixture, ADeviceOnTwoNetworksIsOneNodeThatGoesOnlyWithItsLastNetwork)
{
    ASSERT_EQ (AUD_SUCCESS, addMedia ("Stage-Left", 0));
    ASSERT_EQ (AUD_SUCCESS, addMedia ("Stage-Left", 1));
    ASSERT_EQ (1u, tree->devices.size());

    const auto* device = db_tree_find_device (tree, "Stage-Left");
    ASSERT_NE (nullptr, device);
    EXPECT_EQ ((uint32_t) DB_TYPE_MEDIA_DEVICE, device->presence.networks[0]);
    EXPECT_EQ ((uint32_t) DB_TYPE_MEDIA_DEVICE, device->presence.networks[1]);

    // This clears network 0 and is a change; the next removal takes the last presence, and the
    // node goes with it.
    EXPECT_EQ (AUD_SUCCESS, db_tree_remove_device_advert (tree, "Stage-Left", 0, DB_TYPE_MEDIA_DEVICE));
    EXPECT_EQ (AUD_SUCCESS, db_tree_remove_device_advert (tree, "Stage-Left", 1, DB_TYPE_MEDIA_DEVICE));

    // The second advert carries the same data but adds network 1, which is why it is reported as a
    // change.
    const std::vector<Report> expected {
        { DB_NODE_DEVICE, "Stage-Left", DB_NODE_ADDED },
        { DB_NODE_DEVICE, "Stage-Left", DB_NODE_CHANGED },
        { DB_NODE_DEVICE, "Stage-Left", DB_NODE_CHANGED },
        { DB_NODE_DEVICE, "Stage-Left", DB_NODE_REMOVED } };
    EXPECT_EQ (expected, reports);
    EXPECT_TRUE (tree->devices.empty());
}

TEST_F (TreeFixture, TheSameAdvertAgainReportsNothingAndANewPortReportsAChange)
{
    addMedia ("Amp", 0, 4440);
    addMedia ("Amp", 0, 4440);
    addMedia ("Amp", 0, 4441);

    // Three adverts, two reports: the repeat in the middle is silent.
    ASSERT_EQ (2u, reports.size());
    EXPECT_EQ ((uint32_t) DB_NODE_CHANGED, reports[1].change);
    EXPECT_EQ (4441, db_tree_find_device (tree, "Amp")->media.port);
}

TEST_F (TreeFixture, NamesOf32CharactersOrMoreAreRefused)
{
    // One character too many: 31 characters are accepted below and 32 are not, for devices and
    // channels alike.
    const std::string thirtyTwo (32, 'n');
    EXPECT_EQ (AUD_ERR_INVALIDPARAMETER, addMedia (thirtyTwo.c_str(), 0));
    EXPECT_EQ (AUD_ERR_INVALIDPARAMETER, addChannel ("Amp", thirtyTwo.c_str(), 1, true));
    EXPECT_EQ (AUD_SUCCESS, addMedia (std::string (31, 'n').c_str(), 0));
    // The one device is the 31-character name. The refused channel did not leave its device Amp
    // behind.
    EXPECT_EQ (1u, tree->devices.size());
}

TEST_F (TreeFixture, ALabelBeforeTheDefaultNameMakesTheChannelWithTheLabelOnly)
{
    ASSERT_EQ (AUD_SUCCESS, addChannel ("Amp", "Vocal", 3, false));

    const auto* device = db_tree_find_device (tree, "Amp");
    ASSERT_NE (nullptr, device);
    ASSERT_EQ (1u, device->channels.size());
    const auto* channel = device->channels[0];
    EXPECT_EQ (3, channel->id);
    EXPECT_STREQ ("", channel->name);
    // Presence covers adverts of the channel's own name, and none has arrived; the label alone
    // keeps the channel in the tree.
    EXPECT_EQ (0u, channel->presence.combined);
    ASSERT_EQ (1u, channel->labels.size());
    EXPECT_STREQ ("Vocal", channel->labels[0]->name);

    const std::vector<Report> expected {
        { DB_NODE_DEVICE, "Amp", DB_NODE_ADDED },
        { DB_NODE_CHANNEL, "", DB_NODE_ADDED },
        { DB_NODE_LABEL, "Vocal", DB_NODE_ADDED } };
    EXPECT_EQ (expected, reports);

    // Channel id 3 links this name to the existing channel, which is updated in place, so the
    // pointer taken above stays valid.
    ASSERT_EQ (AUD_SUCCESS, addChannel ("Amp", "01", 3, true));
    EXPECT_STREQ ("01", channel->name);
    EXPECT_EQ ((Report { DB_NODE_CHANNEL, "01", DB_NODE_CHANGED }), reports.back());
}

TEST_F (TreeFixture, AdditionsMatchNamesIgnoringCaseAndRemovalsOnlyExactly)
{
    addMedia ("Stage-Left", 0);
    // Joins the existing device although the case differs, and adds network 1 to it.
    addMedia ("STAGE-LEFT", 1);
    EXPECT_EQ (1u, tree->devices.size());

    // The tree keeps the first spelling, so a removal has to use Stage-Left exactly. That removal
    // clears network 0 and leaves the presence from network 1.
    EXPECT_EQ (DB_ERR_UNKNOWN_DEVICE, db_tree_remove_device_advert (tree, "stage-left", 0, DB_TYPE_MEDIA_DEVICE));
    EXPECT_EQ (AUD_SUCCESS, db_tree_remove_device_advert (tree, "Stage-Left", 0, DB_TYPE_MEDIA_DEVICE));
    EXPECT_EQ ((uint32_t) DB_TYPE_MEDIA_DEVICE, tree->devices[0]->presence.combined);
}

TEST_F (TreeFixture, RemovingAnAdvertNeverAddedChangesNothing)
{
    addMedia ("Amp", 0);
    reports.clear();

    // The device is known, but not on network 1 and not as this other kind, so both removals
    // succeed without effect. A channel the device never had is an error instead.
    EXPECT_EQ (AUD_SUCCESS, db_tree_remove_device_advert (tree, "Amp", 1, DB_TYPE_MEDIA_DEVICE));
    EXPECT_EQ (AUD_SUCCESS, db_tree_remove_device_advert (tree, "Amp", 0, DB_TYPE_CONMON_DEVICE));
    EXPECT_EQ (DB_ERR_UNKNOWN_CHANNEL, db_tree_remove_channel_advert (tree, "Amp", "01", 0));
    EXPECT_TRUE (reports.empty());
}

TEST_F (TreeFixture, RemovingTheLastChannelAdvertRemovesLabelChannelAndEmptyDevice)
{
    addChannel ("Amp", "01", 1, true);
    addChannel ("Amp", "Vocal", 1, false);
    reports.clear();

    EXPECT_EQ (AUD_SUCCESS, db_tree_remove_channel_advert (tree, "Amp", "01", 0));
    // The name is cleared before the report, so the change already shows an empty one. The label
    // still holds the channel.
    EXPECT_EQ ((Report { DB_NODE_CHANNEL, "", DB_NODE_CHANGED }), reports.back());

    EXPECT_EQ (AUD_SUCCESS, db_tree_remove_channel_advert (tree, "Amp", "Vocal", 0));

    // The last label takes its channel along, and the channel its device, which channel adverts
    // alone had created. Each child is reported before its parent.
    const std::vector<Report> expected {
        { DB_NODE_CHANNEL, "", DB_NODE_CHANGED },
        { DB_NODE_LABEL, "Vocal", DB_NODE_REMOVED },
        { DB_NODE_CHANNEL, "", DB_NODE_REMOVED },
        { DB_NODE_DEVICE, "Amp", DB_NODE_REMOVED } };
    EXPECT_EQ (expected, reports);
    EXPECT_TRUE (tree->devices.empty());
}

TEST_F (TreeFixture, AdvertsFromAnyOtherInterfaceLandInTheThirdSlot)
{
    // With one network, index 1 has no slot of its own, so adverts from 1 and 7 both count in the
    // third.
    db_tree_set_num_networks (tree, 1);
    addMedia ("Amp", 1);
    addMedia ("Amp", 7);

    const auto* device = db_tree_find_device (tree, "Amp");
    EXPECT_EQ (0u, device->presence.networks[1]);
    EXPECT_EQ ((uint32_t) DB_TYPE_MEDIA_DEVICE, device->presence.networks[2]);
}

TEST_F (TreeFixture, RemovingSeveralKindsAtOnceKeepsTheOtherNetwork)
{
    db_device_advert_t conmon {};
    conmon.kind = DB_TYPE_CONMON_DEVICE;
    conmon.conmon.port = 8800;
    addMedia ("Amp", 0);
    db_tree_add_device_advert (tree, "Amp", 0, &conmon);
    db_tree_add_device_advert (tree, "Amp", 1, &conmon);

    // Takes both kinds off network 0 in one call. Media was nowhere else, while conmon is also on
    // network 1, so its port survives.
    EXPECT_EQ (AUD_SUCCESS, db_tree_remove_device_kinds (tree, "Amp", 0, DB_DEVICE_KINDS));

    const auto* device = db_tree_find_device (tree, "Amp");
    ASSERT_NE (nullptr, device);
    EXPECT_EQ ((uint32_t) DB_TYPE_CONMON_DEVICE, device->presence.combined);
    EXPECT_EQ (0, device->media.port);          // gone from every network: its data goes too
    EXPECT_EQ (8800, device->conmon.port);
}

TEST_F (TreeFixture, ClearingWithNotificationReportsEveryNodeRemoved)
{
    // A single label advert creates three nodes, a device, a channel and the label, so clearing
    // has a whole branch to report.
    addChannel ("Amp", "Vocal", 1, false);
    addMedia ("Desk", 0);
    reports.clear();

    db_tree_clear (tree, true);

    // Each branch is reported from the bottom up, and the devices follow the order in which they
    // were added.
    const std::vector<Report> expected {
        { DB_NODE_LABEL, "Vocal", DB_NODE_REMOVED },
        { DB_NODE_CHANNEL, "", DB_NODE_REMOVED },
        { DB_NODE_DEVICE, "Amp", DB_NODE_REMOVED },
        { DB_NODE_DEVICE, "Desk", DB_NODE_REMOVED } };
    EXPECT_EQ (expected, reports);
    EXPECT_TRUE (tree->devices.empty());
}

TEST_F (TreeFixture, TheTreeHoldsAtMost4096DevicesAndDropsFurtherAdverts)
{
    for (size_t i = 0; i < DB_TREE_MAX_DEVICES; ++i)
        ASSERT_EQ (AUD_SUCCESS, addMedia (("dev-" + std::to_string (i)).c_str(), 0));

    // The limit stops new devices, including one that a channel advert would create.
    EXPECT_EQ (AUD_ERR_NOMEMORY, addMedia ("one-too-many", 0));
    EXPECT_EQ (AUD_ERR_NOMEMORY, addChannel ("one-too-many", "01", 1, true));
    EXPECT_EQ (DB_TREE_MAX_DEVICES, tree->devices.size());
    // A device already in the tree can still gain a network when the tree is full.
    EXPECT_EQ (AUD_SUCCESS, addMedia ("dev-7", 1));
}

//==============================================================================
TEST (DrChannelFormat, EncodingsFollowTheAddingRule)
{
    dr_format_t format;
    dr_format_init (&format, 96000);

    // The first encoding, 24, becomes the native one and stays the PCM one after 16 and 32 arrive.
    // These three end up as width bits. The others are kept sorted without duplicates, so 0x1004,
    // 0x1001, 0x1004 becomes 0x1001, 0x1004.
    for (const uint16_t e : { 24, 16, 32, 0x1004, 0x1001, 0x1004 })
        dr_format_add_encoding (&format, e);

    EXPECT_EQ (96000u, format.sampleRate);
    EXPECT_EQ (24, format.nativeEncoding);
    EXPECT_EQ (24, format.pcmEncoding);
    EXPECT_EQ (0x2 | 0x4 | 0x8, format.pcmWidths);
    ASSERT_EQ (2, format.numOtherEncodings);
    EXPECT_EQ (0x1001, format.otherEncodings[0]);
    EXPECT_EQ (0x1004, format.otherEncodings[1]);

    uint16_t view[DR_FORMAT_MAX_ENCODINGS] {};
    // The native encoding comes first, then the two others. 16 and 32 exist as width bits alone
    // and are not in the count.
    ASSERT_EQ (3, dr_format_get_encodings (&format, view));
    EXPECT_EQ (24, view[0]);
    EXPECT_EQ (0x1001, view[1]);
}

TEST (DrChannelFormat, ANinthOtherEncodingIsDropped)
{
    dr_format_t format;
    dr_format_init (&format, 48000);

    // Adds nine values, 200 down to 192, none of them PCM. The list holds eight, so 192, the last
    // to come, is dropped; storing in rising order puts 193 first.
    for (uint16_t e = 200; e > 191; --e)
        dr_format_add_encoding (&format, e);

    EXPECT_EQ (200, format.nativeEncoding);
    EXPECT_EQ (0, format.pcmEncoding);
    ASSERT_EQ (8, format.numOtherEncodings);
    EXPECT_EQ (193, format.otherEncodings[0]);
    // The native encoding is in this list too, because it is not PCM.
    EXPECT_EQ (200, format.otherEncodings[7]);

    dr_format_t other = format;
    EXPECT_TRUE (dr_format_equal (&format, &other));
    // A difference in the width bits alone is enough to make two formats unequal.
    other.pcmWidths = 1;
    EXPECT_FALSE (dr_format_equal (&format, &other));
}
