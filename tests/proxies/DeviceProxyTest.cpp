/*
 * Drives a device proxy by hand and checks how it keeps its online state, its identity, its
 * progress and its running commands. Reports go in through XsetDeviceOnlineStatus and ticks
 * through the network timer's timerCallback, so the test decides the order of both. Effects are
 * read back from the identity, from the short action messages a recorder collects and from
 * captured log lines. Tests about waiting use real threads and compare elapsed milliseconds. The
 * fixture pins the offline tolerance at 3, on which most expected tick numbers rest, and puts the
 * old value back afterwards.
 */
#include "proxies/XDeviceProxy.h"
#include "proxies/XProxyProcessorPool.h"

#include "foundation/XSystemSettings.h"

#include "XLogCapture.h"
#include "XProxyTestSupport.h"
#include "XScriptedDeviceProxy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

using namespace XProxyTestSupport;

namespace
{
    constexpr juce::uint64 deviceKey = 0x001122334455ULL;   // 73588229205 in decimal

    // Builds a filled identity and hands its ownership to the caller. ID and name can vary; model,
    // version and addresses are fixed, so two calls with the same arguments give equal records,
    // which the identity update test uses for its unchanged case.
    std::unique_ptr<XDeviceID> makeIdentity (juce::uint64 id = deviceKey, const juce::String& name = "Stage Left")
    {
        auto identity = std::make_unique<XDeviceID>();
        identity->XsetID (id);
        identity->XsetName (name);
        identity->XsetModelName ("DV-8");
        identity->XsetVersion ("2.4.1");
        // These bytes spell the default key, 00 11 22 33 44 55. They stay the same when another ID
        // is passed in, so a test that reads the MAC address must not expect it to follow the ID.
        const juce::uint8 mac[] = { 0x00, 0x11, 0x22, 0x33, 0x44, 0x55 };
        const juce::uint8 ip[] = { 192, 168, 1, 20 };
        const juce::uint8 mask[] = { 255, 255, 255, 0 };
        const juce::uint8 gateway[] = { 192, 168, 1, 1 };
        identity->XsetMACAddress (mac);
        identity->XsetIPAddress (ip);
        identity->XsetSubnetMask (mask);
        identity->XsetGateway (gateway);
        identity->XsetDHCP (false);
        return identity;
    }

    // Gives each test a network timer and a known tolerance. The proxies are locals of the test
    // bodies, so they are gone before TearDown restores the setting and deletes the worker pool.
    class DeviceProxy : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            timer = startedNetworkTimer();
            ASSERT_NE (timer, nullptr);

            auto& settings = XSystemSettings::XgetSystemSettings();
            // The settings object is shared by the whole process, so the value found here is kept
            // and put back; otherwise the 3 would leak into tests that run later in the same
            // binary.
            previousTolerance = settings.offlineTolerance;
            // With 3, a report that arrives after tick t keeps the device online through tick t +
            // 3, and tick t + 4 takes it offline unless another report comes.
            settings.offlineTolerance = 3;
        }

        void TearDown() override
        {
            XSystemSettings::XgetSystemSettings().offlineTolerance = previousTolerance;
            XProxyProcessorPool::XdeleteInstance();
        }

        /** The first tick, from 1 on, at which the proxy is offline; reports
            arrive right after the ticks listed (0 is before the first tick). */
        int tickOfGoingOffline (XScriptedDeviceProxy& proxy, std::set<int> reportTicks)
        {
            for (int t = 0; t <= 40; ++t)
            {
                // Step 0 makes no timer call: it only gives a report listed as 0 its place before
                // the first tick.
                if (t > 0)
                {
                    timer->timerCallback();

                    // Looked at before this step's report is delivered. A report for the same tick
                    // would set the device online again and hide that the tick had taken it
                    // offline.
                    if (! proxy.XgetOnlineFlag())
                        return t;
                }

                if (reportTicks.count (t) > 0)
                    proxy.XsetDeviceOnlineStatus (true);
            }

            // Still online after 40 ticks. The value lies outside the range of ticks, so a
            // comparison with an expected tick fails instead of the loop running on.
            return -1;
        }

        XNetworkTimerManager* timer = nullptr;
        int previousTolerance = 0;
    };

    // The proxy writes the ID in decimal, so these two lines fit only a proxy made with the
    // default key.
    const juce::String onlineLine  = "XDeviceProxy->XsetDeviceOnlineStatus: Device 73588229205 Go ONLINE";
    const juce::String offlineLine = "XDeviceProxy->XsetDeviceOnlineStatus: Device 73588229205 Go OFFLINE";
}

//==============================================================================
TEST_F (DeviceProxy, ReportsAtTicksZeroAndTwoKeepTheDeviceOnlineUntilTickSix)
{
    // The report after tick 2 starts the count again at 3. Ticks 3, 4 and 5 use it up and tick 6
    // takes the device offline; with the report at 0 alone it would have been tick 4.
    XScriptedDeviceProxy proxy (makeIdentity());
    EXPECT_EQ (tickOfGoingOffline (proxy, { 0, 2 }), 6);
    EXPECT_EQ (proxy.getHeartbeatCountdown(), -1);
}

TEST_F (DeviceProxy, AGraceOfTenTicksPutsGoingOfflineAtTickSixteen)
{
    XScriptedDeviceProxy proxy (makeIdentity());
    // The grace is added to the tolerance: the last report comes after tick 2, then 3 + 10 ticks
    // are survived, and the next one, 2 + 13 + 1 = 16, ends the online state.
    proxy.setHeartbeatGrace (10);
    EXPECT_EQ (tickOfGoingOffline (proxy, { 0, 2 }), 16);
}

TEST_F (DeviceProxy, TheToleranceSettingSetsTheCountdown)
{
    XSystemSettings::XgetSystemSettings().offlineTolerance = 5;
    XScriptedDeviceProxy proxy (makeIdentity());

    proxy.XsetDeviceOnlineStatus (true);
    EXPECT_EQ (proxy.getHeartbeatCountdown(), 5);
    // The empty set means no further report. The one given above counts as if it came at tick 0,
    // so five ticks are survived and the sixth takes the device offline.
    EXPECT_EQ (tickOfGoingOffline (proxy, {}), 6);
}

TEST_F (DeviceProxy, GoingOnlineAndOfflineIsLoggedOnceEachAndOnlyOnlineProxiesHearTheTimer)
{
    const XLogCapture log (4);
    XScriptedDeviceProxy proxy (makeIdentity());

    // A tick while the device is still offline must not reach the proxy, since it listens to the
    // timer only from going online to going offline.
    timer->timerCallback();
    EXPECT_EQ (proxy.ticksReceived, 0);
    EXPECT_FALSE (proxy.isListeningToNetworkTimer());

    proxy.XsetDeviceOnlineStatus (true);
    // The second report finds the device online already. It must not log again, and the count of
    // one online line below rests on this.
    proxy.XsetDeviceOnlineStatus (true);
    EXPECT_TRUE (proxy.XgetOnlineFlag());
    EXPECT_TRUE (proxy.isListeningToNetworkTimer());

    // Four ticks: three that the tolerance allows and the one that takes the device offline.
    for (int t = 0; t < 4; ++t)
        timer->timerCallback();

    EXPECT_FALSE (proxy.XgetOnlineFlag());
    EXPECT_EQ (proxy.ticksReceived, 4);

    // These ticks show that the proxy left the timer when it went offline: its own tick count
    // stays at 4.
    for (int t = 0; t < 3; ++t)
        timer->timerCallback();

    EXPECT_EQ (proxy.ticksReceived, 4);
    EXPECT_FALSE (proxy.isListeningToNetworkTimer());

    const auto messages = log.getMessages();
    const auto countOf = [&] (const juce::String& line) { return (int) std::count (messages.begin(), messages.end(), line); };
    EXPECT_EQ (countOf (onlineLine), 1);
    EXPECT_EQ (countOf (offlineLine), 1);
    // indexOf gives -1 for a missing line, which would pass as the smaller index; the two counts
    // above rule that out.
    EXPECT_LT (messages.indexOf (onlineLine), messages.indexOf (offlineLine));

    const auto lines = log.getLines();
    EXPECT_TRUE (lines.joinIntoString ("\n").contains ("*DEBUG  * " + offlineLine)) << "logged at the debug level";
}

TEST_F (DeviceProxy, GoingOfflineWhenOfflineLogsNothingAndChangesNothing)
{
    XScriptedDeviceProxy proxy (makeIdentity());
    const XLogCapture log (4);

    proxy.XsetDeviceOnlineStatus (false);

    EXPECT_TRUE (log.getMessages().isEmpty()) << log.getMessages().joinIntoString (" | ");
    EXPECT_FALSE (proxy.XgetOnlineFlag());
    EXPECT_EQ (proxy.getHeartbeatCountdown(), -1);
    EXPECT_FALSE (proxy.isListeningToNetworkTimer());
}

TEST_F (DeviceProxy, ADeletedProxyNoLongerHearsTheTimer)
{
    auto proxy = std::make_unique<XScriptedDeviceProxy> (makeIdentity());
    proxy->XsetDeviceOnlineStatus (true);
    // Makes sure there is a registration to undo; without one, the tick after the deletion would
    // prove nothing.
    ASSERT_TRUE (proxy->isListeningToNetworkTimer());
    proxy.reset();

    // A listener left behind would be called here after its deletion, which
    // the sanitized build reports as a use after free.
    timer->timerCallback();
}

TEST_F (DeviceProxy, AReportBetweenGoingOfflineAndLeavingTheTimerLeavesTheDeviceHearingTheTicks)
{
    // Reports and ticks come on several threads: here a report slips in right
    // after another call has cleared the online flag, before that call leaves the timer.
    class RacedProxy final : public XScriptedDeviceProxy
    {
    public:
        using XScriptedDeviceProxy::XScriptedDeviceProxy;

        bool XsetOnlineFlag (bool online) override
        {
            // The base clears the flag first, so the nested report meets a proxy that is already
            // offline while the outer call still has its timer step ahead of it.
            const bool changed = XScriptedDeviceProxy::XsetOnlineFlag (online);

            // exchange disarms the switch as it reads it, so one report slips in and no more. If
            // it stayed armed, the way offline by ticks further down would be reversed as well and
            // the device would stay online.
            if (! online && reportSlipsIn.exchange (false))
                XsetDeviceOnlineStatus (true);

            return changed;
        }

        std::atomic<bool> reportSlipsIn { false };
    };

    RacedProxy proxy (makeIdentity());
    proxy.XsetDeviceOnlineStatus (true);
    proxy.reportSlipsIn = true;
    proxy.XsetDeviceOnlineStatus (false);

    ASSERT_TRUE (proxy.XgetOnlineFlag()) << "the report came last";
    EXPECT_TRUE (proxy.isListeningToNetworkTimer());

    // An online device that hears no ticks would stay online for ever.
    const int heard = proxy.ticksReceived;

    // The report that slipped in loaded the countdown with 3 again, so the fourth tick takes the
    // device offline; the loop allows five.
    for (int t = 0; t < 5 && proxy.XgetOnlineFlag(); ++t)
        timer->timerCallback();

    EXPECT_GT (proxy.ticksReceived, heard);
    EXPECT_FALSE (proxy.XgetOnlineFlag());
    EXPECT_FALSE (proxy.isListeningToNetworkTimer());
}

//==============================================================================
TEST_F (DeviceProxy, UpdatingTheIdentityAnnouncesWhatChanged)
{
    // Static, so the lambdas in the table can use both arrays without a capture.
    static constexpr juce::uint8 movedTo[4] { 10, 0, 7, 21 }, widerMask[4] { 255, 255, 0, 0 };

    struct Case
    {
        const char* name;
        std::function<void (XDeviceID&)> change;
        bool changed;
        // Expected action messages in the order they arrive, joined by commas: d comes with a
        // changed name, a with a change of one of the other fields tested here, and a stands
        // before d when both apply.
        const char* messages;
    };

    const Case cases[] =
    {
        { "an equal record",     [] (XDeviceID&) {},                                       false, "" },
        { "a new name only",     [] (XDeviceID& r) { r.XsetName ("Stage Right"); },        true,  "d" },
        { "a new ID and name",   [] (XDeviceID& r) { r.XsetID (99); r.XsetName ("Pit"); }, true,  "a,d" },
        { "a new ID only",       [] (XDeviceID& r) { r.XsetID (99); },                     true,  "a" },
        { "a new version only",  [] (XDeviceID& r) { r.XsetVersion ("2.5.0"); },           true,  "a" },
        { "a new address only",  [] (XDeviceID& r) { r.XsetIPAddress (movedTo); },         true,  "a" },
        { "a new mask only",     [] (XDeviceID& r) { r.XsetSubnetMask (widerMask); },      true,  "a" },
        { "DHCP only",           [] (XDeviceID& r) { r.XsetDHCP (! r.XisDHCP()); },        true,  "a" },
        { "a move and a name",   [] (XDeviceID& r) { r.XsetIPAddress (movedTo); r.XsetName ("Pit"); }, true, "a,d" }
    };

    for (const auto& c : cases)
    {
        XScriptedDeviceProxy proxy (makeIdentity());
        // The report made below carries no preset hash. This entry shows that the update leaves
        // alone what the report does not tell; swapping the whole record would lose it.
        proxy.getDeviceIdentity()->XsetPresetHash (3, "kept");
        ActionRecorder recorder (proxy);

        auto report = makeIdentity();
        c.change (*report);

        EXPECT_EQ (proxy.XupdateDeviceID (*report), c.changed) << c.name;
        EXPECT_EQ (recorder.deliveredMessages().joinIntoString (","), juce::String (c.messages)) << c.name;
        // Equal although only the proxy's record has a preset hash, so the comparison leaves
        // preset hashes out.
        EXPECT_TRUE (proxy.getDeviceIdentity()->XisEqual (*report)) << c.name;
        EXPECT_EQ (proxy.getDeviceIdentity()->XgetPresetHash (3), "kept") << c.name;
    }
}

TEST_F (DeviceProxy, OverridingAnotherNonZeroIDIsTheOnlyIDChangeThatWarns)
{
    struct Case { const char* name; juce::uint64 oldID, newID; bool warns; };
    const Case cases[] =
    {
        { "another non-zero ID", 5, 6, true },
        { "the same ID",         5, 5, false },
        { "an old ID of 0",      0, 6, false }
    };

    for (const auto& c : cases)
    {
        XScriptedDeviceProxy proxy (makeIdentity (c.oldID, "AMP-3"));
        const XLogCapture log (2);

        proxy.XsetDeviceID (c.newID);

        EXPECT_EQ (proxy.getDeviceIdentity()->XgetID(), c.newID) << c.name;

        if (c.warns)
        {
            EXPECT_TRUE (log.hasMessage ("XDeviceProxy->XsetDeviceID: Overriding Deivce ID Old 5, New 6 for device \"AMP-3\""))
                << log.getMessages().joinIntoString (" | ");
        }
        else
        {
            EXPECT_TRUE (log.getMessages().isEmpty()) << c.name << ": " << log.getMessages().joinIntoString (" | ");
        }
    }
}

TEST_F (DeviceProxy, ANewNameIsStoredAndAnnounced)
{
    XScriptedDeviceProxy proxy (makeIdentity());
    ActionRecorder recorder (proxy);

    proxy.XsetDeviceName ("Balcony");

    EXPECT_EQ (proxy.getDeviceIdentity()->XgetName(), "Balcony");
    EXPECT_EQ (recorder.deliveredMessages().joinIntoString (","), "d");
}

TEST_F (DeviceProxy, TheStatusWordIsAnnouncedOnlyWhenItChanges)
{
    XScriptedDeviceProxy proxy (makeIdentity());
    ActionRecorder recorder (proxy);

    EXPECT_TRUE (proxy.XsetDeviceStatusFlags (0x40));
    // The same word again returns false and sends no message, so three calls give two messages.
    // Going back to 0 is a change like the first one.
    EXPECT_FALSE (proxy.XsetDeviceStatusFlags (0x40));
    EXPECT_TRUE (proxy.XsetDeviceStatusFlags (0));

    EXPECT_EQ (proxy.getDeviceIdentity()->XgetStatusWord(), 0u);
    EXPECT_EQ (recorder.deliveredMessages().joinIntoString (","), "e,e");
}

//==============================================================================
TEST_F (DeviceProxy, FinishedStepsOfFourGiveQuartersAndTheLastClearsTheProgress)
{
    XScriptedDeviceProxy proxy (makeIdentity());
    ActionRecorder recorder (proxy);
    auto& identity = *proxy.getDeviceIdentity();
    proxy.setStepTotal (4);

    // Each call ends one step, so after n calls the progress is n / 4; the fraction passed, 0.0,
    // adds nothing to it.
    for (double expected : { 0.25, 0.5, 0.75 })
    {
        proxy.XupdateLocalProgress (true, "loading", 0.0);
        EXPECT_DOUBLE_EQ (identity.XgetProgress(), expected);
        EXPECT_EQ (identity.XgetProgressText(), "loading");
        EXPECT_EQ (identity.XgetLocalFlags() & XDeviceID::XlocalOperationFlag, XDeviceID::XlocalOperationFlag);
    }

    // The fourth step would give 4 / 4. Instead of showing 1.0, the proxy resets progress, text
    // and the local operation flag, and still sends its message, hence four f for four calls.
    proxy.XupdateLocalProgress (true, "loading", 0.0);

    EXPECT_DOUBLE_EQ (identity.XgetProgress(), 0.0);
    EXPECT_EQ (identity.XgetProgressText(), "");
    EXPECT_EQ (identity.XgetLocalFlags() & XDeviceID::XlocalOperationFlag, 0u);
    EXPECT_EQ (recorder.deliveredMessages().joinIntoString (","), "f,f,f,f");
}

TEST_F (DeviceProxy, PartOfAStepCountsWithinItsShare)
{
    struct Case { const char* name; int total; int finishedSteps; double fraction; double expected; };
    const Case cases[] =
    {
        { "half of the second of four steps", 4, 1, 0.5, 0.375 },
        { "no stepping: the fraction itself",  0, 0, 0.6, 0.6 },
        { "first of two steps just begun",     2, 0, 0.0, 0.0 }
    };

    for (const auto& c : cases)
    {
        XScriptedDeviceProxy proxy (makeIdentity());
        proxy.setStepTotal (c.total);

        // These calls only raise the count of finished steps. The unfinished one after the loop is
        // placed behind them: (1 + 0.5) / 4 = 0.375. With a total of 0 there are no shares, and
        // the fraction is shown as given.
        for (int i = 0; i < c.finishedSteps; ++i)
            proxy.XupdateLocalProgress (true, {}, 0.0);

        proxy.XupdateLocalProgress (false, "step", c.fraction);
        EXPECT_DOUBLE_EQ (proxy.getDeviceIdentity()->XgetProgress(), c.expected) << c.name;
        EXPECT_EQ (proxy.getDeviceIdentity()->XgetProgressText(), "step") << c.name;
    }
}

TEST_F (DeviceProxy, AFinishedStepWithoutStepTotalClearsTheProgress)
{
    XScriptedDeviceProxy proxy (makeIdentity());
    proxy.XupdateLocalProgress (false, "copy", 0.4);
    // With no total set there is no further step to come, so a finished step counts as the last
    // one and the count of steps stays at 0.
    proxy.XupdateLocalProgress (true, "copy", 0.0);

    EXPECT_DOUBLE_EQ (proxy.getDeviceIdentity()->XgetProgress(), 0.0);
    EXPECT_EQ (proxy.getStepsDone(), 0);
}

TEST_F (DeviceProxy, LocalFlagsAreSetAndClearedOnlyAsAWholeAndEveryCallAnnounces)
{
    XScriptedDeviceProxy proxy (makeIdentity());
    ActionRecorder recorder (proxy);
    auto& identity = *proxy.getDeviceIdentity();

    // The mask is added to the flags or taken out of them: 0x4 and 0x2 give 0x6, and taking out
    // 0x4 leaves 0x2. A call that changes nothing still returns true and sends f, unlike the
    // status word, which is announced on a change.
    EXPECT_TRUE (proxy.XsetDeviceLocalFlags (0x4, true));
    EXPECT_EQ (identity.XgetLocalFlags(), 0x4u);

    EXPECT_TRUE (proxy.XsetDeviceLocalFlags (0x4, true));
    EXPECT_EQ (identity.XgetLocalFlags(), 0x4u);

    EXPECT_TRUE (proxy.XsetDeviceLocalFlags (0x2, true));
    EXPECT_EQ (identity.XgetLocalFlags(), 0x6u);

    EXPECT_TRUE (proxy.XsetDeviceLocalFlags (0x4, false));
    EXPECT_EQ (identity.XgetLocalFlags(), 0x2u);

    EXPECT_TRUE (proxy.XsetDeviceLocalFlags (0x4, false));
    EXPECT_EQ (identity.XgetLocalFlags(), 0x2u);

    EXPECT_EQ (recorder.deliveredMessages().joinIntoString (","), "f,f,f,f,f");
}

TEST_F (DeviceProxy, WithoutIdentityTheOperationsDoNothing)
{
    // The proxy may hold no identity at all, so these operations have to allow for that: setters
    // return false or do nothing, getters give empty text or zero bytes, and no message goes out.
    XScriptedDeviceProxy proxy (nullptr);
    ActionRecorder recorder (proxy);

    EXPECT_FALSE (proxy.XsetDeviceLocalFlags (0x1, true));
    EXPECT_FALSE (proxy.XsetDeviceStatusFlags (0x1));
    EXPECT_FALSE (proxy.XupdateDeviceID (*makeIdentity()));
    EXPECT_FALSE (proxy.XisSameDeviceModel (*makeIdentity()));
    proxy.XupdateLocalProgress (true, "x", 0.5);
    proxy.XsetDeviceID (7);
    proxy.XsetDeviceName ("x");

    EXPECT_EQ (proxy.XgetFirmwareVersion(), "");
    EXPECT_EQ (proxy.XgetDeviceModelName(), "");
    EXPECT_EQ (proxy.XgetDeviceIP(), (std::array<juce::uint8, 4> {}));
    EXPECT_TRUE (recorder.deliveredMessages().isEmpty());

    const XLogCapture log (4);
    // The online state works without an identity too; the log line then names device 0.
    proxy.XsetDeviceOnlineStatus (true);
    EXPECT_TRUE (log.hasMessage ("XDeviceProxy->XsetDeviceOnlineStatus: Device 0 Go ONLINE"));
    proxy.XsetDeviceOnlineStatus (false);
}

//==============================================================================
TEST_F (DeviceProxy, ASecondOnlineCheckIsRefusedUntilTheFirstEnds)
{
    XScriptedDeviceProxy proxy (makeIdentity());
    const XLogCapture log (2);

    EXPECT_TRUE (proxy.xstartOnlineCheckProcess());
    EXPECT_TRUE (log.getMessages().isEmpty());

    // Start and stop work as a pair: a second start is refused, with a line in the log, until
    // xstopOnlineCheckProcess ends the first. The refused call must leave the running check marked
    // as running.
    EXPECT_FALSE (proxy.xstartOnlineCheckProcess());
    EXPECT_TRUE (log.hasMessage ("XDeviceProxy->xstartOnlineCheckProcess: --- Online checking already in progress! Skip this one."));
    EXPECT_TRUE (proxy.isOnlineCheckInProgress());

    proxy.xstopOnlineCheckProcess();
    EXPECT_TRUE (proxy.xstartOnlineCheckProcess());
}

TEST_F (DeviceProxy, ACheckThatMustNotBeSkippedWaitsForTheRunningOneWithinItsTimeOut)
{
    XScriptedDeviceProxy proxy (makeIdentity());
    ASSERT_TRUE (proxy.xstartOnlineCheckProcess());

    // Still running at the time-out: not taken.
    auto started = juce::Time::getMillisecondCounter();
    EXPECT_FALSE (proxy.startOnlineCheckWithin (200));
    // Ten milliseconds below the time-out, to allow for the coarse steps of the millisecond
    // counter.
    EXPECT_GE (juce::Time::getMillisecondCounter() - started, 190u);

    // Ended meanwhile: taken at once, and held.
    std::thread ending ([&] { juce::Thread::sleep (150); proxy.xstopOnlineCheckProcess(); });
    started = juce::Time::getMillisecondCounter();
    // The time-out is far longer than the 150 ms the other thread sleeps. Returning in under 2000
    // ms shows that the end of the running check is noticed soon and that the wait does not run to
    // its limit.
    EXPECT_TRUE (proxy.startOnlineCheckWithin (5000));
    ending.join();
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 2000u);
    // Success means that this caller now holds the check. The next part needs it held, or its call
    // would have nothing to wait for.
    EXPECT_TRUE (proxy.isOnlineCheckInProgress());

    // A proxy that retires ends the wait.
    std::thread retiring ([&] { juce::Thread::sleep (150); proxy.retire(); });
    started = juce::Time::getMillisecondCounter();
    EXPECT_FALSE (proxy.startOnlineCheckWithin (10000));
    retiring.join();
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 2000u);
}

TEST_F (DeviceProxy, ADesignLoadIsPendingUntilItsCommandRanAndAFailedOneLeavesTheDeviceOutOfStep)
{
    XScriptedDeviceProxy proxy (makeIdentity());
    std::atomic<bool> answer { true };
    std::atomic<bool> release { false };
    // Holds the worker inside the command until release is set, so the pending state can be looked
    // at without racing the end of the load.
    proxy.onCommand = [&] (const XScriptedDeviceProxy::Call&)
    {
        waitUntil ([&] { return release.load(); });
        return answer.load();
    };

    EXPECT_EQ (proxy.getDesignLoadOutcome().state, DesignLoadOutcome::State::none);

    // loadState is the value expected after the load: a failure sets 2, while a success leaves the
    // 3 that is written before each load.
    struct Case { bool loaded; DesignLoadOutcome::State state; int loadState; };

    for (const auto& c : { Case { false, DesignLoadOutcome::State::failed, 2 }, Case { true, DesignLoadOutcome::State::loaded, 3 } })
    {
        release = false;
        answer = c.loaded;
        proxy.XsetDeviceLoadState (3);
        // Begun before the command is queued, since a quick worker could otherwise finish the
        // command before there was a load to end.
        proxy.beginDesignLoad (14);
        ASSERT_TRUE (proxy.XprocessRemoteCommand (XBaseProxy::asynchronousMode, 14));

        // Another command ending, or a failure noted, does not end the load.
        proxy.commandPerformed (15, false);
        // A noted failure is kept aside and shows up only if the load itself fails, so the
        // successful round reports an empty reason although the same failure was noted.
        proxy.noteDesignLoadFailure ({ DesignLoadFailure::Kind::refused, "/Int/Error:7" });
        EXPECT_EQ (proxy.getDesignLoadOutcome().state, DesignLoadOutcome::State::pending) << c.loaded;

        release = true;
        ASSERT_TRUE (waitUntil ([&] { return proxy.getDesignLoadOutcome().state != DesignLoadOutcome::State::pending; }));
        const auto outcome = proxy.getDesignLoadOutcome();
        EXPECT_EQ (outcome.state, c.state) << c.loaded;
        EXPECT_EQ (outcome.failure.reason, c.loaded ? "" : "/Int/Error:7") << c.loaded;
        EXPECT_EQ (proxy.getLoadState(), c.loadState) << "a loaded design leaves the state to the family";
        // The next round sets release back to false, so this command has to be over before that.
        ASSERT_TRUE (proxy.waitForRunningCommands (5000));
    }

    // A load that could not be queued ends at once, failed and unexplained, with the state untouched.
    proxy.beginDesignLoad (13);
    // No failure was noted for this load, and the one noted in the rounds before must not carry
    // over into its outcome.
    proxy.abandonDesignLoad (13);
    EXPECT_EQ (proxy.getDesignLoadOutcome().state, DesignLoadOutcome::State::failed);
    EXPECT_EQ (proxy.getDesignLoadOutcome().failure.reason, "");
    EXPECT_EQ (proxy.getLoadState(), 3);
}

TEST_F (DeviceProxy, TheBaseAnswersItsDefaultsAndTheIdentitysFields)
{
    XScriptedDeviceProxy proxy (makeIdentity());

    EXPECT_EQ (proxy.XgetNetworkViewObjectID(), 410000);
    EXPECT_EQ (proxy.XgetDeviceTypeName(), "device_default_png");
    EXPECT_EQ (proxy.XgetDeviceIOCount (4, 0), 0);
    EXPECT_EQ (proxy.XgetDeviceIOCount (2, 1), 0);

    EXPECT_EQ (proxy.XgetDeviceModelName(), "DV-8");
    EXPECT_EQ (proxy.XgetFirmwareVersion(), "2.4.1");
    EXPECT_EQ (proxy.XgetFullVersionText(), "2.4.1");
    EXPECT_EQ (proxy.XgetDeviceIPString(), "192.168.1.20");
    EXPECT_EQ (proxy.XgetDeviceMac(), (std::array<juce::uint8, 6> { 0x00, 0x11, 0x22, 0x33, 0x44, 0x55 }));
    EXPECT_EQ (proxy.XgetDeviceIP(), (std::array<juce::uint8, 4> { 192, 168, 1, 20 }));
    EXPECT_EQ (proxy.XgetDeviceSubnetMask(), (std::array<juce::uint8, 4> { 255, 255, 255, 0 }));
    EXPECT_EQ (proxy.XgetDeviceGateway(), (std::array<juce::uint8, 4> { 192, 168, 1, 1 }));
    EXPECT_FALSE (proxy.XisDeviceDHCP());

    // Another ID and another name, yet the same model: of the fields changed here, only the model
    // name makes a difference.
    auto sameModel = makeIdentity (1, "other");
    EXPECT_TRUE (proxy.XisSameDeviceModel (*sameModel));
    sameModel->XsetModelName ("DV-16");
    EXPECT_FALSE (proxy.XisSameDeviceModel (*sameModel));

    EXPECT_FALSE (proxy.isLoading());
    EXPECT_EQ (proxy.getLoadState(), 0);
    EXPECT_EQ (proxy.getStepTotal(), 0);
    EXPECT_EQ (proxy.getHeartbeatGrace(), 0);
}

//==============================================================================
TEST_F (DeviceProxy, WorkersCountTheCommandsThatRunAndOwnersCanWaitForThem)
{
    XScriptedDeviceProxy proxy (makeIdentity());
    juce::WaitableEvent release;
    // The result of the wait is the command's result: true once signalled. The limit of 5 s keeps
    // a worker from blocking for ever if the test fails before it signals.
    proxy.onCommand = [&] (const XScriptedDeviceProxy::Call&) { return release.wait (5000); };

    ASSERT_TRUE (proxy.XprocessRemoteCommand (XBaseProxy::asynchronousMode, 30, "firmware.bin"));
    // Queued is not yet running. The count rises when a worker takes the command up, so the short
    // wait that must fail may not start before that.
    ASSERT_TRUE (waitUntil ([&] { return proxy.getNumRunningCommands() == 1; }));

    EXPECT_FALSE (proxy.waitForRunningCommands (50));

    release.signal();
    EXPECT_TRUE (proxy.waitForRunningCommands (5000));
    EXPECT_EQ (proxy.getNumRunningCommands(), 0);
}

TEST_F (DeviceProxy, DeletionWaitsUntilNoCommandRuns)
{
    auto proxy = std::make_unique<XDeviceProxy> (makeIdentity());
    std::atomic<bool> released { false };

    // Stands in for a worker in the middle of a long command.
    proxy->XaddProxyReference();
    // A plain pointer for the worker, because reset empties the unique_ptr before the proxy's
    // destructor runs.
    auto* running = proxy.get();

    // Timed from before the worker starts its sleep, so the wait cannot look shorter than it was.
    const auto start = juce::Time::getMillisecondCounter();

    std::thread worker ([&]
    {
        juce::Thread::sleep (300);
        // Set before the reference is given back. The deletion may finish as soon as that happens,
        // and the flag has to be true by then.
        released = true;
        running->XreleaseProxyReference();
    });

    proxy.reset();

    EXPECT_TRUE (released);
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, 300u);
    worker.join();
}
