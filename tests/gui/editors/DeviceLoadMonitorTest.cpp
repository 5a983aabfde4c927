#include "../widgets/WidgetTestHelpers.h"
#include "XFakeLoadingDevice.h"
#include "XLogCapture.h"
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
        XDeviceLoadMonitor monitor { [this] { ++changes; } };
    };

    struct ProgressCase
    {
        const char* what;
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
    gone.reset();

    EXPECT_EQ (monitor.XgetDeviceCount(), 0);
    EXPECT_DOUBLE_EQ (monitor.XgetProgress(), 1.0);
    EXPECT_TRUE (monitor.XareAllDevicesReady());
}

TEST_F (DeviceLoadMonitor, AllDevicesMustHaveAProxyInTheReadyState)
{
    monitor.XsetDevices (both());
    monitor.xstartMonitorDevieList();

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
    EXPECT_TRUE (monitor.XareAllDevicesReady());
    monitor.xstartMonitorDevieList();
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
            const juce::MessageManagerLock mml;

            if (! mml.lockWasGained())
                continue;

            first.reportProgress ((reports % 10) / 10.0);
            second.reportLoadState (reports % 2);
            ++reports;
        }

        finished = true;
    });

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
        watching->xstartMonitorDevieList();
        pumpFor (1);
        watching.reset();
        ++rounds;
    }

    // The worker may wait for the message lock: keep the loop running until it is done.
    stop = true;
    const auto workerEnded = pumpUntil ([&] { return finished.load(); }, 5000);
    worker.join();
    ASSERT_TRUE (workerEnded);

    EXPECT_EQ (rounds, 200) << "the message thread was held up";
    EXPECT_GT (reports.load(), 0);
    EXPECT_EQ (first.getListenerCount(), 0);
}
