/*
 * Drives the routing processor through a real API handle against a scripted device on loopback.
 * The fixture opens the record's routing device, pumps the API's runtime, and either answers what
 * the device receives or holds it back, while a listener turns the processor's notices into text
 * lines. A test uses open for a bare connection, or activate when it needs channel counts and a
 * queued background refresh. Request timeouts are counted in calls of
 * xcheckOutstandingRequestTimeout, so they need no real waiting. The shared instances are deleted
 * after each test, so records do not carry over.
 */
#include "dante/XDanteBase.h"
#include "dante/XDanteBrowseProcessor.h"
#include "dante/XDanteProcessDeviceList.h"
#include "dante/XDanteRouteProcessor.h"
#include "dante_api/AudErrors.h"
#include "dante_api/DapiHandle.h"
#include "dante_api/DrDevice.h"

#include "DanteLoopPump.h"
#include "FakeDanteProcessors.h"
#include "RecordingDanteListeners.h"
#include "ScriptedRoutingDevice.h"
#include "XLogCapture.h"
#include "XMessageLoop.h"

#include <gtest/gtest.h>

namespace
{
    // The environment has to be registered before RUN_ALL_TESTS, and initialising a variable at
    // namespace scope does that. GoogleTest takes ownership of the object, so it must not be
    // deleted here.
    auto* const messageManager = ::testing::AddGlobalTestEnvironment (new XMessageManagerEnvironment());

    // This is the upper limit of a wait, not a fixed delay; a pump loop may end as soon as its
    // condition holds.
    constexpr int waitMs = 3000;

    /** The routing processor's notices as lines, "operation device [value ...]". */
    class RouteListener final : public XDanteProcessorListener, public RecordingDanteLines
    {
    public:
        // The handlers read the record while the notice is running, at least its name. The tests
        // that remove a record from inside a notice rely on this: the record has to be alive until
        // the last listener has been told.
        void XdanteDeviceCapabilitiesResultHandler (XDanteProcessDevice* d, bool ok) override { add ("capabilities " + d->name + " " + juce::String ((int) ok)); }
        void XdanteDevicePingResultHandler (XDanteProcessDevice* d, bool ok) override          { add ("ping " + d->name + " " + juce::String ((int) ok)); }
        void XdanteDeviceRequestTimeOutHandler (XDanteProcessDevice* d, juce::int32 kind) override { add ("timeout " + d->name + " " + juce::String (kind)); }
        void XdanteRoutingPropertyInfoChangedHandler (XDanteProcessDevice* d) override        { add ("properties " + d->name); }
        // Receive comes before transmit, so "io amp 2 4" means two receive and four transmit
        // channels.
        void XdanteRoutingNumberOfIOChangedHandler (XDanteProcessDevice* d, int rx, int tx) override
        {
            add ("io " + d->name + " " + juce::String (rx) + " " + juce::String (tx));
        }
        void XdanteRoutingTransmitChannelNameChangedHandler (XDanteProcessDevice* d, int i) override
        {
            // The brackets keep an empty label visible, as in "txName amp 1 out2 []".
            add ("txName " + d->name + " " + juce::String (i) + " " + d->txChannelName[(size_t) i] + " [" + d->txChannelLabel[(size_t) i] + "]");
        }
        void XdanteRoutingTransmitChannelInfoChangedHandler (XDanteProcessDevice* d, int i) override
        {
            // Enabled comes before muted, so "1 0" at the end is a channel that is enabled and not
            // muted.
            add ("txInfo " + d->name + " " + juce::String (i) + " " + juce::String ((int) d->txChannelEnabled[(size_t) i]) + " "
                 + juce::String ((int) d->txChannelMuted[(size_t) i]));
        }
        void XdanteRoutingReceiveChannelNameChangedHandler (XDanteProcessDevice* d, int i) override
        {
            add ("rxName " + d->name + " " + juce::String (i) + " " + d->rxChannelName[(size_t) i]);
        }
        void XdanteRoutingReceiveChannelConnectionChangedHandler (XDanteProcessDevice* d, int i) override
        {
            add ("connection " + d->name + " " + juce::String (i) + " [" + d->rxChannelConnection[(size_t) i] + "]");
        }
        void XdanteRoutingReceiveChannelInfoChangedHandler (XDanteProcessDevice* d, int i) override
        {
            add ("rxInfo " + d->name + " " + juce::String (i) + " " + juce::String ((int) d->rxChannelMuted[(size_t) i]));
        }

    };

    /** The routing processor on a real API handle, one record "amp" and its
        scripted routing device on loopback; the send spacing never waits. */
    class RouteWorld : public ::testing::Test
    {
    protected:
        // The handle comes first because the runtime and the processor's devices are obtained from
        // it. A failed ASSERT in SetUp makes GoogleTest skip the test body, so the tests can use
        // these pointers without checking them again.
        void SetUp() override
        {
            ASSERT_TRUE (device.isReady());
            ASSERT_EQ (dapi_new (&handle), AUD_SUCCESS);
            runtime = dapi_get_runtime (handle);
            // Each reading is 1000 ms later than the one before (1000, 2000, 3000), which lets a
            // test send several background steps in direct succession.
            processor.setClock ([this] { return clockMs += 1000; });
            processor.XinitializeRoutingService (handle);
            ASSERT_NE (nullptr, processor.getDevices());
            processor.XaddListener (&listener);
            list = XDanteProcessDeviceList::XgetInstance();
            amp = list->XcreateProcessDevice ("amp");
        }

        // The order matters. The listener goes first and so hears nothing of the closing. The
        // routing devices were opened on the handle, so the processor closes them before
        // dapi_delete. Closing also clears routingDevice and txChannels in the records, so the
        // list that holds the records is deleted last.
        void TearDown() override
        {
            processor.XremoveListener (&listener);
            processor.releaseAtTeardown();
            dapi_delete (handle);
            XDanteBase::XdeleteInstance();
            XDanteBrowseProcessor::XdeleteInstance();
            XDanteProcessDeviceList::XdeleteInstance();
        }

        /** Opens the record's routing device at the scripted device's address (RESOLVED at once). */
        void open (XDanteProcessDevice* record)
        {
            // The address is given directly, so the open does not depend on finding the device by
            // name on the network.
            dr_device_open_config_t config {};
            // config.name only points into this string, which therefore has to live until the open
            // call has returned.
            const auto name = record->name.toStdString();
            config.name = name.c_str();
            config.count = 1;
            config.flags = DR_DEVICE_OPEN_ADDRESSES;
            config.addresses[0] = device.getAddress();
            ASSERT_EQ (AUD_SUCCESS, dr_device_open_with_config (processor.getDevices(), &config, &record->routingDevice));
            // Through this callback the processor learns of later state changes. Without it the
            // change to ACTIVE would go unnoticed and activate would wait in vain for the record
            // to be queued.
            dr_device_set_changed_callback (record->routingDevice, &XDanteRouteProcessor::XdanteRoutingDeviceChangedCallback);
            record->openPending = true;
        }

        // On each turn the waiting requests are answered before the condition is tested. The wait
        // can run out without the condition coming true, so callers have to check the result.
        bool serveUntil (const std::function<bool()>& condition)
        {
            return DanteLoopPump::until (runtime, [&] { device.serveAll(); return condition(); }, waitMs);
        }

        /** The next request the device receives, held unanswered. */
        std::optional<FakeRoutingDevice::Request> nextHeld()
        {
            // The pump's own result is not needed: if nothing arrives in time, the request stays
            // empty and the caller sees that.
            std::optional<FakeRoutingDevice::Request> request;
            DanteLoopPump::until (runtime, [&] { request = device.hold(); return request.has_value(); }, waitMs);
            return request;
        }

        /** Opens the record and runs the capabilities chain until the device is ACTIVE and queued. */
        void activate (XDanteProcessDevice* record)
        {
            // The listener must hold no earlier lines, because the count has to be 1 and the first
            // line is compared. A failed ASSERT leaves only this helper, not the test that called
            // it, which is also why the helpers that use it return void.
            open (record);
            processor.XsendRoutingCapabilitiesQurey (record);
            ASSERT_TRUE (serveUntil ([&] { return listener.count ("capabilities") == 1 && ! processor.getBackgroundQueue().empty(); }));
            EXPECT_EQ (juce::String ("capabilities " + record->name + " 1"), listener.get()[0]);
            EXPECT_EQ (0, processor.getNumRequestsOf (record));
        }

        /** Runs the whole background refresh, each step answered before the next. */
        void refreshAll()
        {
            // The record leaves the queue with its last step, and that ends the loop. A step that
            // is not answered in time ends it as well, through the ASSERT, so the loop cannot run
            // forever.
            while (! processor.getBackgroundQueue().empty())
            {
                processor.XsendNextBackgroundUpdateChannelCommand();
                ASSERT_TRUE (serveUntil ([&] { return processor.getNumRequestsOf (amp) == 0; }));
            }
        }

        /** A foreground update, answered; the listener's lines from it. */
        juce::StringArray foreground (void (XDanteRouteProcessor::*update) (XDanteProcessDevice*))
        {
            // The old lines are dropped so that the "io" line awaited below belongs to this
            // update; a completion reports the counts even when nothing changed. EXPECT is used
            // because ASSERT cannot stand in a function that returns a value.
            listener.clear();
            (processor.*update) (amp);
            EXPECT_TRUE (serveUntil ([&] { return listener.count ("io") == 1 && processor.getNumRequestsOf (amp) == 0; }));
            return listener.get();
        }

        // Members are destroyed in reverse order of declaration, so the fake outlives the
        // processor declared after it.
        FakeDanteConmonProcessor conmon;
        XDanteRouteProcessor processor;
        RouteListener listener;
        // It has four transmit and two receive channels, and the counts and index limits in the
        // tests build on that.
        ScriptedRoutingDevice device { "amp" };
        dapi_t* handle = nullptr;
        dapi_runtime_t* runtime = nullptr;
        XDanteProcessDeviceList* list = nullptr;
        // The record belongs to the list. Once a test has had it removed, this pointer must not be
        // followed any more.
        XDanteProcessDevice* amp = nullptr;
        juce::int64 clockMs = 0;
    };
}

//==============================================================================
TEST_F (RouteWorld, AnUnansweredPingTimesOutOnTheThirdPass)
{
    open (amp);
    device.silent = true;
    processor.XpingDevice (amp, false);
    // Taking the request without answering it proves that it was sent and leaves its slot waiting.
    ASSERT_TRUE (nextHeld().has_value());
    EXPECT_TRUE (amp->pingPending);
    // The first ping moves the counter from its starting value of -1 to 10.
    EXPECT_EQ (10, amp->pingRetries);

    processor.xcheckOutstandingRequestTimeout();
    processor.xcheckOutstandingRequestTimeout();
    EXPECT_TRUE (listener.get().isEmpty());

    processor.xcheckOutstandingRequestTimeout();
    EXPECT_EQ (juce::StringArray { "timeout amp 4" }, listener.get());
    EXPECT_EQ (0, processor.getHighWaterMark());
}

TEST_F (RouteWorld, TwoExpiredSlotsOfOneRecordAreReportedOnceWithTheLowerSlotsKind)
{
    auto* other = list->XcreateProcessDevice ("other");
    // The last argument says how long the slot may wait: with 0 it expires on the next pass, with
    // 5 it survives that pass. The result is the index of the slot taken.
    EXPECT_EQ (0, processor.xaddOutstandingRequest (amp, XDanteRouteProcessor::channelOperation, 0));
    EXPECT_EQ (1, processor.xaddOutstandingRequest (other, XDanteRouteProcessor::subscriptionRequest, 0));
    EXPECT_EQ (2, processor.xaddOutstandingRequest (amp, XDanteRouteProcessor::pingRequest, 0));
    EXPECT_EQ (3, processor.xaddOutstandingRequest (amp, XDanteRouteProcessor::componentUpdate, 5));

    processor.xcheckOutstandingRequestTimeout();

    // Slots 0 and 2 both belong to amp, and only slot 0 is reported, with 8 for its channel
    // operation. The ping in slot 2 expires without a line of its own.
    EXPECT_EQ ((juce::StringArray { "timeout amp 8", "timeout other 5" }), listener.get());
    // The mark is one past the highest slot in use, so freeing slots 0 to 2 does not lower it
    // while slot 3 is taken.
    EXPECT_EQ (4, processor.getHighWaterMark()) << "the update still counts down in slot 3";
    EXPECT_EQ ((juce::int32) XDanteRouteProcessor::slotFree, processor.getSlotKind (0));
    EXPECT_EQ ((juce::int32) XDanteRouteProcessor::componentUpdate, processor.getSlotKind (3));
}

TEST_F (RouteWorld, AFullTableRefusesAtOnce)
{
    // No timeout pass runs in this test, so none of these slots becomes free before the ping is
    // tried.
    for (int i = 0; i < XDanteRouteProcessor::maxRequests; ++i)
        ASSERT_EQ (i, processor.xaddOutstandingRequest (amp, XDanteRouteProcessor::channelOperation, 10));

    open (amp);
    XLogCapture log (1);
    const auto started = juce::Time::getMillisecondCounter();
    processor.XpingDevice (amp, false);

    // The limit shows that the refusal does not wait for a slot to become free. The unsigned
    // difference stays right even if the millisecond counter wraps in between.
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 500u);
    EXPECT_TRUE (log.hasMessage ("XDanteRouteProcessor->XpingDevice: Too many outstanding requests! Abort!"));
    EXPECT_FALSE (device.hold (50).has_value());
}

TEST_F (RouteWorld, CompletionsOfUnknownRequestsLogTheNotFoundIdThenTheCallbacksOwnLine)
{
    open (amp);
    // A made-up address that is only compared and printed and must never be followed. Its fixed
    // value makes the ID in the expected log text predictable.
    auto* unknown = reinterpret_cast<dr_request_t*> ((juce::pointer_sized_uint) 0x5a5a0);

    {
        XLogCapture log (1);
        XDanteRouteProcessor::XdanteRoutingPingHandler (amp->routingDevice, unknown, AUD_SUCCESS);
        EXPECT_EQ ((juce::StringArray { "XDanteRouteProcessor->xclearOutstandingRequest: *** NOT FOUND ID:0x5a5a0",
                                        "XDanteRouteProcessor->XdanteRoutingPingHandler: Unknown request ID. Not handled!" }),
                   log.getMessages());
    }

    {
        XLogCapture log (1);
        // A null request brings only the callback's own line, without the one about an ID that was
        // not found. Comparing the whole log makes any further line a failure.
        XDanteRouteProcessor::XdanteRoutingCapabilitiesResultHandler (amp->routingDevice, nullptr, AUD_SUCCESS);
        EXPECT_EQ (juce::StringArray { "XDanteRouteProcessor->XdanteRoutingCapabilitiesResultHandler: Unknown Device. Not handled!" },
                   log.getMessages());
    }

    EXPECT_TRUE (listener.get().isEmpty());
}

TEST_F (RouteWorld, APingAnswerReachesTheListenersAndFreesItsSlot)
{
    open (amp);
    processor.XpingDevice (amp, false);
    ASSERT_TRUE (serveUntil ([&] { return listener.count ("ping") == 1; }));

    EXPECT_EQ (juce::StringArray { "ping amp 1" }, listener.get());
    EXPECT_EQ (0, processor.getHighWaterMark());
}

TEST_F (RouteWorld, AChannelIndexAtTheCountIsRefusedAndNothingIsSent)
{
    activate (amp);
    ASSERT_EQ (4, amp->txChannelCount);
    device.opcodes.clear();

    XLogCapture log (1);
    // Indexes start at 0, so with four transmit channels 3 is the last valid one and 4 the first
    // refused. With two receive channels the first refused is 2.
    processor.XsetTransmitChannelEnable (amp, 4, true);
    processor.XsetReceiveChannelMute (amp, 2, true);

    EXPECT_TRUE (log.hasMessage ("XDanteRouteProcessor->XsetTransmitChannelEnable: Channel number :4 over device max tx channels :4"));
    EXPECT_TRUE (log.hasMessage ("XDanteRouteProcessor->XsetReceiveChannelMute: Channel number :2 over device max rx channels :2"));
    EXPECT_FALSE (device.hold (50).has_value());
    EXPECT_EQ (0, processor.getHighWaterMark());
}

TEST_F (RouteWorld, AChannelOperationThatSendsNothingLeavesNoSlotToExpire)
{
    activate (amp);
    // This record gets channel counts but no routing device, so the calls below pass the index
    // check and are refused only when they need the channel itself.
    auto* bare = list->XcreateProcessDevice ("bare");
    bare->txChannelCount = 4;
    bare->rxChannelCount = 2;

    XLogCapture log (1);
    processor.XsetTransmitChannelLabel (amp, 1, "", "");
    processor.XsetTransmitChannelMute (bare, 0, true);
    processor.XsubscribeReceiveChannel (bare, 1, "stage", "out1");

    EXPECT_TRUE (log.hasMessage ("XDanteRouteProcessor->XsetTransmitChannelMute: Name is null"));
    EXPECT_TRUE (log.hasMessage ("XDanteRouteProcessor->XsubscribeReceiveChannel: Error Null channel name"));
    EXPECT_EQ (0, processor.getHighWaterMark());

    // The repeated passes give a slot that was left behind the chance to run out and be reported.
    for (int pass = 0; pass < 31; ++pass)
        processor.xcheckOutstandingRequestTimeout();

    EXPECT_EQ (0, listener.count ("timeout"));
}

TEST_F (RouteWorld, ASentChannelOperationHoldsItsSlotUntilItIsAnswered)
{
    activate (amp);
    processor.XsetTransmitChannelMute (amp, 2, true);
    EXPECT_EQ (1, processor.getNumRequestsOf (amp));

    const auto request = nextHeld();
    ASSERT_TRUE (request.has_value());
    EXPECT_EQ (DR_OPCODE_TXCHANNEL_MUTE, request->opcode);

    device.answer (*request);
    ASSERT_TRUE (serveUntil ([&] { return processor.getNumRequestsOf (amp) == 0; }));
}

TEST_F (RouteWorld, TheDeviceStatesDecideWhatFollows)
{
    open (amp);
    auto* browse = XDanteBrowseProcessor::XgetInstance();
    juce::int64 browseTime = 5000;
    // The deferred query goes by this clock, so the test decides when it is due: queued at 5000,
    // it becomes due at 5100.
    browse->setClock ([&] { return browseTime; });

    // RESOLVED: one timed capabilities query.
    processor.XdanteRoutingDeviceStatusChangedHandler (amp->routingDevice);
    EXPECT_FALSE (browse->xprocessNextDeferredRequest()) << "not due before 100 ms";
    browseTime += 100;
    EXPECT_TRUE (browse->xprocessNextDeferredRequest());
    // Nothing more is waiting, so one state change has queued exactly one query.
    EXPECT_FALSE (browse->xprocessNextDeferredRequest());
    const auto query = nextHeld();
    ASSERT_TRUE (query.has_value());
    EXPECT_EQ (DR_OPCODE_CAPABILITIES, query->opcode);
    EXPECT_EQ ((juce::int32) XDanteRouteProcessor::capabilitiesRequest, processor.getSlotKind (0));

    // ERROR: a line, nothing else.
    XLogCapture log (1);
    // Setting the state runs the changed callback registered in open, so the handler is reached as
    // it would be from the API.
    dr_device_set_state (amp->routingDevice, DR_DEVICE_STATE_ERROR, AUD_ERR_INVALIDDATA, "no answer");
    EXPECT_TRUE (log.hasMessage ("XDanteRouteProcessor->XdanteRoutingDeviceStatusChangedHandler:"
                                 "Device has entered the ERROR state: action='no answer)'"));
    EXPECT_FALSE (browse->xprocessNextDeferredRequest());
    EXPECT_TRUE (processor.getBackgroundQueue().empty());
}

TEST_F (RouteWorld, AnActiveDeviceIsRefreshedInSixIdlePassesThenAskedForItsAdditionalInformation)
{
    activate (amp);
    EXPECT_EQ ((std::vector<std::pair<juce::String, int>> { { "amp", 0 } }), processor.getBackgroundQueue());
    EXPECT_EQ (4, amp->txChannelCount);
    EXPECT_EQ (2, amp->rxChannelCount);

    device.silent = true;
    device.opcodes.clear();

    for (int step = 0; step < XDanteRouteProcessor::backgroundSteps; ++step)
    {
        // This is checked before every send, the sixth included, so the request for additional
        // information can only come with the last step.
        EXPECT_EQ (0, conmon.count ("additional"));
        // The steps do not wait for answers: each goes out while the requests before it are still
        // held.
        processor.XsendNextBackgroundUpdateChannelCommand();
        ASSERT_TRUE (nextHeld().has_value()) << "step " << step;
        EXPECT_TRUE (amp->XisBackgroundUpdatePending());
    }

    // The position in this list is the step number kept in the queue, from 0 for the transmit
    // channels to 5 for the properties.
    EXPECT_EQ ((std::vector<uint16_t> { DR_OPCODE_TXCHANNEL_QUERY, DR_OPCODE_RXCHANNEL_QUERY, DR_OPCODE_TXLABEL_QUERY,
                                        DR_OPCODE_TXFLOW_QUERY, DR_OPCODE_RXFLOW_QUERY, DR_OPCODE_PROPERTY_QUERY }),
               device.opcodes);
    EXPECT_EQ (juce::StringArray { "additional amp" }, conmon.calls());
    EXPECT_TRUE (processor.getBackgroundQueue().empty());

    processor.XsendNextBackgroundUpdateChannelCommand();
    EXPECT_FALSE (device.hold (50).has_value()) << "an empty queue sends nothing";
}

TEST_F (RouteWorld, ASecondActiveTransitionRestartsTheQueuedRecordWithoutQueuingItTwice)
{
    activate (amp);
    device.silent = true;

    for (int step = 0; step < 3; ++step)
    {
        processor.XsendNextBackgroundUpdateChannelCommand();
        ASSERT_TRUE (nextHeld().has_value());
    }

    // The number is the next step to send; steps 0, 1 and 2 have gone out.
    EXPECT_EQ ((std::vector<std::pair<juce::String, int>> { { "amp", 3 } }), processor.getBackgroundQueue());
    // The device is still ACTIVE, so calling the handler directly stands for a second change to
    // that state.
    processor.XdanteRoutingDeviceStatusChangedHandler (amp->routingDevice);
    EXPECT_EQ ((std::vector<std::pair<juce::String, int>> { { "amp", 0 } }), processor.getBackgroundQueue());
}

TEST_F (RouteWorld, TheFirstComparisonReportsEveryChannelThenOnlyWhatChanged)
{
    // These values are set before activation, so the first refresh already finds them on the
    // device.
    device.tx[1].label = "vocals";
    device.rx[0].subscribedChannel = "out1";
    device.rx[0].subscribedDevice = "stage";
    device.rx[1].muted = true;
    activate (amp);
    listener.clear();
    refreshAll();

    const auto lines = listener.get();
    // The labels are read at step 2: the labelled channel is reported again then.
    EXPECT_EQ (5, listener.count ("txName"));
    // The first line comes from a comparison made before the labels were read, so the brackets are
    // still empty. With four channels reported once and this one twice, the count above is 5.
    EXPECT_LT (lines.indexOf ("txName amp 1 out2 []"), lines.indexOf ("txName amp 1 out2 [vocals]"));
    EXPECT_TRUE (lines.contains ("txInfo amp 3 1 0"));
    EXPECT_TRUE (lines.contains ("rxName amp 1 in2"));
    EXPECT_TRUE (lines.contains ("connection amp 0 [out1@stage]"));
    EXPECT_TRUE (lines.contains ("rxInfo amp 1 1"));
    // Receive channel 1 has no subscription. Its empty text equals the record's starting value, so
    // it gives no line.
    EXPECT_EQ (1, listener.count ("connection"));
    // The record keeps a pointer into the API's channel data rather than a copy, so the format can
    // be read only while txChannels is valid.
    EXPECT_EQ (amp->txChannelFormat[0], &amp->txChannels[0].format);

    // Nothing changed: the counts only.
    EXPECT_EQ (juce::StringArray { "io amp 2 4" }, foreground (&XDanteRouteProcessor::XupdatePropertyInfo));
}

TEST_F (RouteWorld, ALabelOnlyChangeIsATransmitNameNoticeAlone)
{
    activate (amp);
    refreshAll();

    // After the full refresh the record already matches the device, which leaves the label as the
    // only difference.
    device.tx[2].label = "drums";
    EXPECT_EQ ((juce::StringArray { "io amp 2 4", "txName amp 2 out3 [drums]" }), foreground (&XDanteRouteProcessor::XupdateTransmitLabel));
}

TEST_F (RouteWorld, ALostSubscriptionIsAConnectionNoticeWithAnEmptyText)
{
    device.rx[1].subscribedChannel = "out4";
    device.rx[1].subscribedDevice = "stage";
    activate (amp);
    refreshAll();
    ASSERT_EQ (juce::String ("out4@stage"), amp->rxChannelConnection[1]);

    device.rx[1].subscribedChannel.clear();
    device.rx[1].subscribedDevice.clear();
    // Going from "out4@stage" to an empty text is a change and is reported, unlike a channel that
    // was empty from the start.
    EXPECT_EQ ((juce::StringArray { "io amp 2 4", "connection amp 1 []" }), foreground (&XDanteRouteProcessor::XupdateReceiveChannelInfo));
    EXPECT_EQ (juce::String(), amp->rxChannelConnection[1]);
}

TEST_F (RouteWorld, AForegroundCompletionWhileABackgroundStepIsInFlightReportsTheCountsOnly)
{
    activate (amp);
    // The refresh brings the record level with the device, so the new name set below is the only
    // thing left to report.
    refreshAll();
    listener.clear();
    device.rx[0].name = "renamed";

    processor.XaddBackgroundUpdate (amp);
    processor.XsendNextBackgroundUpdateChannelCommand();
    // Holding this request keeps the background mark on the record while the foreground request
    // completes.
    const auto background = nextHeld();
    ASSERT_TRUE (background.has_value());

    processor.XupdateReceiveChannelInfo (amp);
    const auto foregroundRequest = nextHeld();
    ASSERT_TRUE (foregroundRequest.has_value());

    device.answer (*foregroundRequest);
    // The pump is used here without serveAll, so the device answers only what the test answers
    // itself. The extra turns afterwards give further notices time to appear before the lines are
    // compared.
    ASSERT_TRUE (DanteLoopPump::until (runtime, [&] { return listener.count ("io") == 1; }, waitMs));
    DanteLoopPump::turn (runtime, 10);
    EXPECT_EQ (juce::StringArray { "io amp 2 4" }, listener.get());

    // The background step's own completion compares.
    device.answer (*background);
    // The step in flight asks for the transmit channels, yet a receive name is reported. The new
    // name came in with the foreground answer, and the comparison covers the whole record,
    // whichever request completed.
    ASSERT_TRUE (serveUntil ([&] { return listener.count ("io") == 2; }));
    EXPECT_TRUE (listener.get().contains ("rxName amp 0 renamed"));
}

TEST_F (RouteWorld, ChannelsPastTheTablesAreLeftOutWithOneLinePerComparison)
{
    // A device of its own is needed for 200 channels. The helper open would connect to the
    // fixture's device, and serveUntil would answer only that one, hence the separate open and
    // serveLarge below.
    ScriptedRoutingDevice large ("big", 200, 2);
    auto* big = list->XcreateProcessDevice ("big");

    dr_device_open_config_t config {};
    config.name = "big";
    config.count = 1;
    config.flags = DR_DEVICE_OPEN_ADDRESSES;
    config.addresses[0] = large.getAddress();
    ASSERT_EQ (AUD_SUCCESS, dr_device_open_with_config (processor.getDevices(), &config, &big->routingDevice));
    dr_device_set_changed_callback (big->routingDevice, &XDanteRouteProcessor::XdanteRoutingDeviceChangedCallback);

    const auto serveLarge = [&] (const std::function<bool()>& condition)
    {
        return DanteLoopPump::until (runtime, [&] { large.serveAll(); return condition(); }, waitMs);
    };

    processor.XsendRoutingCapabilitiesQurey (big);
    ASSERT_TRUE (serveLarge ([&] { return listener.count ("capabilities big 1") == 1 && ! processor.getBackgroundQueue().empty(); }));
    // The count is stored as the device reports it and is not cut to the table size of 128.
    EXPECT_EQ (200, big->txChannelCount);

    XLogCapture log (1);
    listener.clear();
    processor.XupdateTransmitChannelInfo (big);
    ASSERT_TRUE (serveLarge ([&] { return listener.count ("io") == 1; }));

    EXPECT_EQ (1, listener.count ("io big 2 200"));
    EXPECT_EQ (128, listener.count ("txName big "));
    EXPECT_EQ (128, listener.count ("txInfo big "));
    EXPECT_TRUE (listener.get().contains ("txName big 127 out128 []"));

    // Channels 128 to 199 must be skipped before the setters are called; otherwise each of those
    // 72 would log a refused index. The summary line must appear once, not once for each channel.
    int leftOut = 0, badIndex = 0;

    for (const auto& message : log.getMessages())
    {
        leftOut += message == "XDanteRouteProcessor->XdanteRoutingComponentUpdateResultHandler: Device:big has 200 transmit and 2 "
                              "receive channels; channels from 128 on are not reported" ? 1 : 0;
        badIndex += message.contains ("Invalid Out Channel") ? 1 : 0;
    }

    EXPECT_EQ (1, leftOut);
    EXPECT_EQ (0, badIndex);
}

TEST_F (RouteWorld, RemovalClosesTheRoutingDeviceAndLeavesNothingOfTheRecordBehind)
{
    activate (amp);
    device.silent = true;
    // The background step and the ping sent after it leave two slots in use, so the removal has
    // both kinds of request to clear.
    processor.XsendNextBackgroundUpdateChannelCommand();
    ASSERT_TRUE (nextHeld().has_value());
    processor.XpingDevice (amp, false);
    ASSERT_TRUE (nextHeld().has_value());
    ASSERT_EQ (2, processor.getNumRequestsOf (amp));
    // With this set, the removal is expected to unsubscribe the record as well, which the conmon
    // fake shows below.
    amp->keepAliveRegistered = true;

    RecordingNetworkListener network;
    auto* base = XDanteBase::XgetInstance();
    base->XaddNetworkListener (&network);
    // The address is kept only to ask whether slots still refer to it; the record behind it is
    // gone after the removal.
    const auto* removed = amp;
    base->xcheckForRemoveDevice ("amp");
    base->XremoveNetworkListener (&network);

    EXPECT_EQ (juce::StringArray { "online amp 0" }, network.get());
    EXPECT_EQ (nullptr, list->XgetProcessDevice ("amp"));
    EXPECT_EQ (0, processor.getNumRequestsOf (removed));
    EXPECT_EQ (0, processor.getHighWaterMark());
    EXPECT_TRUE (processor.getBackgroundQueue().empty());
    EXPECT_EQ (0u, processor.getDevices()->devices.count);
    EXPECT_TRUE (conmon.calls().contains ("clearRequests amp"));
    EXPECT_TRUE (conmon.calls().contains ("unsubscribe amp"));

    // An unanswered ping expires on the third pass, so twelve passes would bring out a slot that
    // had outlived its record.
    for (int pass = 0; pass < 12; ++pass)
        processor.xcheckOutstandingRequestTimeout();

    DanteLoopPump::turn (runtime, 10);
    EXPECT_EQ (0, listener.count ("timeout"));
}

TEST_F (RouteWorld, AQueuedRecordWhoseRoutingDeviceWasClosedLeavesTheQueue)
{
    activate (amp);
    auto* other = list->XcreateProcessDevice ("other");
    processor.XaddBackgroundUpdate (other);
    EXPECT_EQ (2u, processor.getBackgroundQueue().size());

    dr_device_close (amp->routingDevice);
    // Closing the device by hand does not touch the record, so its pointer has to be cleared here
    // for the processor to see that the device is gone.
    amp->routingDevice = nullptr;
    // One call deals with the front entry only: amp is dropped, nothing is sent for the other
    // record, and it stays at step 0.
    processor.XsendNextBackgroundUpdateChannelCommand();

    EXPECT_EQ ((std::vector<std::pair<juce::String, int>> { { "other", 0 } }), processor.getBackgroundQueue());
    EXPECT_EQ (0, processor.getHighWaterMark());
}

TEST_F (RouteWorld, ARenameClosesTheRoutingDeviceAndTheRecordForgetsIt)
{
    activate (amp);
    device.opcodes.clear();
    processor.XsetDanteDeviceName (amp, "amp-2");

    EXPECT_EQ (nullptr, amp->routingDevice);
    EXPECT_EQ (nullptr, amp->txChannels);
    EXPECT_TRUE (processor.getBackgroundQueue().empty());
    // The request reaches the device although the record has already let go of its handle, so
    // closing must not take back the rename.
    ASSERT_TRUE (nextHeld().has_value());
    EXPECT_EQ ((std::vector<uint16_t> { DR_OPCODE_RENAME }), device.opcodes);

    // Later work on the record refuses instead of touching the closed handle.
    XLogCapture log (1);
    processor.XupdatePropertyInfo (amp);
    EXPECT_TRUE (log.hasMessage ("XDanteRouteProcessor->XupdatePropertyInfo: Route Device Not Connected :amp"));
}

TEST_F (RouteWorld, TeardownClosesTheOpenRoutingDevicesAndTheRecordsForgetThem)
{
    activate (amp);
    auto* idle = list->XcreateProcessDevice ("idle");
    // TearDown calls this again, so a second release must find nothing left to close and do no
    // harm.
    processor.releaseAtTeardown();

    EXPECT_EQ (nullptr, processor.getDevices());
    EXPECT_EQ (nullptr, amp->routingDevice);
    EXPECT_EQ (nullptr, amp->txChannels);
    EXPECT_EQ (nullptr, idle->routingDevice);
    EXPECT_TRUE (processor.getBackgroundQueue().empty());
}

TEST_F (RouteWorld, AFailedPingAnswerDropsTheDeviceFromInsideItsOwnCompletion)
{
    activate (amp);

    // The base drops the record inside its notice: it is registered first, so it is told last.
    auto* base = XDanteBase::XgetInstance();
    processor.XremoveListener (&listener);
    processor.XaddListener (base);
    processor.XaddListener (&listener);
    RecordingNetworkListener network;
    base->XaddNetworkListener (&network);

    // Any status other than success will do here; it makes the ping complete with a failure, which
    // the base answers by removing the record.
    device.pingStatus = 0x0022;
    XLogCapture log (1);
    // The completion belongs to the very routing device that the base closes during the notice.
    // After telling the listeners, the processor must therefore not go on using that device or its
    // record.
    processor.XpingDevice (amp, false);
    ASSERT_TRUE (serveUntil ([&] { return list->XgetProcessDevice ("amp") == nullptr; }));
    // The loop runs on for a moment so that whatever the API still does for the closed device
    // happens inside the test.
    DanteLoopPump::turn (runtime, 10);

    EXPECT_TRUE (log.hasMessage ("XDanteBase::XdanteDevicePingResultHandler: PING request failure for device:amp"));
    EXPECT_TRUE (listener.get().contains ("ping amp 0"));
    EXPECT_EQ (juce::StringArray { "online amp 0" }, network.get());
    EXPECT_EQ (0u, processor.getDevices()->devices.count);
    EXPECT_EQ (0, processor.getHighWaterMark());

    // The network listener is a local object, so it has to be unregistered before it goes out of
    // scope.
    base->XremoveNetworkListener (&network);
    processor.XremoveListener (base);
}

TEST_F (RouteWorld, AListenerRegisteredBeforeTheBaseSeesAFailedPingWithItsRecordAlive)
{
    activate (amp);

    // The base is registered last, so it is told first and drops the record inside the notice.
    auto* base = XDanteBase::XgetInstance();
    processor.XaddListener (base);

    device.pingStatus = 0x0022;
    processor.XpingDevice (amp, false);
    ASSERT_TRUE (serveUntil ([&] { return list->XgetProcessDevice ("amp") == nullptr; }));

    // This listener is told after the base, and its line reads the record's name. The record must
    // therefore outlive the whole round of notices although the list no longer finds it.
    EXPECT_TRUE (listener.get().contains ("ping amp 0"));
    processor.XremoveListener (base);
}

TEST_F (RouteWorld, AListenerRegisteredBeforeTheBaseSeesAPingTimeOutWithItsRecordAlive)
{
    activate (amp);
    auto* base = XDanteBase::XgetInstance();
    processor.XaddListener (base);

    // The last ping of a sequence goes unanswered.
    processor.XpingDevice (amp, false);
    // This has to follow the ping, because the first ping sets the counter to 10. With 0 left, the
    // base takes the timeout as final and removes the record instead of trying again.
    amp->pingRetries = 0;
    ASSERT_TRUE (nextHeld().has_value());

    XLogCapture log (1);

    // The ping expires on the third pass, and the removal happens inside that pass, while the
    // processor is still going through its slots and listeners.
    for (int pass = 0; pass < 3; ++pass)
        processor.xcheckOutstandingRequestTimeout();

    EXPECT_EQ (nullptr, list->XgetProcessDevice ("amp"));
    EXPECT_TRUE (log.hasMessage ("XDanteBase::XdanteDeviceRequestTimeOutHandler: ping fail after retry!!!!"));
    EXPECT_TRUE (listener.get().contains ("timeout amp 4"));
    processor.XremoveListener (base);
}

TEST_F (RouteWorld, RefusedMuteAndEnableRequestsLogTheirOwnText)
{
    activate (amp);

    // The calls are kept as functions so that each is sent only when its turn comes in the loop,
    // after the request before it has been completed.
    struct Case { const char* name; std::function<void()> send; juce::String line; };
    const Case cases[] = {
        { "transmit mute", [&] { processor.XsetTransmitChannelMute (amp, 1, true); },
          "XDanteRouteProcessor->muteResultHandler: Error Mute Channel for Device:amp" },
        { "receive mute", [&] { processor.XsetReceiveChannelMute (amp, 0, true); },
          "XDanteRouteProcessor->muteResultHandler: Error Mute Channel for Device:amp" },
        { "transmit enable", [&] { processor.XsetTransmitChannelEnable (amp, 2, false); },
          "XDanteRouteProcessor->enableResultHandler: Error Enable Channel for Device:amp" },
    };

    for (const auto& c : cases)
    {
        c.send();
        const auto request = nextHeld();
        ASSERT_TRUE (request.has_value()) << c.name;

        // The capture starts after the send, so it holds only what the refused answer produces.
        XLogCapture log (1);
        device.answer (*request, 0x0101);
        ASSERT_TRUE (serveUntil ([&] { return processor.getNumRequestsOf (amp) == 0; })) << c.name;

        // The whole log is joined and compared with one line, so a second message would fail the
        // case too.
        EXPECT_EQ (c.line.toStdString(), log.getMessages().joinIntoString ("\n").toStdString()) << c.name;
    }
}
