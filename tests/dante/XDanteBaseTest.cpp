/*
 * Drives XDanteBase through start, stop, delete and restart against recording fakes of the routing
 * processor, the ConMon processor and DNS-SD. A start hands the work to the browse processor's
 * thread; an interface selection made elsewhere is carried over to that thread while it runs, and
 * runs on the caller's thread once it has stopped. News travels the other way, through the base's
 * changed-handlers to its network and CMM listeners. The base, the browse processor and the device
 * list are singletons, so the fixture deletes them after each test, and a stopped base has to be
 * deleted before it starts again.
 */
#include "dante/DanteControl.h"
#include "dante/XDanteBase.h"
#include "dante/XDanteBrowseProcessor.h"
#include "dante/XDanteProcessDeviceList.h"
#include "dante_api/AudErrors.h"
#include "dante_api/DapiHandle.h"
#include "services/DanteControlRole.h"

#include "FakeDanteProcessors.h"
#include "FakeDnsSd.h"
#include "RecordingDanteListeners.h"
#include "XLogCapture.h"
#include "XMessageLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{
    // The initialiser runs before main, which is early enough for GoogleTest to set the
    // environment up ahead of the first test. GoogleTest takes ownership of the object, so it must
    // not be deleted here.
    auto* const messageManager = ::testing::AddGlobalTestEnvironment (new XMessageManagerEnvironment());

    // Handle maker that fails as if memory had run out. It clears the output as well, so a caller
    // that looks at the handle rather than the error code also sees that there is none.
    aud_error_t refuseHandle (dapi_t** handle)
    {
        *handle = nullptr;
        return AUD_ERR_NOMEMORY;
    }

    // The fakes are members, and GoogleTest destroys the fixture only after TearDown, so they are
    // still alive while the singletons that call them are being deleted.
    class DanteBaseFixture : public ::testing::Test
    {
    protected:
        void TearDown() override
        {
            // The base goes first because deleting it makes the last calls on the processors and
            // takes the browse processor with it. The next line then covers tests that end with a
            // browse processor but no base, and has to cope with finding none.
            XDanteBase::XdeleteInstance();
            XDanteBrowseProcessor::XdeleteInstance();
            XDanteProcessDeviceList::XdeleteInstance();
            // The maker is static and would outlive the test: without this, refuseHandle would
            // also make the next test's start fail.
            XDanteBase::setApiHandleMaker (nullptr);
        }

        FakeDnsSd dns;
        FakeDanteRoutingProcessor routing;
        FakeDanteConmonProcessor conmon;
    };

    // Runs the work on the calling thread and returns the elapsed time in whole milliseconds,
    // rounded down, so 99.9 ms counts as 99. The default clock is steady, which keeps a change of
    // the system time out of the measurement.
    template <typename Clock = std::chrono::steady_clock>
    long long millisecondsOf (const std::function<void()>& work)
    {
        const auto start = Clock::now();
        work();
        return std::chrono::duration_cast<std::chrono::milliseconds> (Clock::now() - start).count();
    }
}

//==============================================================================
TEST_F (DanteBaseFixture, AFailedSetUpTellsEachSystemErrorListenerOnceAndStartsNothing)
{
    // Has to be in place before the start, which is when the base asks for its handle.
    XDanteBase::setApiHandleMaker (&refuseHandle);
    RecordingSystemErrorListener shell, other;
    auto* base = XDanteBase::XgetInstance();
    base->XaddSystemErrorListener (&shell);
    base->XaddSystemErrorListener (&other);

    XLogCapture log (3);
    // The start reports true even though the set-up fails; the failure is told through the system
    // error listeners and the missing handle instead.
    EXPECT_TRUE (base->XstartDanteProcessing());
    // Lets whatever the start posted to the message thread arrive before the listeners' records
    // are read.
    dispatchPendingMessages();

    // Comparing the whole array checks the count too: a listener told twice would hold two entries
    // and fail.
    const juce::StringArray expected { "1 Error setting up Dante Environment! Do you want to exit application?" };
    EXPECT_EQ (expected, shell.get());
    EXPECT_EQ (expected, other.get());
    EXPECT_TRUE (log.hasMessage ("XDanteBase->XstartDanteProcessing: Starting Dante Network Protocol ..."));
    EXPECT_FALSE (XDanteBrowseProcessor::XgetInstance()->isProcessingThreadRunning());
    EXPECT_EQ (0, routing.count ("initialize"));
    EXPECT_EQ (0, conmon.count ("initialize"));
    EXPECT_EQ (nullptr, base->getApiHandle());
    EXPECT_TRUE (dns.operations.empty());

    // A stop after a failed start has nothing to end and must still succeed.
    EXPECT_TRUE (base->XstopDanteProcessing());
}

TEST_F (DanteBaseFixture, StopWithoutStartReturnsAtOnce)
{
    auto* base = XDanteBase::XgetInstance();
    bool result = false;
    // The bound shows that the stop does not sit waiting for a thread that was never started.
    EXPECT_LT (millisecondsOf ([&] { result = base->XstopDanteProcessing(); }), 100);
    EXPECT_TRUE (result);
    // Unlike a delete, a stop leaves the browse processor in existence. This getter can return
    // null, as it does after a delete, so the check is a real one.
    EXPECT_NE (nullptr, XDanteBrowseProcessor::getInstanceIfExists());
    EXPECT_FALSE (XDanteBrowseProcessor::getInstanceIfExists()->isProcessingThreadRunning());
}

TEST_F (DanteBaseFixture, StartRunsTheProcessingThreadAndStopEndsItWithin200Milliseconds)
{
    juce::String threadName;
    juce::WaitableEvent handedOver;
    conmon.onInterface = [&]
    {
        // JUCE returns null here on a thread it did not start itself. The later selection of
        // interface 1 runs on the test's own thread, so it leaves the recorded name alone.
        if (auto* thread = juce::Thread::getCurrentThread())
            threadName = thread->getThreadName();

        // Signalled last, so that the name is completely written before the waiting test thread
        // reads it.
        handedOver.signal();
    };

    auto* base = XDanteBase::XgetInstance();
    XLogCapture log (3);
    ASSERT_TRUE (base->XstartDanteProcessing());
    ASSERT_NE (nullptr, base->getApiHandle());

    // The listener is added before initialize, so nothing reported during initialisation can be
    // missed. The full list is compared, and an extra call would fail too.
    EXPECT_EQ ((juce::StringArray { "addListener", "initialize" }), routing.calls());
    EXPECT_EQ ((juce::StringArray { "addListener", "initialize" }), conmon.calls());
    EXPECT_TRUE (XDanteBrowseProcessor::XgetInstance()->isProcessingThreadRunning());
    EXPECT_FALSE (dns.operations.empty()) << "the browse asked DNS-SD for devices";

    // Interface selection from the message thread runs on the processing thread.
    base->XsetConmonManagerInterface (2);
    // Two seconds is only the upper limit; the wait returns as soon as the hook signals. The name
    // may be read only after this point, since another thread writes it.
    ASSERT_TRUE (handedOver.wait (2000));
    EXPECT_EQ (juce::String ("Dante Processing Thread"), threadName);
    EXPECT_EQ (1, conmon.count ("interface 2"));

    bool stopped = false;
    // The stop has to wake the loop and wait for the thread to end, all inside 200 ms.
    EXPECT_LT (millisecondsOf ([&] { stopped = base->XstopDanteProcessing(); }), 200);
    EXPECT_TRUE (stopped);
    EXPECT_FALSE (XDanteBrowseProcessor::XgetInstance()->isProcessingThreadRunning());
    EXPECT_EQ (1, routing.count ("removeListener"));
    EXPECT_TRUE (log.hasMessage ("XDanteBase->XstopDanteProcessing: Stopping Dante Network Protocol ..."));

    // With no loop running, handed-over work runs on the caller's thread.
    base->XsetConmonManagerInterface (1);
    // The call has already run when the setter returns, so the count is read without waiting for
    // the event.
    EXPECT_EQ (1, conmon.count ("interface 1"));

    XDanteBase::XdeleteInstance();
    EXPECT_EQ (nullptr, XDanteBrowseProcessor::getInstanceIfExists());
    // The last recorded call must be the release: nothing may be asked of a processor after it.
    // Were the list empty, JUCE would return an empty string for index -1 and the check would fail
    // rather than crash.
    EXPECT_EQ (juce::String ("release"), conmon.calls()[conmon.calls().size() - 1]);
    EXPECT_EQ (juce::String ("release"), routing.calls()[routing.calls().size() - 1]);
}

TEST_F (DanteBaseFixture, AStartAfterAStopWithoutADeleteIsRefusedWithAClearError)
{
    auto* base = XDanteBase::XgetInstance();
    ASSERT_TRUE (base->XstartDanteProcessing());
    // Kept to show that neither the stop nor the refused second start replaces the handle.
    auto* firstHandle = base->getApiHandle();
    ASSERT_TRUE (base->XstopDanteProcessing());

    XLogCapture log (1);
    EXPECT_FALSE (base->XstartDanteProcessing());
    EXPECT_TRUE (log.hasMessage ("XDanteBase->XstartDanteProcessing: Dante processing was started before; "
                                 "it starts again only after the Dante control is deleted"));
    EXPECT_EQ (firstHandle, base->getApiHandle()) << "the running environment stays as it was";
    // Still one from the first start, so the refusal comes before either processor is initialised
    // again.
    EXPECT_EQ (1, routing.count ("initialize"));
    EXPECT_EQ (1, conmon.count ("initialize"));
    EXPECT_FALSE (XDanteBrowseProcessor::XgetInstance()->isProcessingThreadRunning());

    // Deleted, it starts afresh.
    XDanteBase::XdeleteInstance();
    // The delete has left the old base pointer and firstHandle dangling, so the instance must be
    // fetched again.
    auto* fresh = XDanteBase::XgetInstance();
    ASSERT_TRUE (fresh->XstartDanteProcessing());
    EXPECT_TRUE (XDanteBrowseProcessor::XgetInstance()->isProcessingThreadRunning());
    // The fakes belong to the fixture and keep counting across both bases: one initialisation from
    // each successful start makes two.
    EXPECT_EQ (2, routing.count ("initialize"));
    EXPECT_TRUE (fresh->XstopDanteProcessing());
}

TEST_F (DanteBaseFixture, TheMonitoringStatusSaysWhetherMonitoringIsAvailable)
{
    auto* base = XDanteBase::XgetInstance();

    struct Case { DanteMonitoringState state; juce::String text; };
    const Case cases[] {
        { DanteMonitoringState::connecting, "Dante monitoring: connecting to the local control-and-monitoring server" },
        { DanteMonitoringState::available, "Dante monitoring: available" },
        { DanteMonitoringState::unavailable, "Dante monitoring unavailable: no local control-and-monitoring server" },
    };

    for (const auto& c : cases)
    {
        // The text follows the ConMon processor's state at the moment of the call, so the fake can
        // be switched between rows without starting any processing.
        conmon.monitoringState = c.state;
        EXPECT_EQ (c.text.toStdString(), base->getMonitoringStatusText().toStdString());
    }
}

TEST_F (DanteBaseFixture, TheServicesStartStopAndDeleteTheDanteProcessingThroughTheRegisteredRole)
{
    // From here on the test acts only through the role, as the services do; the start must create
    // the base by itself.
    registerDanteControl();
    auto* role = DanteControlRole::getInstance();
    ASSERT_NE (nullptr, role);

    role->startDanteProcessing();
    ASSERT_NE (nullptr, XDanteBase::getInstanceIfExists());
    EXPECT_TRUE (XDanteBrowseProcessor::XgetInstance()->isProcessingThreadRunning());

    role->stopDanteProcessing();
    EXPECT_FALSE (XDanteBrowseProcessor::XgetInstance()->isProcessingThreadRunning());

    role->deleteDanteControl();
    EXPECT_EQ (nullptr, XDanteBase::getInstanceIfExists());
    EXPECT_EQ (nullptr, XDanteBrowseProcessor::getInstanceIfExists());

    // TearDown does not reset the role, so the registration has to be cleared here or it would
    // reach into the next test.
    DanteControlRole::setInstance (nullptr);
}

TEST_F (DanteBaseFixture, ASocketPassWithoutRuntimeOrWithoutSocketsSaysSo)
{
    auto* base = XDanteBase::XgetInstance();
    dapi_sockets_t sockets;
    XLogCapture log (1);

    // Without a runtime the pass gives up with -1 and a log line instead of waiting.
    EXPECT_EQ (-1, base->XprocessDanteSocket (nullptr, &sockets));
    EXPECT_TRUE (log.hasMessage ("XDanteBase::XprocessDanteSocket: Cannot start Processing."));

    dapi_t* handle = nullptr;
    // This handle is made by the test and not by the base, so the test also deletes it, after the
    // last pass that uses its runtime.
    ASSERT_EQ (AUD_SUCCESS, dapi_new (&handle));
    auto* runtime = dapi_get_runtime (handle);

    // No socket to wait on: each pass still waits, and the line is written once.
    const auto elapsed = millisecondsOf ([&]
    {
        for (int pass = 0; pass < 3; ++pass)
            base->XprocessDanteSocket (runtime, &sockets);
    });

    // Three passes in at least 140 ms is about 47 ms each, which shows that an empty socket set
    // does not turn the processing loop into a busy one.
    EXPECT_GE (elapsed, 140);
    int lines = 0;

    for (const auto& m : log.getMessages())
        lines += m == "XDanteBase::XprocessDanteSocket: socket read error or interrupted" ? 1 : 0;

    // Three failing passes leave one line: the repeats are held back so that a lasting error does
    // not flood the log.
    EXPECT_EQ (1, lines);
    dapi_delete (handle);
}

//==============================================================================
TEST_F (DanteBaseFixture, DeviceOperationsPassTheRecordsCurrentValuesToEveryNetworkListener)
{
    auto* base = XDanteBase::XgetInstance();
    // The values below are set straight on the record and mostly differ from one another, so a
    // swapped or missing field shows in the recorded line. The manufacturer handler is even called
    // with "stale" arguments, and the listeners must get the record's values instead.
    auto* d = XDanteProcessDeviceList::XgetInstance()->XcreateProcessDevice ("Amp");
    d->deviceId = 77;
    d->vendorName = "Tavrin";
    d->manufacturerId = 9;
    d->manufacturerModelName = "TX";
    d->modelId = 4;
    d->productVersion = "1.2";
    d->interfaceCount = 2;
    d->macAddress[1] = { 0, 0x1d, 0xc1, 1, 2, 3 };
    d->XsetDanteDeviceInterfaceIP (1, 0x0A000002);
    d->XsetDanteDeviceInterfaceSubnet (1, 0xFFFFFF00);
    d->XsetDanteDeviceInterfaceGateway (1, 0x0A000001);
    d->XsetDanteDeviceInterfaceDNS (1, 0x08080808);
    d->XsetDanteDeviceInterfaceDHCP (1, true);
    d->modelName = "Amp8";
    d->softwareVersion = "4.1.0.2";
    d->firmwareVersion = "3.0.0.1";
    d->capabilityMask = 5;
    d->sampleRate = 48000;
    d->availableSampleRates = { 44100, 48000 };
    d->encoding = 24;
    d->availableEncodings = { 16, 24 };
    d->servoState = 3;
    d->preferredMaster = true;
    d->clockingWord = 11;
    d->clockingExtWord = 12;
    // Negative on purpose: the clocking line must end in -2, which a conversion to an unsigned
    // type on the way would spoil.
    d->clockingExtField = -2;
    d->XsetDanteDeviceClockState (1, 9);
    // The statistics line lists transmit errors and utilisation, receive errors and utilisation,
    // then flags, so these five setters come out as 1 2 3 4 5.
    d->XsetDanteDevieIfTxError (0, 1);
    d->XsetDanteDevieIfTxUtil (0, 2);
    d->XsetDanteDevieIfRxError (0, 3);
    d->XsetDanteDevieIfRxUtil (0, 4);
    d->XsetDanteDevieIfFlags (0, 5);
    d->latencyUs = 1000;
    d->framesPerPacket = 16;
    d->minLatencyUs = 250;
    // Channel indices count from zero, hence index 5 for "Out6" and index 6 for "In7". The
    // listeners receive the index, not the channel number.
    d->XupdateTransmitChannelName (5, "Out6", "Mix");
    static const int format = 0;
    d->XupdateTransmitChannelInfo (5, reinterpret_cast<const dr_format_t*> (&format), true, true);
    d->XupdateReceiveChannelName (6, "In7");
    d->XupdateReceiveChannelConnectionName (6, "Out1@Desk");
    d->XudpateReceiveChannelInfo (6, nullptr, true);

    struct Case
    {
        const char* name;
        // Wrapped in a function so that the handler runs only when the loop calls it, after that
        // round's listeners have been added.
        std::function<void()> operation;
        juce::String expected;
    };

    const Case cases[] {
        { "15 manufacturer", [&] { base->XdanteConmonManufacturerInfoChangedHandler (d, "stale", 1, "stale", 1, "stale"); },
          "manufacturer Amp Tavrin 9 TX 4 1.2" },
        { "16 interface address", [&] { base->XdanteConmonInterfaceAddressChangedHandler (d, 1); },
          "address Amp 77 2 1 001dc1010203 10.0.0.2" },
        { "17 interface link", [&] { base->XdanteConmonInterfaceLinkChangedHandler (d, 1, true, 1000); },
          "link Amp 77 1 1 1000" },
        { "18 interface config", [&] { base->XdanteConmonInterfaceConfigChangedHandler (d, 1); },
          "config Amp 1 255.255.255.0 10.0.0.1 8.8.8.8 1" },
        { "19 versions", [&] { base->XdanteConmonVersionsChangedHandler (d); }, "versions Amp Amp8 4.1.0.2 3.0.0.1 5" },
        { "20 sample rate", [&] { base->XdanteConmonSampleRateChangedHandler (d); }, "rate Amp 48000 44100,48000" },
        { "21 encoding", [&] { base->XdanteConmonEncodingChangedHandler (d); }, "encoding Amp 24 16,24" },
        { "22 clocking", [&] { base->XdanteConmonClockingChangedHandler (d); }, "clocking Amp 3 1 11 12 -2" },
        { "23 clock state", [&] { base->XdanteConmonClockStateChangedHandler (d, 1); }, "clockState Amp 1 9" },
        { "24 statistics", [&] { base->XdanteConmonInterfaceStatisticsChangedHandler (d, 0); }, "statistics Amp 0 1 2 3 4 5" },
        { "25 properties", [&] { base->XdanteRoutingPropertyInfoChangedHandler (d); }, "properties Amp 1000 16 250" },
        { "26 channel counts", [&] { base->XdanteRoutingNumberOfIOChangedHandler (d, 8, 4); }, "io Amp 8 4" },
        { "27 transmit name", [&] { base->XdanteRoutingTransmitChannelNameChangedHandler (d, 5); }, "txName Amp 5 Out6 Mix" },
        { "28 transmit info", [&] { base->XdanteRoutingTransmitChannelInfoChangedHandler (d, 5); }, "txInfo Amp 5 format 1 1" },
        { "29 receive name", [&] { base->XdanteRoutingReceiveChannelNameChangedHandler (d, 6); }, "rxName Amp 6 In7" },
        { "30 receive connection", [&] { base->XdanteRoutingReceiveChannelConnectionChangedHandler (d, 6); },
          "rxConnection Amp 6 Out1@Desk" },
        { "31 receive info", [&] { base->XdanteRoutingReceiveChannelInfoChangedHandler (d, 6); }, "rxInfo Amp 6 noformat 1" },
    };

    for (const auto& c : cases)
    {
        // New listeners in each round, so their records hold this row's line and nothing from
        // earlier rows.
        RecordingNetworkListener first, second;
        juce::StringArray order;
        first.duringCall = [&] { order.add ("first"); };
        second.duringCall = [&] { order.add ("second"); };
        base->XaddNetworkListener (&first);
        base->XaddNetworkListener (&second);

        c.operation();

        EXPECT_EQ (juce::StringArray { c.expected }, first.get()) << c.name;
        EXPECT_EQ (juce::StringArray { c.expected }, second.get()) << c.name;
        // The listener added last is called first.
        EXPECT_EQ ((juce::StringArray { "second", "first" }), order) << c.name;

        // The base is given plain pointers to these locals, so they must be removed before the
        // round ends and destroys them.
        base->XremoveNetworkListener (&first);
        base->XremoveNetworkListener (&second);
    }
}

TEST_F (DanteBaseFixture, OperationsWithoutARecordOrWithABadIndexReachNoListener)
{
    auto* base = XDanteBase::XgetInstance();
    auto* d = XDanteProcessDeviceList::XgetInstance()->XcreateProcessDevice ("Amp");
    RecordingNetworkListener listener;
    base->XaddNetworkListener (&listener);

    // One listener watches all five calls, since any that got through would leave a line: a null
    // record, interface index 2, channel indices 128 and -1, and a handler that has no listener
    // call behind it.
    base->XdanteConmonVersionsChangedHandler (nullptr);
    base->XdanteConmonInterfaceAddressChangedHandler (d, 2);
    base->XdanteRoutingTransmitChannelNameChangedHandler (d, 128);
    base->XdanteRoutingReceiveChannelInfoChangedHandler (d, -1);
    base->XdanteProcessorSpare1Handler (1, 2);

    EXPECT_TRUE (listener.get().isEmpty());
    base->XremoveNetworkListener (&listener);
}

TEST_F (DanteBaseFixture, CMMChangesReachTheirListenersOnTheMessageThread)
{
    auto* base = XDanteBase::XgetInstance();
    RecordingCMMListener panel;
    bool onMessageThread = false;
    panel.duringCall = [&] { onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread(); };
    base->XaddCMMNetworkListener (&panel);

    // A plain thread plays the processing thread. It is joined before the checks, so both handlers
    // have returned while nothing has been dispatched yet.
    std::thread processing ([&]
    {
        base->XdanteCMMActiveInterfaceChangedHandler ("eth1");
        base->XdanteCMMInterfaceListChangedHandler ({ "eth0", "eth1" });
    });
    processing.join();

    EXPECT_TRUE (panel.get().isEmpty()) << "posted, not called on the processing thread";
    dispatchPendingMessages();
    // The two changes arrive in the order in which they were posted.
    EXPECT_EQ ((juce::StringArray { "active eth1", "list eth0,eth1" }), panel.get());
    EXPECT_TRUE (onMessageThread);
    // The getter does not follow the handler: "eth1" was only passed on to the listeners, and the
    // name read here is still "eth0".
    EXPECT_EQ (juce::String ("eth0"), base->XgetConmonActiveInterfaceName());

    base->XremoveCMMNetworkListener (&panel);
}

//==============================================================================
TEST (XDanteBaseTexts, NameStatusCodesMessageTypesAndChannelTypes)
{
    // The lookups are static, so no fixture or instance is needed. The texts must match to the
    // letter, including the fallback for an unlisted code, which differs from one lookup to the
    // next.
    struct Case { const char* name; juce::String actual; const char* expected; };

    const Case cases[] {
        { "rx 0", XDanteBase::XgetRxStatusName (0), "RX STATUS NONE" },
        { "rx 18", XDanteBase::XgetRxStatusName (18), "RX STATUS MULTICAST" },
        { "rx 259", XDanteBase::XgetRxStatusName (259), "RX STATUS INVALID REPLY" },
        { "rx 272", XDanteBase::XgetRxStatusName (272), "RX STATUS NO CHANNEL" },
        { "rx 3", XDanteBase::XgetRxStatusName (3), "Unknow RX Status" },
        { "type 0x0010", XDanteBase::XgetConmonMessageTypeName (0x0010), "TOPOLOGY_CHANGE" },
        { "type 0x00C1", XDanteBase::XgetConmonMessageTypeName (0x00C1), "MANF_VERSIONS_QUERY" },
        { "type 0x1004", XDanteBase::XgetConmonMessageTypeName (0x1004), "HAREMOTE_STATS_STATUS" },
        { "type 0x0012", XDanteBase::XgetConmonMessageTypeName (0x0012), "Unknown Message Type" },
        { "channel 0", XDanteBase::XgetConmonChannelTypeName (0), "Control Channel" },
        { "channel 6", XDanteBase::XgetConmonChannelTypeName (6), "Keepalive Channel" },
        { "channel 7", XDanteBase::XgetConmonChannelTypeName (7), "Unknown Channel" },
        { "servo 6", XDanteBase::XgetServoStateName (6), "NONE" },
        { "clock 9", XDanteBase::XgetClockStateName (9), "SLAVE" },
        { "clock 11", XDanteBase::XgetClockStateName (11), "unknown" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (juce::String (c.expected), c.actual) << c.name;
}
