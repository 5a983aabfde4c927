/*
 * Steps XDanteBrowseProcessor by hand, one runIteration at a time and on a clock the tests move,
 * to pin down what it does first. An iteration that saw browse activity leaves the queues alone;
 * otherwise it serves one deferred item, or does background work if none is due. Once more than
 * 950 ms have passed, the timeout, supervision and reopening checks run as well. Node changes
 * enter through a static handler, which logs them and passes some device changes to the listeners.
 * The processing thread is never started, so every step happens on the test's thread.
 */
#include "dante/XDanteBase.h"
#include "dante/XDanteBrowseProcessor.h"
#include "dante/XDanteProcessDeviceList.h"
#include "dante_api/AudErrors.h"
#include "dante_api/DapiHandle.h"
#include "dante_api/DbBrowse.h"

#include "FakeDanteProcessors.h"
#include "FakeDnsSd.h"
#include "RecordingDanteListeners.h"
#include "XLogCapture.h"

#include <gtest/gtest.h>

namespace
{
    class BrowseProcessorFixture : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            processor = XDanteBrowseProcessor::XgetInstance();
            // The processor reads the fixture's time through this function, so it must not outlive
            // the fixture; TearDown deletes it in time.
            processor->setClock ([this] { return now; });
            processor->XaddListener (&listener);
            devices = XDanteProcessDeviceList::XgetInstance();
        }

        void TearDown() override
        {
            XDanteBase::XdeleteInstance();
            XDanteBrowseProcessor::XdeleteInstance();
            XDanteProcessDeviceList::XdeleteInstance();

            // Only tests that create a browse set the handle. It is deleted last because the
            // processor, which was given it for its browse, has to be gone first.
            if (handle != nullptr)
                dapi_delete (handle);
        }

        /** What the last iteration asked of the processors (one routing and one ConMon list). */
        juce::StringArray iterate()
        {
            // Clearing first limits the result to this one iteration. Routing calls are put ahead
            // of ConMon calls, so the result shows the order within each processor but not between
            // the two.
            routing.clear();
            conmon.clear();
            processor->runIteration();
            auto calls = routing.calls();
            calls.addArray (conmon.calls());
            return calls;
        }

        // Milliseconds, moved only by the tests, which makes the limits exact and free of real
        // waiting.
        juce::int64 now = 0;
        FakeDnsSd dns;
        FakeDanteRoutingProcessor routing;
        FakeDanteConmonProcessor conmon;
        RecordingProcessorListener listener;
        XDanteBrowseProcessor* processor = nullptr;
        XDanteProcessDeviceList* devices = nullptr;
        dapi_t* handle = nullptr;
    };

    db_device_node_t deviceNode (const char* name, juce::uint32 presence)
    {
        db_device_node_t node {};
        // The copy is bounded by the buffer size, terminator included, so an overlong name is cut
        // short instead of running over.
        juce::String (name).copyToUTF8 (node.name, sizeof (node.name));
        node.presence.combined = presence;
        return node;
    }
}

//==============================================================================
TEST_F (BrowseProcessorFixture, DeviceNodesReachTheListenersWhenKnownOrRoutable)
{
    // Only "Known" has a record. The rows for "Amp" therefore take the path of a device not seen
    // before.
    devices->XcreateProcessDevice ("Known");

    struct Case
    {
        const char* name;
        const char* device;
        juce::uint32 presence;
        juce::uint32 change;
        juce::StringArray expected;
        const char* logLine;
    };

    // A new device is passed on only if its presence includes the media type, here standing for a
    // routing advert; ConMon alone is not enough. A known device is passed on whatever its
    // presence or change, even with the unlisted change 9.
    const Case cases[] {
        { "new device with a routing advert", "Amp", DB_TYPE_MEDIA_DEVICE | DB_TYPE_CONMON_DEVICE, 0, { "node Amp 0" },
          "XDanteBrowseProcessor->XdanteBrowseNodeChangedHandler: Device:Amp->Device Node Changed type: ADDED" },
        { "new device without one", "Amp", DB_TYPE_CONMON_DEVICE, 0, {},
          "XDanteBrowseProcessor->XdanteBrowseNodeChangedHandler: Device:Amp->Device Node Changed type: ADDED" },
        { "known device removed", "Known", 0, 2, { "node Known 2" },
          "XDanteBrowseProcessor->XdanteBrowseNodeChangedHandler: Device:Known->Device Node Changed type: REMOVED" },
        { "known device modified", "Known", DB_TYPE_CONMON_DEVICE, 1, { "node Known 1" },
          "XDanteBrowseProcessor->XdanteBrowseNodeChangedHandler: Device:Known->Device Node Changed type: MODIFIED" },
        { "unknown change", "Known", 0, 9, { "node Known 9" },
          "XDanteBrowseProcessor->XdanteBrowseNodeChangedHandler: Device:Known->Device Node Changed type: *** Unknown Change ***" },
    };

    for (const auto& c : cases)
    {
        // Takes the place of the fixture's listener for this row, so the expected list starts out
        // empty.
        RecordingProcessorListener fresh;
        processor->XremoveListener (&listener);
        processor->XaddListener (&fresh);

        auto node = deviceNode (c.device, c.presence);
        // The record only points to the node, which therefore has to stay alive as a local until
        // the handler returns.
        const db_node_t record { DB_NODE_DEVICE, &node };
        XLogCapture log (4);
        // The handler is static and gets null as its first argument here; it finds the listeners
        // through the single processor instance.
        XDanteBrowseProcessor::XdanteBrowseNodeChangedHandler (nullptr, &record, c.change);

        EXPECT_EQ (c.expected, fresh.get()) << c.name;
        EXPECT_TRUE (log.hasMessage (c.logLine)) << c.name;
        EXPECT_TRUE (XDanteBrowseProcessor::wasActive()) << c.name;
        // The listener ends with this round and must be detached before that.
        processor->XremoveListener (&fresh);
    }
}

TEST_F (BrowseProcessorFixture, ChannelLabelAndOtherNodesAreOnlyLogged)
{
    db_channel_node_t channel {};
    juce::String ("Left").copyToUTF8 (channel.name, sizeof (channel.name));
    db_label_node_t label {};
    juce::String ("Vocal").copyToUTF8 (label.name, sizeof (label.name));
    auto device = deviceNode ("Amp", DB_TYPE_MEDIA_DEVICE);

    XLogCapture log (4);
    const db_node_t channelNode { DB_NODE_CHANNEL, &channel };
    const db_node_t labelNode { DB_NODE_LABEL, &label };
    // Type 7 with a valid device node behind it: the type alone decides, so this node must not
    // reach the listeners as a device.
    const db_node_t otherNode { 7, &device };
    XDanteBrowseProcessor::XdanteBrowseNodeChangedHandler (nullptr, &channelNode, 0);
    XDanteBrowseProcessor::XdanteBrowseNodeChangedHandler (nullptr, &labelNode, 2);
    XDanteBrowseProcessor::XdanteBrowseNodeChangedHandler (nullptr, &otherNode, 0);

    EXPECT_TRUE (listener.get().isEmpty());
    EXPECT_TRUE (log.hasMessage ("XDanteBrowseProcessor->XdanteBrowseNodeChangedHandler: Device:Left->Channel Node Changed type: ADDED"));
    EXPECT_TRUE (log.hasMessage ("XDanteBrowseProcessor->XdanteBrowseNodeChangedHandler: Device:Vocal->Label Node Changed type: REMOVED"));
    EXPECT_TRUE (log.hasMessage ("XDanteBrowseProcessor->XdanteBrowseNodeChangedHandler: Unknown Node type detected"));
}

//==============================================================================
TEST_F (BrowseProcessorFixture, ATimedRequestNotYetDueDoesNotHoldBackAPing)
{
    devices->XcreateProcessDevice ("Amp");
    devices->XcreateProcessDevice ("Desk");
    // Queued at time 0 and due 100 ms later: still waiting at 99, served at 100.
    processor->XqueueTimedRequest ("Amp", XDanteBrowseProcessor::openDevice);
    processor->XqueuePing ("Desk");

    // The ping was queued second but goes out first, because a timed request that is not yet due
    // must not block the others.
    EXPECT_EQ (juce::StringArray { "ping Desk" }, iterate());
    EXPECT_EQ (juce::StringArray { "background" }, iterate()) << "only the timed request waits, not yet due";

    now += 99;
    EXPECT_EQ (juce::StringArray { "background" }, iterate());

    now += 1;
    EXPECT_EQ (juce::StringArray { "open Amp" }, iterate());
    EXPECT_EQ (juce::StringArray { "background" }, iterate());
}

TEST_F (BrowseProcessorFixture, OneDeferredItemPerIterationInOrderOfPrecedence)
{
    devices->XcreateProcessDevice ("Amp");
    // Queued roughly in reverse of the expected order, so the result shows precedence and not the
    // order of arrival: due timed requests, then keep-alive, ping and ConMon query.
    processor->XqueueConmonQuery ("Amp", 0xC1);
    processor->XqueuePing ("Amp");
    processor->XqueueKeepAliveRegistration ("Amp");
    processor->XqueueTimedRequest ("Amp", XDanteBrowseProcessor::queryCapabilities);
    processor->XqueueTimedRequest ("Amp", 5);
    // Makes both timed requests due. They still take one iteration each, in the order in which
    // they were queued.
    now += 100;

    EXPECT_EQ (juce::StringArray { "capabilities Amp" }, iterate());
    EXPECT_EQ (juce::StringArray(), iterate()) << "another action is only taken off its queue";
    EXPECT_EQ (juce::StringArray { "keepAlive Amp" }, iterate());
    EXPECT_EQ (juce::StringArray { "ping Amp" }, iterate());
    // 193 is 0xC1 in decimal.
    EXPECT_EQ (juce::StringArray { "query Amp 193" }, iterate());
    EXPECT_EQ (juce::StringArray { "background" }, iterate());
}

TEST_F (BrowseProcessorFixture, ItemsOfARemovedDeviceDoNothing)
{
    devices->XcreateProcessDevice ("Amp");
    processor->XqueuePing ("Amp");
    processor->XqueueKeepAliveRegistration ("Amp");
    // The record goes away after the items were queued, so the processor has to look for the
    // device when it serves an item and not rely on an earlier find.
    devices->XdestroyProcessDevice ("Amp");

    // Each orphaned item still uses up one iteration, which is why background work returns only in
    // the third.
    EXPECT_EQ (juce::StringArray(), iterate());
    EXPECT_EQ (juce::StringArray(), iterate());
    EXPECT_EQ (juce::StringArray { "background" }, iterate());
}

TEST_F (BrowseProcessorFixture, PeriodicChecksRunOnlyAfterMoreThan950Milliseconds)
{
    // The limit is exclusive: 950 ms is too early and 951 ms is enough.
    now += 950;
    EXPECT_EQ (juce::StringArray { "background" }, iterate());

    now += 1;
    EXPECT_EQ ((juce::StringArray { "background", "routingTimeouts", "conmonTimeouts", "supervise" }), iterate());

    // The interval counts from the last periodic pass at 951, so 1901 is too early again and 1902
    // triggers the next one.
    now += 950;
    EXPECT_EQ (juce::StringArray { "background" }, iterate());

    now += 1;
    EXPECT_EQ ((juce::StringArray { "background", "routingTimeouts", "conmonTimeouts", "supervise" }), iterate());
}

TEST_F (BrowseProcessorFixture, ThePeriodicPassAlsoRetriesPendingOpens)
{
    auto* amp = devices->XcreateProcessDevice ("Amp");
    // Opens the device first, so that the retry has something to close before it opens again.
    routing.XopenDevice (amp);
    amp->reopenTicks = 6;

    now += 951;
    // Drops the "open Amp" recorded during preparation. The two lists are then checked separately,
    // because the exact order matters only for the routing calls.
    routing.clear();
    conmon.clear();
    processor->runIteration();

    EXPECT_EQ (1, conmon.count ("conmonTimeouts"));
    EXPECT_EQ (1, conmon.count ("supervise"));
    EXPECT_EQ ((juce::StringArray { "background", "routingTimeouts", "close Amp", "open Amp" }), routing.calls());
}

//==============================================================================
TEST_F (BrowseProcessorFixture, AnIterationWithBrowseActivityTakesNoDeferredItem)
{
    ASSERT_EQ (AUD_SUCCESS, dapi_new (&handle));
    XLogCapture log (1);
    processor->createBrowse (handle, dapi_get_runtime (handle));
    ASSERT_NE (nullptr, processor->getBrowse());

    // Without an interface index the AES67 listener cannot start; the devices are browsed anyway.
    EXPECT_TRUE (log.hasMessage ("XDanteBrowseProcessor->XstartBrowse: Browse start failed, error 3; browsing without AES67"));
    // The failed first attempt must not leave the browse stopped.
    EXPECT_TRUE (processor->getBrowse()->running);

    FakeDnsSd::Operation* media = nullptr;

    // Picks the live routing browse. Released operations are skipped, and rfind with position 0
    // matches only at the start of the string, so a type with something after the prefix also
    // counts.
    for (auto& op : dns.operations)
        if (op->kind == FakeDnsSd::Kind::browse && ! op->released && op->regType.rfind ("_netaudio-arc._udp", 0) == 0)
            media = op.get();

    ASSERT_NE (nullptr, media);

    devices->XcreateProcessDevice ("Desk");
    dns.replyToBrowse (*media, dante_api::dnssdFlagAdd, 1, 0, "Amp", media->regType, "local.");

    // The advert starts a resolve; its answer puts the device in the browse tree.
    for (int turn = 0; turn < 20 && dns.last().kind != FakeDnsSd::Kind::resolve; ++turn)
        processor->runIteration();

    // The loop above may also end by using up its 20 turns, so the resolve has to be confirmed
    // before it is answered.
    ASSERT_EQ (FakeDnsSd::Kind::resolve, dns.last().kind);
    // Queued before the resolve is answered, so that the next iteration finds both a node change
    // and a waiting ping.
    processor->XqueuePing ("Desk");
    dns.replyToResolve (dns.last(), 0, 1, 0, "Amp._netaudio-arc._udp.local.", "amp.local.", 4440, {});

    EXPECT_EQ (juce::StringArray(), iterate()) << "the node change made the iteration active";
    EXPECT_EQ (juce::StringArray { "node Amp 0" }, listener.get());
    // The ping was only put off, not lost: the next quiet iteration sends it.
    EXPECT_EQ (juce::StringArray { "ping Desk" }, iterate());
}

TEST_F (BrowseProcessorFixture, WithoutDnsSdTheBrowseStartsNothingAndAddsNoLine)
{
    // What a platform without a DNS-SD daemon answers; the application has logged that once.
    dns.refusal = dante_api::dnssdServiceNotRunning;
    // The refusal is already set at this point, because createBrowse starts the browse straight
    // away.
    ASSERT_EQ (AUD_SUCCESS, dapi_new (&handle));
    XLogCapture log (1);
    processor->createBrowse (handle, dapi_get_runtime (handle));

    // Unlike the failed AES67 start in the test before, this refusal must stay silent; any
    // unexpected lines are printed with the failure.
    EXPECT_TRUE (log.getMessages().isEmpty()) << log.getMessages().joinIntoString ("\n");
    EXPECT_TRUE (dns.operations.empty());

    // The loop still runs the rest of the Dante work.
    devices->XcreateProcessDevice ("Desk");
    processor->XqueuePing ("Desk");
    EXPECT_EQ (juce::StringArray { "ping Desk" }, iterate());
}
