// The application's roads, driven from outside as a user would: the real
// binary under the X display, a home of the test's own, the network side on
// loopback through a profile, keys and clicks through xdotool.

#include "app/NetworkProfile.h"
#include "app/StartUpRegistrations.h"
#include "containers/XProjectContainer.h"
#include "model/XBaseObject.h"
#include "services/ServiceLifecycle.h"

#include "XFakeCompactDevice.h"
#include "XFakeRackDevice.h"
#include "XFreePort.h"
#include "XSettingsSandbox.h"
#include "XTemporaryFolder.h"
#include "XTestDisplay.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

namespace
{
    constexpr const char* appPath = HARBORLINE_APP_PATH;
    constexpr const char* title = "Harborline Dorozoro II";
    constexpr const char* questionTitle = "Please Select";

    // The main window's menu bar above the Console: the look-and-feel's default height.
    constexpr int menuBarHeight = 24;

    // Sanitizer builds start slowly; these bound a hang, not a normal run.
    constexpr int startTimeoutMs = 60000;
    constexpr int quitTimeoutMs = 60000;

    /** Runs xdotool with the arguments; true when it succeeded. */
    bool xdotool (const juce::StringArray& arguments)
    {
        juce::ChildProcess tool;
        juce::StringArray command ("xdotool");
        command.addArray (arguments);
        return tool.start (command, 0) && tool.waitForProcessToFinish (10000) && tool.getExitCode() == 0;
    }

    bool waitFor (const std::function<bool()>& condition, int timeoutMs)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (juce::Time::getMillisecondCounter() < deadline)
        {
            if (condition())
                return true;

            juce::Thread::sleep (50);
        }

        return condition();
    }

    /** The application in a home of its own, with a settings file and a profile. */
    class RunningApplication
    {
    public:
        RunningApplication (const juce::String& settingsAttributes, const juce::String& profile)
        {
            appFolder = home.getFolder().getChildFile (".Harborline/Harborline");
            appFolder.createDirectory();
            appFolder.getChildFile ("Settings.xml").replaceWithText ("<TAVRIN><SYSTEM_SETTINGS " + settingsAttributes
                                                                     + "/></TAVRIN>");
            const auto profileFile = home.writeFile ("profile.xml", profile);
            started = process.start (juce::StringArray { "/usr/bin/env", "HOME=" + home.getFolder().getFullPathName(),
                                                         juce::String (NetworkProfile::environmentVariable) + "="
                                                             + profileFile.getFullPathName(),
                                                         appPath },
                                     juce::ChildProcess::wantStdErr);
        }

        ~RunningApplication()
        {
            if (process.isRunning())
                process.kill();
        }

        /** Asks the main window to close, again while it does not, until the process
            ends; kills it when it does not end in time. */
        bool closeAndWait (XTestDisplay& display)
        {
            const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) quitTimeoutMs;

            while (juce::Time::getMillisecondCounter() < deadline)
            {
                if (const auto window = display.findWindowByTitle (title))
                    display.requestClose (window);

                if (process.waitForProcessToFinish (2000))
                    return true;
            }

            process.kill();
            return false;
        }

        juce::String setting (const char* name) const
        {
            const auto xml = juce::parseXML (appFolder.getChildFile ("Settings.xml"));
            const auto* element = xml != nullptr ? xml->getChildByName ("SYSTEM_SETTINGS") : nullptr;
            return element != nullptr ? element->getStringAttribute (name, "absent") : "no settings";
        }

        XTemporaryFolder home;
        juce::File appFolder;
        juce::ChildProcess process;
        bool started = false;
    };

    /** Presses a key in the window titled so, once it shows, until that window
        goes (a key that comes before the window takes input is lost). */
    bool pressIn (XTestDisplay& display, const char* windowTitle, const char* key)
    {
        const auto window = display.waitForViewableWindow (windowTitle, startTimeoutMs);

        for (int attempt = 0; window != 0 && attempt < 20; ++attempt)
        {
            xdotool ({ "windowfocus", "--sync", juce::String ((juce::int64) window), "key", key });

            if (waitFor ([&] { return display.findWindowByTitle (windowTitle) != window; }, 1000))
                return true;
        }

        return false;
    }

    /**
        A compact and a rack DSP device on loopback, with the profile that points
        the application at them. They beat only while the test calls beat(),
        and the compact one answers the information requests that came since.
    */
    class LoopbackDevices
    {
    public:
        LoopbackDevices()
        {
            // Replies addressed to any computer: the application's own MAC is its interface's.
            const auto port = juce::String (rack.getPort());
            rack.setStandingReply ("KeepAlive", XFakeRackDevice::frame ("KeepAlive"));
            rack.setStandingReply ("DevInfo", XFakeRackDevice::textFrame ("DevInfo", {
                { "/Int/SrcMac", rackMac }, { "/Int/DestMac", anyComputer }, { "/Sys/Ip", "127.0.0.1" },
                { "/Sys/CtrlPort", port }, { "/Sys/UpdatePort", port }, { "/Sys/Mac", rackMac },
                { "/Dev/Model", rackModel }, { "/Dev/Name", "Rack" } }));
        }

        bool isReady() const
        {
            return servicePorts.size() == 7 && compact.isReady() && compact.getTcpPort() > 0 && rack.isListening();
        }

        /** The application's services on free ports, the devices' ports, one address. */
        juce::String profile() const
        {
            const auto attribute = [] (const char* name, int value) { return juce::String (" ") + name + "=\"" + juce::String (value) + "\""; };
            return "<NETWORK_PROFILE BROADCAST=\"127.0.0.1\""
                   + attribute ("COMPACT_SERVICE_PORT", servicePorts[0]) + attribute ("COMPACT_VALUE_PORT", servicePorts[1])
                   + attribute ("COMPACT_EXTRA_PORT", servicePorts[2]) + attribute ("RACK_SERVICE_PORT", servicePorts[3])
                   + attribute ("SERIAL_BRIDGE_LOCAL_PORT", servicePorts[4]) + attribute ("CONMON_PORT", servicePorts[5])
                   + attribute ("CMM_PORT", servicePorts[6]) + attribute ("COMPACT_DEVICE_PORT", compact.getPort())
                   + attribute ("COMPACT_DEVICE_TCP_PORT", compact.getTcpPort()) + attribute ("RACK_DEVICE_PORT", rack.getUdpPort())
                   + attribute ("SERIAL_BRIDGE_PORT", rack.getUdpPort())
                   + "><ADDRESS IP=\"127.0.0.1\"/></NETWORK_PROFILE>";
        }

        void beat()
        {
            compact.send (servicePorts[0], compact.cpuFrame (0x8000));

            auto heartBeat = XFakeRackDevice::heartBeatSegments (rackMac, "127.0.0.1", rack.getPort());

            for (auto& segment : heartBeat)
                if (segment.first == "/Dev/Model")
                    segment.second = rackModel;

            rack.sendDatagram (servicePorts[3], XFakeRackDevice::textFrame ("HeartBeat", heartBeat));

            const auto received = compact.getReceived();

            for (; answered < received.size(); ++answered)
            {
                // Payload type 1 (CPU) at byte 17, the command big-endian at 19 and 20: 0x000E asks for the information.
                const auto& frame = received[answered];

                if (frame.size() <= 20 || frame[17] != 1 || frame[19] != 0 || frame[20] != 0x0E)
                    continue;

                XFakeCompactDevice::DeviceInfo info;
                info.mac = compact.getMac();
                info.name = "Stage left";
                info.model = compactModel;
                info.ip = { 127, 0, 0, 1 };
                compact.send (servicePorts[0], compact.deviceInfoFrame (info));
            }
        }

    private:
        static constexpr const char* rackMac = "00-1D-C1-00-00-2A";
        static constexpr const char* anyComputer = "00-00-00-00-00-00";
        // Models of the shipped device library.
        static constexpr const char* compactModel = "HALVORAN_0808";
        static constexpr const char* rackModel = "DRAVIK_1U";

        XFakeCompactDevice compact { { 0x00, 0x11, 0x22, 0x33, 0x44, 0x55 } };
        XFakeRackDevice rack;
        std::vector<int> servicePorts { XFreePort::pickFreeUdpPorts (7) };
        size_t answered = 0;
    };

    /** The device records Devices.xml in the folder lists, by element name. */
    juce::StringArray listedDevices (const juce::File& appFolder)
    {
        juce::StringArray names;

        if (const auto root = juce::parseXML (appFolder.getChildFile ("Devices.xml")))
            for (auto* list : root->getChildWithTagNameIterator ("DEVICES"))
                for (auto* device : list->getChildIterator())
                    names.add (device->getTagName());

        names.sort (false);
        return names;
    }

    class ApplicationRoad : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE (display.isOpen()) << "this test needs an X display (run it under xvfb-run -a)";
            ASSERT_GE (display.getDepth(), 24) << "pixel checks need a true-colour display";
            ASSERT_EQ (display.findWindowByTitle (title), 0u) << "another instance is already on this display";
            ASSERT_TRUE (xdotool ({ "version" })) << "xdotool is missing (scripts/install-deps.sh installs it)";
        }

        /** The device tiles a line through the network view's first row crosses:
            runs of other colours than the canvas's, as wide as a tile. */
        int tileRunsIn (XTestDisplay::WindowId window)
        {
            const auto size = display.getSize (window);
            const auto canvas = display.getPixel (window, size.width - 20, size.height - 20);
            constexpr int lineY = menuBarHeight + 136, tileMinimumWidth = 150, gapInsideTile = 8;
            int runs = 0, runStart = -1, lastOther = -1;

            const auto endRun = [&]
            {
                if (runStart >= 0 && lastOther - runStart >= tileMinimumWidth)
                    ++runs;

                runStart = -1;
            };

            for (int x = 4; x < size.width - 30; ++x)
            {
                if (display.getPixel (window, x, lineY) == canvas)
                {
                    if (runStart >= 0 && x - lastOther > gapInsideTile)
                        endRun();

                    continue;
                }

                if (runStart < 0)
                    runStart = x;

                lastOther = x;
            }

            endRun();
            return runs;
        }

        XTestDisplay display;
    };
}

//==============================================================================
TEST_F (ApplicationRoad, WithoutAnInterfaceYesWorksOfflineAndNoEndsTheApplication)
{
    {
        RunningApplication app ("DISPLAY_STARTUP=\"FALSE\" LAST_USED_IP=\"10.1.1.1\"", "<NETWORK_PROFILE/>");
        ASSERT_TRUE (app.started);
        ASSERT_TRUE (pressIn (display, questionTitle, "Return")) << "no offline question";
        ASSERT_NE (display.waitForViewableWindow (title, startTimeoutMs), 0u);
        ASSERT_TRUE (app.closeAndWait (display)) << app.process.readAllProcessOutput();
        EXPECT_EQ (app.process.getExitCode(), 0u);
        EXPECT_EQ (app.setting ("LAST_USED_IP"), "");
        EXPECT_EQ (app.setting ("REGION"), "2");
    }

    RunningApplication app ("DISPLAY_STARTUP=\"FALSE\"", "<NETWORK_PROFILE/>");
    ASSERT_TRUE (app.started);
    ASSERT_TRUE (pressIn (display, questionTitle, "Escape")) << "no offline question";

    // The abort box is the next question; its Ok ends the application.
    juce::Thread::sleep (500);
    ASSERT_TRUE (waitFor ([&]
    {
        if (const auto box = display.findWindowByTitle (questionTitle))
            xdotool ({ "windowfocus", "--sync", juce::String ((juce::int64) box), "key", "Return" });

        return ! app.process.isRunning();
    }, quitTimeoutMs));
    EXPECT_EQ (app.process.getExitCode(), 0u) << app.process.readAllProcessOutput();
}

TEST_F (ApplicationRoad, TheMenuBarReachesTheConsolesCommands)
{
    RunningApplication app ("DISPLAY_STARTUP=\"FALSE\"", "<NETWORK_PROFILE/>");
    ASSERT_TRUE (app.started);
    ASSERT_TRUE (pressIn (display, questionTitle, "Return")) << "no offline question";

    const auto window = display.waitForViewableWindow (title, startTimeoutMs);
    ASSERT_NE (window, 0u);

    // The network view's canvas under the menu bar: the start-up has ended.
    ASSERT_TRUE (waitFor ([&]
    {
        const auto size = display.getSize (window);
        return display.getPixel (window, size.width - 20, size.height - 20) == 0xCDCDCD;
    }, startTimeoutMs));

    const auto windowText = juce::String ((juce::int64) window);
    const auto openFileMenu = [&]
    {
        return xdotool ({ "windowfocus", "--sync", windowText })
            && xdotool ({ "mousemove", "--window", windowText, "15", "10", "click", "1" });
    };
    const auto keys = [] (const juce::StringArray& names)
    {
        for (const auto& name : names)
        {
            if (! xdotool ({ "key", name }))
                return false;

            juce::Thread::sleep (300);
        }

        return true;
    };

    // Device Management, the recovery sub-menu, its first item: the erase warning asks first.
    ASSERT_TRUE (openFileMenu());
    juce::Thread::sleep (1000);
    ASSERT_TRUE (keys ({ "Right", "Right", "Right", "Right", "Down", "Right", "Return" }));
    const auto warning = display.waitForViewableWindow (questionTitle, startTimeoutMs);
    ASSERT_NE (warning, 0u) << "the recovery did not start";

    // Cancel; a key that came before the box took the focus is pressed again.
    EXPECT_TRUE (waitFor ([&]
    {
        if (const auto box = display.findWindowByTitle (questionTitle))
            xdotool ({ "windowfocus", "--sync", juce::String ((juce::int64) box), "key", "Escape" });

        juce::Thread::sleep (500);
        return display.findWindowByTitle (questionTitle) == 0;
    }, quitTimeoutMs));
    EXPECT_TRUE (app.process.isRunning());

    // File, Exit (the last item): without a project the application ends at once.
    ASSERT_TRUE (openFileMenu());
    juce::Thread::sleep (1000);
    ASSERT_TRUE (keys ({ "Up", "Return" }));
    ASSERT_TRUE (app.process.waitForProcessToFinish (quitTimeoutMs)) << "Exit did not end the application";
    EXPECT_EQ (app.process.getExitCode(), 0u);
    EXPECT_EQ (app.setting ("REGION"), "2") << "the shutdown saved the settings";
}

TEST_F (ApplicationRoad, OpenDesignProjectOpensTheTypedFileInTheProjectView)
{
    XTemporaryFolder files;
    juce::File fixture;

    {
        // The fixture as this application saves it.
        XSettingsSandbox sandbox;
        juce::ScopedJuceInitialiser_GUI gui;
        StartUpRegistrations registrations;
        auto object = XBaseObject::XcreateObject (130001);
        auto* project = dynamic_cast<XProjectContainer*> (object.get());
        ASSERT_NE (project, nullptr);
        project->XsetName ("Road");
        fixture = files.getFolder().getChildFile ("road.pjxml");
        ASSERT_TRUE (project->XsaveProjectXML (fixture));
        object.reset();
        ServiceLifecycle::deleteServices();
    }

    RunningApplication app ("DISPLAY_STARTUP=\"TRUE\" REGION=\"5\"", "<NETWORK_PROFILE/>");
    ASSERT_TRUE (app.started);
    ASSERT_TRUE (pressIn (display, questionTitle, "Return")) << "no offline question";

    // "Open Design Project", the second choice of the start-up dialog (650 x 430 content).
    const auto dialog = display.waitForViewableWindow ("Dorozoro Application Startup", startTimeoutMs);
    ASSERT_NE (dialog, 0u);
    const auto size = display.getSize (dialog);
    const int border = (size.width - 650) / 2;
    const int top = size.height - 430 - border;
    // A click that comes before the dialog takes input is lost: click again until the chooser shows.
    XTestDisplay::WindowId chooser = 0;

    for (int attempt = 0; attempt < 10 && chooser == 0; ++attempt)
    {
        xdotool ({ "mousemove", "--window", juce::String ((juce::int64) dialog),
                   juce::String (border + 125), juce::String (top + 185), "click", "1" });
        chooser = display.waitForViewableWindow ("Please select the project file to open.", 3000);
    }

    ASSERT_NE (chooser, 0u);
    const auto chooserId = juce::String ((juce::int64) chooser);
    const auto chooserSize = display.getSize (chooser);
    ASSERT_TRUE (xdotool ({ "mousemove", "--window", chooserId, juce::String (chooserSize.width / 2),
                            juce::String (chooserSize.height - 63), "click", "1" }));   // the "file:" box
    ASSERT_TRUE (xdotool ({ "windowfocus", "--sync", chooserId, "type", "--delay", "20", fixture.getFullPathName() }));
    // The first Return goes to the typed file's folder and selects it; the second opens it.
    ASSERT_TRUE (xdotool ({ "windowfocus", "--sync", chooserId, "key", "Return" }));
    juce::Thread::sleep (500);
    xdotool ({ "windowfocus", "--sync", chooserId, "key", "Return" });

    const auto window = display.waitForViewableWindow (title, startTimeoutMs);
    ASSERT_NE (window, 0u);
    const auto windowSize = display.getSize (window);

    // The project view: the project's title bar between the two side columns, under the menu bar.
    const int x = 260, y = 3 + menuBarHeight;
    EXPECT_TRUE (waitFor ([&] { return display.getPixel (window, x, y) == 0xA0A0A0; }, startTimeoutMs))
        << "pixel " << x << "," << y << " is 0x" << std::hex << display.getPixel (window, x, y)
        << " in " << std::dec << windowSize.width << "x" << windowSize.height;

    // The "Project View" button, hidden without a project, now stands at the menu bar's right
    // (W - 241, 80 wide): its left edge differs from the bare menu bar in the middle.
    const int buttonX = windowSize.width - 236, bareX = windowSize.width / 2, barY = menuBarHeight / 2;
    EXPECT_TRUE (waitFor ([&] { return display.getPixel (window, buttonX, barY) != display.getPixel (window, bareX, barY); },
                          startTimeoutMs))
        << "pixel " << buttonX << "," << barY << " is 0x" << std::hex << display.getPixel (window, buttonX, barY);

    // Closing may ask whether to save (the opened project's preset list marks it
    // modified once it has filled): its middle button, No, closes without saving.
    const auto quitDeadline = juce::Time::getMillisecondCounter() + (juce::uint32) quitTimeoutMs;
    bool quit = false;

    while (! quit && juce::Time::getMillisecondCounter() < quitDeadline)
    {
        if (const auto question = display.findWindowByTitle (questionTitle))
        {
            const auto questionSize = display.getSize (question);
            xdotool ({ "mousemove", "--window", juce::String ((juce::int64) question),
                       juce::String (questionSize.width * 47 / 100), juce::String (questionSize.height - 22), "click", "1" });
        }
        else if (const auto main = display.findWindowByTitle (title))
        {
            display.requestClose (main);
        }

        quit = app.process.waitForProcessToFinish (1000);
    }

    ASSERT_TRUE (quit);
    EXPECT_EQ (app.process.getExitCode(), 0u);
    EXPECT_EQ (app.setting ("REGION"), "2");
}

TEST_F (ApplicationRoad, LoopbackDevicesShowAsTilesAndRemoveAllOfflineEmptiesTheList)
{
    LoopbackDevices devices;
    ASSERT_TRUE (devices.isReady());

    RunningApplication app ("DISPLAY_STARTUP=\"FALSE\" LAST_USED_IP=\"127.0.0.1\"", devices.profile());
    ASSERT_TRUE (app.started);
    const auto window = display.waitForViewableWindow (title, startTimeoutMs);
    ASSERT_NE (window, 0u);

    // Both devices beat until both are listed.
    const juce::StringArray both { "DEVICE_DRAVIK", "DEVICE_HALVORAN" };
    ASSERT_TRUE (waitFor ([&]
    {
        devices.beat();
        return listedDevices (app.appFolder) == both;
    }, startTimeoutMs)) << listedDevices (app.appFolder).joinIntoString (", ");

    // The tiles stand in the first row of the network view, left to right.
    const auto size = display.getSize (window);
    EXPECT_TRUE (waitFor ([&] { return tileRunsIn (window) == 2; }, startTimeoutMs))
        << tileRunsIn (window) << " tiles";

    // Silent devices go offline; then the remove-all button, and Return to its question, empties the list.
    const int buttonX = size.width - 82, buttonY = menuBarHeight + 17;
    EXPECT_TRUE (waitFor ([&]
    {
        xdotool ({ "mousemove", "--window", juce::String ((juce::int64) window), juce::String (buttonX),
                   juce::String (buttonY), "click", "1" });

        if (const auto question = display.waitForViewableWindow (questionTitle, 5000))
            xdotool ({ "windowfocus", "--sync", juce::String ((juce::int64) question), "key", "Return" });

        return waitFor ([&] { return listedDevices (app.appFolder).isEmpty(); }, 2000);
    }, startTimeoutMs)) << listedDevices (app.appFolder).joinIntoString (", ");
    EXPECT_TRUE (waitFor ([&] { return tileRunsIn (window) == 0; }, startTimeoutMs));

    ASSERT_TRUE (app.closeAndWait (display)) << app.process.readAllProcessOutput();
    EXPECT_EQ (app.process.getExitCode(), 0u);
}
