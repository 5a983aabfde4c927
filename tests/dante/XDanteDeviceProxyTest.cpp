/*
 * Drives one XDanteDeviceProxy from both sides and compares what comes out. Configuration requests
 * go in and are checked as the call strings that the fake routing and ConMon processors record;
 * device reports go in and are checked as the letter messages an ActionRecorder receives on the
 * message thread. Between the two stands the proxy's cache: a request writes it and sets a pending
 * bit for the channel, and a later report is compared with it to choose between silence, a change
 * letter and a confirmation letter. Reading with sent() or take() also empties the recording.
 */
#include "dante/XDanteBase.h"
#include "dante/XDanteBrowseProcessor.h"
#include "dante/XDanteClasses.h"
#include "dante/XDanteDeviceProxy.h"
#include "dante/XDanteProcessDeviceList.h"
#include "transport/XNetworkTimerManager.h"

#include "FakeDanteProcessors.h"
#include "XLogCapture.h"
#include "XMessageLoop.h"
#include "XScopedClassRegistration.h"

#include <gtest/gtest.h>

namespace
{
    // Initialising this variable registers the environment before main() starts the tests.
    // GoogleTest owns the object from then on, so nothing here deletes it.
    auto* const messageManager = ::testing::AddGlobalTestEnvironment (new XMessageManagerEnvironment());

    /** A proxy's action messages as the message thread receives them. */
    class ActionRecorder final : public juce::ActionListener
    {
    public:
        // The recorder keeps a plain reference and unregisters in its destructor, so the proxy has
        // to outlive it.
        explicit ActionRecorder (XBaseProxy& b) : broadcaster (b) { broadcaster.addActionListener (this); }
        ~ActionRecorder() override { broadcaster.removeActionListener (this); }

        /** The messages delivered since the last take, after delivering those still pending. */
        juce::StringArray take()
        {
            // Action messages arrive through the message loop. Without this step, ones already
            // posted would be missed here and turn up in the next take.
            dispatchPendingMessages();
            auto taken = messages;
            messages.clear();
            return taken;
        }

        void actionListenerCallback (const juce::String& message) override { messages.add (message); }

    private:
        XBaseProxy& broadcaster;
        juce::StringArray messages;
    };

    // The counts set here bound the getters: receive channels 0 to 1, transmit channels 0 to 3,
    // interfaces 0 to 1. Requests and channel reports are checked against the larger channel table
    // instead.
    std::unique_ptr<XDanteDeviceID> ampIdentity()
    {
        auto id = std::make_unique<XDanteDeviceID>();
        id->XsetName ("amp");
        id->XsetDanteNumIn (2);
        id->XsetDanteNumOut (4);
        id->XsetDanteNumInterface (2);
        return id;
    }

    /** Stand-ins for channel formats: compared by identity only. */
    const auto* const format48k = reinterpret_cast<const dr_format_t*> (0x1000);

    /** A proxy of "amp" on the message thread, Dante control with recording
        processors and the record "amp"; no processing loop runs, so the
        requests reach the processors at once. */
    class DanteProxy : public ::testing::Test
    {
    protected:
        // Online proxies start the network timer; it goes as the application ends it.
        static void TearDownTestSuite()
        {
            XNetworkTimerManager::XshutdownInstance();
        }

        // The fakes, the proxy and the recorder are members, so they already exist when this runs.
        void SetUp() override
        {
            XDanteBase::XgetInstance();
            XDanteProcessDeviceList::XgetInstance()->XcreateProcessDevice ("amp");
            // Drops whatever construction and the lines above have posted, so that the first take
            // of a test holds that test's messages alone.
            actions.take();
        }

        // Deletes the shared instances after each test so that no record or queued request reaches
        // the next one. The proxy and the fakes are still alive here, because members are
        // destroyed after TearDown.
        void TearDown() override
        {
            XDanteBase::XdeleteInstance();
            XDanteBrowseProcessor::XdeleteInstance();
            XDanteProcessDeviceList::XdeleteInstance();
        }

        // Returns the calls recorded since the last time, grouped by processor: routing calls
        // first, then ConMon calls. Across the two groups the order is therefore not the order of
        // sending.
        juce::StringArray sent()
        {
            auto calls = routing.calls();
            calls.addArray (conmon.calls());
            routing.clear();
            conmon.clear();
            return calls;
        }

        // The declaration order matters. The fakes are built before the proxy that sends to them,
        // and the recorder comes last because it binds to the proxy and has to unregister while
        // the proxy still exists.
        FakeDanteRoutingProcessor routing;
        FakeDanteConmonProcessor conmon;
        XDanteDeviceProxy proxy { ampIdentity() };
        ActionRecorder actions { proxy };
    };
}

//==============================================================================
TEST_F (DanteProxy, ARequestEqualToTheCacheSendsNothingAndSetsNoBit)
{
    // These values are what an untouched table holds: both directions muted, transmit disabled, no
    // connection, empty label and empty receive name. Change a default in the proxy and this list
    // has to follow.
    proxy.XconfigSetDeviceReceiveChannelMute (1, true);
    proxy.XconfigSetDeviceTransmitChannelMute (2, true);
    proxy.XconfigSetDeviceTransmitChannelEnable (2, false);
    proxy.XconfigClearDeviceReceiveChannel (1);
    proxy.XconfigSetDeviceTransmitChannelLabel (0, "");
    proxy.XconfigSetDeviceReceiveChannelName (0, "");

    EXPECT_TRUE (sent().isEmpty());

    // Channels 0 to 2 are the ones the requests above touched.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (0, proxy.getPendingFlags (i)) << i;

    EXPECT_TRUE (actions.take().isEmpty());
}

TEST_F (DanteProxy, AMuteRequestIsCachedMarkedAndConfirmedOnceByTheReport)
{
    // Channel 3 starts muted, so asking for false is a real change: the cache takes the new value
    // at once, before the device has answered, and bit 0x08 marks the mute as pending.
    proxy.XconfigSetDeviceTransmitChannelMute (3, false);

    EXPECT_FALSE (proxy.XgetDanteTransmitChannelMuteState (3));
    EXPECT_EQ (0x08, proxy.getPendingFlags (3));
    EXPECT_EQ (juce::StringArray { "txMute amp 3 0" }, sent());

    // Format and enable flag equal their defaults and the mute equals the cached request, so
    // nothing has changed. The pending bit alone turns this report into F@3, and is cleared by it.
    proxy.XdeviceDanteTransmitChannelInfoChanged (3, nullptr, false, false);
    EXPECT_EQ (juce::StringArray { "F@3" }, actions.take());
    EXPECT_EQ (0, proxy.getPendingFlags (3));

    // The same report now finds neither a difference nor a pending bit, hence silence.
    proxy.XdeviceDanteTransmitChannelInfoChanged (3, nullptr, false, false);
    EXPECT_TRUE (actions.take().isEmpty());
}

TEST_F (DanteProxy, AConnectionRequestCachesChannelAtDeviceAndItsReportConfirms)
{
    // The device is passed before the channel, but cache, processor call and report all use the
    // joined form channel@device: "stage" and "out1" become "out1@stage". A report in another form
    // would not match the cache.
    proxy.XconfigConnectDeviceReceiveChannel (1, "stage", "out1");

    EXPECT_EQ (juce::String ("out1@stage"), proxy.XgetDanteReceiveConnectionName (1));
    EXPECT_EQ (0x80, proxy.getPendingFlags (1));
    EXPECT_EQ (juce::StringArray { "subscribe amp 1 out1@stage" }, sent());

    proxy.XdeviceDanteReceiveChannelConnectionChanged (1, "out1@stage");
    EXPECT_EQ (juce::StringArray { "J@1" }, actions.take());

    // Clearing goes out this time because a connection is cached. On a channel without one, the
    // same request sends nothing, as the first test shows.
    proxy.XconfigClearDeviceReceiveChannel (1);
    EXPECT_EQ (juce::String (""), proxy.XgetDanteReceiveConnectionName (1));
    EXPECT_EQ (juce::StringArray { "unsubscribe amp 1" }, sent());
}

TEST_F (DanteProxy, ALabelRequestSendsThePreviousLabelForRemoval)
{
    // The report fills the cache with the label "Mic", which the request then passes on as the old
    // label. Had it been left out, the second bracket would be empty.
    proxy.XdeviceDanteTransmitChannelNameChanged (0, "01", "Mic");
    proxy.XconfigSetDeviceTransmitChannelLabel (0, "Vox");

    EXPECT_EQ (juce::StringArray { "txLabel amp 0 [Vox] [Mic]" }, sent());
    EXPECT_EQ (juce::String ("Vox"), proxy.XgetDanteTransmitChannelLabel (0));
    EXPECT_EQ (0x02, proxy.getPendingFlags (0));
}

// The table has the indexes 0 to 127, so 128 is the first one refused at the top and -1 the first
// at the bottom. Each refusal leaves one log entry and reaches no processor.
TEST_F (DanteProxy, RequestsOutsideTheChannelTableAreRefused)
{
    XLogCapture log (1);
    proxy.XconfigSetDeviceTransmitChannelMute (128, false);
    proxy.XconfigSetDeviceReceiveChannelName (-1, "x");
    proxy.XconfigConnectDeviceReceiveChannel (128, "stage", "out1");

    EXPECT_TRUE (sent().isEmpty());
    EXPECT_EQ (3, log.getMessages().size());
    EXPECT_TRUE (log.hasMessage ("XDanteDeviceProxy->XconfigSetDeviceTransmitChannelMute: Invalid Channel Number 128"));
}

TEST_F (DanteProxy, OtherRequestsGoByTheIdentitysName)
{
    struct Case { const char* name; std::function<void()> request; juce::StringArray calls; };
    const Case cases[] {
        { "performance", [this] { proxy.XconfigDeviceUnicastPerformance (1000, 16); }, { "performance amp 1000 16" } },
        { "static", [this] { proxy.XconfigDeviceInterfaceStatic (0, 0xC0A8010A, 0xFFFFFF00, 0, 0); }, { "static amp 0 c0a8010a ffffff00 0 0", "reset amp" } },
        { "dynamic", [this] { proxy.XconfigDeviceInterfaceDynamic (1); }, { "dynamic amp 1", "reset amp" } },
        { "encoding", [this] { proxy.XconfigDeviceEncodingFormat (24); }, { "encoding amp 24" } },
        { "sample rate", [this] { proxy.XconfigDeviceSamplingRate (48000); }, { "srate amp 48000" } },
        { "slave only", [this] { proxy.XconfigDeviceClockingSlaveOnly (true); }, { "slaveOnly amp 1" } },
        { "preferred master", [this] { proxy.XconfigDeviceClockingPerferredMaster (true); }, { "preferred amp 1" } },
        { "clear errors", [this] { proxy.XsendDeviceIfstatClearError(); }, { "clearErrors amp" } },
        { "statistics", [this] { proxy.XsendDeviceIfstatQuery(); }, { "ifstats amp" } },
        { "identify", [this] { proxy.XsendDeviceIdentify(); }, { "identify amp" } },
        { "reset", [this] { proxy.XsendDeviceSoftReset(); }, { "reset amp" } },
        { "transmit enable", [this] { proxy.XconfigSetDeviceTransmitChannelEnable (2, true); }, { "txEnable amp 2 1" } },
        { "receive name", [this] { proxy.XconfigSetDeviceReceiveChannelName (0, "Stage"); }, { "rxName amp 0 [Stage]" } },
        { "rename", [this] { proxy.XconfigSetDeviceName ("amp-2"); }, { "rename amp amp-2", "clearRequests amp", "close amp", "clearRequests amp" } }
    };

    for (const auto& c : cases)
    {
        // Since sent() empties both recordings, a call left over from one case would show up as a
        // failure of the next.
        c.request();
        EXPECT_EQ (c.calls, sent()) << c.name;
    }
}

TEST_F (DanteProxy, DisconnectingDropsTheDeviceFromTheDanteLayer)
{
    // The record looked up below is the one SetUp created, so null means that the disconnect
    // removed it.
    proxy.XcleanupAndDisconnectDevice();
    EXPECT_EQ (nullptr, XDanteProcessDeviceList::XgetInstance()->XgetProcessDevice ("amp"));
}

TEST_F (DanteProxy, WithoutADanteIdentityARequestLogsAndSendsNothing)
{
    // A plain XDeviceID carries no Dante name or channel counts. Requests need the name to address
    // the device and stop with a log entry; getters fall back to defaults, muted for a transmit
    // channel and 0 for a channel count.
    XDanteDeviceProxy plain (std::make_unique<XDeviceID>());
    XLogCapture log (1);

    plain.XconfigSetDeviceName ("amp-2");
    plain.XconfigSetDeviceTransmitChannelMute (0, false);

    EXPECT_TRUE (log.hasMessage ("XDanteDeviceProxy->XconfigSetDeviceName: Error getting Dante Device name."));
    EXPECT_TRUE (log.hasMessage ("XDanteDeviceProxy->XconfigSetDeviceTransmitChannelMute: Error getting Dante Device name."));
    EXPECT_TRUE (plain.XgetDanteTransmitChannelMuteState (0)) << "the default of a table without identity";
    EXPECT_EQ (0, plain.XgetDeviceIOCount (2, 0));
    EXPECT_TRUE (sent().isEmpty());
}

//==============================================================================
TEST_F (DanteProxy, ChannelReportsSendTheirChangeLetters)
{
    struct Case { const char* name; std::function<void()> report; juce::String message; };
    // The order is part of the test, since each report differs from the cached state in one field.
    // For transmit channel 2 the format goes from null to format48k, then enabled from false to
    // true, then muted from true to false, giving w, y and x one at a time. Receive channel 2 is
    // accepted although the identity has two inputs, because reports go by the table size.
    const Case cases[] {
        { "transmit name", [this] { proxy.XdeviceDanteTransmitChannelNameChanged (2, "02", ""); }, "u@2" },
        { "transmit label", [this] { proxy.XdeviceDanteTransmitChannelNameChanged (2, "02", "Vox"); }, "v@2" },
        { "transmit format", [this] { proxy.XdeviceDanteTransmitChannelInfoChanged (2, format48k, false, true); }, "w@2" },
        { "transmit enabled", [this] { proxy.XdeviceDanteTransmitChannelInfoChanged (2, format48k, true, true); }, "y@2" },
        { "transmit muted", [this] { proxy.XdeviceDanteTransmitChannelInfoChanged (2, format48k, true, false); }, "x@2" },
        { "receive name", [this] { proxy.XdeviceDanteReceiveChannelNameChanged (2, "in3"); }, "z@2" },
        { "receive format", [this] { proxy.XdeviceDanteReceiveChannelInfoChanged (2, format48k, true); }, "A@2" },
        { "receive muted", [this] { proxy.XdeviceDanteReceiveChannelInfoChanged (2, format48k, false); }, "B@2" },
        { "receive connection", [this] { proxy.XdeviceDanteReceiveChannelConnectionChanged (2, "out1@stage"); }, "C@2" }
    };

    for (const auto& c : cases)
    {
        c.report();
        EXPECT_EQ (juce::StringArray { c.message }, actions.take()) << c.name;
        // The first report has updated the cache, so the second one equals it.
        c.report();
        EXPECT_TRUE (actions.take().isEmpty()) << c.name << ": a repeat says nothing";
    }
}

TEST_F (DanteProxy, ARequestedValueReportedBackSendsItsConfirmationLetter)
{
    struct Case { const char* name; std::function<void()> request; std::function<void()> report; juce::String message; };
    const Case cases[] {
        { "transmit label", [this] { proxy.XconfigSetDeviceTransmitChannelLabel (1, "Vox"); },
          [this] { proxy.XdeviceDanteTransmitChannelNameChanged (1, "", "Vox"); }, "E@1" },
        { "transmit enabled", [this] { proxy.XconfigSetDeviceTransmitChannelEnable (1, true); },
          [this] { proxy.XdeviceDanteTransmitChannelInfoChanged (1, nullptr, true, true); }, "G@1" },
        { "receive name", [this] { proxy.XconfigSetDeviceReceiveChannelName (1, "Stage"); },
          [this] { proxy.XdeviceDanteReceiveChannelNameChanged (1, "Stage"); }, "H@1" },
        { "receive muted", [this] { proxy.XconfigSetDeviceReceiveChannelMute (1, false); },
          [this] { proxy.XdeviceDanteReceiveChannelInfoChanged (1, nullptr, false); }, "I@1" }
    };

    for (const auto& c : cases)
    {
        c.request();
        c.report();
        EXPECT_EQ (juce::StringArray { c.message }, actions.take()) << c.name;
    }

    // The four requests all marked channel 1, so zero shows that each report cleared its own bit.
    EXPECT_EQ (0, proxy.getPendingFlags (1));
}

// Confirmation needs a report that equals the cache while the bit is set. A differing report
// overwrites the cache and leaves the bit alone, so the asked value has to arrive twice before it
// counts as confirmed.
TEST_F (DanteProxy, AReportOfAnotherValueKeepsThePendingBitForTheAskedOne)
{
    // The cache goes from true to false and bit 0x40 is set; the report of true then differs, is
    // announced as B@0 and sets the cache back to true.
    proxy.XconfigSetDeviceReceiveChannelMute (0, false);
    proxy.XdeviceDanteReceiveChannelInfoChanged (0, nullptr, true);
    EXPECT_EQ (juce::StringArray { "B@0" }, actions.take());
    EXPECT_EQ (0x40, proxy.getPendingFlags (0));

    // This is the asked value, but the cache holds true from the report before, so it is again a
    // change. The next identical report meets an equal cache and the bit still set, which gives
    // I@0.
    proxy.XdeviceDanteReceiveChannelInfoChanged (0, nullptr, false);
    EXPECT_EQ (juce::StringArray { "B@0" }, actions.take());
    proxy.XdeviceDanteReceiveChannelInfoChanged (0, nullptr, false);
    EXPECT_EQ (juce::StringArray { "I@0" }, actions.take());
}

TEST_F (DanteProxy, AChannelReportBeyondTheTableIsLoggedAndIgnored)
{
    XLogCapture log (1);
    // 128 lies one past the table and -1 below it; neither may be used as an index, so the report
    // ends at the log entry and no letter is sent.
    proxy.XdeviceDanteTransmitChannelNameChanged (128, "x", "y");
    proxy.XdeviceDanteReceiveChannelInfoChanged (-1, nullptr, false);

    EXPECT_TRUE (log.hasMessage ("XDanteDeviceProxy->XdeviceDanteTransmitChannelNameChanged: Invalid Out Channel 128"));
    EXPECT_TRUE (log.hasMessage ("XDanteDeviceProxy->XdeviceDanteReceiveChannelInfoChanged: Invalid Out Channel -1"));
    EXPECT_TRUE (actions.take().isEmpty());
}

//==============================================================================
TEST_F (DanteProxy, AnInterfaceCountAboveTwoIsTakenAsTwo)
{
    XLogCapture log (1);
    // The arguments are the interface count, the index of the interface described, its MAC and its
    // IP address. The count of 3 is logged and stored as 2, while the data for index 1 is still
    // taken.
    proxy.XdeviceInterfaceUpdateHandler (3, 1, { 0, 0x1D, 0xC1, 1, 2, 3 }, { 10, 0, 0, 7 });

    EXPECT_TRUE (log.hasMessage ("XDanteDeviceProxy->XdeviceInterfaceUpdateHandler: max interface too large : 3"));
    EXPECT_EQ (2, proxy.XgetDanteNumberOfInterfaces());
    EXPECT_EQ (10, proxy.XgetDanteDeviceIp (1)[0]);
    EXPECT_EQ (juce::StringArray ({ "q", "s" }), actions.take());

    // A count of 2 equals the stored, limited value, so this counts as a repeat.
    proxy.XdeviceInterfaceUpdateHandler (2, 1, { 0, 0x1D, 0xC1, 1, 2, 3 }, { 10, 0, 0, 7 });
    EXPECT_TRUE (actions.take().isEmpty());

    // With two interfaces the valid indexes are 0 and 1, so index 2 is rejected even though the
    // count itself is acceptable.
    proxy.XdeviceInterfaceUpdateHandler (2, 2, { 0, 0x1D, 0xC1, 1, 2, 3 }, { 10, 0, 0, 7 });
    EXPECT_TRUE (log.hasMessage ("XDanteDeviceProxy->XdeviceInterfaceUpdateHandler: trying to set interface number : 2. Aborted!"));
}

TEST_F (DanteProxy, OneInterfaceLinkedIsOnlineAndBothDownIsOffline)
{
    // The proxy starts offline with speed 0, so an interface reported down changes nothing.
    proxy.XdeviceInterfaceOnlineStatusUpdateHandler (0, false, 0);
    EXPECT_TRUE (actions.take().isEmpty());

    // Interface 0 is still down; one linked interface is enough to put the device online and raise
    // the load state to 1.
    proxy.XdeviceInterfaceOnlineStatusUpdateHandler (1, true, 1000);
    EXPECT_TRUE (proxy.XgetOnlineFlag());
    EXPECT_EQ (1, proxy.getLoadState());
    EXPECT_EQ (juce::StringArray ({ "r", "p", "b" }), actions.take());
    EXPECT_EQ (1000, proxy.XgetDanteInterfaceSpeed (1));

    // Now neither interface has a link, so the device goes offline and the same three letters are
    // sent for the way back.
    proxy.XdeviceInterfaceOnlineStatusUpdateHandler (1, false, 0);
    EXPECT_FALSE (proxy.XgetOnlineFlag());
    EXPECT_EQ (0, proxy.getLoadState());
    EXPECT_EQ (juce::StringArray ({ "r", "p", "b" }), actions.take());

    XLogCapture log (1);
    // A link on an interface that does not exist must not bring the device online, so the flag is
    // read once more after the log entry.
    proxy.XdeviceInterfaceOnlineStatusUpdateHandler (2, true, 1000);
    EXPECT_TRUE (log.hasMessage ("XDanteDeviceProxy->XdeviceInterfaceOnlineStatusUpdateHandler: trying to set non-exists interface number : 2. Aborted!"));
    EXPECT_FALSE (proxy.XgetOnlineFlag());
}

TEST_F (DanteProxy, DeviceReportsSendTheirLetters)
{
    struct Case { const char* name; std::function<void()> report; juce::StringArray messages; };
    // The cases build on each other. The first makes the proxy online under its own name, so the
    // second differs in the name alone and gives d; the manufacturer report then uses the new name
    // "amp-2".
    const Case cases[] {
        { "online", [this] { proxy.XdeviceOnlineStatusUpdate ("amp", true); }, { "p", "b" } },
        { "renamed", [this] { proxy.XdeviceOnlineStatusUpdate ("amp-2", true); }, { "d" } },
        { "manufacturer", [this] { proxy.XdeviceManufacturerInfoUpdate ("amp-2", "Harbor", 7, "Amp 8", 9, "1.2"); }, { "o" } },
        { "details", [this] { proxy.XdeviceInterfaceDetailUpdate (0, { 255, 255, 255, 0 }, { 10, 0, 0, 1 }, { 10, 0, 0, 2 }, true); }, { "s" } },
        { "versions", [this] { proxy.XdeviceVersionsUpdate ("Amp 8", "4.1", "2.0", 3); }, { "s" } },
        { "sample rate", [this] { proxy.XdeviceSampleRateUpdate (48000, { 44100, 48000 }); }, { "s" } },
        { "encoding", [this] { proxy.XdeviceEncodingUpdate (24, { 16, 24 }); }, { "s" } },
        { "clocking", [this] { proxy.XdeviceClockingUpdate (2, true, 1, 2, 3); }, { "L" } },
        { "clock state", [this] { proxy.XdeviceClockingStateUpdate (1, 4); }, { "L" } },
        { "statistics", [this] { proxy.XdeviceIfstatUpdate (1, 1, 2, 3, 4, 5); }, { "M@1" } },
        { "properties", [this] { proxy.XdevicePropertyInfoUpdate (1000, 16, 250); }, { "K" } },
        { "channel counts", [this] { proxy.XdeviceNumberOfIOUpdate (8, 8); }, { "t" } }
    };

    for (const auto& c : cases)
    {
        c.report();
        EXPECT_EQ (c.messages, actions.take()) << c.name;
        c.report();
        EXPECT_TRUE (actions.take().isEmpty()) << c.name << ": a repeat says nothing";
    }

    // Going offline takes the proxy off the network timer. The reads below also show that reported
    // values remain after that.
    proxy.XsetOnlineFlag (false);
    EXPECT_EQ (juce::String ("amp-2"), proxy.getDeviceIdentity()->XgetName());
    EXPECT_EQ (juce::String ("Harbor"), proxy.XgetDanteVendorName());
    EXPECT_TRUE (proxy.XgetDanteDeviceDHCP (0));
    // Interface 1 has state 4 from the clock state report, and the servo state 2 is the first
    // argument of the clocking report. The flags value 5 is the last argument of the statistics
    // report.
    EXPECT_EQ (4, proxy.XgetDanteDeviceClockState (1));
    EXPECT_EQ (XDanteBase::XgetClockStateName (4), proxy.XgetDanteDeviceClockStateName (1));
    EXPECT_EQ (XDanteBase::XgetServoStateName (2), proxy.getServoStateName());
    EXPECT_EQ (5, proxy.XgetDanteIfstatFlags (1));
    EXPECT_EQ (250u, proxy.getMinLatencyUs());
}

//==============================================================================
TEST_F (DanteProxy, GettersOutsideTheirRangeLogAndGiveTheDefault)
{
    XLogCapture log (1);

    // Getters go by the identity's counts, so the first index past each count is tried: 2 for
    // inputs, 4 for outputs and 2 for interfaces. The result is the default, muted or disabled or
    // 0, and a null pointer for a MAC.
    EXPECT_TRUE (proxy.XgetDanteReceiveChannelMuteState (2));
    EXPECT_TRUE (log.hasMessage ("XDanteDeviceProxy->XgetDanteReceiveChannelMuteState: Invalid Input Channel Number 2"));
    EXPECT_FALSE (proxy.XgetDanteTransmitChannelEnableState (4));
    EXPECT_TRUE (log.hasMessage ("XDanteDeviceProxy->XgetDanteTransmitChannelEnableState: Invalid Output Channel Number 4"));
    EXPECT_EQ (0, proxy.XgetDanteInterfaceSpeed (2));
    EXPECT_TRUE (log.hasMessage ("XDanteDeviceProxy->XgetDanteInterfaceSpeed: Invalid interface Number 2"));
    EXPECT_EQ (nullptr, proxy.XgetDanteDeviceMac (-1));

    // Channel 3 is the last valid output and gives the same values from the untouched table.
    EXPECT_TRUE (proxy.XgetDanteTransmitChannelMuteState (3));
    EXPECT_FALSE (proxy.XgetDanteTransmitChannelEnableState (3));
}

TEST_F (DanteProxy, TheDeviceGettersDescribeADanteDevice)
{
    EXPECT_EQ (410007, proxy.XgetNetworkViewObjectID());
    EXPECT_EQ (juce::String ("device_dante_png"), proxy.XgetDeviceTypeName());
    // The second argument picks the direction, 0 for the two inputs and 1 for the four outputs.
    // With 1 as the first argument the count is 0.
    EXPECT_EQ (2, proxy.XgetDeviceIOCount (2, 0));
    EXPECT_EQ (4, proxy.XgetDeviceIOCount (2, 1));
    EXPECT_EQ (0, proxy.XgetDeviceIOCount (1, 0));
    EXPECT_EQ (6, proxy.getServoState());
}

TEST_F (DanteProxy, TheFactoryMakesTheDanteProxyUnder300006)
{
    const XScopedClassRegistration keep ("XDanteDeviceProxy", [] (XBaseObject*, void*) { return std::unique_ptr<XBaseObject>(); });
    XregisterDanteClasses();

    auto identity = ampIdentity();
    // Kept for the comparison at the end: release() below gives up ownership, and the proxy made
    // by the factory must hold this very object, not a copy.
    auto* given = identity.get();
    auto object = XBaseObject::XcreateObject (300006, nullptr, identity.release());
    // The cast gives null for a missing object as well as for one of another class, so the
    // assertion below covers both.
    auto* made = dynamic_cast<XDanteDeviceProxy*> (object.get());

    ASSERT_NE (nullptr, made);
    EXPECT_EQ (given, made->getDanteIdentity());
}

//==============================================================================
TEST_F (DanteProxy, StatisticsArePolledOnTicksOnlyWhileOnlineWithPollingOn)
{
    auto* timer = XNetworkTimerManager::XgetInstance();
    ASSERT_NE (nullptr, timer);

    // The callback is called directly, so the test does not depend on real ticks.
    proxy.XnetworkTimerCallback();
    EXPECT_TRUE (sent().isEmpty()) << "offline";

    // Going online registers the proxy with the timer, but polling has its own switch, which is
    // still off.
    proxy.XsetOnlineFlag (true);
    EXPECT_TRUE (proxy.isRegisteredWithNetworkTimer());
    proxy.XnetworkTimerCallback();
    EXPECT_TRUE (sent().isEmpty()) << "polling off";

    proxy.XsetIfstatPolling (true);
    proxy.XnetworkTimerCallback();
    EXPECT_EQ (juce::StringArray { "ifstats amp" }, sent());

    // Polling stays switched on here, so the silence that follows is due to the offline state
    // alone.
    proxy.XsetOnlineFlag (false);
    EXPECT_FALSE (proxy.isRegisteredWithNetworkTimer());
    proxy.XnetworkTimerCallback();
    EXPECT_TRUE (sent().isEmpty()) << "offline again";
}
