#include "ApplicationRoad.h"

#include "AvahiTestDaemon.h"
#include "FakeConmonServer.h"
#include "ScriptedRoutingDevice.h"
#include "XFreePort.h"

#include "dante_api/ConmonLocalMessages.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace road;

namespace
{
    /** A Dante device's routing side on loopback that answers on a thread of
        its own while it lives, with four transmit and two receive channels. */
    class AnsweringRoutingDevice
    {
    public:
        explicit AnsweringRoutingDevice (const std::string& name)
            : device (name, 4, 2)
        {
            if (device.isReady())
                answering = std::thread ([this] { while (! stopping) device.serveOne (20); });
        }

        ~AnsweringRoutingDevice()
        {
            stopping = true;

            if (answering.joinable())
                answering.join();
        }

        bool isReady() const noexcept        { return device.isReady(); }
        uint16_t getPort() const noexcept    { return device.getPort(); }

    private:
        ScriptedRoutingDevice device;
        std::atomic<bool> stopping { false };
        std::thread answering;
    };

    /** Announces the device on the test's DNS-SD daemon as the application browses for it. */
    void publish (AvahiTestDaemon& daemon, const AnsweringRoutingDevice& amp)
    {
        ASSERT_TRUE (amp.isReady());
        ASSERT_GE (daemon.publish ("Road-Amp", "_netaudio-arc._udp", amp.getPort(),
                                   { "arcp_vers=2.7.41", "arcp_min=2.0.0", "router_vers=4.1.2" }), 0);
    }

    /** No start-up dialog, the loopback interface, and a log file to read. */
    constexpr const char* roadSettings = "DISPLAY_STARTUP=\"FALSE\" LAST_USED_IP=\"127.0.0.1\" LOG_TO_FILE=\"TRUE\"";

    juce::String logOf (const RunningApplication& app)
    {
        return app.appFolder.getChildFile (RunningApplication::applicationLogName).loadFileAsString();
    }

    /** The application's services on free ports, and nothing yet at the two local Dante servers' ports. */
    struct ProfileWithoutMonitoringServer
    {
        ProfileWithoutMonitoringServer()
        {
            const auto ports = XFreePort::pickFreeUdpPorts (7);

            if (ports.size() < 7)
                return;

            const char* const names[] = { "COMPACT_SERVICE_PORT", "COMPACT_VALUE_PORT", "COMPACT_EXTRA_PORT", "RACK_SERVICE_PORT",
                                          "SERIAL_BRIDGE_LOCAL_PORT", "CONMON_PORT", "CMM_PORT" };
            juce::String attributes;

            for (size_t i = 0; i < std::size (names); ++i)
                attributes << " " << names[i] << "=\"" << ports[i] << "\"";

            conmonPort = (uint16_t) ports[5];
            text = "<NETWORK_PROFILE BROADCAST=\"127.0.0.1\"" + attributes + "><ADDRESS IP=\"127.0.0.1\"/></NETWORK_PROFILE>";
        }

        juce::String text;
        uint16_t conmonPort = 0;
    };

    /** A local control-and-monitoring server that answers every request of the
        application's client on a thread of its own while it lives: it connects
        it and accepts whatever the client asks. */
    class AnsweringMonitoringServer
    {
    public:
        explicit AnsweringMonitoringServer (uint16_t port)
            : server (port)
        {
            if (server.isOpen())
                answering = std::thread ([this] { while (! stopping) answerWaiting(); });
        }

        ~AnsweringMonitoringServer()
        {
            stopping = true;

            if (answering.joinable())
                answering.join();
        }

        bool isOpen() const noexcept { return server.isOpen(); }

    private:
        void answerWaiting()
        {
            if (! server.poll())
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
                return;
            }

            for (auto request = server.take(); ! request.empty(); request = server.take())
            {
                const auto version = FakeConmonServer::word (request, 0);
                const auto requestId = FakeConmonServer::word (request, 4);
                const auto opcode = FakeConmonServer::word (request, 6);
                const uint8_t serverId[8] { 0, 0x1d, 0xc1, 0, 0, 0, 0, 1 };

                server.send (opcode == IPC_OP_CONNECT
                                 ? FakeConmonServer::connectResponse (version, requestId, "road-server", serverId, 1, {})
                                 : FakeConmonServer::message (version, 12, requestId, opcode, IPC_STATUS_RESPONSE));
            }
        }

        FakeConmonServer server;
        std::atomic<bool> stopping { false };
        std::thread answering;
    };

    // The Dante view's overview tile, and the yellow of the monitoring status written on it.
    constexpr std::uint32_t overviewTileFill = 0x57578E;
    constexpr std::uint32_t statusYellow = 0xFFFF00;

    class DanteRoad : public RoadTest
    {
    protected:
        /** The first row, from the top of the Dante view's overview column, where a tile is. */
        int findOverviewTileRow (XTestDisplay::WindowId window)
        {
            const auto size = display.getSize (window);

            for (int y = menuBarHeight; y < size.height; ++y)
                if (display.getPixel (window, tileProbeX, y) == overviewTileFill)
                    return y;

            return -1;
        }

        /** Whether some pixel of the rows below the tile's top is the status's yellow. */
        bool showsStatusBelow (XTestDisplay::WindowId window, int tileTop)
        {
            for (int y = tileTop; y < tileTop + 130; y += 1)
                for (int x = tileProbeX; x < tileProbeX + 200; x += 1)
                    if (display.getPixel (window, x, y) == statusYellow)
                        return true;

            return false;
        }

        /** Whether the network view's only tile writes something in the status's yellow. */
        bool networkTileShowsStatus (XTestDisplay::WindowId window)
        {
            const auto runs = tileRuns (window);

            if (runs.size() != 1)
                return false;

            for (int y = menuBarHeight + 20; y < menuBarHeight + 220; ++y)
                for (int x = runs[0].getStart(); x < runs[0].getEnd(); x += 2)
                {
                    const auto pixel = display.getPixel (window, x, y);

                    if (((pixel >> 16) & 0xff) > 200 && ((pixel >> 8) & 0xff) > 200 && (pixel & 0xff) < 120)
                        return true;
                }

            return false;
        }

        static constexpr int tileProbeX = 40;
    };
}

TEST_F (DanteRoad, WithoutAMonitoringServerABrowsedDeviceComesOnlineInTheNetworkAndDanteViews)
{
    AvahiTestDaemon daemon;

    if (! daemon.isRunning())
    {
        GTEST_SKIP() << "Avahi road skipped: " << daemon.getSkipReason();
    }

    AnsweringRoutingDevice amp ("Road-Amp");
    ASSERT_NO_FATAL_FAILURE (publish (daemon, amp));

    const ProfileWithoutMonitoringServer profile;
    ASSERT_TRUE (profile.text.isNotEmpty());
    RunningApplication app (roadSettings, profile.text);
    ASSERT_TRUE (app.started);
    const auto window = display.waitForViewableWindow (mainWindowTitle, startTimeoutMs);
    ASSERT_NE (window, 0u);

    const auto log = [&] { return logOf (app); };

    // Opened for routing and its channels read: a Dante device of its own is known and listed.
    ASSERT_TRUE (waitFor ([&] { return listedDevices (app.appFolder) == juce::StringArray ("DEVICE_DANTE"); }, startTimeoutMs))
        << listedDevices (app.appFolder).joinIntoString (", ") << "\n" << log();
    EXPECT_TRUE (log().contains ("Dante monitoring is unavailable")) << log();

    // The network view shows its tile.
    EXPECT_TRUE (waitFor ([&] { return tileRuns (window).size() == 1u; }, startTimeoutMs)) << tileRuns (window).size() << " tiles";

    // The Dante view (the menu bar's rightmost button) shows it online, its overview tile saying
    // that monitoring is unavailable where the link, address and clock would be.
    const auto size = display.getSize (window);
    int tileTop = -1;

    EXPECT_TRUE (waitFor ([&]
    {
        xdotool ({ "mousemove", "--window", idOf (window), juce::String (size.width - 41), "12", "click", "1" });
        return (tileTop = findOverviewTileRow (window)) >= 0;
    }, startTimeoutMs)) << "no overview tile in the Dante view\n" << log();

    if (tileTop >= 0)
    {
        EXPECT_TRUE (showsStatusBelow (window, tileTop)) << "no monitoring status on the tile";
    }

    ASSERT_TRUE (app.closeAndWait (display)) << app.process.readAllProcessOutput();
    EXPECT_EQ (app.process.getExitCode(), 0u) << app.process.readAllProcessOutput();
}

TEST_F (DanteRoad, TheNetworkTileFollowsTheMonitoringServerAsItComesAndGoes)
{
    AvahiTestDaemon daemon;

    if (! daemon.isRunning())
    {
        GTEST_SKIP() << "Avahi road skipped: " << daemon.getSkipReason();
    }

    AnsweringRoutingDevice amp ("Road-Amp");
    ASSERT_NO_FATAL_FAILURE (publish (daemon, amp));

    const ProfileWithoutMonitoringServer profile;
    ASSERT_TRUE (profile.text.isNotEmpty());
    RunningApplication app (roadSettings, profile.text);
    ASSERT_TRUE (app.started);
    const auto window = display.waitForViewableWindow (mainWindowTitle, startTimeoutMs);
    ASSERT_NE (window, 0u);
    const auto log = [&] { return logOf (app); };

    // No server: the network view's tile writes the monitoring status.
    ASSERT_TRUE (waitFor ([&] { return networkTileShowsStatus (window); }, startTimeoutMs)) << "no status on the tile\n" << log();

    // A server starts where the application looks: once it has connected (the client tries
    // again after growing waits), the tile says so without being shown anew.
    {
        AnsweringMonitoringServer server (profile.conmonPort);
        ASSERT_TRUE (server.isOpen());
        EXPECT_TRUE (waitFor ([&] { return ! networkTileShowsStatus (window) && tileRuns (window).size() == 1u; }, 90000))
            << "the tile kept the status with the server running\n" << log();
    }

    // The server stops: the client misses its answers, and the tile shows the status again.
    EXPECT_TRUE (waitFor ([&] { return networkTileShowsStatus (window); }, 60000)) << "no status after the server went\n" << log();

    ASSERT_TRUE (app.closeAndWait (display)) << app.process.readAllProcessOutput();
    EXPECT_EQ (app.process.getExitCode(), 0u) << app.process.readAllProcessOutput();
}
