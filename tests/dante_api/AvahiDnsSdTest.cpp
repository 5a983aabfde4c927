/*
 * Runs the Avahi back end of DNS-SD against a test daemon, then without one. The fixture installs
 * the back end as the process-wide adapter, so that the ad-hoc browse reaches the daemon through
 * it and fills a device tree while the event loop is pumped. Services published by the test must
 * then show up as tree nodes, and leave when withdrawn. The record query goes to the back end
 * directly, and the test polls its socket itself. The last test points the bus at a missing socket
 * and expects refusals.
 */
#include "dante_api/AudErrors.h"
#include "dante_api/AvahiDnsSd.h"
#include "dante_api/DapiRuntime.h"
#include "dante_api/DbAdhocBrowse.h"

#include "AvahiTestDaemon.h"
#include "DanteApiTestSupport.h"
#include "DanteLoopPump.h"
#include "XScopedEnvironmentVariable.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <poll.h>

#include <memory>
#include <string>
#include <vector>

using dante_api::AvahiDnsSd;
using dante_api::DnsSdOperation;

namespace
{
    // The limit in milliseconds for each kind of wait here: the daemon's name on the bus, a pumped
    // condition and the record query.
    constexpr int waitMs = 10000;

    /** The answers to one record query, gathered as the API's thread gathers them. */
    struct QueryAnswers
    {
        std::vector<std::vector<uint8_t>> added;

        // Matches the callback type of queryRecord, with the QueryAnswers passed as context. It
        // copies the bytes into its own vector, so the answers can be compared after the callback
        // has returned.
        static void reply (DnsSdOperation*, dante_api::DnsSdFlags flags, uint32_t, dante_api::DnsSdError error, const char*,
                           uint16_t, uint16_t, uint16_t length, const void* data, uint32_t, void* context)
        {
            // Errors and answers without the add flag, such as removals, are passed over, so added
            // holds only records that were announced.
            if (error == dante_api::dnssdNoError && (flags & dante_api::dnssdFlagAdd) != 0)
                static_cast<QueryAnswers*> (context)->added.emplace_back (static_cast<const uint8_t*> (data),
                                                                        static_cast<const uint8_t*> (data) + length);
        }
    };

    /** A real daemon in its namespace, this process's back end on it, and an ad-hoc browse of the routing and
        control-and-monitoring services through it, driven by an event loop. */
    class AvahiBrowsing : public ::testing::Test
    {
    protected:
        // Builds from the bottom up: back end, adapter, environment, runtime, tree, browse. The
        // adapter has to be set before the browse starts, as the browse finds its DNS-SD through
        // it. A failed ASSERT returns from here at once and leaves the later pointers null.
        void SetUp() override
        {
            if (! daemon.isRunning())
            {
                GTEST_SKIP() << "Avahi test skipped: " << daemon.getSkipReason();
            }

            // The daemon takes its name on the bus a moment after it is up.
            const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) waitMs;

            // Each try makes a fresh back end, and the loop ends when one is running or the
            // deadline has passed. The comma expression sleeps 20 ms between tries and yields
            // true, since sleep itself has no value to test.
            do
                dnsSd = std::make_unique<AvahiDnsSd>();
            while (! dnsSd->isRunning() && juce::Time::getMillisecondCounter() < deadline
                   && (juce::Thread::sleep (20), true));

            ASSERT_TRUE (dnsSd->isRunning()) << dnsSd->getStartError();
            // The adapter that was set before is kept, so that TearDown can put it back for later
            // tests in the same process.
            previous = dante_api::setDnsSdAdapter (dnsSd.get());

            ASSERT_EQ (AUD_SUCCESS, aud_env_new (AUD_ENV_CREATE_LOOP, &env));
            env->log = log.get();
            ASSERT_EQ (AUD_SUCCESS, dapi_runtime_new (env, &runtime));
            ASSERT_EQ (AUD_SUCCESS, db_tree_new (env, DB_TYPE_ALL, &tree));
            ASSERT_EQ (AUD_SUCCESS, db_adhoc_browse_new (env, DB_TYPE_MEDIA_DEVICE | DB_TYPE_CONMON_DEVICE, tree, &browse));

            db_browse_config_t config;
            db_browse_config_init (&config);
            ASSERT_EQ (AUD_SUCCESS, db_adhoc_browse_start_config (browse, &config));
        }

        // GoogleTest calls this even when SetUp skipped or failed half-way, which is why the
        // pointers may still be null here. The browse goes before the tree it fills, and the
        // runtime before the environment it was made from.
        void TearDown() override
        {
            db_adhoc_browse_delete (browse);
            db_tree_delete (tree);

            if (runtime != nullptr)
                dapi_runtime_delete (runtime);

            if (env != nullptr)
            {
                // Detaches the recorder first, as env holds a plain pointer to this fixture's log.
                env->log = nullptr;
                aud_env_delete (env);
            }

            // The back end is still alive at this point: dnsSd is destroyed with the fixture's
            // members, after the adapter has been switched back.
            if (dnsSd != nullptr)
                dante_api::setDnsSdAdapter (previous);
        }

        bool pumpUntil (const std::function<bool()>& condition)
        {
            return DanteLoopPump::until (runtime, condition, waitMs);
        }

        // Members are destroyed in reverse order, so the back end closes before the daemon it
        // talks to.
        AvahiTestDaemon daemon;
        std::unique_ptr<AvahiDnsSd> dnsSd;
        dante_api::DnsSdAdapter* previous = nullptr;
        DanteApiTest::LogRecorder log;
        aud_env_t* env = nullptr;
        dapi_runtime_t* runtime = nullptr;
        db_tree_t* tree = nullptr;
        db_adhoc_browse_t* browse = nullptr;
    };
}

//==============================================================================
TEST_F (AvahiBrowsing, PublishedServicesReachTheTreeWithTheirHostsPortsAndVersionsAndAWithdrawnOneLeaves)
{
    // The two services differ in type: the amp's entries land in the node's media part, the desk's
    // in its conmon part. Each is published under its own name, so they make two nodes.
    const auto amp = daemon.publish ("Amp-1", "_netaudio-arc._udp", 4440,
                                     { "arcp_vers=2.7.41", "arcp_min=2.0.0", "router_vers=4.1.2", "model=X1" });
    const auto desk = daemon.publish ("Desk-2", "_netaudio-cmc._udp", 8800,
                                      { "cmcp_vers=1.3.0", "id=001dc1fffe112233", "process=2" });
    ASSERT_GE (amp, 0);
    ASSERT_GE (desk, 0);

    ASSERT_TRUE (pumpUntil ([this]
    {
        return db_tree_find_device (tree, "Amp-1") != nullptr && db_tree_find_device (tree, "Desk-2") != nullptr;
    })) << "the published services were not browsed";

    const auto* ampNode = db_tree_find_device (tree, "Amp-1");
    EXPECT_STREQ (AvahiTestDaemon::hostName, ampNode->host);
    EXPECT_EQ (4440, ampNode->media.port);
    // The text entry arcp_vers=2.7.41 is split at its dots into major 2, minor 7 and build 41.
    EXPECT_EQ (2, ampNode->media.txt.arcpVers.major);
    EXPECT_EQ (7, ampNode->media.txt.arcpVers.minor);
    EXPECT_EQ (41, ampNode->media.txt.arcpVers.build);
    EXPECT_EQ (4, ampNode->media.txt.routerVers.major);
    EXPECT_NE (0u, ampNode->presence.combined & DB_TYPE_MEDIA_DEVICE);

    const auto* deskNode = db_tree_find_device (tree, "Desk-2");
    EXPECT_STREQ (AvahiTestDaemon::hostName, deskNode->host);
    EXPECT_EQ (8800, deskNode->conmon.port);
    EXPECT_EQ (1, deskNode->conmon.txt.cmcpVers.major);
    EXPECT_EQ (3, deskNode->conmon.txt.cmcpVers.minor);
    EXPECT_EQ (2, deskNode->conmon.txt.process);
    // The sixteen hex digits of id make eight bytes, so the last pair, 33, is byte 7.
    EXPECT_EQ (0x33, deskNode->conmon.txt.id.bytes[7]);

    // The address of the devices' host, as the routing resolution asks for it.
    QueryAnswers answers;
    DnsSdOperation* query = nullptr;
    // Type 1 and class 1 ask for an IPv4 address record in DNS's Internet class. The name is given
    // in full, with the domain and the final dot.
    ASSERT_EQ (dante_api::dnssdNoError, dnsSd->queryRecord (&query, 0, 0, (std::string (AvahiTestDaemon::hostName) + ".local.").c_str(),
                                                            1, 1, &QueryAnswers::reply, &answers));

    // At most 500 turns of 20 ms, which makes up the 10000 ms limit. processResult is called only
    // when poll reports the socket readable, and it is what leads to reply being called.
    for (int turn = 0; turn < waitMs / 20 && answers.added.empty(); ++turn)
    {
        pollfd ready { dnsSd->getSocket (query), POLLIN, 0 };

        if (poll (&ready, 1, 20) == 1)
        {
            EXPECT_EQ (dante_api::dnssdNoError, dnsSd->processResult (query));
        }
    }

    // Released before the assertion below, which may leave the test early while the query still
    // points at the local answers.
    dnsSd->release (query);
    ASSERT_FALSE (answers.added.empty()) << "no address for the host";
    EXPECT_EQ ((std::vector<uint8_t> { 127, 0, 0, 1 }), answers.added[0]);

    // Withdrawn, the amp leaves the tree; the desk stays.
    daemon.withdraw (amp);
    ASSERT_TRUE (pumpUntil ([this] { return db_tree_find_device (tree, "Amp-1") == nullptr; }))
        << "the withdrawn service stayed";
    EXPECT_NE (nullptr, db_tree_find_device (tree, "Desk-2"));
}

// The bus library keeps the first system bus address a process uses: this case comes after the one with a
// daemon, so that a run of the whole program (not only CTest's process per suite) reaches that daemon.
TEST (AvahiDnsSd, WithoutADaemonEveryCallIsRefusedAndTheReasonIsKept)
{
    // Must stand before dnsSd: the back end looks for the bus while it is constructed, and the
    // variable keeps this value until the end of the test.
    const XScopedEnvironmentVariable noBus ("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/harborline-test-bus");
    AvahiDnsSd dnsSd;

    EXPECT_FALSE (dnsSd.isRunning());
    EXPECT_FALSE (dnsSd.getStartError().empty());

    DnsSdOperation* operation = nullptr;
    EXPECT_EQ (dante_api::dnssdServiceNotRunning,
               dnsSd.browse (&operation, 0, 0, "_netaudio-arc._udp.", "local.", nullptr, nullptr));
    // A refused call leaves the caller's pointer as it was, so null still means that there is
    // nothing to release.
    EXPECT_EQ (nullptr, operation);
    EXPECT_EQ (dante_api::dnssdServiceNotRunning,
               dnsSd.resolve (&operation, 0, 0, "Amp-1", "_netaudio-arc._udp.", "local.", nullptr, nullptr));
    EXPECT_EQ (dante_api::dnssdServiceNotRunning, dnsSd.queryRecord (&operation, 0, 0, "amp.local.", 1, 1, nullptr, nullptr));
    EXPECT_EQ (dante_api::dnssdServiceNotRunning, dnsSd.reconfirmRecord (0, 0, "Amp-1._netaudio-arc._udp.local.", 12, 1, 0, nullptr));

    // Full names need no daemon: DNS-SD's form, escapes and the final dot.
    char fullName[dante_api::dnssdMaxDomainName] {};
    // In the instance name, the space becomes a backslash and its decimal code 032, and the dot
    // gets a backslash so that it doesn't split the label. The 1 after 032 belongs to the name.
    ASSERT_EQ (dante_api::dnssdNoError, dnsSd.constructFullName (fullName, "Amp 1.a", "_netaudio-arc._udp.", "local."));
    EXPECT_STREQ ("Amp\\0321\\.a._netaudio-arc._udp.local.", fullName);
}
