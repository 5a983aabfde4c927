// The services, proxy managers and registry as the application wires them,
// under load: many fake devices on 127.0.0.1 report all the time while the
// services start and stop, and while devices are discovered. The devices run
// in a process of their own, as other machines on the network would: their
// threads and allocations are not the tested process's. Loopback only, ports
// picked free, every wait bounded.

#include "app/ProxyManagerRegistration.h"

#include "dante/XDanteBase.h"
#include "dante/XDanteBrowseProcessor.h"
#include "dante/XDanteClasses.h"
#include "dante/XDanteProcessDeviceList.h"
#include "proxies/XDravikDeviceProxyManager.h"
#include "proxies/XHalvoranDeviceProxyManager.h"
#include "proxies/XPhysicalDevice.h"
#include "proxies/XPhysicalDeviceManager.h"
#include "proxies/XProxyClasses.h"
#include "proxies/XProxyProcessorPool.h"
#include "proxies/UnconfirmedDevices.h"
#include "identity/XDravikDeviceID.h"
#include "identity/XHalvoranDeviceID.h"
#include "services/DevicePlaces.h"
#include "services/ServiceLifecycle.h"
#include "services/XIP232Service.h"
#include "transport/XNetworkThreadCleanupManager.h"
#include "transport/XNetworkTimerManager.h"
#include "transport/compact/XHalvoranMessage.h"

#include "foundation/XAddressConversions.h"
#include "foundation/XLog.h"
#include "foundation/XNetworkErrorLog.h"
#include "foundation/XSystemSettings.h"

#include "LoopbackServiceSetup.h"
#include "XDeviceHosts.h"
#include "XFakeCompactDevice.h"
#include "XFakeDeviceFarmProcess.h"
#include "XFakeRackDevice.h"
#include "XFakeMessageBoxPresenter.h"
#include "XForgingHosts.h"
#include "XFreePort.h"
#include "XHostileFiles.h"
#include "XKnownDeviceList.h"
#include "XLogCapture.h"
#include "XLoopbackUdpPeer.h"
#include "XMessageLoop.h"
#include "XMixedFlood.h"
#include "XScopedShippedDefinitions.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <array>
#include <map>
#include <atomic>
#include <memory>
#include <thread>
#include <functional>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
    using namespace XForgingHosts;

    const juce::String ownMac ("02-00-00-00-00-01");

    constexpr int heartbeatPeriodMilliseconds = 500;

   #if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
    constexpr bool runsUnderSanitizer = true;
   #elif defined (__has_feature)
    constexpr bool runsUnderSanitizer = __has_feature (address_sanitizer) || __has_feature (thread_sanitizer);
   #else
    constexpr bool runsUnderSanitizer = false;
   #endif

    class ProxyManagerShell final : public ServiceLifecycle::Shell
    {
    public:
        void registerServiceListeners() override    { ProxyManagerRegistration::registerWithServices(); }
        void unregisterServiceListeners() override  { ProxyManagerRegistration::unregisterFromServices(); }
        void danteProcessingStopped() override      {}
    };

    int countEntries (const char* folder)
    {
        return juce::File (folder).getNumberOfChildFiles (juce::File::findFilesAndDirectories);
    }

    double now()
    {
        return juce::Time::getMillisecondCounterHiRes();
    }

    void keepLarger (std::atomic<double>& longest, double value)
    {
        auto current = longest.load();

        while (value > current && ! longest.compare_exchange_weak (current, value)) {}
    }

    /** Milliseconds the thread has spent ready to run but waiting for a
        processor (the kernel's scheduler statistics). */
    double runQueueMilliseconds (pid_t thread)
    {
        // Read without allocating: the probe must not wait on the allocator's locks itself.
        char path[64], text[128] = {};
        std::snprintf (path, sizeof (path), "/proc/self/task/%d/schedstat", (int) thread);
        const int file = ::open (path, O_RDONLY);

        if (file < 0)
            return 0.0;

        const auto length = ::read (file, text, sizeof (text) - 1);
        ::close (file);

        unsigned long long onProcessor = 0, waiting = 0;

        if (length <= 0 || std::sscanf (text, "%llu %llu", &onProcessor, &waiting) != 2)
            return 0.0;

        return (double) waiting / 1.0e6;
    }

    pid_t currentThreadID()
    {
        return (pid_t) ::syscall (SYS_gettid);
    }

    /** How long a call keeps the calling thread, less the time the machine
        kept it waiting for a processor: what the call itself costs, working
        or blocked. */
    double ownMilliseconds (const std::function<void()>& call)
    {
        const auto thread = currentThreadID();
        const auto start = now();
        const auto queuedBefore = runQueueMilliseconds (thread);
        call();
        return (now() - start) - (runQueueMilliseconds (thread) - queuedBefore);
    }

    /** How long the message thread keeps a message waiting: a probe is
        posted every 5 ms from a thread of its own, and the longest time from
        posting to delivery is kept. What the message thread does for devices
        comes between two probes, so a long wait shows it busy or blocked.

        On a busy machine much of a wait may be the message thread waiting
        for a processor, which is no fault of the code it runs. The probe
        also keeps the longest time the message thread spent away from a
        waiting probe less that time: how long the code it ran between two
        probes (one message or several) kept it, working or blocked. */
    class MessageThreadProbe
    {
    public:
        MessageThreadProbe()
            : thread ([this, messageThread = currentThreadID()]
              {
                  while (! stopping)
                  {
                      const auto posted = now();
                      const auto queuedAtPost = runQueueMilliseconds (messageThread);

                      juce::MessageManager::callAsync ([state = state, posted, queuedAtPost, messageThread]
                      {
                          const auto delivered = now();
                          const auto queued = runQueueMilliseconds (messageThread);
                          keepLarger (state->longest, delivered - posted);

                          // Away from this probe since it was posted, or since
                          // the message thread last came back to its queue.
                          const bool postedLater = posted > state->lastDelivered;
                          const auto from = postedLater ? posted : state->lastDelivered;
                          const auto queuedFrom = postedLater ? queuedAtPost : state->queuedAtLastDelivery;
                          keepLarger (state->longestOwn, (delivered - from) - (queued - queuedFrom));

                          state->lastDelivered = delivered;
                          state->queuedAtLastDelivery = queued;
                      });

                      juce::Thread::sleep (5);
                  }
              })
        {
        }

        ~MessageThreadProbe()
        {
            stopping = true;
            thread.join();
        }

        /** The longest wait since the last call, in milliseconds. */
        double takeLongest()       { return state->longest.exchange (0.0); }

        /** The longest time the message thread's own work kept a probe
            waiting since the last call, in milliseconds. */
        double takeLongestOwn()    { return state->longestOwn.exchange (0.0); }

    private:
        struct State
        {
            std::atomic<double> longest { 0.0 }, longestOwn { 0.0 };
            double lastDelivered = 0.0, queuedAtLastDelivery = 0.0;     // message thread only
        };

        std::shared_ptr<State> state = std::make_shared<State>();
        std::atomic<bool> stopping { false };
        std::thread thread;
    };

    //==============================================================================
    class ServiceLoad : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE (definitions.isLoaded());

            XregisterProxyClasses();
            XregisterDanteClasses();

            auto& systemSettings = XSystemSettings::XgetSystemSettings();
            systemSettings.offline = false;
            systemSettings.localAddresses.clear();
            previousOwnIdentity = XHalvoranMessage::XgetOwnDeviceID();

            std::array<juce::uint8, 6> mac {};
            ASSERT_TRUE (XUtility::XparseMACAddress (ownMac, mac.data()));
            LoopbackServiceSetup::setOwnIdentity (identity, mac);
            ASSERT_TRUE (LoopbackServiceSetup::pickServicePorts (settings));
        }

        void TearDown() override
        {
            if (lifecycle != nullptr)
                stopEverything();

            XHalvoranMessage::XsetOwnDeviceID (previousOwnIdentity);
        }

        /** The devices' process, sending to the services' ports once started. */
        XFakeDeviceFarmProcess runFarm (int racks, int compacts, const XFakeDeviceModels& models = {})
        {
            return XFakeDeviceFarmProcess (HARBORLINE_FAKE_DEVICE_FARM_PATH, racks, compacts, ownMac,
                                           settings.rackServiceLocalPort, settings.compactServicePort,
                                           heartbeatPeriodMilliseconds, models);
        }

        void pointAt (const XFakeDeviceFarmProcess& farm)
        {
            settings.compactDevicePort = farm.getCompactPort();
            settings.compactDeviceTcpPort = farm.getCompactTcpPort();
            settings.serialBridgePort = farm.getCompactPort();
        }

        /** Fake device hosts of the family that speak to the services. */
        XDeviceHosts::Setup hostSetup (XDeviceHosts::Family family) const
        {
            using Family = XDeviceHosts::Family;
            XDeviceHosts::Setup setup;
            setup.family = family;
            setup.servicePort = family == Family::compact ? settings.compactServicePort : settings.rackServiceLocalPort;
            setup.deviceUdpPort = settings.compactDevicePort;
            setup.deviceTcpPort = settings.compactDeviceTcpPort;
            setup.computerMac = ownMac;
            setup.model = family == Family::compact ? XFakeDeviceModels().compact : XFakeDeviceModels().rack;
            setup.periodMilliseconds = heartbeatPeriodMilliseconds;
            return setup;
        }

        /** The application's start-up of the services and managers. */
        void startEverything()
        {
            ServiceLifecycle::createServices();
            XIP232Service::getInstance().setLoopStep (20);
            lifecycle = std::make_unique<ServiceLifecycle> (shell, settings);
            lifecycle->startServices (&identity);
        }

        /** The application's shut-down, each step timed: the services' stop,
            then, on the message thread, the managers' deletion. */
        void stopEverything()
        {
            const auto stopStart = now();
            lifecycle->stopServices();
            lastStopMilliseconds = now() - stopStart;
            lifecycle.reset();

            const auto deleteStart = now();
            lastDeleteOwnMilliseconds = ownMilliseconds ([] { ProxyManagerRegistration::deleteManagers(); });
            lastDeleteMilliseconds = now() - deleteStart;

            // The list is written after the managers are gone; the next start must not find it.
            XPhysicalDeviceManager::waitForDeletedRegistriesListWrites();

            XProxyProcessorPool::XdeleteInstance();
            ServiceLifecycle::deleteServices();
            XDanteBase::XdeleteInstance();
            XDanteBrowseProcessor::XdeleteInstance();
            XDanteProcessDeviceList::XdeleteInstance();
            XNetworkTimerManager::XshutdownInstance();
            XNetworkThreadCleanupManager::XshutdownInstance();

            // Announcements posted by service threads that were still running.
            dispatchPendingMessages();
        }

        /** Runs the message loop for the time, or until the condition holds. */
        void runMessageLoop (int milliseconds, const std::function<bool()>& condition = {})
        {
            const auto end = now() + milliseconds;


            while (now() < end && ! (condition && condition()))
            {
                if (! juce::dispatchNextMessageOnSystemQueue (true))
                    juce::Thread::sleep (1);
            }
        }

        /** How long the racks may take to be listed while hosts forge: far
            beyond any listing that works, well within a rack kept out. */
        static constexpr int listingWaitMilliseconds = 30000;

        void expectRacksListedWhileHostsForge (const Forging& forging, int watchedAfterMilliseconds = 0,
                                               bool forgersOfRackEndpoints = false);

        /** How the hosts claiming a device meet it: while it is heard where
            it is listed (and it has a short outage), or from before it is
            heard, the device known from the run before. */
        enum class ClaimsMet { duringAShortOutage, beforeTheDeviceIsHeard };

        void expectDevicesKeptWhileHostsClaimThem (ClaimsMet met, int claimants);

        /** Whether the first racks of the farm are online, each known where it is. */
        static bool areRacksWhereTheyAre (int racks)
        {
            for (int i = 0; i < racks; ++i)
            {
                juce::String ipText;
                int port = 0;

                if (! XDravikDeviceProxyManager::XgetInstance()->XgetKnownDeviceEndpoint (XFakeDeviceFarm::rackKey (i),
                                                                                          ipText, port)
                     || ipText != XFakeDeviceFarm::rackAddress (i))
                    return false;
            }

            return countOnline (racks, 0) == racks;
        }

        /** Runs the message loop for the time; false as soon as the racks are
            not where they are (placesWhenLeft then tells where each was). */
        bool racksStayWhereTheyAre (int racks, int milliseconds)
        {
            const auto end = now() + milliseconds;

            while (now() < end)
            {
                runMessageLoop (50);

                if (! areRacksWhereTheyAre (racks))
                {
                    placesWhenLeft = describePlaces (racks);
                    return false;
                }
            }

            return true;
        }

        /** Where each of the first racks is known, and whether it is online. */
        static juce::String describePlaces (int racks)
        {
            auto* registry = XPhysicalDeviceManager::getInstanceIfExists();
            juce::String text;

            for (int i = 0; i < racks; ++i)
            {
                const auto key = XFakeDeviceFarm::rackKey (i);
                juce::String ipText;
                int port = 0;
                auto* device = registry != nullptr ? registry->findDevice (key) : nullptr;
                text << "\nrack " << i << " (" << XFakeDeviceFarm::rackAddress (i) << "): "
                     << (XDravikDeviceProxyManager::XgetInstance()->XgetKnownDeviceEndpoint (key, ipText, port)
                             ? "known at " + ipText + ":" + juce::String (port) : juce::String ("not known"))
                     << (device == nullptr ? ", not registered" : device->XisDeviceOnline() ? ", online" : ", offline");
            }

            return text;
        }

        juce::String placesWhenLeft;

        static int countOnline (int racks, int compacts)
        {
            auto* registry = XPhysicalDeviceManager::getInstanceIfExists();

            if (registry == nullptr)
                return 0;

            int online = 0;

            const auto isOnline = [registry] (juce::uint64 key)
            {
                auto* device = registry->findDevice (key);
                return device != nullptr && device->XisDeviceOnline();
            };

            for (int i = 0; i < racks; ++i)
                online += isOnline (XFakeDeviceFarm::rackKey (i)) ? 1 : 0;

            for (int i = 0; i < compacts; ++i)
                online += isOnline (XFakeDeviceFarm::compactKey (i)) ? 1 : 0;

            return online;
        }

        XScopedShippedDefinitions definitions;
        juce::ScopedJuceInitialiser_GUI gui;

        ServiceNetworkSettings settings;
        XHalvoranDeviceID identity;
        XFakeMessageBoxPresenter presenter;
        ProxyManagerShell shell;
        std::unique_ptr<ServiceLifecycle> lifecycle;
        double lastStopMilliseconds = 0.0, lastDeleteMilliseconds = 0.0, lastDeleteOwnMilliseconds = 0.0;

    private:
        const XDeviceID* previousOwnIdentity = nullptr;
    };
}

//==============================================================================
TEST_F (ServiceLoad, FiftyStartsAndStopsWhileAHundredDevicesReportEachEndInTimeAndLeaveNothingBehind)
{
    // Panels: the cycles are about the services and managers, not the DSP proxies' work.
    auto farm = runFarm (50, 50, { "LUMORA", "MINI_S4K1" });
    ASSERT_TRUE (farm.isReady());
    pointAt (farm);
    ASSERT_TRUE (farm.start());

    // Everything a cycle makes is made once before counting, so that what
    // the framework keeps for good (its own threads, caches) is in the count.
    startEverything();
    runMessageLoop (300);
    stopEverything();
    XPhysicalDeviceManager::getDeviceListFile().deleteFile();

    const int threadsBefore = countEntries ("/proc/self/task");
    const int descriptorsBefore = countEntries ("/proc/self/fd");
    double slowestStop = 0.0, slowestDelete = 0.0;

    for (int cycle = 0; cycle < 50; ++cycle)
    {
        // Each start finds the devices on the network, not in the list of the one before.
        XPhysicalDeviceManager::getDeviceListFile().deleteFile();
        startEverything();
        ASSERT_TRUE (lifecycle->isOnline());
        EXPECT_TRUE (presenter.shown.empty()) << "a service port could not be bound";

        // Reports keep coming while the services stop, as they do on a real network.
        runMessageLoop (100 + 10 * (cycle % 10));
        stopEverything();

        ASSERT_LT (lastStopMilliseconds, 5000.0) << "cycle " << cycle;
        slowestStop = juce::jmax (slowestStop, lastStopMilliseconds);
        slowestDelete = juce::jmax (slowestDelete, lastDeleteMilliseconds);
    }

    ASSERT_TRUE (farm.stopBeating());

    // Threads that were told to end may take a moment to be gone.
    const auto end = now() + 5000;

    while (now() < end && (countEntries ("/proc/self/task") > threadsBefore
                           || countEntries ("/proc/self/fd") > descriptorsBefore))
        juce::Thread::sleep (20);

    EXPECT_LE (countEntries ("/proc/self/task"), threadsBefore);
    EXPECT_LE (countEntries ("/proc/self/fd"), descriptorsBefore);
    // Deleting the managers took 15 s and more while it waited for the
    // devices' workers; a loaded machine still needs up to about 3 s.
    EXPECT_LT (slowestDelete, 5000.0) << "deleting the managers waited for the devices' workers";
    RecordProperty ("slowest_stop_ms", juce::String (slowestStop, 1).toStdString());
}

TEST_F (ServiceLoad, TheMessageThreadNeverWaitsLongForTwoHundredDevicesComingOrTheShutDown)
{
    constexpr int racks = 100, compacts = 100;
    auto farm = runFarm (racks, compacts);
    ASSERT_TRUE (farm.isReady());
    pointAt (farm);

    startEverything();
    MessageThreadProbe probe;
    ASSERT_TRUE (farm.start());
    probe.takeLongest();
    probe.takeLongestOwn();

    const auto discoveryStart = now();
    runMessageLoop (30000, [] { return countOnline (racks, compacts) == racks + compacts; });
    const auto duringDiscovery = probe.takeLongest();
    const auto ownDuringDiscovery = probe.takeLongestOwn();
    ASSERT_EQ (countOnline (racks, compacts), racks + compacts)
        << "after " << (now() - discoveryStart) << " ms: racks " << countOnline (racks, 0) << ", compacts "
        << countOnline (0, compacts);

    // The steady state that follows: heartbeats and the information fetched again now and then.
    runMessageLoop (1000);
    const auto steady = probe.takeLongest();
    const auto ownWhileSteady = probe.takeLongestOwn();

    // The shut-down's steps on the message thread, each timed.
    const auto unregisterStart = now();
    ProxyManagerRegistration::unregisterFromServices();
    const auto unregistering = now() - unregisterStart;
    runMessageLoop (200);
    const auto whileStopping = probe.takeLongest();
    stopEverything();
    RecordProperty ("discovery_longest_wait_ms", juce::String (duringDiscovery, 1).toStdString());
    RecordProperty ("discovery_longest_own_ms", juce::String (ownDuringDiscovery, 1).toStdString());
    RecordProperty ("steady_longest_own_ms", juce::String (ownWhileSteady, 1).toStdString());
    RecordProperty ("delete_managers_ms", juce::String (lastDeleteMilliseconds, 1).toStdString());
    RecordProperty ("delete_managers_own_ms", juce::String (lastDeleteOwnMilliseconds, 1).toStdString());

    // Discovery and the steady state keep the message thread busy for longer
    // than 50 ms at times (Debug with sanitizers, on a shared machine), but
    // never for the seconds that service threads holding the message-manager
    // lock or a list write on the message thread took.
    EXPECT_LT (duringDiscovery, 3000.0);
    EXPECT_LT (steady, 1000.0);
    // Unregistering takes the services' listener write locks, which wait for
    // the reports in progress; under a sanitizer on a loaded machine a report
    // can take hundreds of milliseconds, so there only stalls of seconds count.
    constexpr double shutDownLimit = runsUnderSanitizer ? 1000.0 : 50.0;
    EXPECT_LT (whileStopping, shutDownLimit);
    EXPECT_LT (unregistering, shutDownLimit);
    EXPECT_LT (lastDeleteMilliseconds, 3000.0) << "deleting the managers waited for the devices' workers";

    // What the message thread's own code costs, less the time the machine
    // kept it from a processor: never more than 50 ms at a time. Under a
    // sanitizer every allocation also takes the sanitizer's shared locks, and
    // on a busy machine the thread holding one is often kept from running:
    // the message thread then waits for a service thread's allocation. There
    // the limit catches stalls of the old kind, which lasted seconds.
    constexpr double ownLimit = runsUnderSanitizer ? 2000.0 : 50.0;
    EXPECT_LT (ownDuringDiscovery, ownLimit);
    EXPECT_LT (ownWhileSteady, ownLimit);
    EXPECT_LT (lastDeleteOwnMilliseconds, ownLimit);
}

//==============================================================================
namespace
{
    /** The bytes of memory the process holds resident. */
    juce::int64 residentBytes()
    {
        juce::int64 pages = 0, resident = 0;
        std::sscanf (juce::File ("/proc/self/statm").loadFileAsString().toRawUTF8(), "%lld %lld", &pages, &resident);
        return resident * (juce::int64) ::sysconf (_SC_PAGESIZE);
    }

    /** Whether some line of the log names the file. */
    bool namesFile (const XLogCapture& log, const juce::File& file)
    {
        for (const auto& message : log.getMessages())
            if (message.contains (file.getFullPathName()))
                return true;

        return false;
    }
}

/** The case as it was met: with the application's default settings, one
    cache file of each of three racks and three compact devices (netlist,
    schematic, presets) is a FIFO, a link to /dev/zero or a sparse 3 GiB file.
    Every device is listed all the same, within the limit, each such file is
    named in the log and none is read; with the FIFOs, the next start, which
    brings the devices back from the known-device list on the message thread,
    does the same. */
TEST_F (ServiceLoad, DevicesWhoseCacheFilesAreNoRegularFilesOfASaneSizeAreListedAndTheFilesNamedUnread)
{
    constexpr int racks = 3, compacts = 3;
    constexpr double limitMilliseconds = 20000.0;
    const char* suffixes[] = { "_Netlist.dat", "_Schematic.xml", "_Preset.dat" };
    const juce::File folder (XSystemSettings::XgetSystemSettings().applicationDataFolder);
    ASSERT_TRUE (folder.isDirectory());

    for (const auto& kind : XHostileFiles::allKinds)
    {
        SCOPED_TRACE (kind.name);
        XPhysicalDeviceManager::getDeviceListFile().deleteFile();
        juce::Array<juce::File> files;

        for (int i = 0; i < 3; ++i)
        {
            files.add (folder.getChildFile (juce::String (XFakeDeviceFarm::rackKey (i)) + suffixes[i]));
            files.add (folder.getChildFile (juce::String (XFakeDeviceFarm::compactKey (i)) + suffixes[i]));
        }

        for (const auto& file : files)
            ASSERT_TRUE (XHostileFiles::make (kind.kind, file)) << file.getFullPathName();

        auto farm = runFarm (racks, compacts);
        ASSERT_TRUE (farm.isReady());
        pointAt (farm);

        const auto startAndList = [&] (const char* road)
        {
            XLogCapture log (XUtility::XlogError);
            const auto residentBefore = residentBytes();
            const auto started = now();
            startEverything();

            runMessageLoop ((int) limitMilliseconds, [&]
            {
                return countOnline (racks, compacts) == racks + compacts
                       && std::all_of (files.begin(), files.end(), [&] (const juce::File& file) { return namesFile (log, file); });
            });

            EXPECT_EQ (countOnline (racks, compacts), racks + compacts) << road << ": after " << (now() - started) << " ms";

            for (const auto& file : files)
                EXPECT_TRUE (namesFile (log, file)) << road << ": " << file.getFullPathName() << " not named";

            EXPECT_LT (residentBytes() - residentBefore, juce::int64 (1) << 30) << road << ": a file was read";

            // Should a FIFO have been opened after all, its reader goes on, so that the services can stop.
            for (const auto& file : files)
                XHostileFiles::releaseWaitingReader (file);

            stopEverything();
        };

        ASSERT_TRUE (farm.start());
        startAndList ("from the network");

        if (kind.kind == XHostileFiles::Kind::fifo)
        {
            ASSERT_TRUE (XPhysicalDeviceManager::getDeviceListFile().existsAsFile());
            startAndList ("from the known-device list");
        }

        for (const auto& file : files)
            file.deleteFile();
    }
}

//==============================================================================
namespace
{
    /** Whether every one of the first racks of the farm is in the known-device
        list as a device that answered: what the user finds after a restart. */
    bool areRacksListed (int racks)
    {
        const auto listed = readKnownDeviceKeys (XPhysicalDeviceManager::getDeviceListFile());

        for (int i = 0; i < racks; ++i)
            if (listed.count (XFakeDeviceFarm::rackKey (i)) == 0)
                return false;

        return true;
    }

    /** For a failure: the list file's age and size, and each rack as the
        list's writer judges it (listed once confirmed and given its control
        port). */
    juce::String describeListing (int racks)
    {
        const auto file = XPhysicalDeviceManager::getDeviceListFile();
        const auto listed = readKnownDeviceKeys (file);
        auto* registry = XPhysicalDeviceManager::getInstanceIfExists();
        juce::String text ("\nlist file: ");

        if (file.existsAsFile())
            text << (int) listed.size() << " devices, written "
                 << (juce::Time::getCurrentTime() - file.getLastModificationTime()).inMilliseconds() << " ms ago";
        else
            text << "none";

        if (registry != nullptr && registry->isReadingDeviceList())
            text << "; the registry still reads it";

        for (int i = 0; i < racks; ++i)
        {
            const auto key = XFakeDeviceFarm::rackKey (i);
            auto* device = registry != nullptr ? registry->findDevice (key) : nullptr;
            auto* proxy = device != nullptr ? device->getDeviceProxy() : nullptr;
            text << "\nrack " << i << (listed.count (key) > 0 ? ": listed" : ": not listed");

            if (proxy == nullptr)
            {
                text << ", no proxy";
                continue;
            }

            const juce::ScopedLock sl (proxy->getIdentityLock());
            const auto* record = dynamic_cast<const XDravikDeviceID*> (proxy->getDeviceIdentity());
            text << (proxy->isUnconfirmed() ? ", unconfirmed" : ", confirmed") << ", control port "
                 << (record != nullptr ? (int) record->XgetControlPort() : -1)
                 << (proxy->XgetOnlineFlag() ? ", online" : ", offline");
        }

        return text;
    }
}

/** The case as it was met: with the application's default settings, the
    forging hosts beat from 5 s before the genuine racks start until the end.
    Whatever they forge, the racks must be listed (online, and in the list
    file) within the wait, and then stay online where they are for the time
    watched. With forgersOfRackEndpoints, one more host for each rack reports
    a new device every beat at that rack's own address and port.

    How soon they are listed beside the forgers, against the same racks with
    nobody forging, proxies_bench's forgedHeartbeats reports, and the test
    records: a fixed bound on it failed on a busy machine, and the racks alone
    take the list's write period however busy it is, so no ratio to them
    holds either (the forgers' cost grows with the load, theirs does not). */
void ServiceLoad::expectRacksListedWhileHostsForge (const Forging& forging, int watchedAfterMilliseconds,
                                                    bool forgersOfRackEndpoints)
{
    constexpr int racks = 5;
    constexpr int leadMilliseconds = 5000;

    // Nothing here changes the first-contact time-out or anything else the services take.
    ASSERT_EQ (settings.firstContactTimeoutMilliseconds, 1000 * XSystemSettings::defaultFirstContactTimeoutSeconds);
    XPhysicalDeviceManager::getDeviceListFile().deleteFile();

    auto farm = runFarm (racks, 0);
    ASSERT_TRUE (farm.isReady());
    pointAt (farm);
    startEverything();

    ForgingHosts forgers (forging, settings.rackServiceLocalPort);
    ASSERT_TRUE (forgers.isReady());
    std::unique_ptr<ForgingHosts> endpointForgers;

    if (forgersOfRackEndpoints)
    {
        endpointForgers = std::make_unique<ForgingHosts> (endpointsOfRacks (racks), settings.rackServiceLocalPort, [&farm] (int rack)
        {
            return ForgingHosts::Endpoint { XFakeDeviceFarm::rackAddress (rack), farm.getRackPort (rack) };
        });
        ASSERT_TRUE (endpointForgers->isReady());
    }

    runMessageLoop (leadMilliseconds);
    const auto started = now();
    EXPECT_TRUE (farm.start());

    double lastLook = 0.0;
    runMessageLoop (listingWaitMilliseconds, [&]
    {
        // The list is read now and then, not after every message.
        if (now() - lastLook < 50.0)
            return false;

        lastLook = now();
        return countOnline (racks, 0) == racks && areRacksListed (racks);
    });

    const auto elapsed = now() - started;

    EXPECT_EQ (countOnline (racks, 0), racks) << "the forgers kept racks out";
    EXPECT_TRUE (areRacksListed (racks)) << "the forgers kept racks out of the list file" << describeListing (racks);
    RecordProperty (("listed_ms_" + describe (forging) + (forgersOfRackEndpoints ? "_and_rack_endpoint_forgers" : ""))
                        .toStdString(), juce::String (elapsed, 1).toStdString());
    EXPECT_TRUE (racksStayWhereTheyAre (racks, watchedAfterMilliseconds)) << "a rack was moved or went offline" << placesWhenLeft;
    stopEverything();
}

TEST_F (ServiceLoad, FiveRacksAreListedWhileSixtyFourHostsKeepForgingHeartbeats)
{
    for (const auto kind : { ForgedPeers::Kind::trickling, ForgedPeers::Kind::silent, ForgedPeers::Kind::closed,
                             ForgedPeers::Kind::dropping })
    {
        SCOPED_TRACE (juce::String ("peers ") + ForgedPeers::nameOf (kind));
        expectRacksListedWhileHostsForge (newDevicesFrom (64, { kind }));
    }
}

TEST_F (ServiceLoad, FiveRacksAreListedWhileTwoHundredFiftyHostsKeepForgingHeartbeats)
{
    for (const auto kind : { ForgedPeers::Kind::trickling, ForgedPeers::Kind::silent, ForgedPeers::Kind::closed,
                             ForgedPeers::Kind::dropping })
    {
        SCOPED_TRACE (juce::String ("peers ") + ForgedPeers::nameOf (kind));
        expectRacksListedWhileHostsForge (newDevicesFrom (250, { kind }));
    }
}

TEST_F (ServiceLoad, FiveRacksAreListedWhileAThousandHostsKeepForgingHeartbeats)
{
    using Kind = ForgedPeers::Kind;

    // Every kind of peer, 250 hosts each; then a thousand silent ones, none
    // of them tried before the racks start. Hosts naming a new device every
    // beat, and hosts naming one device of their own each, as a rack does.
    for (const auto& forging : { newDevicesFrom (1000, { Kind::dropping, Kind::trickling, Kind::silent, Kind::closed }),
                                 newDevicesFrom (1000, { Kind::silent }),
                                 oneDeviceEach (1000, { Kind::dropping, Kind::trickling, Kind::silent, Kind::closed }),
                                 oneDeviceEach (1000, { Kind::silent }) })
    {
        SCOPED_TRACE (describe (forging));
        expectRacksListedWhileHostsForge (forging);
    }
}

TEST_F (ServiceLoad, RacksAreListedWhileHostsNameTheRacksEndpointsWithNewDevices)
{
    // Beside a thousand hosts with one silent device each, a host for each
    // rack reports a new device every beat at the rack's own address and port.
    SCOPED_TRACE ("with forgers of the racks' endpoints");
    expectRacksListedWhileHostsForge (oneDeviceEach (1000, { ForgedPeers::Kind::silent }), 0, true);
}

TEST_F (ServiceLoad, FiveRacksAreListedWhileHostsClaimingTheirIdentitiesKeepBeating)
{
    for (const int beatsPerSecond : { 1, 20 })
    {
        SCOPED_TRACE (std::to_string (beatsPerSecond) + " beats a second");

        // Watched until every read an impostor began before the racks were listed has ended.
        const int firstContactMilliseconds = 1000 * XSystemSettings::defaultFirstContactTimeoutSeconds;
        expectRacksListedWhileHostsForge (impostorsOf (5, beatsPerSecond), firstContactMilliseconds + 1000);
    }
}

TEST_F (ServiceLoad, HostsClaimingTheIdentitiesOfListedRacksLeaveThemWhereTheyAre)
{
    constexpr int racks = 5;
    XPhysicalDeviceManager::getDeviceListFile().deleteFile();
    auto farm = runFarm (racks, 0);
    ASSERT_TRUE (farm.isReady());
    pointAt (farm);
    startEverything();
    ASSERT_TRUE (farm.start());
    runMessageLoop (30000, [] { return countOnline (racks, 0) == racks; });
    ASSERT_EQ (countOnline (racks, 0), racks);

    ASSERT_TRUE (areRacksWhereTheyAre (racks));

    // Long enough for every impostor to be due the information of the rack it claims.
    ForgingHosts impostors (impostorsOf (racks, 20), settings.rackServiceLocalPort);
    ASSERT_TRUE (impostors.isReady());
    EXPECT_TRUE (racksStayWhereTheyAre (racks, 12000)) << "a rack was moved to an impostor or went offline" << placesWhenLeft;
}

namespace
{
    /** A device of a family at an address of its own, answering where it
        reports from, and hosts claiming it from addresses of their own: the
        one that answers the device's tests as the device, and the others. */
    struct ClaimedDevice
    {
        using Family = XDeviceHosts::Family;

        ClaimedDevice (const XDeviceHosts::Setup& setup, juce::uint64 deviceKey, const juce::String& homeAddress,
                       const juce::String& claimantsNetwork, int claimants)
            : family (setup.family), key (deviceKey), home (homeAddress),
              genuine (setup, { { home, key, true, false } }),
              answering (setup, { { claimantsNetwork + "0.1", key, true, true } }),
              others (setup, claimantHosts (claimantsNetwork, key, claimants))
        {
        }

        bool isReady() const    { return genuine.isReady() && answering.isReady() && others.isReady(); }

        /** The claimant answering as the device first, the worst case. */
        void startClaimants (const std::function<void (int)>& wait)
        {
            answering.start();
            wait (300);
            others.start();
        }

        /** Where the listing has the device; empty when nowhere. */
        juce::String listedAt() const
        {
            juce::String ipText;
            int port = 0;
            const bool known = family == Family::compact
                                   ? XHalvoranDeviceProxyManager::XgetInstance()->XgetKnownDeviceAddress (key, ipText)
                                   : XDravikDeviceProxyManager::XgetInstance()->XgetKnownDeviceEndpoint (key, ipText, port);
            return known ? ipText : juce::String();
        }

        bool isListedHome() const
        {
            auto* registry = XPhysicalDeviceManager::getInstanceIfExists();
            auto* device = registry != nullptr ? registry->findDevice (key) : nullptr;
            return listedAt() == home && device != nullptr && device->XisDeviceOnline();
        }

        juce::String name() const     { return family == Family::compact ? "compact" : "rack"; }

        const Family family;
        const juce::uint64 key;
        const juce::String home;
        XDeviceHosts genuine, answering, others;

    private:
        static std::vector<XDeviceHosts::Host> claimantHosts (const juce::String& network, juce::uint64 key, int claimants)
        {
            std::vector<XDeviceHosts::Host> hosts;

            for (int host = 1; host < claimants; ++host)
                hosts.push_back ({ network + juce::String (host / 250) + "." + juce::String (host % 250 + 1), key, false, true });

            return hosts;
        }
    };
}

/** The case as it was met: with the application's default settings, hosts
    send a device's heartbeats (and, compact, its information) naming their
    own addresses, one of them answering the device's tests as the device,
    beside the genuine device at an address of its own, which answers where
    it reports from; a compact device and a rack at once. Each must stay
    listed where it is through a short outage, and be listed there again
    within 5 s when the claimants beat from before it was heard; two hosts
    answering for it are named in the log, not once per beat, and the claims
    cost a compact device few tests. */
void ServiceLoad::expectDevicesKeptWhileHostsClaimThem (ClaimsMet met, int claimants)
{
    using Family = XDeviceHosts::Family;
    const auto caseName = juce::String (met == ClaimsMet::duringAShortOutage ? "short_outage_" : "claimants_first_")
                          + juce::String (claimants) + "_hosts";

    ASSERT_EQ (settings.firstContactTimeoutMilliseconds, 1000 * XSystemSettings::defaultFirstContactTimeoutSeconds);
    XPhysicalDeviceManager::getDeviceListFile().deleteFile();
    settings.compactDevicePort = XFreePort::XpickFreeUdpPort();
    settings.compactDeviceTcpPort = XFreePort::pickFreeTcpPort();
    ASSERT_GT (settings.compactDevicePort, 0);
    ASSERT_GT (settings.compactDeviceTcpPort, 0);

    ClaimedDevice compact (hostSetup (Family::compact), 0x02DD01000001ULL, "127.0.11.1", "127.12.", claimants);
    ClaimedDevice rack (hostSetup (Family::rack), 0x02DE01000001ULL, "127.0.11.2", "127.14.", claimants);
    const std::array<ClaimedDevice*, 2> devices { &compact, &rack };
    const auto wait = [this] (int milliseconds) { runMessageLoop (milliseconds); };

    for (auto* device : devices)
        ASSERT_TRUE (device->isReady()) << device->name();

    const auto allHome = [&] { return compact.isListedHome() && rack.isListedHome(); };

    /** False as soon as a device is listed anywhere else within the time. */
    const auto stayHome = [&] (int milliseconds, const char* when)
    {
        const auto end = now() + milliseconds;

        while (now() < end)
        {
            runMessageLoop (50);

            for (auto* device : devices)
                if (device->listedAt() != device->home)
                    return ::testing::AssertionFailure() << device->name() << " listed at " << device->listedAt() << " " << when;
        }

        return ::testing::AssertionSuccess();
    };

    // The run that meets the devices first, where they beat for a moment.
    startEverything();

    for (auto* device : devices)
        device->genuine.start();

    runMessageLoop (10000, allHome);
    ASSERT_TRUE (allHome()) << "the devices were not listed on their own";
    runMessageLoop (1000);

    XUtility::XresetNetworkErrorLog();
    XLogCapture log (XUtility::XlogError);
    std::map<const ClaimedDevice*, int> answeredBefore;

    if (met == ClaimsMet::beforeTheDeviceIsHeard)
    {
        // The next run knows them from the list, and the claimants beat from before the devices are back.
        stopEverything();

        for (auto* device : devices)
            ASSERT_TRUE (device->genuine.setOnline (0, false));

        ASSERT_TRUE (XPhysicalDeviceManager::getDeviceListFile().existsAsFile());
        startEverything();
        runMessageLoop (5000, [&] { return compact.listedAt() == compact.home && rack.listedAt() == rack.home; });
        ASSERT_EQ (compact.listedAt(), compact.home) << "the known-device list was not read";
        ASSERT_EQ (rack.listedAt(), rack.home) << "the known-device list was not read";

        for (auto* device : devices)
            device->startClaimants (wait);

        runMessageLoop (5000);
        const auto started = now();
        std::map<const ClaimedDevice*, double> listedAfter;

        for (auto* device : devices)
            ASSERT_TRUE (device->genuine.setOnline (0, true));

        runMessageLoop (15000, [&]
        {
            for (auto* device : devices)
                if (listedAfter.count (device) == 0 && device->isListedHome())
                    listedAfter[device] = now() - started;

            return listedAfter.size() == devices.size();
        });

        for (auto* device : devices)
        {
            EXPECT_EQ (listedAfter.count (device), 1u) << device->name() << " listed at " << device->listedAt();
            EXPECT_LT (listedAfter[device], 5000.0) << device->name() << " was kept from where it is";
            RecordProperty (("listed_again_ms_" + device->name() + "_" + caseName).toStdString(),
                            juce::String (listedAfter[device], 1).toStdString());
            answeredBefore[device] = device->genuine.getAnswered (0);
        }

        EXPECT_TRUE (stayHome (3000, "after the device was back"));
    }
    else
    {
        for (auto* device : devices)
        {
            answeredBefore[device] = device->genuine.getAnswered (0);
            device->startClaimants (wait);
        }

        EXPECT_TRUE (stayHome (1000, "while claimed"));

        for (auto* device : devices)
            ASSERT_TRUE (device->genuine.setOnline (0, false));

        EXPECT_TRUE (stayHome (3000, "during the outage"));

        for (auto* device : devices)
            ASSERT_TRUE (device->genuine.setOnline (0, true));

        EXPECT_TRUE (stayHome (2000, "after the outage"));
    }

    for (auto* device : devices)
    {
        // A compact device's claims test it, at most one at a time and few a minute; none while it is heard.
        const auto tested = device->genuine.getAnswered (0) - answeredBefore[device];
        RecordProperty (("device_tested_" + device->name() + "_" + caseName).toStdString(), juce::String (tested).toStdString());

        if (device->family == Family::compact)
            EXPECT_LE (tested, 2) << "the claims cost the device its answers";

        // Two hosts for the device are named, the lines not growing with the claimants or their beats.
        const auto origin = device->family == Family::compact ? "XHalvoranService" : "XDravikService";
        juce::StringArray named;

        for (const auto& message : log.getMessages())
            if (message.startsWith (origin) && message.contains ("two hosts"))
                named.add (message);

        EXPECT_FALSE (named.isEmpty()) << device->name() << "\n" << log.getMessages().joinIntoString ("\n");
        EXPECT_TRUE (named.joinIntoString ("\n").contains (device->home)) << named.joinIntoString ("\n");
        EXPECT_LE (named.size(), 2 * DevicePlaces::maximumConflictsPerDevice) << named.joinIntoString ("\n");
    }

    EXPECT_LT (log.getMessages().size(), 200) << "the claims wrote a line each";
    RecordProperty (("log_lines_" + caseName).toStdString(), juce::String (log.getMessages().size()).toStdString());
    stopEverything();
}

TEST_F (ServiceLoad, ACompactDeviceAndARackStayWhereTheyAreWhileTwoHundredHostsClaimEach)
{
    for (const auto met : { ClaimsMet::duringAShortOutage, ClaimsMet::beforeTheDeviceIsHeard })
    {
        SCOPED_TRACE (met == ClaimsMet::duringAShortOutage ? "a short outage" : "the claimants first");
        expectDevicesKeptWhileHostsClaimThem (met, 200);
    }
}

TEST_F (ServiceLoad, ACompactDeviceThatMovedIsFoundWhereItIsWhileHostsClaimKnownDevicesMovedToSilentPeers)
{
    using Device = XFakeCompactDevice;
    constexpr int claimed = 16;

    // The device that moves answers TCP tests at 127.0.0.1 only; the devices
    // the hosts claim, like the mover's old place, answer nowhere.
    Device mover ({ 0x02, 0xDC, 0x01, 0x00, 0x00, 0x01 });
    ASSERT_TRUE (mover.isReady());
    ASSERT_GT (mover.getTcpPort(), 0);
    settings.compactDeviceTcpPort = mover.getTcpPort();

    juce::StringArray hosts;

    for (int host = 0; host < claimed; ++host)
        hosts.add ("127.4.0." + juce::String (host + 1));

    // Each claiming host's peer listens on the devices' TCP port and never answers.
    ForgedPeers peers (hosts, std::vector<ForgedPeers::Kind> ((size_t) claimed, ForgedPeers::Kind::silent),
                       settings.compactDeviceTcpPort);
    ASSERT_TRUE (peers.isReady());

    const auto information = [&mover] (juce::uint64 key, const juce::String& ipText)
    {
        Device::DeviceInfo info;
        info.name = "Compact " + juce::String::toHexString ((juce::int64) key).toStdString();
        info.model = XFakeDeviceModels().compact.toStdString();

        for (int i = 0; i < 6; ++i)
            info.mac[(size_t) i] = (juce::uint8) (key >> (8 * (5 - i)));

        juce::StringArray dotted;
        dotted.addTokens (ipText, ".", {});

        for (int i = 0; i < 4; ++i)
            info.ip[(size_t) i] = (juce::uint8) dotted[i].getIntValue();

        // The frame's sender is the device it describes.
        auto frame = mover.deviceInfoFrame (info);
        std::copy (info.mac.begin(), info.mac.end(), frame.begin() + 5);
        frame[3] = Device::checksum (frame);
        return frame;
    };

    const auto claimedKey = [] (int host) { return 0x02DC02000000ULL + (juce::uint64) host; };
    auto* compacts = XHalvoranDeviceProxyManager::XgetInstance();
    const auto knownAt = [compacts] (juce::uint64 key)
    {
        juce::String ipText;
        return compacts->XgetKnownDeviceAddress (key, ipText) ? ipText : juce::String();
    };

    XPhysicalDeviceManager::getDeviceListFile().deleteFile();
    startEverything();

    // Known first, as the known-device list brings them back: the mover at
    // its old place, the claimed devices each at a place of their own.
    const auto know = [compacts] (juce::uint64 key, const juce::String& ipText)
    {
        XHalvoranDeviceID record;
        juce::uint8 mac[6] {}, address[4] {};

        for (int i = 0; i < 6; ++i)
            mac[i] = (juce::uint8) (key >> (8 * (5 - i)));

        XUtility::XparseIPAddress (ipText, address);
        record.XsetID (key);
        record.XsetMACAddress (mac);
        record.XsetIPAddress (address);
        record.XsetModelName (XFakeDeviceModels().compact);
        compacts->XDeviceInfoReceived (key, &record, false);
    };

    know (mover.getKey(), "127.0.0.9");

    for (int host = 0; host < claimed; ++host)
        know (claimedKey (host), "127.0.1." + juce::String (host + 1));

    ASSERT_EQ (knownAt (mover.getKey()), "127.0.0.9");
    ASSERT_EQ (knownAt (claimedKey (claimed - 1)), "127.0.1." + juce::String (claimed));

    // Every host claims a known device has moved to it, from the address it names, over and over.
    std::vector<std::unique_ptr<XLoopbackUdpPeer>> claimers;

    for (const auto& host : hosts)
    {
        claimers.push_back (std::make_unique<XLoopbackUdpPeer> (host));
        ASSERT_TRUE (claimers.back()->isReady());
    }

    const auto claimAll = [&]
    {
        for (int host = 0; host < claimed; ++host)
            claimers[(size_t) host]->send (settings.compactServicePort, information (claimedKey (host), hosts[host]));
    };

    const auto isWhereItIs = [&] { return knownAt (mover.getKey()) == "127.0.0.1"; };
    claimAll();
    runMessageLoop (200);
    claimAll();

    // The mover tells where it is now, from there, while the claims go on.
    const auto started = now();
    ASSERT_TRUE (mover.send (settings.compactServicePort, information (mover.getKey(), "127.0.0.1")));

    while (now() - started < 10000.0 && ! isWhereItIs())
    {
        runMessageLoop (200, isWhereItIs);
        claimAll();
    }

    const auto elapsed = now() - started;

    EXPECT_EQ (knownAt (mover.getKey()), "127.0.0.1");
    EXPECT_LT (elapsed, 2000.0) << "the move waited for the claims";

    for (int host = 0; host < claimed; ++host)
        EXPECT_EQ (knownAt (claimedKey (host)), "127.0.1." + juce::String (host + 1)) << "a claimed device was moved";
}

// How soon they come online after the burst, proxies_bench's forgedHeartbeats reports beside the racks alone.
TEST_F (ServiceLoad, FiveRacksComeOnlineAfterABurstOfTwoThousandForgedHeartbeats)
{
    constexpr int racks = 5, burst = 2000;
    ForgedPeers peers ({ "127.0.5.2" }, { ForgedPeers::Kind::silent });
    ASSERT_TRUE (peers.isReady());
    XLoopbackUdpPeer host ("127.0.5.1");
    ASSERT_TRUE (host.isReady());

    auto farm = runFarm (racks, 0);
    ASSERT_TRUE (farm.isReady());
    pointAt (farm);
    startEverything();

    // One host, two thousand new devices at once.
    for (int n = 0; n < burst; ++n)
        ASSERT_TRUE (host.send (settings.rackServiceLocalPort, forgedHeartbeat (n & 0xFF, n >> 8, "127.0.5.2", peers.getPort (0))));

    const auto started = now();
    ASSERT_TRUE (farm.start());
    runMessageLoop (60000, [] { return countOnline (racks, 0) == racks; });
    const auto elapsed = now() - started;

    ASSERT_EQ (countOnline (racks, 0), racks) << "the burst kept racks out";
    RecordProperty ("online_ms_after_burst", juce::String (elapsed, 1).toStdString());
}

//==============================================================================
TEST_F (ServiceLoad, AFloodOfShortCompactFramesLeavesTheLogSmallAndSaysHowManyLinesItSuppressed)
{
    // One host sent 49,000 five-byte frames a second: a line each, 95 MB in 20 s.
    constexpr int framesPerSecond = 49000, floodMilliseconds = 20000, slice = 10;
    XUtility::XresetNetworkErrorLog();
    const XLogCapture log (XUtility::XlogError);
    const auto sizeBefore = XUtility::XgetLogFile().getSize();
    startEverything();

    XLoopbackUdpPeer flooder ("127.0.13.1");
    ASSERT_TRUE (flooder.isReady());
    const std::vector<juce::uint8> shortFrame { 0x04, 0x00, 0x03, 0x00, 0x05 };
    std::atomic<bool> flooding { true };
    std::atomic<int> sent { 0 };

    std::thread flood ([&]
    {
        const auto start = now();

        for (int round = 0; flooding && now() - start < floodMilliseconds; ++round)
        {
            for (int i = 0; i < framesPerSecond * slice / 1000; ++i)
                sent += flooder.send (settings.compactServicePort, shortFrame) ? 1 : 0;

            const auto next = start + (round + 1) * slice;

            if (next > now())
                juce::Thread::sleep ((int) (next - now()));
        }
    });

    runMessageLoop (floodMilliseconds + 1000);
    flooding = false;
    flood.join();
    runMessageLoop (200);

    const auto grown = XUtility::XgetLogFile().getSize() - sizeBefore;
    juce::StringArray flooded;

    for (const auto& message : log.getMessages())
        if (message.startsWith ("XHalvoranMessage->XgetPayloadType: Message length too short 5"))
            flooded.add (message);

    RecordProperty ("frames_sent", juce::String (sent.load()).toStdString());
    RecordProperty ("log_bytes_grown", juce::String (grown).toStdString());
    EXPECT_GT (sent.load(), framesPerSecond * floodMilliseconds / 1000 / 2) << "the flood was not sent";
    EXPECT_LT (grown, 64 * 1024) << log.getMessages().size() << " lines";
    EXPECT_LE (flooded.size(), 3 * XUtility::networkErrorLinesPerKind) << flooded.joinIntoString ("\n");

    // The lines after the first say how many of their kind were dropped meanwhile.
    int suppressed = 0;

    for (const auto& message : flooded)
        suppressed += message.fromLastOccurrenceOf (" (", false, false).getIntValue();

    EXPECT_GT (suppressed, 10000) << flooded.joinIntoString ("\n");
    RecordProperty ("lines_suppressed", juce::String (suppressed).toStdString());
    stopEverything();
    XUtility::XresetNetworkErrorLog();
}

//==============================================================================
namespace
{
    /** How many proxies of the manager have a key the predicate picks. */
    int countProxies (const DeviceProxyManagerBase& manager, const std::function<bool (juce::uint64)>& picks)
    {
        int count = 0;

        for (const auto& proxy : manager.getProxySnapshot())
            count += picks (proxy->XgetDeviceKey()) ? 1 : 0;

        return count;
    }

    bool isForgedRackKey (juce::uint64 key)
    {
        return (key >> 32) == 0x02AB;
    }
}

/** The case as it was met, shortened: one host sends compact device
    information, each frame a new device at one of a few addresses not its
    own, beside 64 hosts reporting new compact devices at their own
    addresses, 64 hosts forging heartbeats of new racks and a host sending
    malformed frames (XMixedFlood; proxies_bench's mixedFlood runs it at the
    rates met, for minutes). The forged devices must stay bounded in number,
    out of the known-device list, tested over TCP a bounded number of times
    and quiet in the log, while a genuine compact device and a genuine rack,
    both first heard once every place for devices that have not answered is
    taken, are listed online within 5 s of their first report, and in the
    list file. */
TEST_F (ServiceLoad, AMixedFloodKeepsForgedDevicesBoundedUnlistedAndQuietWhileGenuineOnesAreListedAtOnce)
{
    using Family = XDeviceHosts::Family;
    constexpr juce::uint64 compactKey = 0x02DD03000001ULL, rackKey = 0x02DE03000001ULL;
    constexpr int listingLimitMilliseconds = 5000;
    constexpr int bound = UnconfirmedDevices::maximumInAll;

    XPhysicalDeviceManager::getDeviceListFile().deleteFile();
    settings.compactDevicePort = XFreePort::XpickFreeUdpPort();
    settings.compactDeviceTcpPort = XFreePort::pickFreeTcpPort();
    ASSERT_GT (settings.compactDevicePort, 0);
    ASSERT_GT (settings.compactDeviceTcpPort, 0);

    // The computer's requests for information reach the genuine compact
    // device, as a broadcast does on a wire: a flood the service cannot keep
    // up with (a sanitizer build, a busy machine) loses some of its reports,
    // and a device whose information was lost is asked again.
    settings.broadcastAddress = "127.0.16.1";

    XUtility::XresetNetworkErrorLog();
    const XLogCapture log (XUtility::XlogError);
    const auto logSizeBefore = XUtility::XgetLogFile().getSize();
    startEverything();

    XMixedFlood::Setup floodSetup;
    floodSetup.compactServicePort = settings.compactServicePort;
    floodSetup.rackServicePort = settings.rackServiceLocalPort;
    floodSetup.compactDeviceTcpPort = settings.compactDeviceTcpPort;
    // A quarter of the rates met, which a sanitizer build on a busy machine still keeps up with.
    floodSetup.namingFramesPerSecond = 300;
    floodSetup.compactFramesPerHostPerSecond = 2;
    floodSetup.malformedFramesPerSecond = 500;
    floodSetup.seconds = 60;
    XMixedFlood flood (floodSetup);
    ASSERT_TRUE (flood.isReady());

    auto& compacts = *XHalvoranDeviceProxyManager::XgetInstance();
    auto& racks = *XDravikDeviceProxyManager::XgetInstance();
    const auto forgedCompacts = [&compacts] { return countProxies (compacts, XMixedFlood::isForgedKey); };
    const auto forgedRacks = [&racks] { return countProxies (racks, isForgedRackKey); };

    // The proxies are counted now and then, not after every message.
    bool filled = false;
    double lastCount = 0.0;
    runMessageLoop (30000, [&]
    {
        if (now() - lastCount < 50.0)
            return false;

        lastCount = now();
        return filled = forgedCompacts() >= bound;
    });

    ASSERT_TRUE (filled) << "the flood did not take every place";

    XDeviceHosts genuineCompact (hostSetup (Family::compact), { { "127.0.16.1", compactKey, true, false } });
    XDeviceHosts genuineRack (hostSetup (Family::rack), { { "127.0.16.2", rackKey, true, false } });
    ASSERT_TRUE (genuineCompact.isReady() && genuineRack.isReady());

    const auto isListedOnline = [] (juce::uint64 key)
    {
        auto* device = XPhysicalDeviceManager::getInstanceIfExists()->findDevice (key);
        return device != nullptr && device->XisDeviceOnline()
            && readKnownDeviceKeys (XPhysicalDeviceManager::getDeviceListFile()).count (key) > 0;
    };

    const auto started = now();
    genuineCompact.start();
    genuineRack.start();
    std::map<juce::uint64, double> listedAfter;
    double lastLook = 0.0;

    runMessageLoop (3 * listingLimitMilliseconds, [&]
    {
        // The list file is read now and then, not after every message.
        if (now() - lastLook < 50.0)
            return false;

        lastLook = now();

        for (const auto key : { compactKey, rackKey })
            if (listedAfter.count (key) == 0 && isListedOnline (key))
                listedAfter[key] = now() - started;

        return listedAfter.size() == 2;
    });

    for (const auto& [key, name] : { std::pair (compactKey, "compact"), std::pair (rackKey, "rack") })
    {
        ASSERT_EQ (listedAfter.count (key), 1u) << "the genuine " << name << " was not listed online and in the list file";
        EXPECT_LT (listedAfter[key], listingLimitMilliseconds) << "the genuine " << name << " was kept waiting";
        RecordProperty ((juce::String ("listed_ms_") + name).toStdString(), juce::String (listedAfter[key], 1).toStdString());
    }

    // The forged devices: no more than the places, none in the list, and
    // each tested once. A device that took another host's place is tested
    // too, but such places change hands only while the hosts' shares even
    // out: far fewer than the places, where a test for every report would be
    // thousands.
    const auto listed = readKnownDeviceKeys (XPhysicalDeviceManager::getDeviceListFile());
    EXPECT_LE (forgedCompacts(), bound);
    EXPECT_LE (forgedRacks(), bound);
    EXPECT_EQ (std::count_if (listed.begin(), listed.end(), [] (juce::uint64 key) { return XMixedFlood::isForgedKey (key)
                                                                                          || isForgedRackKey (key); }), 0)
        << "forged devices reached the list file";
    EXPECT_LE (flood.getConnectionAttempts(), 2 * bound);
    RecordProperty ("forged_compact_proxies", std::to_string (forgedCompacts()));
    RecordProperty ("forged_rack_proxies", std::to_string (forgedRacks()));
    RecordProperty ("tcp_connection_attempts", std::to_string (flood.getConnectionAttempts()));
    RecordProperty ("frames_sent", std::to_string (flood.getFramesSent()));

    // Every line a forger causes is limited by its kind: the log stays small however many devices it names.
    const auto lines = log.getMessages();
    const auto grown = XUtility::XgetLogFile().getSize() - logSizeBefore;
    EXPECT_LT (lines.size(), 400) << lines.joinIntoString ("\n");
    EXPECT_LT (grown, 128 * 1024);
    RecordProperty ("log_lines", std::to_string (lines.size()));
    RecordProperty ("log_bytes_grown", juce::String (grown).toStdString());
    stopEverything();
    XUtility::XresetNetworkErrorLog();
}
