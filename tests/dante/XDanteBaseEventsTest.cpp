/*
 * Feeds network, time-out and monitoring events to the base and compares the calls, listener
 * notices and log lines that come out of it. Some handlers act at once, others queue work in the
 * browse processor, and drainQueues has to run before the results of queued work can be seen. The
 * base, the browse processor and the device list are singletons, fetched before each case and
 * deleted after it, so that no device record carries over. Two clocks are set apart from each
 * other: wallMs for the base's query window, and a second one in the browse processor for delayed
 * opens.
 */
#include "dante/XDanteBase.h"
#include "dante/XDanteBrowseProcessor.h"
#include "dante/XDanteProcessDeviceList.h"

#include "FakeDanteProcessors.h"
#include "FakeDnsSd.h"
#include "RecordingDanteListeners.h"
#include "SteppedWallClock.h"
#include "XLogCapture.h"
#include "XMessageLoop.h"

#include <gtest/gtest.h>

namespace
{
    // Registered during static initialisation, since GoogleTest wants its environments before the
    // tests run. GoogleTest owns the object and deletes it, so nothing here may do so.
    auto* const messageManager = ::testing::AddGlobalTestEnvironment (new XMessageManagerEnvironment());

    /** XDanteBase with recording processors, a network listener and a wall clock the test sets. */
    class BaseEvents : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            base = XDanteBase::XgetInstance();
            // The function reads the member at each call, so a case moves the base's time just by
            // adding to wallMs.
            base->setClock ([this] { return wallMs; });
            base->XaddNetworkListener (&network);
            browse = XDanteBrowseProcessor::XgetInstance();
            list = XDanteProcessDeviceList::XgetInstance();
        }

        void TearDown() override
        {
            // The listener is a member of the fixture, so it is taken out before the fixture goes
            // and no pointer to it is left behind.
            base->XremoveNetworkListener (&network);
            XDanteBase::XdeleteInstance();
            XDanteBrowseProcessor::XdeleteInstance();
            XDanteProcessDeviceList::XdeleteInstance();
        }

        /** Carries out every deferred item the base queued. */
        void drainQueues()
        {
            // Stops as soon as nothing more is due. The limit of 100 keeps a request that queues
            // itself again from hanging the test. An open whose delay has not passed stays in the
            // queue.
            for (int i = 0; i < 100 && browse->xprocessNextDeferredRequest(); ++i) {}
        }

        // Makes a device whose manufacturer information has already arrived. Node events then
        // neither register its keepalive nor query it, which leaves the ping and removal paths to
        // be tested alone.
        XDanteProcessDevice* knownDevice (const juce::String& name = "amp")
        {
            auto* device = list->XcreateProcessDevice (name);
            device->manufacturerInfoReceived = true;
            return device;
        }

        // As members, the fakes and the listener are destroyed only after TearDown has deleted the
        // singletons that were using them.
        FakeDanteRoutingProcessor routing;
        FakeDanteConmonProcessor conmon;
        RecordingNetworkListener network;
        XDanteBase* base = nullptr;
        XDanteBrowseProcessor* browse = nullptr;
        XDanteProcessDeviceList* list = nullptr;
        juce::int64 wallMs = 1700000000000;
    };
}

//==============================================================================
TEST_F (BaseEvents, ANewNameIsMonitoredAndAskedForItsManufacturerWithinThreeSecondWindows)
{
    XLogCapture log (1);
    base->XdanteDeviceNodeChangedHandler ("amp", 0);
    ASSERT_NE (nullptr, list->XgetProcessDevice ("amp"));
    EXPECT_EQ (1, list->getNumProcessDevices());
    EXPECT_TRUE (log.hasMessage ("******* node added  detected for device:amp"));
    drainQueues();
    // The order counts: the keepalive is registered before the manufacturer is asked for.
    EXPECT_EQ ((juce::StringArray { "keepAlive amp", "query amp 193" }), conmon.calls());

    conmon.clear();
    wallMs += 1000;
    base->XdanteDeviceNodeChangedHandler ("amp", 1);
    drainQueues();
    EXPECT_EQ (juce::StringArray { "query amp 193" }, conmon.calls());
    // A node event inside the window asks again and also moves its end: from the first event, 1000
    // + 3000 gives 4000.
    EXPECT_EQ (wallMs + 3000, list->XgetProcessDevice ("amp")->manufacturerQueryDeadline);

    conmon.clear();
    // Now 5000 ms after the first event and past the end at 4000, so the device keeps its record
    // but is not asked again.
    wallMs += 4000;
    base->XdanteDeviceNodeChangedHandler ("amp", 1);
    drainQueues();
    EXPECT_TRUE (conmon.calls().isEmpty());
    EXPECT_EQ (1, list->getNumProcessDevices());
    EXPECT_EQ (0, routing.count ("ping"));
}

TEST_F (BaseEvents, TheManufacturerQueryWindowKeepsItsThreeSecondsWhileTheWallClockIsStepped)
{
    // Without the test's function the base falls back on its own time source, which is what this
    // case examines; wallMs plays no part.
    base->setClock ({});
    SteppedWallClock wall;

    base->XdanteDeviceNodeChangedHandler ("amp", 0);
    drainQueues();
    ASSERT_EQ ((juce::StringArray { "keepAlive amp", "query amp 193" }), conmon.calls());

    // A time server's correction a moment later cuts no window short.
    conmon.clear();
    const auto beforeStep = juce::Time::currentTimeMillis();
    wall.step (24 * 3600000);
    // Guards the case itself: if the step had no effect on JUCE's clock, the last check would pass
    // without proving anything. One hour of slack is left below the 24.
    ASSERT_GT (juce::Time::currentTimeMillis() - beforeStep, 23 * 3600000) << "the wall clock was not stepped";
    base->XdanteDeviceNodeChangedHandler ("amp", 1);
    drainQueues();
    // A window measured on the stepped clock would have ended a day ago, and this query would be
    // missing.
    EXPECT_EQ (juce::StringArray { "query amp 193" }, conmon.calls());
}

TEST_F (BaseEvents, WithoutMonitoringBrowsingOpensANewDeviceOnceAndAsksTheAbsentServerNothing)
{
    juce::int64 monotonicMs = 0;
    // The delay of an open is measured on this clock, so an open comes due only when the case
    // moves it.
    browse->setClock ([&] { return monotonicMs; });
    // In this state a node event queues an open itself, as there is no server whose report could
    // lead to one.
    conmon.monitoringState = DanteMonitoringState::unavailable;

    // Two node events before the queue is served queue two opens; one open comes of them.
    base->XdanteDeviceNodeChangedHandler ("amp", 0);
    base->XdanteDeviceNodeChangedHandler ("amp", 1);
    ASSERT_NE (nullptr, list->XgetProcessDevice ("amp"));
    drainQueues();
    EXPECT_TRUE (routing.calls().isEmpty()) << "an open waits its 100 ms";

    monotonicMs += XDanteBrowseProcessor::timedRequestDelayMs;
    drainQueues();
    EXPECT_EQ (juce::StringArray { "open amp" }, routing.calls());
    EXPECT_TRUE (conmon.calls().isEmpty()) << "no keepalive, no manufacturer query";

    // While it opens, later node events neither open it again nor ask the server.
    routing.clear();
    base->XdanteDeviceNodeChangedHandler ("amp", 1);
    monotonicMs += XDanteBrowseProcessor::timedRequestDelayMs;
    drainQueues();
    EXPECT_TRUE (routing.calls().isEmpty());
    EXPECT_TRUE (conmon.calls().isEmpty());
}

TEST_F (BaseEvents, DevicesFoundWhileTheServerWasAskedAreOpenedWhenItProvesAbsent)
{
    juce::int64 monotonicMs = 0;
    browse->setClock ([&] { return monotonicMs; });
    conmon.monitoringState = DanteMonitoringState::connecting;

    base->XdanteDeviceNodeChangedHandler ("amp", 0);
    base->XdanteDeviceNodeChangedHandler ("desk", 0);
    monotonicMs += XDanteBrowseProcessor::timedRequestDelayMs;
    drainQueues();
    // The clock has already passed the delay, so an open queued by the node events would have
    // shown up by now.
    EXPECT_EQ (0, routing.count ("open")) << "with a server its interface report opens them";
    EXPECT_EQ (2, conmon.count ("keepAlive"));

    auto* desk = list->XgetProcessDevice ("desk");
    // Set by hand so that the loss of the server meets one device still to be opened and one that
    // is open already.
    desk->opened = true;
    routing.clear();

    conmon.monitoringState = DanteMonitoringState::unavailable;
    // The notice goes back over the devices already in the list and queues the missing opens. They
    // wait their delay like others, so the clock has to move before the queue is drained.
    base->monitoringAvailabilityChanged (false);
    monotonicMs += XDanteBrowseProcessor::timedRequestDelayMs;
    drainQueues();
    EXPECT_EQ (juce::StringArray { "open amp" }, routing.calls()) << "the open one stays as it is";

    // Back again, the server's own reports lead: nothing more is opened by the base.
    routing.clear();
    conmon.monitoringState = DanteMonitoringState::available;
    base->monitoringAvailabilityChanged (true);
    monotonicMs += XDanteBrowseProcessor::timedRequestDelayMs;
    drainQueues();
    EXPECT_TRUE (routing.calls().isEmpty());
}

TEST_F (BaseEvents, AHostileDeviceNameStaysInsideItsLogLines)
{
    // The name holds a line break, which would start a second log line, and a control sequence
    // that clears a terminal's screen.
    const juce::String forged = juce::String ("amp\r\n2024-01-01 00:00:00.000 *ERROR  * forged") + juce::String::charToString (0x1B) + "[2J";
    XLogCapture log (4);
    base->XdanteDeviceNodeChangedHandler (forged, 0);
    drainQueues();

    const auto messages = log.getMessages();
    ASSERT_FALSE (messages.isEmpty());

    // Every captured message is checked, not just the one expected below, because the name may
    // reach the log from more than one place.
    for (const auto& m : messages)
        EXPECT_FALSE (m.containsAnyOf (juce::String ("\r\n") + juce::String::charToString (0x1B))) << m;

    // Control characters are written out as visible text: the carriage return becomes a backslash
    // and an r, and 0x1B becomes a backslash and x1b.
    EXPECT_TRUE (log.hasMessage ("******* node added  detected for device:amp\\r\\n2024-01-01 00:00:00.000 *ERROR  * forged\\x1b[2J"));
    EXPECT_NE (nullptr, list->XgetProcessDevice (forged)) << "the record keeps the name as it is";
}

TEST_F (BaseEvents, AKnownDeviceIsPingedOnANodeEventOnlyOnceOpened)
{
    auto* amp = knownDevice();
    base->XdanteDeviceNodeChangedHandler ("amp", 1);
    drainQueues();
    // The device is known but not open, so there is nothing to ask the server and no ping yet.
    EXPECT_TRUE (routing.calls().isEmpty());

    amp->opened = true;
    base->XdanteDeviceNodeChangedHandler ("amp", 0);
    drainQueues();
    EXPECT_EQ (juce::StringArray { "ping amp" }, routing.calls());
    EXPECT_TRUE (conmon.calls().isEmpty()) << "neither re-registered nor asked again";
}

TEST_F (BaseEvents, RemovingAnUnknownNameOnlyLogs)
{
    knownDevice ("other");
    XLogCapture log (1);
    // The value 2 takes the removal path, while 0 and 1 in the cases above create a record or keep
    // the one there is.
    base->XdanteDeviceNodeChangedHandler ("amp", 2);

    EXPECT_TRUE (log.hasMessage ("******* node remove detected for device:amp"));
    EXPECT_TRUE (log.hasMessage ("XDanteBase->xcheckForRemoveDevice: Cannot obtain process device object"));
    // The other device keeps its record, and no listener hears of a device that was never listed.
    EXPECT_EQ (1, list->getNumProcessDevices());
    EXPECT_TRUE (network.get().isEmpty());
    EXPECT_TRUE (routing.calls().isEmpty());
}

TEST_F (BaseEvents, RemovalUndoesEverythingAndTellsTheListenersWhileTheRecordStillExists)
{
    auto* amp = knownDevice();
    routing.XopenDevice (amp);
    // Drops the record of the open made just above, so that the comparison below sees only what
    // the removal does.
    routing.clear();
    amp->keepAliveRegistered = true;
    amp->online = true;

    bool recordDuringNotice = false;
    // The hook runs inside the notice and looks the device up there. A listener may thus still use
    // the list at that moment, which means the record has to go last.
    network.duringCall = [&] { recordDuringNotice = list->XgetProcessDevice ("amp") != nullptr; };
    base->XdanteDeviceNodeChangedHandler ("amp", 2);

    // Waiting requests are cleared before the subscription ends, and likewise before the device is
    // closed on the routing side.
    EXPECT_EQ ((juce::StringArray { "clearRequests amp", "unsubscribe amp" }), conmon.calls());
    EXPECT_EQ ((juce::StringArray { "clearRequests amp", "close amp" }), routing.calls());
    EXPECT_EQ (juce::StringArray { "online amp 0" }, network.get());
    EXPECT_TRUE (recordDuringNotice);
    EXPECT_EQ (nullptr, list->XgetProcessDevice ("amp"));
}

TEST_F (BaseEvents, APingTimeOutRetriesWhileRetriesAreLeftAndDropsTheDeviceAfterThem)
{
    auto* amp = knownDevice();

    // Not pending: nothing.
    base->XdanteDeviceRequestTimeOutHandler (amp, 4);
    EXPECT_TRUE (routing.calls().isEmpty());

    amp->pingPending = true;
    amp->pingRetries = 3;
    XLogCapture log (1);
    base->XdanteDeviceRequestTimeOutHandler (amp, 4);
    // With retries left the ping is sent again straight from the handler, without the queue. The
    // device stays listed and pending, and nothing is logged.
    EXPECT_EQ (juce::StringArray { "ping amp retry" }, routing.calls());
    EXPECT_EQ (amp, list->XgetProcessDevice ("amp"));
    EXPECT_TRUE (amp->pingPending);
    EXPECT_TRUE (log.getMessages().isEmpty());

    routing.clear();
    // With no retry left the time-out ends in a removal: the listeners are told, the device is
    // closed and its record goes. The checks after it use the name and no longer read through amp.
    amp->pingRetries = 0;
    amp->opened = true;
    amp->openPending = true;
    base->XdanteDeviceRequestTimeOutHandler (amp, 4);

    EXPECT_TRUE (log.hasMessage ("XDanteBase::XdanteDeviceRequestTimeOutHandler: ping fail after retry!!!!"));
    EXPECT_EQ (nullptr, list->XgetProcessDevice ("amp"));
    EXPECT_EQ (juce::StringArray { "online amp 0" }, network.get());
    EXPECT_TRUE (routing.calls().contains ("close amp"));
}

TEST_F (BaseEvents, OtherTimeOutsAreOnlyLogged)
{
    struct Case { juce::int32 kind; const char* text; };
    // Kind 4 is left out because it acts on the device and has its own case above. The texts are
    // compared letter for letter, so a changed spelling in the base fails here.
    const Case cases[] {
        { 1, "XDanteBase::XdanteDeviceRequestTimeOutHandler: ConMon request timeout detected!" },
        { 2, "XDanteBase::XdanteDeviceRequestTimeOutHandler: ConMon Keepalive request timeout detected!" },
        { 3, "XDanteBase::XdanteDeviceRequestTimeOutHandler: routing request timeout detected!" },
        { 5, "XDanteBase::XdanteDeviceRequestTimeOutHandler: Routig channel subscribe request timeout detected!" },
        { 6, "XDanteBase::XdanteDeviceRequestTimeOutHandler: Routing capability request timeout detected!" },
        { 7, "XDanteBase::XdanteDeviceRequestTimeOutHandler: Routing update request timeout detected!" },
        { 8, "XDanteBase::XdanteDeviceRequestTimeOutHandler: Channel operation request timeout detected!" },
    };

    auto* amp = knownDevice();

    for (const auto& c : cases)
    {
        // A fresh capture for each kind lets the comparison demand exactly one line.
        XLogCapture log (1);
        base->XdanteDeviceRequestTimeOutHandler (amp, c.kind);
        EXPECT_EQ (juce::StringArray { c.text }, log.getMessages()) << "kind " << c.kind;
    }

    EXPECT_TRUE (routing.calls().isEmpty());
    EXPECT_EQ (amp, list->XgetProcessDevice ("amp"));
}

TEST_F (BaseEvents, CapabilitiesOpenTheDeviceAndStartAPingOnlyWhenRead)
{
    auto* amp = knownDevice();
    amp->openPending = true;
    amp->reopenTicks = 3;

    // A failed read leaves the flags as they were, so the device still counts as being opened.
    base->XdanteDeviceCapabilitiesResultHandler (amp, false);
    EXPECT_FALSE (amp->opened);
    EXPECT_TRUE (amp->openPending);
    EXPECT_TRUE (routing.calls().isEmpty());

    base->XdanteDeviceCapabilitiesResultHandler (amp, true);
    EXPECT_TRUE (amp->opened);
    EXPECT_FALSE (amp->openPending);
    // Success also sets the reopen counter back from 3 to 0, and the ping follows at once, with no
    // queue to drain.
    EXPECT_EQ (0, amp->reopenTicks);
    EXPECT_EQ (juce::StringArray { "ping amp" }, routing.calls());
}

TEST_F (BaseEvents, APingAnswerPutsTheDeviceOnlineAndAFailedPingDropsIt)
{
    auto* amp = knownDevice();
    amp->pingPending = true;
    amp->pingRetries = 7;

    base->XdanteDevicePingResultHandler (amp, true);
    EXPECT_TRUE (amp->online);
    EXPECT_FALSE (amp->pingPending);
    // An answer sets the counter to -1, not to 0, which is the value at which a pending ping's
    // time-out drops the device.
    EXPECT_EQ (-1, amp->pingRetries);
    EXPECT_EQ (juce::StringArray { "online amp 1" }, network.get());

    routing.XopenDevice (amp);
    amp->opened = true;
    routing.clear();
    XLogCapture log (1);
    base->XdanteDevicePingResultHandler (amp, false);

    EXPECT_TRUE (log.hasMessage ("XDanteBase::XdanteDevicePingResultHandler: PING request failure for device:amp"));
    // The device is closed twice: first by the handler of the failed ping, then by the removal,
    // which clears the requests and closes as for a node that went away.
    EXPECT_EQ ((juce::StringArray { "close amp", "clearRequests amp", "close amp" }), routing.calls());
    EXPECT_EQ (nullptr, list->XgetProcessDevice ("amp"));
    // The listener's record was not cleared in between, so it shows both notices in order.
    EXPECT_EQ ((juce::StringArray { "online amp 1", "online amp 0" }), network.get());
}

TEST_F (BaseEvents, KeepaliveStatusesOutsideTheKnownSetAreLoggedWithTheirText)
{
    struct Case { juce::uint16 status; const char* text; };
    // A null text stands for a status that must log nothing. 259 has a text of its own, while 3
    // gets the general one.
    const Case cases[] {
        { 259, "XDanteBase->XdanteDeviceKeepAliveMessageDetectedHandler: --> NODE UNKNOWN STATUS Detected name:\"amp\" Status:\"RX STATUS INVALID REPLY\"" },
        { 3, "XDanteBase->XdanteDeviceKeepAliveMessageDetectedHandler: --> NODE UNKNOWN STATUS Detected name:\"amp\" Status:\"Unknow RX Status\"" },
        { 17, nullptr },
        { 272, nullptr },
    };

    auto* amp = knownDevice();

    for (const auto& c : cases)
    {
        XLogCapture log (4);
        base->XdanteDeviceKeepAliveMessageDetectedHandler (amp, c.status);
        // The whole list is compared, so a stray line fails the known statuses 17 and 272 as well.
        EXPECT_EQ (c.text != nullptr ? juce::StringArray { c.text } : juce::StringArray(), log.getMessages()) << "status " << c.status;
    }

    XLogCapture log (1);
    base->XdanteDeviceKeepAliveMessageDetectedHandler (nullptr, 259);
    EXPECT_TRUE (log.hasMessage ("XDanteBase->XdanteDeviceKeepAliveMessageDetectedHandler: Null process device. Abort!"));
}

TEST_F (BaseEvents, KeepaliveRegistrationStoresItsResult)
{
    auto* amp = knownDevice();
    base->XdanteConMonKeepAliveRegistrationStatusHandler (amp, true);
    EXPECT_TRUE (amp->keepAliveRegistered);
    // The flag follows the latest report, so a failed registration also takes back an earlier
    // success.
    base->XdanteConMonKeepAliveRegistrationStatusHandler (amp, false);
    EXPECT_FALSE (amp->keepAliveRegistered);

    XLogCapture log (1);
    base->XdanteConMonKeepAliveRegistrationStatusHandler (nullptr, true);
    EXPECT_TRUE (log.hasMessage ("XDanteBase->XdanteConMonKeepAliveRegistrationStatusHandler: Cannot obtain process device object"));
}

TEST_F (BaseEvents, ConMonChangeNoticesAskTheRoutingProcessorForTheirComponent)
{
    auto* amp = knownDevice();
    base->XdanteDeviceTxChannelChangedHandler (amp);
    base->XdanteDeviceRxChannelChangedHandler (amp);
    base->XdanteDeviceTxLabelChangedHandler (amp);
    base->XdanteDeviceRxFlowChangedHandler (amp);
    base->XdanteDevicePropertyChangedHandler (amp);
    // The null device must add no call: six notices are given, and five updates are expected.
    base->XdanteDevicePropertyChangedHandler (nullptr);

    // The number names the component to update: 0 and 1 for the transmit and receive channels, 2
    // for transmit labels, 4 for receive flows and 5 for properties.
    EXPECT_EQ ((juce::StringArray { "update 0 amp", "update 1 amp", "update 2 amp", "update 4 amp", "update 5 amp" }), routing.calls());
}

TEST_F (BaseEvents, AConMonConnectionFailureTellsTheShellAndEndsTheProcessingThread)
{
    FakeDnsSd dns;
    RecordingSystemErrorListener shell;
    base->XaddSystemErrorListener (&shell);
    ASSERT_TRUE (base->XstartDanteProcessing());
    ASSERT_TRUE (browse->isProcessingThreadRunning());

    XLogCapture log (1);
    base->XdanteConMonInitConnectionFailedHandler ("Connection refused");

    // The thread ends in its own time after the handler returns, so the case looks every 5 ms for
    // at most 400 × 5 = 2000 ms.
    for (int i = 0; i < 400 && browse->isProcessingThreadRunning(); ++i)
        juce::Thread::sleep (5);

    EXPECT_FALSE (browse->isProcessingThreadRunning());
    EXPECT_TRUE (log.hasMessage ("XDanteBase->XdanteConMonInitConnectionFailedHandler: Fatal Error :Connection refused"));
    // The notice to the shell travels through the message queue, so it has to be dispatched before
    // the listener's record is read.
    dispatchPendingMessages();
    EXPECT_EQ (juce::StringArray { "1 Connection refused" }, shell.get());

    base->XstopDanteProcessing();
    // The listener lives only in this case, so it must leave the base before it goes out of scope.
    base->XremoveSystemErrorListener (&shell);
}
