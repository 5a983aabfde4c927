#include "ApplicationRoad.h"

#include "AvahiTestDaemon.h"
#include "ScriptedRoutingDevice.h"
#include "XFreePort.h"

#include <atomic>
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

    /** The application's services on free ports, and nothing at the two local Dante servers' ports. */
    juce::String profileWithoutMonitoringServer()
    {
        const auto ports = XFreePort::pickFreeUdpPorts (7);

        if (ports.size() < 7)
            return {};

        const char* const names[] = { "COMPACT_SERVICE_PORT", "COMPACT_VALUE_PORT", "COMPACT_EXTRA_PORT", "RACK_SERVICE_PORT",
                                      "SERIAL_BRIDGE_LOCAL_PORT", "CONMON_PORT", "CMM_PORT" };
        juce::String attributes;

        for (size_t i = 0; i < std::size (names); ++i)
            attributes << " " << names[i] << "=\"" << ports[i] << "\"";

        return "<NETWORK_PROFILE BROADCAST=\"127.0.0.1\"" + attributes + "><ADDRESS IP=\"127.0.0.1\"/></NETWORK_PROFILE>";
    }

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
    ASSERT_TRUE (amp.isReady());
    ASSERT_GE (daemon.publish ("Road-Amp", "_netaudio-arc._udp", amp.getPort(),
                               { "arcp_vers=2.7.41", "arcp_min=2.0.0", "router_vers=4.1.2" }), 0);

    const auto profile = profileWithoutMonitoringServer();
    ASSERT_TRUE (profile.isNotEmpty());
    RunningApplication app ("DISPLAY_STARTUP=\"FALSE\" LAST_USED_IP=\"127.0.0.1\" LOG_TO_FILE=\"TRUE\"", profile);
    ASSERT_TRUE (app.started);
    const auto window = display.waitForViewableWindow (mainWindowTitle, startTimeoutMs);
    ASSERT_NE (window, 0u);

    const auto log = [&] { return app.appFolder.getChildFile ("DravikSystem.log").loadFileAsString(); };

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
    EXPECT_EQ (app.process.getExitCode(), 0u);
}
