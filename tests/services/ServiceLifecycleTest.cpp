/*
 * Runs the real network services through ServiceLifecycle on loopback sockets and checks the order
 * of start-up and shut-down, the warnings for ports that cannot be bound, the offline mode and
 * what remains after a stop. The fixture creates the services, points the settings at picked ports
 * and loopback peers, and puts back the process-wide state it changed. The recording shell and the
 * fake Dante control write into one EventLog, so their calls can be compared as a single sequence.
 * Threads and ports are judged from outside the services, through /proc/self/task and by binding
 * the ports.
 */
#include "services/ServiceLifecycle.h"
#include "services/X3rdPartyService.h"
#include "services/XDravikService.h"
#include "services/XGenericDSPService.h"
#include "services/XHalvoranService.h"
#include "services/XIP232Service.h"

#include "identity/XHalvoranDeviceID.h"
#include "transport/XNetworkThreadCleanupManager.h"
#include "transport/XNetworkTimerManager.h"
#include "transport/compact/XHalvoranMessage.h"

#include "foundation/XLog.h"
#include "foundation/XSystemSettings.h"
#include "text/XTextTableLookup.h"

#include "LoopbackServiceSetup.h"
#include "XFakeDanteControl.h"
#include "XFakeMessageBoxPresenter.h"
#include "XHeldUdpPort.h"
#include "XLogCapture.h"
#include "XLoopbackUdpPeer.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace
{
    using Events = std::vector<std::string>;

    /** One ordered list of what the shell and the Dante control were asked to do. */
    class EventLog
    {
    public:
        void add (const std::string& event)
        {
            const std::lock_guard<std::mutex> lock (mutex);
            events.push_back (event);
        }

        Events get() const
        {
            // Returns a copy made under the lock, so a test can compare it while other threads may
            // still add events.
            const std::lock_guard<std::mutex> lock (mutex);
            return events;
        }

    private:
        mutable std::mutex mutex;
        Events events;
    };

    /** Whether each service's thread runs, in start order. */
    std::vector<bool> serviceThreadsRunning()
    {
        return { XHalvoranService::getInstance().isThreadRunning(), XDravikService::getInstance().isThreadRunning(),
                 XIP232Service::getInstance().isThreadRunning(), X3rdPartyService::getInstance().isThreadRunning(),
                 XGenericDSPService::getInstance().isThreadRunning() };
    }

    bool allServiceThreadsRun()
    {
        const auto running = serviceThreadsRunning();
        return std::all_of (running.begin(), running.end(), [] (bool runs) { return runs; });
    }

    bool anyServiceThreadRuns()
    {
        const auto running = serviceThreadsRunning();
        return std::any_of (running.begin(), running.end(), [] (bool runs) { return runs; });
    }

    /** The shell: records its two hooks and what ran when they were called. */
    class RecordingShell final : public ServiceLifecycle::Shell
    {
    public:
        explicit RecordingShell (EventLog& sharedLog) : log (sharedLog) {}

        void registerServiceListeners() override
        {
            log.add ("listeners join");
            // Sampled inside the hook: once start-up is over the services run in either order, and
            // a later look could not tell whether they ran before the listeners joined.
            allRunningAtJoin = allServiceThreadsRun();
        }

        void unregisterServiceListeners() override
        {
            log.add ("listeners leave");
            // A port above 0 means that the rack server is still bound, so this covers the server
            // as well as the threads.
            allRunningAtLeave = allServiceThreadsRun() && XDravikService::getInstance().getServerPort() > 0;
        }

        void danteProcessingStopped() override
        {
            log.add ("shell leaves Dante");
        }

        bool allRunningAtJoin = false;
        bool allRunningAtLeave = false;

    private:
        EventLog& log;
    };

    /** The real text tables while it lives; puts back the lookup registered before. */
    class ScopedTextTables
    {
    public:
        // The old lookup is read in the initialiser list, before the body registers the new one.
        // On the way out the destructor body runs before the members are destroyed, so the old
        // lookup is back in place before the tables go.
        ScopedTextTables() : previous (&XTextLookup::XgetInstance())  { XTextLookup::XsetInstance (&tables); }
        ~ScopedTextTables()                                           { XTextLookup::XsetInstance (previous); }

    private:
        XTextTableLookup tables;
        XTextLookup* previous;
    };

    bool isPortFree (int port)
    {
        // Finds out by trying to bind the port on every address. The temporary ends with the
        // statement, so the helper itself does not hold on to the port.
        return XHeldUdpPort (port, XHeldUdpPort::Address::everyAddress).isHeld();
    }

    std::set<juce::String> taskIds()
    {
        // Ids tell more than a count: if one thread ended and another began, the count would be
        // the same but the sets would differ.
        std::set<juce::String> ids;

        for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
            ids.insert (task.getFileName());

        return ids;
    }

    juce::String taskNames()
    {
        juce::StringArray names;

        // On Linux the comm entry holds the thread's name and a line break, hence the trim. A
        // thread that ends between the listing and the read yields an empty name, which is
        // harmless in a failure message.
        for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
            names.add (task.getChildFile ("comm").loadFileAsString().trim());

        return names.joinIntoString (", ");
    }

    bool waitUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
    {
        // The condition runs on the calling thread about every 10 ms and is tried at least once,
        // even with a time-out of 0.
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;

            juce::Thread::sleep (10);
        }

        return true;
    }

    std::string hexOf (const std::vector<juce::uint8>& bytes, size_t from, size_t count)
    {
        juce::StringArray parts;

        // The second bound keeps a short datagram from being read past its end. With the two bytes
        // 01 0E, a request for three from index 0 gives "01 0E", so the comparison fails instead.
        for (size_t i = from; i < from + count && i < bytes.size(); ++i)
            parts.add (juce::String::toHexString ((int) bytes[i]).paddedLeft ('0', 2).toUpperCase());

        return parts.joinIntoString (" ").toStdString();
    }

    juce::String expectedWarning (const juce::Array<int>& ports)
    {
        // Builds the complete message, one indented line for each port in the order given. Port
        // 19153, for example, adds four spaces, the number and a line break, so both order and
        // spacing must match.
        juce::String text ("Error on setting server on the following Network Ports\n\n");

        for (auto port : ports)
            text << "    " << port << "\n";

        return text + "\nThe application might not work properly!\nMaybe some other application is using these ports."
                      "\n\nPlease check your network setup and retry!";
    }

    //==============================================================================
    /** Five service ports picked free on every address, the devices' ports on
        loopback peers, broadcasts to 127.0.0.1, the computer's identity, the
        real text tables and a recording presenter, shell and Dante control.
        The services are created for each test and deleted after it. */
    class ServiceStartUp : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The timer and the clean-up manager outlive the services, as in the application.
            ASSERT_NE (XNetworkTimerManager::XgetInstance(), nullptr);
            ASSERT_NE (XNetworkThreadCleanupManager::XgetInstance(), nullptr);
            // A failed ASSERT leaves SetUp early and GoogleTest then skips the test body, but it
            // still calls TearDown.
            ASSERT_TRUE (compactDevice.isReady() && rackDevice.isReady() && bridge.isReady());

            auto& systemSettings = XSystemSettings::XgetSystemSettings();
            // These settings are shared by the whole process, so the old values are saved before
            // the first change and written back in TearDown.
            previousOffline = systemSettings.offline;
            previousAddresses = systemSettings.localAddresses;
            systemSettings.offline = false;
            systemSettings.localAddresses.clear();
            // Must be read before the next call replaces it. TearDown hands it back because
            // `identity` lives only as long as the fixture.
            previousOwnIdentity = XHalvoranMessage::XgetOwnDeviceID();

            LoopbackServiceSetup::setOwnIdentity (identity, { 0x02, 0x00, 0x00, 0x00, 0x00, 0x01 });
            ASSERT_TRUE (LoopbackServiceSetup::pickServicePorts (settings));
            // The device ports are those the loopback peers actually received, so what the
            // services send to a device arrives where a test can read it. They have to be filled
            // in before makeLifecycle() passes the settings on.
            settings.compactDevicePort = compactDevice.getPort();
            settings.rackDevicePort = rackDevice.getPort();
            settings.serialBridgePort = bridge.getPort();

            ServiceLifecycle::createServices();
            // This is set on the instance, so a test that deletes and recreates the services has
            // to set it again before the next start.
            XIP232Service::getInstance().setLoopStep (20);
        }

        void TearDown() override
        {
            // Null when the test made no lifecycle or SetUp gave up early. Where the test has
            // already stopped it, this second stop does nothing.
            if (lifecycle != nullptr)
                lifecycle->stopServices();

            // The lifecycle goes before the services it drives are deleted.
            lifecycle.reset();
            ServiceLifecycle::deleteServices();

            auto& systemSettings = XSystemSettings::XgetSystemSettings();
            systemSettings.offline = previousOffline;
            systemSettings.localAddresses = previousAddresses;
            XHalvoranMessage::XsetOwnDeviceID (previousOwnIdentity);
        }

        ServiceLifecycle& makeLifecycle()
        {
            // The new lifecycle is built before the assignment destroys an earlier one, so a test
            // that calls this repeatedly has to stop the earlier one first.
            lifecycle = std::make_unique<ServiceLifecycle> (shell, settings);
            return *lifecycle;
        }

        std::vector<int> servicePorts() const
        {
            return { settings.compactServicePort, settings.compactValuePort, settings.compactExtraPort,
                     settings.rackServiceLocalPort, settings.serialBridgeLocalPort };
        }

        ServiceNetworkSettings settings;
        XHalvoranDeviceID identity;
        XLoopbackUdpPeer compactDevice, rackDevice, bridge;

        ScopedTextTables texts;
        XFakeMessageBoxPresenter presenter;
        // Declared before the shell and the Dante control, which both write to it. Members are
        // destroyed in reverse order, so the log outlives both, and the lifecycle further down
        // goes before all three.
        EventLog events;
        RecordingShell shell { events };
        bool servicesStoppedAtDanteStop = false;

        XFakeDanteControl dante { [this] (const std::string& call)
        {
            events.add (call);

            // Looked up during the call itself, because after the shut-down no service runs
            // whichever came first.
            if (call == "Dante stop")
                servicesStoppedAtDanteStop = ! anyServiceThreadRuns();
        } };
        std::unique_ptr<ServiceLifecycle> lifecycle;

    private:
        bool previousOffline = false;
        juce::StringArray previousAddresses;
        const XDeviceID* previousOwnIdentity = nullptr;
    };
}

//==============================================================================
TEST_F (ServiceStartUp, StartsEveryServiceThenTheShellsListenersThenDanteThenOneDeviceInformationRequest)
{
    makeLifecycle().startServices (&identity);
    ASSERT_TRUE (lifecycle->isOnline());

    // Comparing the whole list also shows that neither side was asked for anything more.
    EXPECT_EQ (events.get(), (Events { "listeners join", "Dante start" }));
    EXPECT_TRUE (shell.allRunningAtJoin) << "the shell's listeners join only once every service runs";
    EXPECT_TRUE (presenter.shown.empty());

    auto& compact = XHalvoranService::getInstance();
    // The getter answers with the port itself while a server is bound to it and with 0 otherwise,
    // as the test with held ports shows.
    EXPECT_EQ (compact.getServerPort (settings.compactServicePort), settings.compactServicePort);
    EXPECT_EQ (compact.getServerPort (settings.compactValuePort), settings.compactValuePort);
    EXPECT_EQ (compact.getServerPort (settings.compactExtraPort), settings.compactExtraPort);
    ASSERT_NE (compact.getTCPClient(), nullptr);
    ASSERT_NE (compact.getUDPClient(), nullptr);
    EXPECT_TRUE (compact.getUDPClient()->isRunning());
    EXPECT_EQ (compact.getOwnIdentity(), &identity);

    auto& rack = XDravikService::getInstance();
    EXPECT_EQ (rack.getServerPort(), settings.rackServiceLocalPort);
    EXPECT_TRUE (rack.XgetStartFlag());
    EXPECT_NE (rack.getControlClient(), nullptr);
    EXPECT_NE (rack.getUpdateClient(), nullptr);
    EXPECT_NE (rack.getSpareClient(), nullptr);
    ASSERT_NE (rack.getUdpClient(), nullptr);
    EXPECT_TRUE (rack.getUdpClient()->isRunning());

    const auto& keepAlive = rack.getKeepAliveMessage();
    // The twelve characters are one escape, nine for "KeepAlive", one space and one carriage
    // return. The length is asserted first because the next line reads exactly twelve from the
    // buffer.
    ASSERT_EQ (keepAlive.XgetUsedLength(), 12u);
    EXPECT_EQ (juce::String (reinterpret_cast<const char*> (keepAlive.XgetOutputBuffer()), 12), "\x1BKeepAlive \r");

    auto& bridges = XIP232Service::getInstance();
    EXPECT_EQ (bridges.getServerPort(), settings.serialBridgeLocalPort);
    ASSERT_NE (bridges.getClient(), nullptr);
    EXPECT_TRUE (bridges.getClient()->isRunning());
    // The client's default stays 1500 although the server above listens on the port picked for
    // this test; the two values are independent.
    EXPECT_EQ (bridges.getClient()->getDefaultLocalPort(), 1500);

    ASSERT_NE (X3rdPartyService::getInstance().getUDPClient(), nullptr);
    EXPECT_TRUE (X3rdPartyService::getInstance().getUDPClient()->isRunning());
    EXPECT_NE (X3rdPartyService::getInstance().getTCPClient(), nullptr);
    ASSERT_NE (XGenericDSPService::getInstance().getUdpClient(), nullptr);
    EXPECT_TRUE (XGenericDSPService::getInstance().getUdpClient()->isRunning());
    EXPECT_NE (XGenericDSPService::getInstance().getTcpClient(), nullptr);
    EXPECT_TRUE (allServiceThreadsRun());

    // The compact device-information request: broadcast, command 14, preset 0, sequence 0.
    const auto request = compactDevice.receive (2000);
    ASSERT_FALSE (request.empty());
    // Compares bytes 11 to 20 only. The first six, all FF, are the broadcast address, and the
    // last, 0E, is 14 in decimal, the command.
    EXPECT_EQ (hexOf (request, 11, 10), "FF FF FF FF FF FF 01 00 00 0E");
    EXPECT_TRUE (compactDevice.receive (300).empty()) << "one request only";

    // The serial-bridge countdown starts full: the first discovery goes out at once.
    const auto probe = bridge.receive (2000);
    EXPECT_EQ (std::string (probe.begin(), probe.end()), XIP232Service::probeText);
}

TEST_F (ServiceStartUp, ListsThePortsEachServiceCouldNotBindInOneWarningAndRunsWithoutThem)
{
    using Port = int ServiceNetworkSettings::*;
    using Ports = std::vector<Port>;

    struct Case
    {
        const char* name;
        Ports held;
        std::vector<Ports> boxes;
    };

    // Pointers to members stand in for port numbers, because the numbers are picked in SetUp and
    // differ from run to run; `settings.*port` looks up the current one.
    const Port compactService = &ServiceNetworkSettings::compactServicePort;
    const Port compactValue = &ServiceNetworkSettings::compactValuePort;
    const Port compactExtra = &ServiceNetworkSettings::compactExtraPort;
    const Port rackPort = &ServiceNetworkSettings::rackServiceLocalPort;
    const Port bridgePort = &ServiceNetworkSettings::serialBridgeLocalPort;

    // The second row holds the third port before the first, yet the box must list the first one
    // first, so the order is the service's and not that of the holding. In the third row two
    // services are affected: each gets its own box, the compact one first. A held serial-bridge
    // port brings up no box at all, and the checks further down show only that its server is
    // missing.
    const Case cases[] =
    {
        { "rack port",                        { rackPort },                     { { rackPort } } },
        { "first and third compact ports",    { compactExtra, compactService }, { { compactService, compactExtra } } },
        { "compact value port and rack port", { rackPort, compactValue },       { { compactValue }, { rackPort } } },
        { "serial-bridge port",               { bridgePort },                   {} },
    };

    const auto holds = [] (const Case& c, Port port) { return std::find (c.held.begin(), c.held.end(), port) != c.held.end(); };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        presenter.shown.clear();

        // Living inside the loop body, the held ports stay taken for a whole round and are given
        // up before the next one uses the same settings.
        std::vector<std::unique_ptr<XHeldUdpPort>> held;

        for (auto port : c.held)
        {
            held.push_back (std::make_unique<XHeldUdpPort> (settings.*port, XHeldUdpPort::Address::everyAddress));
            // Without the port really taken, the service could bind it and the rest of the round
            // would prove nothing.
            ASSERT_TRUE (held.back()->isHeld()) << c.name;
        }

        makeLifecycle().startServices (&identity);

        // An ASSERT, since the loop below indexes the shown boxes by the expected count.
        ASSERT_EQ (presenter.shown.size(), c.boxes.size()) << c.name;

        for (size_t i = 0; i < c.boxes.size(); ++i)
        {
            juce::Array<int> listed;

            for (auto port : c.boxes[i])
                listed.add (settings.*port);

            EXPECT_EQ (presenter.shown[i].icon, XMessageBoxPresenter::Icon::warning) << c.name;
            EXPECT_EQ (presenter.shown[i].buttons, XMessageBoxPresenter::Buttons::okCancel) << c.name;
            EXPECT_EQ (presenter.shown[i].message, expectedWarning (listed)) << c.name;
        }

        // Start-up went on: every service runs, each without the ports it could not have.
        EXPECT_TRUE (allServiceThreadsRun()) << c.name;
        // The log is not cleared between rounds. A stop ends it with "Dante delete", so a "Dante
        // start" in last place comes from this round.
        EXPECT_EQ (events.get().back(), "Dante start") << c.name;
        EXPECT_FALSE (compactDevice.receive (2000).empty()) << c.name << ": the device-information request";

        // Compares two truths for each port: the server must report 0 when the port is held and
        // must not when it is free. A held port therefore may not take its neighbours down with
        // it.
        for (auto port : { compactService, compactValue, compactExtra })
            EXPECT_EQ (XHalvoranService::getInstance().getServerPort (settings.*port) == 0, holds (c, port)) << c.name;

        EXPECT_EQ (XDravikService::getInstance().getServerPort() == 0, holds (c, rackPort)) << c.name;
        EXPECT_EQ (XIP232Service::getInstance().getServerPort() == 0, holds (c, bridgePort)) << c.name;

        // The next round needs services that have never been started. After the last round this
        // leaves a fresh set for TearDown to delete.
        lifecycle->stopServices();
        ServiceLifecycle::deleteServices();
        ServiceLifecycle::createServices();
        XIP232Service::getInstance().setLoopStep (20);

        // Empties the peer until it has been quiet for 50 ms; a request left over from this round
        // could otherwise pass for the next round's.
        while (! compactDevice.receive (50).empty()) {}
    }
}

TEST_F (ServiceStartUp, OfflineStartsNoThreadOpensNoSocketSendsNothingAndLeavesDanteAlone)
{
    XSystemSettings::XgetSystemSettings().offline = true;
    // Taken after SetUp has created the services, so any difference comes from startServices()
    // alone. The ids can be compared directly, without waiting, because nothing should have
    // started.
    const auto tasksBefore = taskIds();

    makeLifecycle().startServices (&identity);

    EXPECT_FALSE (lifecycle->isOnline());
    EXPECT_EQ (taskIds(), tasksBefore) << taskNames();
    EXPECT_FALSE (anyServiceThreadRuns());
    EXPECT_EQ (XHalvoranService::getInstance().getUDPClient(), nullptr);
    EXPECT_EQ (XDravikService::getInstance().getControlClient(), nullptr);

    for (auto port : servicePorts())
        EXPECT_TRUE (isPortFree (port)) << port;

    EXPECT_TRUE (compactDevice.receive (300).empty());
    EXPECT_TRUE (bridge.receive (100).empty());

    lifecycle->stopServices();
    // Still empty after the stop: with no online start, neither the shell's hooks nor the Dante
    // control are called on the way down.
    EXPECT_TRUE (events.get().empty());
    EXPECT_TRUE (presenter.shown.empty());
}

TEST_F (ServiceStartUp, ShutDownLetsListenersGoFirstStopsEveryServiceThenDanteAndLeavesNoThreadOrPort)
{
    // The baseline already contains the threads of the timer and clean-up managers, which outlive
    // the services, so the later comparison need not leave them out.
    const auto tasksBefore = taskIds();
    XLogCapture capture (XUtility::XlogDebug);

    makeLifecycle().startServices (&identity);
    // Waiting for the first datagram of both devices makes sure that the stop meets services at
    // work and not ones still starting.
    ASSERT_FALSE (compactDevice.receive (2000).empty());
    ASSERT_FALSE (bridge.receive (2000).empty());
    // Guards the comparison further down: if the start had added no thread, finding the old set
    // again would mean nothing.
    ASSERT_NE (taskIds(), tasksBefore);

    const auto started = juce::Time::getMillisecondCounter();
    lifecycle->stopServices();
    // Unsigned subtraction gives the right span even if the millisecond counter wraps between the
    // two readings.
    const auto took = juce::Time::getMillisecondCounter() - started;

    EXPECT_FALSE (lifecycle->isOnline());
    EXPECT_EQ (events.get(), (Events { "listeners join", "Dante start", "listeners leave", "Dante stop",
                                       "shell leaves Dante", "Dante delete" }));
    EXPECT_TRUE (shell.allRunningAtLeave) << "listeners leave before any server or service stops";
    EXPECT_TRUE (servicesStoppedAtDanteStop) << "Dante stops after every service";
    EXPECT_LT (took, 5000u) << "every loop honours its stop without waiting out a time-out";

    for (auto* client : { XHalvoranService::getInstance().getUDPClient(), XDravikService::getInstance().getUdpClient(),
                          X3rdPartyService::getInstance().getUDPClient(), XGenericDSPService::getInstance().getUdpClient() })
    {
        ASSERT_NE (client, nullptr);
        EXPECT_FALSE (client->isRunning());
    }

    // Unlike the four clients above, which still exist but no longer run, the serial-bridge client
    // is gone after the stop.
    EXPECT_EQ (XIP232Service::getInstance().getClient(), nullptr);

    // Retired processor threads are stopped by the clean-up manager in the background.
    EXPECT_TRUE (waitUntil ([&] { return taskIds() == tasksBefore; }, 5000)) << "threads left: " << taskNames();

    for (auto port : servicePorts())
        EXPECT_TRUE (isPortFree (port)) << port;

    // Read only after the wait for the threads, so messages logged while they were being stopped
    // in the background are searched too.
    for (const auto& message : capture.getMessages())
        EXPECT_FALSE (message.contains ("was killed")) << message;

    // The shell shuts these down itself, after the proxy managers.
    EXPECT_NE (XNetworkTimerManager::XgetInstance(), nullptr);
    EXPECT_NE (XNetworkThreadCleanupManager::XgetInstance(), nullptr);

    // A second stop does nothing.
    lifecycle->stopServices();
    // Six is the length of the list checked above, so the second stop repeated no call.
    EXPECT_EQ (events.get().size(), 6u);
}

TEST_F (ServiceStartUp, WithoutADanteControlTheServicesStillStartAndStop)
{
    // Hands back the control registered until now, which is kept for the end of the test.
    auto* previous = DanteControlRole::setInstance (nullptr);
    XLogCapture capture (XUtility::XlogWarning);

    makeLifecycle().startServices (&identity);
    EXPECT_TRUE (capture.hasMessage ("ServiceLifecycle::startServices: No Dante control registered, Dante processing not started"));
    EXPECT_FALSE (compactDevice.receive (2000).empty());

    lifecycle->stopServices();
    // The shell is told that Dante processing stopped even though no control was there to stop, so
    // its hook must not assume that one exists.
    EXPECT_EQ (events.get(), (Events { "listeners join", "listeners leave", "shell leaves Dante" }));
    EXPECT_FALSE (anyServiceThreadRuns());

    DanteControlRole::setInstance (previous);
}

TEST_F (ServiceStartUp, CreatesTheSixServicesInDependencyOrderAndDeletesThemInReverse)
{
    // Removes the services from SetUp before the capture begins; their deletion would otherwise
    // add lines ahead of the expected ones.
    ServiceLifecycle::deleteServices();

    XLogCapture capture (XUtility::XlogDebug);
    ServiceLifecycle::createServices();
    ServiceLifecycle::deleteServices();

    juce::StringArray lifeLines;

    // Other code may log during the same calls, so only the lifecycle's own lines are kept.
    // Cutting at the first "::" turns "ServiceLifecycle::createServices: Created ..." into
    // "createServices: Created ...".
    for (const auto& message : capture.getMessages())
        if (message.startsWith ("ServiceLifecycle::"))
            lifeLines.add (message.fromFirstOccurrenceOf ("::", false, false));

    const juce::StringArray expected {
        "createServices: Created \"3rd Party Network Service\"",
        "createServices: Created \"Generic Control Network Service\"",
        "createServices: Created \"IP232 Network Service\"",
        "createServices: Created \"Halvoran Network Service\"",
        "createServices: Created \"Dravik Network Service\"",
        "createServices: Created \"Dravik 3rd Party Control Service\"",
        "deleteServices: Deleting \"Dravik 3rd Party Control Service\"",
        "deleteServices: Deleting \"Dravik Network Service\"",
        "deleteServices: Deleting \"Halvoran Network Service\"",
        "deleteServices: Deleting \"IP232 Network Service\"",
        "deleteServices: Deleting \"Generic Control Network Service\"",
        "deleteServices: Deleting \"3rd Party Network Service\""
    };

    // Joined into one text, so a failure shows both sequences in full and a missing line counts as
    // much as a swapped one.
    EXPECT_EQ (lifeLines.joinIntoString ("\n"), expected.joinIntoString ("\n"));

    // TearDown deletes the services, so a set has to exist again when the test ends.
    ServiceLifecycle::createServices();
}

TEST (ServiceNetworkSettings, TheStoredFirstContactTimeOutReachesTheServicesSettings)
{
    auto& system = XSystemSettings::XgetSystemSettings();
    const auto previous = system.firstContactTimeoutSeconds;
    // Default-constructed, so it serves as the yardstick for the fields that the stored settings
    // must leave alone.
    const ServiceNetworkSettings fixed;

    // The stored value is in seconds and the service setting in milliseconds, so 2 has to arrive
    // as 2000. The value 2 also differs from the default of 5000 ms, so a setting that was ignored
    // would be noticed.
    system.firstContactTimeoutSeconds = 2;
    const auto stored = ServiceNetworkSettings::fromSystemSettings();
    // Put back right after the read and before the checks, so no other test sees the changed
    // time-out.
    system.firstContactTimeoutSeconds = previous;

    EXPECT_EQ (stored.firstContactTimeoutMilliseconds, 2000);
    EXPECT_EQ (fixed.firstContactTimeoutMilliseconds, 5000) << "today's value is the default";
    EXPECT_EQ (stored.rackServiceLocalPort, fixed.rackServiceLocalPort) << "the rest stays fixed";
    EXPECT_EQ (stored.broadcastAddress, fixed.broadcastAddress);
}
