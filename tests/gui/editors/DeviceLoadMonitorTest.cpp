/*
 * Drives XDeviceLoadMonitor with two fake devices whose progress, load state and outcome are
 * reported by hand. The usual order is XsetDevices, xstartMonitorDevieList, reports, queries and
 * xstopMonitorDevieList; the list cannot be replaced or cleared while monitoring runs. The first
 * tests use plain progress and load states, the later ones a DesignLoadOutcome, with which each
 * device's load ends as loaded, failed in some way, or silent after a time-out. Reports may come
 * from other threads, while the owner's callback is awaited by running the message loop.
 */
#include "../widgets/WidgetTestHelpers.h"
#include "XFakeLoadingDevice.h"
#include "XLogCapture.h"
#include "XSettingsSandbox.h"
#include "foundation/XSystemSettings.h"
#include "gui/editors/XDeviceLoadMonitor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
    class DeviceLoadMonitor : public ::testing::Test
    {
    protected:
        juce::Array<DiscoveredDevice*> both() { return { &first, &second }; }

        juce::ScopedJuceInitialiser_GUI gui;
        XFakeLoadingDevice first, second;
        int changes = 0;
        // Declared last so that it is destroyed first, while the devices it listens to and the
        // counter its callback raises still exist.
        XDeviceLoadMonitor monitor { [this] { ++changes; } };
    };

    struct ProgressCase
    {
        const char* what;
        // No value stands for a device without a proxy, which counts as progress 0.
        std::optional<double> first, second;
        double expected;
    };
}

TEST_F (DeviceLoadMonitor, ProgressIsTheMeanOverTheListedDevices)
{
    const ProgressCase cases[] = {
        { "loading and ready", 0.5, 1.0, 0.75 },
        { "loading and without proxy", 0.5, std::nullopt, 0.25 },
        { "both done", 1.0, 1.0, 1.0 },
    };

    monitor.XsetDevices (both());
    monitor.xstartMonitorDevieList();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Monitoring is not restarted between the cases, so the progress has to follow the latest
        // reports: 0.5 and no proxy give (0.5 + 0) / 2 = 0.25.
        second.reportProgress (c.second);
        first.reportProgress (c.first);
        EXPECT_DOUBLE_EQ (monitor.XgetProgress(), c.expected);
    }
}

TEST_F (DeviceLoadMonitor, AnEmptyListIsFullyLoadedAndReady)
{
    monitor.XsetDevices ({ &first });
    monitor.xstartMonitorDevieList();
    EXPECT_DOUBLE_EQ (monitor.XgetProgress(), 0.0);

    first.reportLoadState (2);
    monitor.XsetDevices ({});
    EXPECT_EQ (monitor.XgetDeviceCount(), 1) << "the list stays while monitoring";

    auto gone = std::make_unique<XFakeLoadingDevice>();
    monitor.xstopMonitorDevieList();
    monitor.XsetDevices ({ gone.get() });
    monitor.xstartMonitorDevieList();
    // Deleting the only device while it is monitored empties the list. There is no mean over zero
    // devices, so the monitor answers 1.0 and ready.
    gone.reset();

    EXPECT_EQ (monitor.XgetDeviceCount(), 0);
    EXPECT_DOUBLE_EQ (monitor.XgetProgress(), 1.0);
    EXPECT_TRUE (monitor.XareAllDevicesReady());
}

TEST_F (DeviceLoadMonitor, AllDevicesMustHaveAProxyInTheReadyState)
{
    monitor.XsetDevices (both());
    monitor.xstartMonitorDevieList();

    // State 1 is the ready state. The second device has reported nothing yet and so has no proxy,
    // which alone holds back the answer; its state 3 below does not count as ready either.
    first.reportLoadState (1);
    EXPECT_FALSE (monitor.XareAllDevicesReady()) << "no proxy";

    second.reportLoadState (3);
    EXPECT_FALSE (monitor.XareAllDevicesReady());

    second.reportLoadState (1);
    EXPECT_TRUE (monitor.XareAllDevicesReady());
}

TEST_F (DeviceLoadMonitor, MisusesAreLoggedAndChangeNothing)
{
    XLogCapture log (1);
    monitor.XsetDevices (both());

    monitor.xstopMonitorDevieList();
    // Asked while not monitoring, the answer is true, and the call leaves its own line in the log.
    EXPECT_TRUE (monitor.XareAllDevicesReady());
    monitor.xstartMonitorDevieList();
    // The repeated start must not add a second listener, and the clear that follows is refused
    // while monitoring runs: hence one listener and two devices below.
    monitor.xstartMonitorDevieList();
    monitor.xclearDeviceMonitorList();

    EXPECT_EQ (monitor.XgetDeviceCount(), 2);
    EXPECT_EQ (first.getListenerCount(), 1);
    EXPECT_TRUE (log.hasMessage ("XProjectEditorPanel::xstopMonitorDevieList: Monitoring NOT started! Error!"));
    EXPECT_TRUE (log.hasMessage ("XProjectEditorPanel::xcheckMonitoredDeviceReady: Monitoring NOT started! Error!"));
    EXPECT_TRUE (log.hasMessage ("XProjectEditorPanel::xstartMonitorDevieList: Monitoring already started! Error!"));
    EXPECT_TRUE (log.hasMessage ("XProjectEditorPanel::xclearDeviceMonitorList: Monitoring in progress! Cannot clear list! Error!"));

    monitor.xstopMonitorDevieList();
    monitor.xclearDeviceMonitorList();
    EXPECT_EQ (monitor.XgetDeviceCount(), 0);
    EXPECT_EQ (first.getListenerCount(), 0);
}

TEST_F (DeviceLoadMonitor, WorkerEventsReachTheOwnerOnTheMessageThreadOnlyWhileMonitoring)
{
    monitor.XsetDevices (both());
    // Joined before the loop runs, so the report is complete and a notification it had caused
    // would be seen within the 20 ms.
    std::thread ([this] { first.reportLoadState (1); }).join();
    pumpFor (20);
    EXPECT_EQ (changes, 0);

    monitor.xstartMonitorDevieList();
    const auto messageThread = std::this_thread::get_id();
    std::thread ([this] { first.reportProgress (0.5); second.reportLoadState (1); }).join();

    EXPECT_TRUE (pumpUntil ([this] { return changes > 0; }, 1000));
    EXPECT_EQ (std::this_thread::get_id(), messageThread);
}

TEST_F (DeviceLoadMonitor, ItLeavesTheDevicesItStillWatchesWhenItGoes)
{
    {
        XDeviceLoadMonitor watching ({});
        watching.XsetDevices (both());
        watching.xstartMonitorDevieList();
        // The scope ends without a stop, so the destructor has to take the listeners off the
        // devices.
        EXPECT_EQ (first.getListenerCount(), 1);
    }

    EXPECT_EQ (first.getListenerCount(), 0);
    EXPECT_EQ (second.getListenerCount(), 0);
    first.reportLoadState (1);   // would reach a deleted monitor
}

TEST_F (DeviceLoadMonitor, DeviceThreadsHoldingTheMessageLockNeitherDeadlockNorOutliveTheMonitor)
{
    std::atomic<bool> stop { false }, finished { false };
    std::atomic<int> reports { 0 };

    std::thread worker ([&]
    {
        while (! stop)
        {
            // JUCE grants this lock only when the message loop gets to it, so the worker moves on
            // while the main thread pumps, and its reports are made with the lock held.
            const juce::MessageManagerLock mml;

            // Without the lock nothing may be reported; going round again also looks at stop.
            if (! mml.lockWasGained())
                continue;

            // Progress runs from 0.0 to 0.9 in steps of a tenth and the load state alternates
            // between 0 and 1, so the reports keep changing.
            first.reportProgress ((reports % 10) / 10.0);
            second.reportLoadState (reports % 2);
            ++reports;
        }

        finished = true;
    });

    // The time limit makes a message thread slowed by the worker show up as too few rounds below,
    // not as a test that goes on and on.
    const auto end = juce::Time::getMillisecondCounter() + 5000;
    int rounds = 0;

    while (rounds < 200 && juce::Time::getMillisecondCounter() < end)
    {
        auto watching = std::make_unique<XDeviceLoadMonitor> ([] {});
        watching->XsetDevices (both());
        watching->xstartMonitorDevieList();
        pumpFor (1);
        watching->XareAllDevicesReady();
        watching->xstopMonitorDevieList();
        // Started again so that the monitor is destroyed while still listening; the stop before it
        // covers the orderly way within the same round.
        watching->xstartMonitorDevieList();
        pumpFor (1);
        watching.reset();
        ++rounds;
    }

    // The worker may wait for the message lock: keep the loop running until it is done.
    stop = true;
    const auto workerEnded = pumpUntil ([&] { return finished.load(); }, 5000);
    // Joining without the wait above could block the message thread while the worker waits for its
    // lock. The join stands before the ASSERT because that returns on failure, and destroying a
    // thread not yet joined ends the program.
    worker.join();
    ASSERT_TRUE (workerEnded);

    EXPECT_EQ (rounds, 200) << "the message thread was held up";
    EXPECT_GT (reports.load(), 0);
    EXPECT_EQ (first.getListenerCount(), 0);
}

//==============================================================================
namespace
{
    DesignLoadOutcome failedWith (DesignLoadFailure::Kind kind, const char* reason)
    {
        return { DesignLoadOutcome::State::failed, { kind, reason } };
    }

    const DesignLoadOutcome pending { DesignLoadOutcome::State::pending, {} };
    const DesignLoadOutcome loaded { DesignLoadOutcome::State::loaded, {} };
}

TEST_F (DeviceLoadMonitor, EachDevicesLoadEndsLoadedOrFailedAndTheLoadIsOverOnceEveryOneHasEnded)
{
    using Kind = XDeviceLoadMonitor::DeviceResult::Kind;

    struct Case
    {
        const char* name;
        DesignLoadOutcome outcome;
        Kind kind;
        const char* reason;
    };

    // The reason has to come through unchanged, and a loaded device has an empty one.
    const Case cases[] = {
        { "loaded", loaded, Kind::loaded, "" },
        { "refused", failedWith (DesignLoadFailure::Kind::refused, "/Int/Error:7"), Kind::refused, "/Int/Error:7" },
        { "hung up", failedWith (DesignLoadFailure::Kind::closed, "step"), Kind::closed, "step" },
        { "fell silent", failedWith (DesignLoadFailure::Kind::silent, "step"), Kind::silent, "step" },
        { "failed", failedWith (DesignLoadFailure::Kind::failed, "Netlist verification error"), Kind::failed,
          "Netlist verification error" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Both go back to pending before the start, otherwise the outcomes of the previous case
        // would end this load at once.
        first.reportOutcome (pending);
        second.reportOutcome (pending);
        monitor.XsetDevices (both());
        monitor.xstartMonitorDevieList();

        // A failure of one device does not end the load early: it is over only when the second has
        // ended too.
        first.reportOutcome (c.outcome);
        EXPECT_FALSE (monitor.XisLoadOver()) << "the second device still loads";

        second.reportOutcome (loaded);
        ASSERT_TRUE (monitor.XisLoadOver());
        // Over does not mean ready: a single failure is enough to keep the answer false.
        EXPECT_EQ (monitor.XareAllDevicesReady(), c.kind == Kind::loaded);

        const auto results = monitor.XgetResults();
        ASSERT_EQ (results.size(), 2);
        EXPECT_EQ (results[0].device, &first);
        EXPECT_EQ (results[0].kind, c.kind);
        EXPECT_EQ (results[0].reason, c.reason);
        EXPECT_EQ (results[1].kind, Kind::loaded);

        monitor.xstopMonitorDevieList();
    }
}

TEST_F (DeviceLoadMonitor, ALoadStateOfOneDoesNotEndALoadThatIsStillUnderWay)
{
    // A pending outcome outweighs the load state: state 1, enough for ready in the tests that
    // report no outcome, does not end this load.
    first.reportOutcome (pending);
    monitor.XsetDevices ({ &first });
    monitor.xstartMonitorDevieList();

    // Another command (the device's own online check) may bring the proxy to state 1 meanwhile.
    first.reportLoadState (1);
    EXPECT_FALSE (monitor.XisLoadOver());
    EXPECT_FALSE (monitor.XareAllDevicesReady());

    first.reportOutcome (loaded);
    EXPECT_TRUE (monitor.XareAllDevicesReady());
}

TEST_F (DeviceLoadMonitor, ADeviceThatTellsNothingForAStepTimeOutCountsAsSilentAndEndsTheLoad)
{
    using Kind = XDeviceLoadMonitor::DeviceResult::Kind;
    first.reportOutcome (pending);
    second.reportOutcome (pending);
    monitor.setStepTimeout (400);
    monitor.XsetDevices (both());
    monitor.xstartMonitorDevieList();

    // The second device keeps reporting progress; the first says nothing.
    for (int i = 1; i <= 8; ++i)
    {
        // Each report starts the second device's wait afresh. Its gaps of about 100 ms stay below
        // the 400 ms, while the first device's silence grows to 8 * 100 = 800 ms.
        second.reportProgress (i / 10.0);
        pumpFor (100);
    }

    EXPECT_TRUE (monitor.XgetResults()[0].kind == Kind::silent) << "nothing heard for 800 ms";
    EXPECT_TRUE (monitor.XgetResults()[1].kind == Kind::loading) << "heard every 100 ms";
    EXPECT_FALSE (monitor.XisLoadOver());
    EXPECT_GT (changes, 0);

    // Silent counts as ended, so the second device's success finishes the load, though not all
    // devices are ready.
    second.reportOutcome (loaded);
    EXPECT_TRUE (monitor.XisLoadOver());
    EXPECT_FALSE (monitor.XareAllDevicesReady());

    // A device that stays silent ends the load by itself, on time.
    monitor.xstopMonitorDevieList();
    // Set back from loaded to pending, or the new load would be over as soon as it starts.
    second.reportOutcome (pending);
    monitor.XsetDevices ({ &second });
    changes = 0;
    const auto restarted = juce::Time::getMillisecondCounter();
    monitor.xstartMonitorDevieList();
    // Nothing is reported after the start, so the callback has to come from the monitor's own
    // timing.
    ASSERT_TRUE (pumpUntil ([this] { return changes > 0 && monitor.XisLoadOver(); }, 3000));
    // Slightly less than the 400 ms set above, which leaves room for coarse timers.
    EXPECT_GE (juce::Time::getMillisecondCounter() - restarted, 380u);
    EXPECT_EQ (monitor.XgetResults()[0].kind, Kind::silent);
}

TEST_F (DeviceLoadMonitor, TheStepTimeOutIsTheSettingUnlessSet)
{
    first.reportOutcome (pending);
    XSettingsSandbox sandbox;
    // This setting is in seconds, while setStepTimeout takes milliseconds. One second is not yet
    // over after the 500 ms below but falls well within the 3000 ms that follow.
    XSystemSettings::XgetSystemSettings().loadStepTimeoutSeconds = 1;
    monitor.XsetDevices ({ &first });
    monitor.xstartMonitorDevieList();

    pumpFor (500);
    EXPECT_FALSE (monitor.XisLoadOver());
    EXPECT_TRUE (pumpUntil ([this] { return monitor.XisLoadOver(); }, 3000));
}
