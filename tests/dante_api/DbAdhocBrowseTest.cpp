/*
 * Drives the ad hoc browser with scripted DNS-SD replies and a fake clock, and checks what reaches
 * the device tree. An advert queued on a browse operation makes the next pass start a resolve
 * operation; the answer to that resolve, read by a further pass, adds a device or channel to the
 * tree. Replies have no effect until a pass is told that their socket is ready, so the helpers
 * pair each reply with a pass. Outcomes are read from the tree, the recorded log and the released
 * flag of each operation. A browse must be started before adverts can be sent.
 */
#include "dante_api/AudErrors.h"
#include "dante_api/DapiRuntime.h"
#include "dante_api/DbAdhocBrowse.h"

#include "DanteApiTestSupport.h"
#include "DanteLoopPump.h"
#include "FakeDanteClock.h"
#include "FakeDnsSd.h"
#include "ScriptedDomainProvider.h"
#include "XFreePort.h"

#include <gtest/gtest.h>

#include <net/if.h>

#include <string>
#include <vector>

namespace
{
    // The interface that network 0 is bound to unless a test says otherwise. Tests use the next
    // number, 8, as an interface that no network is bound to, and both numbers appear in expected
    // log lines.
    constexpr uint32_t networkInterface = 7;
    const char* const arc = "_netaudio-arc._udp.";
    const char* const chan = "_netaudio-chan._udp.";
    const char* const cmc = "_netaudio-cmc._udp.";
    const char* const safe = "_dante-safe._udp.";

    class AdhocFixture : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_EQ (AUD_SUCCESS, aud_env_new (AUD_ENV_CREATE_LOOP, &env));
            env->log = log.get();
            ASSERT_EQ (AUD_SUCCESS, db_tree_new (env, DB_TYPE_ALL, &tree));
            db_tree_set_callback (tree, &AdhocFixture::onNode, this);
            db_browse_config_init (&config);
            // The configuration is read at start, so a test that wants another interface or none
            // changes it before then.
            config.interfaceIndexes[0] = networkInterface;
        }

        void TearDown() override
        {
            // The browse goes before the tree it fills, and the tree before its environment. A
            // test that deletes the browse itself must set the pointer to null, or it would be
            // deleted twice here.
            db_adhoc_browse_delete (browse);
            db_tree_delete (tree);
            env->log = nullptr;
            aud_env_delete (env);
        }

        // Relies on success being zero: any other code ends the function early. If only the start
        // fails, the browse remains set, so the test can look at it and TearDown can delete it.
        aud_error_t start (uint32_t types)
        {
            if (const auto error = db_adhoc_browse_new (env, types, tree, &browse))
                return error;

            return db_adhoc_browse_start_config (browse, &config);
        }

        static void onNode (void* context, const db_node_t* node, uint32_t change)
        {
            // A node may have no name, and a std::string must not be built from null.
            const char* name = db_node_get_name (node);
            static_cast<AdhocFixture*> (context)->changes.push_back ({ change, name != nullptr ? name : "" });
        }

        // Finds the operation by service type and throws if there is none, which fails the test at
        // once instead of handing on a bad reference.
        FakeDnsSd::Operation& browseOf (const char* regType)
        {
            for (auto& op : dns.operations)
                if (op->kind == FakeDnsSd::Kind::browse && op->regType == regType)
                    return *op;

            throw std::runtime_error ("no browse");
        }

        // Lists resolves in the order they were started, including those already released. An
        // index therefore keeps naming the same resolve, and the size counts all ever started, not
        // those still running.
        std::vector<FakeDnsSd::Operation*> resolves()
        {
            std::vector<FakeDnsSd::Operation*> found;

            for (auto& op : dns.operations)
                if (op->kind == FakeDnsSd::Kind::resolve)
                    found.push_back (op.get());

            return found;
        }

        /** One pass over the operations' sockets. */
        aud_error_t pass (std::initializer_list<FakeDnsSd::Operation*> ready = {})
        {
            // With no operation given the pass still runs, which is how the tests let timeouts
            // take effect.
            std::vector<aud_socket_t> sockets;

            for (auto* op : ready)
                sockets.push_back (op->nearEnd());

            aud_timeval_t next {};
            return db_adhoc_browse_process_fdset (browse, sockets, &next);
        }

        /** An advert found (or gone) on an interface, with the pass that reads it. */
        aud_error_t advertise (const char* regType, const std::string& name, uint32_t interfaceIndex = networkInterface,
                               bool added = true)
        {
            // A removal is the same reply without the add flag.
            auto& op = browseOf (regType);
            dns.replyToBrowse (op, added ? (dante_api::DnsSdFlags) dante_api::dnssdFlagAdd : 0u, interfaceIndex, 0, name, regType, "local.");
            return pass ({ &op });
        }

        aud_error_t answer (FakeDnsSd::Operation* op, uint16_t port, const std::vector<std::string>& txt,
                            uint32_t interfaceIndex = networkInterface)
        {
            // The full name is put together as DNS-SD does it, for example "Amp-1" + "." +
            // "_netaudio-arc._udp." + "local.".
            dns.replyToResolve (*op, 0, interfaceIndex, 0, op->name + "." + op->regType + "local.", "amp-1.local.", port,
                                txtRecord (txt));
            return pass ({ op });
        }

        // Matches any part of a line, so expected texts can leave out the rest of the message.
        bool logged (unsigned int level, const std::string& text) const
        {
            for (const auto& line : log.textsAt (level))
                if (line.find (text) != std::string::npos)
                    return true;

            return false;
        }

        FakeDnsSd dns;
        FakeDanteClock clock;
        DanteApiTest::LogRecorder log;
        aud_env_t* env = nullptr;
        db_tree_t* tree = nullptr;
        db_adhoc_browse_t* browse = nullptr;
        db_browse_config_t config {};
        std::vector<std::pair<uint32_t, std::string>> changes;
    };
}

TEST_F (AdhocFixture, StartingWithAllTypesBrowsesTheSixServicesAndOpensSap)
{
    // SAP opens a real socket, so it needs an interface that exists; the invented number 7 would
    // not do.
    config.interfaceIndexes[0] = if_nametoindex ("lo");
    ASSERT_EQ (AUD_SUCCESS, db_adhoc_browse_new (env, DB_TYPE_ALL, tree, &browse));
    // The port has to be replaced between creation and start, which is why this test does not use
    // start().
    browse->sap->port = (uint16_t) XFreePort::XpickFreeUdpPort();
    const auto started = db_adhoc_browse_start_config (browse, &config);

    if (started == AUD_ERR_NOTSOCK)
    {
        GTEST_SKIP() << "this host refuses the SAP group on loopback";
    }

    ASSERT_EQ (AUD_SUCCESS, started);

    // The order counts: it is the order in which the browses are started.
    const std::vector<std::string> expected { arc, chan, cmc, safe, "_dante-upgr._udp.", "_netaudio-via._tcp." };
    ASSERT_EQ (expected.size(), dns.operations.size());

    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (expected[i], dns.operations[i]->regType);
        EXPECT_EQ ("local", dns.operations[i]->domain);
        // Index 0 asks DNS-SD for every interface. The configured one is applied later, to each
        // advert as it arrives.
        EXPECT_EQ (0u, dns.operations[i]->interfaceIndex);
    }

    EXPECT_NE (AUD_SOCKET_INVALID, db_browse_sap_socket (browse->sap));
    // A running browse refuses a second start.
    EXPECT_EQ (AUD_ERR_INVALIDSTATE, db_adhoc_browse_start_config (browse, &config));

    db_adhoc_browse_stop (browse, false);
    EXPECT_EQ (AUD_SOCKET_INVALID, db_browse_sap_socket (browse->sap));

    for (const auto& op : dns.operations)
        EXPECT_TRUE (op->released);
}

TEST_F (AdhocFixture, SapNeedsNetworkZerosInterfaceAndABrowseFailureStopsEverything)
{
    config.interfaceIndexes[0] = 0;
    EXPECT_EQ (AUD_ERR_INVALIDPARAMETER, start (DB_TYPE_MEDIA_DEVICE | DB_TYPE_AES67_DEVICE));
    // The media browse had already started when SAP was refused for want of an interface, and it
    // is taken down again.
    EXPECT_TRUE (dns.operations[0]->released);
    EXPECT_TRUE (logged (AUD_LOG_ERROR, "Interface index number must be provided for browsing aes67 device"));

    // The next start() overwrites the pointer, so the first browse has to be deleted before it.
    db_adhoc_browse_delete (browse);
    browse = nullptr;
    dns.refusal = dante_api::dnssdUnknown;
    EXPECT_EQ (AUD_ERR_DNSSDFAIL, start (DB_TYPE_MEDIA_DEVICE));
    // The caller gets one general error, while the log keeps the DNS-SD code and the service that
    // failed.
    EXPECT_TRUE (logged (AUD_LOG_ERROR, "Error starting media device (_netaudio-arc._udp.) browse (dnssd err=-65537)"));
}

TEST_F (AdhocFixture, AdvertsOnAnInterfaceNoNetworkIsBoundToAreIgnored)
{
    ASSERT_EQ (AUD_SUCCESS, start (DB_TYPE_MEDIA_DEVICE));
    // The advert arrives on 8 while network 0 is bound to 7. It is dropped without an error, so
    // the pass succeeds and no resolve starts.
    ASSERT_EQ (AUD_SUCCESS, advertise (arc, "Amp-1", networkInterface + 1));
    EXPECT_TRUE (resolves().empty());
    EXPECT_TRUE (logged (AUD_LOG_DEBUG, "on invalid interface index 8"));
}

TEST_F (AdhocFixture, AnUnboundNetworkZeroIsBoundByTheFirstAdvert)
{
    config.interfaceIndexes[0] = 0;
    ASSERT_EQ (AUD_SUCCESS, start (DB_TYPE_MEDIA_DEVICE));
    ASSERT_EQ (AUD_SUCCESS, advertise (arc, "Amp-1", 12));

    // Index 0 means unbound. The first advert came in on 12, so the browser writes 12 into its own
    // configuration and limits the resolve to that interface.
    EXPECT_EQ (12u, browse->config.interfaceIndexes[0]);
    EXPECT_TRUE (logged (AUD_LOG_WARNING, "No interface index filter defined for network 0, setting interface index to 12"));
    ASSERT_EQ (1u, resolves().size());
    EXPECT_EQ (12u, resolves()[0]->interfaceIndex);
}

TEST_F (AdhocFixture, AnAdvertOnAnotherInterfaceFirstDoesNotKeepTheDevicesOfTheNextFromResolving)
{
    // The default: no interface configured. A bridge on another interface is heard first.
    db_browse_config_init (&config);
    ASSERT_EQ (AUD_SUCCESS, start (DB_TYPE_MEDIA_DEVICE));
    ASSERT_EQ (AUD_SUCCESS, advertise (arc, "Bridge", 12));
    // Network 0 took interface 12 from the bridge, yet this advert on 13 is resolved as well. With
    // a configured interface, as in the test on interface 8, it would have been ignored.
    ASSERT_EQ (AUD_SUCCESS, advertise (arc, "Amp-1", 13));

    ASSERT_EQ (2u, resolves().size());
    auto* amp = resolves()[1];
    EXPECT_EQ ("Amp-1", amp->name);
    EXPECT_EQ (13u, amp->interfaceIndex);

    // The later resolve is answered first, which shows that the device on 13 does not depend on
    // the bridge being resolved.
    ASSERT_EQ (AUD_SUCCESS, answer (amp, 4440, { "arcp_vers=2.7.1" }, 13));
    const auto* device = db_tree_find_device (tree, "Amp-1");
    ASSERT_NE (nullptr, device);
    EXPECT_EQ (4440, device->media.port);
    EXPECT_NE (0u, device->presence.combined);
    EXPECT_TRUE (amp->released);

    ASSERT_EQ (AUD_SUCCESS, answer (resolves()[0], 4441, { "arcp_vers=2.7.1" }, 12));
    ASSERT_NE (nullptr, db_tree_find_device (tree, "Bridge"));
    // The bridge was heard on 12, the interface network 0 adopted, so its presence is recorded
    // under that network.
    EXPECT_NE (0u, db_tree_find_device (tree, "Bridge")->presence.networks[0]);

    // Gone from its interface, the amp leaves the tree.
    ASSERT_EQ (AUD_SUCCESS, advertise (arc, "Amp-1", 13, false));
    EXPECT_EQ (nullptr, db_tree_find_device (tree, "Amp-1"));
}

TEST_F (AdhocFixture, AResolvedMediaDeviceJoinsTheTreeWithItsHostAndPort)
{
    ASSERT_EQ (AUD_SUCCESS, start (DB_TYPE_MEDIA_DEVICE));
    advertise (arc, "Amp-1");
    ASSERT_EQ (1u, resolves().size());
    auto* op = resolves()[0];
    EXPECT_EQ ("Amp-1", op->name);
    EXPECT_EQ (networkInterface, op->interfaceIndex);

    ASSERT_EQ (AUD_SUCCESS, answer (op, 4440, { "arcp_vers=2.7.1", "model=X1" }));
    const auto* device = db_tree_find_device (tree, "Amp-1");
    ASSERT_NE (nullptr, device);
    // The host was announced as "amp-1.local."; the tree keeps it without the domain.
    EXPECT_STREQ ("amp-1", device->host);
    EXPECT_EQ (4440, device->media.port);
    // "arcp_vers=2.7.1" is split at its dots, so 7 is the minor number and 1 the build.
    EXPECT_EQ (7, device->media.txt.arcpVers.minor);
    EXPECT_EQ (1, device->media.txt.arcpVers.build);
    EXPECT_TRUE (op->released);
}

TEST_F (AdhocFixture, AtMostSixteenResolvesRunAndTheRestStartInArrivalOrder)
{
    ASSERT_EQ (AUD_SUCCESS, start (DB_TYPE_MEDIA_DEVICE));

    // Twenty adverts for sixteen places: dev-0 to dev-15 start at once and the last four are
    // queued.
    for (int i = 0; i < 20; ++i)
        advertise (arc, "dev-" + std::to_string (i));

    auto running = resolves();
    ASSERT_EQ (16u, running.size());

    for (int i = 0; i < 16; ++i)
        EXPECT_EQ ("dev-" + std::to_string (i), running[(size_t) i]->name);

    // Two answers from the middle of the list free two places, and dev-16 and dev-17 take them.
    // The list then holds 18 entries, two of them finished.
    answer (running[3], 4440, {});
    answer (running[5], 4440, {});
    running = resolves();
    ASSERT_EQ (18u, running.size());
    EXPECT_EQ ("dev-16", running[16]->name);
    EXPECT_EQ ("dev-17", running[17]->name);
}

TEST_F (AdhocFixture, AnUnansweredResolveIsCancelledAfterThirtySecondsAndReconfirmed)
{
    ASSERT_EQ (AUD_SUCCESS, start (DB_TYPE_MEDIA_DEVICE));
    advertise (arc, "Amp-1");
    auto* op = resolves().at (0);

    // Tests the exact limit: the resolve survives at 29999 ms and is cancelled at 30000.
    clock.advance (29999);
    pass();
    EXPECT_FALSE (op->released);

    clock.advance (1);
    pass();
    EXPECT_TRUE (op->released);
    ASSERT_EQ (1u, dns.reconfirmations.size());
    EXPECT_EQ ("Amp-1._netaudio-arc._udp.local.", dns.reconfirmations[0].fullName);
    // In DNS, type 12 is PTR and class 1 is IN: the record that announces the service instance.
    // Reconfirming it asks whether the device that never answered is still there.
    EXPECT_EQ (12, dns.reconfirmations[0].recordType);
    EXPECT_EQ (1, dns.reconfirmations[0].recordClass);
    EXPECT_EQ (networkInterface, dns.reconfirmations[0].interfaceIndex);
}

TEST_F (AdhocFixture, AnAdvertRemovedWhileQueuedNeverReachesTheTree)
{
    ASSERT_EQ (AUD_SUCCESS, start (DB_TYPE_MEDIA_DEVICE));

    // Fills all sixteen places, so the next advert has to wait in the queue.
    for (int i = 0; i < 16; ++i)
        advertise (arc, "dev-" + std::to_string (i));

    auto& op = browseOf (arc);
    dns.replyToBrowse (op, dante_api::dnssdFlagAdd, networkInterface, 0, "late", arc, "local.");
    dns.replyToBrowse (op, 0, networkInterface, 0, "late", arc, "local.");
    // The add and the removal are both pending on one socket. Two passes make sure both are read,
    // even if a pass takes only one reply.
    pass ({ &op });
    pass ({ &op });
    EXPECT_TRUE (browse->queued.empty());

    // Frees a place. Had "late" still been queued, its resolve would start in this pass.
    answer (resolves()[0], 4440, {});
    for (const auto* resolve : resolves())
        EXPECT_NE ("late", resolve->name);

    EXPECT_EQ (nullptr, db_tree_find_device (tree, "late"));
}

TEST_F (AdhocFixture, RemovingOneServiceLeavesAnotherServicesResolveOfTheSameDeviceRunning)
{
    ASSERT_EQ (AUD_SUCCESS, start (DB_TYPE_MEDIA_DEVICE | DB_TYPE_CONMON_DEVICE));
    advertise (arc, "Amp-1");
    advertise (cmc, "Amp-1");
    ASSERT_EQ (2u, resolves().size());
    auto* conmon = resolves()[1];

    // Both resolves carry the name Amp-1, so a removal has to match the service type as well as
    // the name.
    advertise (arc, "Amp-1", networkInterface, false);
    EXPECT_TRUE (resolves()[0]->released);
    EXPECT_FALSE (conmon->released);

    ASSERT_EQ (AUD_SUCCESS, answer (conmon, 8800, { "id=001dc1fffe000001", "process=2" }));
    const auto* device = db_tree_find_device (tree, "Amp-1");
    ASSERT_NE (nullptr, device);
    // The presence equals the one type exactly: the cancelled media advert has left no trace on
    // the device.
    EXPECT_EQ ((uint32_t) DB_TYPE_CONMON_DEVICE, device->presence.combined);
    EXPECT_EQ (2, device->conmon.identity.process);
}

TEST_F (AdhocFixture, DeviceNamesThatARouteCannotNameAreRefused)
{
    // A route names its source as channel@device: a device name must not hold "@" or ".", and must be UTF-8.
    struct Case { const char* name; const char* regType; std::string advert; bool resolved; };
    // A channel advert needs its one "@" to part channel from device, so only a second one is
    // refused. "\xc3" begins a two-byte sequence: at the end of a name it is cut short, while
    // "\xc3\xbc" is a complete letter.
    const Case cases[] = {
        { "plain device", arc, "Amp-1", true },
        { "device with an at sign", arc, "Amp@1", false },
        { "device with a dot", cmc, "Amp.1", false },
        { "device of invalid UTF-8", safe, "Amp\xff\xfe", false },
        { "device of a cut UTF-8 sequence", arc, "Amp\xc3", false },
        { "device of UTF-8 letters", arc, "B\xc3\xbchne", true },
        { "plain channel", chan, "In 1@Amp-1", true },
        { "channel of a device with a dot", chan, "In 1@Amp.1", false },
        { "channel of a device with an at sign", chan, "In 1@Amp@1", false },
        { "channel of invalid UTF-8", chan, "In\x80@Amp-1", false },
    };

    ASSERT_EQ (AUD_SUCCESS, start (DB_TYPE_MEDIA_DEVICE | DB_TYPE_MEDIA_CHANNEL | DB_TYPE_CONMON_DEVICE | DB_TYPE_SAFE_MODE_DEVICE));

    for (const auto& c : cases)
    {
        // Nothing answers these resolves, so they stay active. Only three names are valid, far
        // below the limit of sixteen, so each resolve starts at once and the count grows by one.
        const auto before = resolves().size();
        // A refused name is not an error: the pass still succeeds and the refusal shows only in
        // the log.
        ASSERT_EQ (AUD_SUCCESS, advertise (c.regType, c.advert)) << c.name;
        EXPECT_EQ (resolves().size(), before + (c.resolved ? 1 : 0)) << c.name;

        if (! c.resolved)
        {
            EXPECT_TRUE (logged (AUD_LOG_DEBUG, "Ignoring invalid name \"" + c.advert + "\"")) << c.name;
        }
    }
}

TEST_F (AdhocFixture, AChannelWithNineEncodingsIsNotAddedAndFailsThePassWithNoMemory)
{
    ASSERT_EQ (AUD_SUCCESS, start (DB_TYPE_MEDIA_CHANNEL));
    advertise (chan, "01@Amp-1");
    auto* op = resolves().at (0);

    // The list holds nine encodings. The error comes back through the pass, and the device of the
    // channel is not left behind in the tree either.
    EXPECT_EQ (AUD_ERR_NOMEMORY, answer (op, 4455, { "id=1", "default", "rate=48000", "enc=16 24 32 1 2 3 4 5 6" }));
    EXPECT_TRUE (tree->devices.empty());
    EXPECT_TRUE (logged (AUD_LOG_ERROR, "Resolve error: out of memory while allocating encodings for channel \"01@Amp-1\""));
}

TEST_F (AdhocFixture, APassThatMeetsAnErrorStillStartsTheQueuedResolves)
{
    ASSERT_EQ (AUD_SUCCESS, start (DB_TYPE_MEDIA_CHANNEL));

    // One advert more than there are places, so "16@Amp-1" waits.
    for (int i = 0; i < 17; ++i)
        advertise (chan, std::to_string (i) + "@Amp-1");

    ASSERT_EQ (16u, resolves().size());
    // The failed resolve still gives up its place, and the queue is served before the pass returns
    // its error.
    EXPECT_EQ (AUD_ERR_NOMEMORY, answer (resolves()[0], 4455, { "id=1", "rate=48000", "enc=1 2 3 4 5 6 7 8 9" }));

    ASSERT_EQ (17u, resolves().size());
    EXPECT_EQ ("16@Amp-1", resolves()[16]->name);
}

TEST_F (AdhocFixture, ChannelAdvertsBecomeChannelsWithTheirFormat)
{
    ASSERT_EQ (AUD_SUCCESS, start (DB_TYPE_MEDIA_CHANNEL));
    advertise (chan, "Vocal@Amp-1");
    advertise (chan, "01@Amp-1");
    ASSERT_EQ (AUD_SUCCESS, answer (resolves().at (0), 4455, { "id=1", "rate=96000", "enc=24 32" }));
    // Both adverts carry id=1 and so describe one channel. The one marked "default" gives the
    // channel its name, and the other becomes a label, even though it was answered first.
    ASSERT_EQ (AUD_SUCCESS, answer (resolves().at (1), 4455, { "id=1", "default", "rate=96000", "enc=24 32" }));

    const auto* device = db_tree_find_device (tree, "Amp-1");
    ASSERT_NE (nullptr, device);
    ASSERT_EQ (1u, device->channels.size());
    const auto* channel = device->channels[0];
    EXPECT_STREQ ("01", channel->name);
    EXPECT_EQ (96000u, channel->format.sampleRate);
    // Of the encodings "24 32", the first becomes the PCM encoding.
    EXPECT_EQ (24, channel->format.pcmEncoding);
    ASSERT_EQ (1u, channel->labels.size());
    EXPECT_STREQ ("Vocal", channel->labels[0]->name);

    advertise (chan, "01@Amp-1", networkInterface, false);
    // Losing its default advert empties the name, but the channel itself stays, as the advert for
    // its label is still there.
    EXPECT_STREQ ("", channel->name);
}

TEST_F (AdhocFixture, MediaDevicesWithPortZeroAreRefusedAndSafeModeAdvertsAdded)
{
    ASSERT_EQ (AUD_SUCCESS, start (DB_TYPE_MEDIA_DEVICE | DB_TYPE_SAFE_MODE_DEVICE));
    advertise (arc, "Amp-1");
    advertise (safe, "Amp-2");
    ASSERT_EQ (2u, resolves().size());

    // Refusing port zero is no failure of the pass; only the warning tells that the device was
    // left out.
    ASSERT_EQ (AUD_SUCCESS, answer (resolves()[0], 0, {}));
    EXPECT_EQ (nullptr, db_tree_find_device (tree, "Amp-1"));
    EXPECT_TRUE (logged (AUD_LOG_WARNING, "NOT adding media device Amp-1 with target port of zero"));

    // For safe mode a zero port is merely logged, and the device joins the tree.
    ASSERT_EQ (AUD_SUCCESS, answer (resolves()[1], 0, { "safe=3", "id=001dc1fffe000002", "process=9" }));
    const auto* device = db_tree_find_device (tree, "Amp-2");
    ASSERT_NE (nullptr, device);
    EXPECT_EQ (3, device->safeMode.version);
    EXPECT_EQ (9, device->safeMode.identity.process);
    // The id is read as pairs of hex digits: "00" is byte 0 and "1d" is byte 1.
    EXPECT_EQ (0x1d, device->safeMode.identity.id.bytes[1]);
    EXPECT_TRUE (logged (AUD_LOG_WARNING, "safe mode advert Amp-2 has port zero, discovering anyway"));
}

TEST_F (AdhocFixture, AResolveAnsweredOnAnotherInterfaceStaysActive)
{
    ASSERT_EQ (AUD_SUCCESS, start (DB_TYPE_MEDIA_DEVICE));
    advertise (arc, "Amp-1");
    auto* op = resolves().at (0);

    // The resolve was started on 7 and the reply names 8. It is ignored rather than taken as a
    // failure, so the operation stays open for a reply on the right interface.
    answer (op, 4440, {}, networkInterface + 1);
    EXPECT_FALSE (op->released);
    EXPECT_EQ (nullptr, db_tree_find_device (tree, "Amp-1"));
    EXPECT_TRUE (logged (AUD_LOG_WARNING, "ignoring resolve for Amp-1 on interface 8 (not 7)"));
}

TEST_F (AdhocFixture, TheSocketLoopRunsPassesForReadySockets)
{
    dapi_runtime_t* runtime = nullptr;
    // The runtime uses the loop of the environment, the same one the browser was given, so no test
    // code has to call pass() here.
    ASSERT_EQ (AUD_SUCCESS, dapi_runtime_new (env, &runtime));
    ASSERT_EQ (AUD_SUCCESS, start (DB_TYPE_MEDIA_DEVICE));
    int networkChanges = 0;
    db_adhoc_browse_set_network_changed_callback (browse, [] (void* c) { ++*static_cast<int*> (c); }, &networkChanges);

    // The reply is only left on the socket. The pump has to find it readable and run the pass
    // itself.
    dns.replyToBrowse (browseOf (arc), dante_api::dnssdFlagAdd, networkInterface, 0, "Amp-1", arc, "local.");
    ASSERT_TRUE (DanteLoopPump::until (runtime, [this] { return ! resolves().empty(); }, 2000));

    // The reply has an empty full name, and the device is still found as "Amp-1": its name comes
    // from the advert.
    dns.replyToResolve (*resolves()[0], 0, networkInterface, 0, "", "amp-1.local.", 4440, {});
    ASSERT_TRUE (DanteLoopPump::until (runtime, [this] { return db_tree_find_device (tree, "Amp-1") != nullptr; }, 2000));
    EXPECT_EQ (1, networkChanges);

    // The browse is deleted while the runtime still exists, then set to null so that TearDown does
    // not delete it again.
    db_adhoc_browse_delete (browse);
    browse = nullptr;
    dapi_runtime_delete (runtime);
}

TEST_F (AdhocFixture, TheSocketBudgetSetsTheConcurrentResolves)
{
    ASSERT_EQ (AUD_SUCCESS, db_adhoc_browse_new (env, DB_TYPE_MEDIA_DEVICE | DB_TYPE_CONMON_DEVICE, tree, &browse));
    // The two service types need one browse socket each. A budget of 2 leaves none for resolves
    // and is refused; a budget of 4 leaves 4 - 2 = 2, which becomes the limit.
    EXPECT_EQ (AUD_ERR_INVALIDPARAMETER, db_adhoc_browse_set_socket_budget (browse, 2));
    EXPECT_EQ (AUD_SUCCESS, db_adhoc_browse_set_socket_budget (browse, 4));
    EXPECT_EQ (2u, browse->maxResolves);

    ASSERT_EQ (AUD_SUCCESS, db_adhoc_browse_start_config (browse, &config));
    // The budget can be set only before the start.
    EXPECT_EQ (AUD_ERR_INVALIDSTATE, db_adhoc_browse_set_socket_budget (browse, 5));
    EXPECT_EQ (AUD_ERR_INVALIDPARAMETER, db_adhoc_browse_new (env, 0x80, tree, &browse));
}
