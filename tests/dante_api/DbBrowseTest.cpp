/*
 * Checks how the browser chooses between two back ends, DNS-SD for an ad-hoc domain and a
 * subscription for a managed one, and how it switches while running. Fakes for DNS-SD, the clock
 * and the domain provider replace the network: a test changes the provider's identity or
 * connection, or feeds an advert, and the browser reacts within that call. Reports come through
 * static callbacks that find the running test by a shared pointer. create() sets that pointer, so
 * it has to run before anything that can raise a report.
 */
#include "dante_api/AudErrors.h"
#include "dante_api/DbBrowse.h"

#include "FakeDanteClock.h"
#include "FakeDnsSd.h"
#include "ScriptedDomainProvider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    // Used in the config and in the fake replies alike, so adverts come from the interface being
    // browsed.
    constexpr uint32_t networkInterface = 7;
    constexpr uint32_t mediaAndConmon = DB_TYPE_MEDIA_DEVICE | DB_TYPE_CONMON_DEVICE;

    class BrowseFixture : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_EQ (AUD_SUCCESS, aud_env_new (AUD_ENV_CREATE_LOOP, &env));
            // The API object is filled in by hand with the two parts these tests give it, an
            // environment and a provider.
            api.env = env;
            api.provider = provider.provider;
            db_browse_config_init (&config);
            config.interfaceIndexes[0] = networkInterface;
        }

        void TearDown() override
        {
            // The browser goes before the environment it was created with. It is still null in a
            // test whose creations were all refused.
            db_browse_delete (browse);
            aud_env_delete (env);
        }

        // Kept out of SetUp so that a test can first set the provider's identity or try creations
        // that fail.
        void create (uint32_t types = mediaAndConmon)
        {
            ASSERT_EQ (AUD_SUCCESS, db_browse_new (&api, types, &browse));
            browse->api = &api;
            db_browse_set_node_changed_callback (browse, &BrowseFixture::onNode);
            db_browse_set_sockets_changed_callback (browse, &BrowseFixture::onSockets);
            current = this;
        }

        static void onNode (db_browse_t*, const db_node_t* node, uint32_t change)
        {
            const char* name = db_node_get_name (node);
            // A string cannot be built from a null pointer, so a node without a name is recorded
            // as an empty one.
            current->changes.push_back ({ change, name != nullptr ? name : "" });
        }

        static void onSockets (db_browse_t*) { ++current->socketsChanged; }

        /** An ad-hoc media advert of Amp-1, resolved into the tree. */
        void advertiseAmp()
        {
            // Needs a started ad-hoc back end, whose first operation is the media browse. The
            // reply repeats that operation's own type.
            auto& browseOp = *dns.operations.at (0);
            dns.replyToBrowse (browseOp, dante_api::dnssdFlagAdd, networkInterface, 0, "Amp-1", browseOp.regType, "local.");
            pass (browseOp);
            // Handling the browse reply starts a resolve, which is then the newest operation, so
            // the two passes cannot change places.
            auto& resolveOp = *dns.operations.back();
            dns.replyToResolve (resolveOp, 0, networkInterface, 0, "", "amp-1.local.", 4440, {});
            pass (resolveOp);
        }

        void pass (FakeDnsSd::Operation& op)
        {
            // Tells the back end that this operation's socket is readable, as an event loop would
            // after polling.
            std::vector<aud_socket_t> ready { op.nearEnd() };
            aud_timeval_t next {};
            db_adhoc_browse_process_fdset (browse->adhoc, ready, &next);
        }

        // Reads the header of the newest message the browser sent. At least one must have been
        // sent, since back() needs an element.
        uint16_t lastSentOpcode() const
        {
            dmsg_packet_t packet;
            dmsg_block_t block;
            uint8_t kind = 0;
            uint16_t opcode = 0, sequence = 0;
            const auto& sent = provider.sent.back().packet;
            dmsg_packet_open (&packet, sent.data(), sent.size());
            db_domain_read_header (&packet, &kind, &opcode, &sequence, &block);
            return opcode;
        }

        // The callbacks receive the browser and no context pointer, so this is their way to the
        // fixture. Each create() points it at the running test.
        static inline BrowseFixture* current = nullptr;

        FakeDnsSd dns;
        FakeDanteClock clock;
        ScriptedDomainProvider provider;
        aud_env_t* env = nullptr;
        dapi_t api {};
        db_browse_t* browse = nullptr;
        db_browse_config_t config {};
        std::vector<std::pair<uint32_t, std::string>> changes;
        int socketsChanged = 0;
    };
}

TEST_F (BrowseFixture, CreationChecksItsArgumentsAndTheApisMode)
{
    EXPECT_EQ (AUD_ERR_INVALIDPARAMETER, db_browse_new (nullptr, DB_TYPE_ALL, &browse));
    EXPECT_EQ (AUD_ERR_INVALIDPARAMETER, db_browse_new (&api, 0x80, &browse));

    // The arguments are valid this time and the provider's mode is not, hence invalid data and not
    // an invalid parameter.
    provider.mode = 3;
    EXPECT_EQ (AUD_ERR_INVALIDDATA, db_browse_new (&api, DB_TYPE_ALL, &browse));

    dapi_t withoutEnvironment {};
    withoutEnvironment.provider = provider.provider;
    EXPECT_EQ (AUD_ERR_INVALIDDATA, db_browse_new (&withoutEnvironment, DB_TYPE_ALL, &browse));
    // Refused creations leave the output null, and TearDown passes it on as it is.
    EXPECT_EQ (nullptr, browse);
}

TEST_F (BrowseFixture, StartsTheAdhocBackEndInAnAdhocDomainAndRefusesASecondStart)
{
    create();
    ASSERT_EQ (AUD_SUCCESS, db_browse_start_config (browse, &config));
    ASSERT_NE (nullptr, browse->adhoc);
    EXPECT_EQ (nullptr, browse->domain);
    // One browse for each of the two types that create() asks for.
    EXPECT_EQ (2u, dns.operations.size());
    // A running browser refuses a second start and keeps its back end, which the advert below
    // still reaches.
    EXPECT_EQ (AUD_ERR_INVALIDSTATE, db_browse_start_config (browse, &config));
    EXPECT_EQ (AUD_ERR_NOTSUPPORTED, db_browse_get_sockets (browse, nullptr));

    advertiseAmp();
    ASSERT_NE (nullptr, db_tree_find_device (browse->tree, "Amp-1"));
    EXPECT_EQ ((std::pair<uint32_t, std::string> { DB_NODE_ADDED, "Amp-1" }), changes.back());

    ASSERT_EQ (AUD_SUCCESS, db_browse_stop (browse));
    EXPECT_TRUE (dns.operations[0]->released);
    // After a stop the browser can start again, and this time it accepts a null config.
    EXPECT_EQ (AUD_SUCCESS, db_browse_start_config (browse, nullptr));
}

TEST_F (BrowseFixture, TurningManagedReportsEveryNodeRemovedAndTheDomainBackEndFillsTheTree)
{
    create();
    ASSERT_EQ (AUD_SUCCESS, db_browse_start_config (browse, &config));
    advertiseAmp();
    // Drops the report of the addition, so what follows counts just what the switch itself
    // reports.
    changes.clear();

    // The connection is up before the identity changes, so the new back end can subscribe at once
    // and is past waiting when checked.
    provider.setConnectionState (2);
    provider.setIdentity (ScriptedDomainProvider::managedIdentity());

    ASSERT_EQ (1u, changes.size());
    EXPECT_EQ ((std::pair<uint32_t, std::string> { DB_NODE_REMOVED, "Amp-1" }), changes[0]);
    EXPECT_EQ (nullptr, browse->adhoc);
    ASSERT_NE (nullptr, browse->domain);
    EXPECT_EQ ((uint32_t) DB_DOMAIN_BROWSE_SUBSCRIBED, browse->domain->state);
    // The sockets to watch change with the back end. Each switch reports that once, so the return
    // to ad hoc makes it two.
    EXPECT_EQ (1, socketsChanged);
    EXPECT_TRUE (dns.operations[0]->released);

    ScriptedDeviceRecord device;
    device.name = "Desk";
    device.hostTarget = "desk.local.";
    device.media = device.mediaHasTxt = true;
    device.mediaTxt = txtRecord ({ "arcp_vers=2.7.0" });
    // The watcher and subscription ids are read from the running browser, so the update matches
    // the subscription just made.
    ASSERT_EQ (AUD_SUCCESS, provider.deliver (buildDomainMessage (dapi_domain_watcher_get_id (browse->watcher), 2,
                                                                  DB_DOMAIN_OPCODE_DEVICE_UPDATE, 3, 0,
                                                                  browse->domain->subscriptionId, false, &device)));
    EXPECT_NE (nullptr, db_tree_find_device (browse->tree, "Desk"));
    EXPECT_EQ ((std::pair<uint32_t, std::string> { DB_NODE_ADDED, "Desk" }), changes.back());

    // Back to ad hoc: the domain's nodes go, its subscription is cancelled, DNS-SD browsing resumes.
    const auto browsesBefore = dns.operations.size();
    // The connection state is left alone, so the identity by itself brings the ad-hoc back end
    // back.
    provider.setIdentity (aud_id_adhoc());
    EXPECT_EQ ((std::pair<uint32_t, std::string> { DB_NODE_REMOVED, "Desk" }), changes.back());
    EXPECT_TRUE (browse->client->subscriptions.empty());
    EXPECT_EQ (DB_DOMAIN_OPCODE_UNSUBSCRIBE, lastSentOpcode());
    EXPECT_NE (nullptr, browse->adhoc);
    // Two new browses, as at the first start. Released operations stay in the fake's list, so the
    // count is compared with the one taken before.
    EXPECT_EQ (browsesBefore + 2, dns.operations.size());
    EXPECT_EQ (2, socketsChanged);
}

TEST_F (BrowseFixture, AnUndeterminedDomainBrowsesNothing)
{
    aud_id_t undetermined {};
    // Set before the start, which succeeds all the same: not knowing the domain is no error, it
    // just leaves both back ends uncreated.
    provider.setIdentity (undetermined);
    create();
    ASSERT_EQ (AUD_SUCCESS, db_browse_start_config (browse, &config));
    EXPECT_EQ (nullptr, browse->adhoc);
    EXPECT_EQ (nullptr, browse->domain);
    EXPECT_TRUE (dns.operations.empty());
}

TEST_F (BrowseFixture, ConnectionChangesMakeTheDomainBackEndSubscribeOrCancel)
{
    provider.setIdentity (ScriptedDomainProvider::managedIdentity());
    create();
    ASSERT_EQ (AUD_SUCCESS, db_browse_start_config (browse, &config));
    // The managed identity is enough to create the back end, but without a connection it waits.
    EXPECT_EQ ((uint32_t) DB_DOMAIN_BROWSE_WAITING, browse->domain->state);

    provider.setConnectionState (2);
    EXPECT_EQ ((uint32_t) DB_DOMAIN_BROWSE_SUBSCRIBED, browse->domain->state);

    // Losing the connection keeps the back end and returns it to waiting, the state from which it
    // subscribed before.
    provider.setConnectionState (1);
    EXPECT_EQ ((uint32_t) DB_DOMAIN_BROWSE_WAITING, browse->domain->state);
}

TEST_F (BrowseFixture, ABackEndThatCannotStartIsReported)
{
    create();
    // Set after create(), so creation works and the first DNS-SD call of the start is what fails.
    dns.refusal = dante_api::dnssdUnknown;
    EXPECT_EQ (AUD_ERR_DNSSDFAIL, db_browse_start_config (browse, &config));
    // A failed start must not leave the browser marked as running, since a running one refuses to
    // start.
    EXPECT_FALSE (browse->running);
}
