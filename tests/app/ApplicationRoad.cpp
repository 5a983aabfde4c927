#include "ApplicationRoad.h"

#include "app/NetworkProfile.h"

#include "XFreePort.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace road
{
    bool xdotool (const juce::StringArray& arguments)
    {
        // Spawned, not forked: a fork copies this large, sanitized process, which on a loaded
        // machine took longer than any wait meant for the tool itself.
        std::vector<std::string> words { "xdotool" };

        for (const auto& argument : arguments)
            words.push_back (argument.toStdString());

        std::vector<char*> argv;

        for (auto& word : words)
            argv.push_back (word.data());

        argv.push_back (nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t child = 0;
        const auto spawned = posix_spawnp (&child, "xdotool", &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy (&actions);

        if (! spawned)
            return false;

        // The bound is for a tool that hangs (a focus that never arrives), not for a slow machine.
        int status = 0;
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) toolTimeoutMs;
        auto ended = false;

        while (! (ended = waitpid (child, &status, WNOHANG) == child) && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (2);

        if (! ended)
        {
            kill (child, SIGKILL);
            waitpid (child, &status, 0);
            return false;
        }

        return WIFEXITED (status) && WEXITSTATUS (status) == 0;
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

    juce::String idOf (XTestDisplay::WindowId window)
    {
        return juce::String ((juce::int64) window);
    }

    //==============================================================================
    RunningApplication::RunningApplication (const juce::String& settingsAttributes, const juce::String& profile,
                                            const juce::String& deviceList)
    {
        appFolder = home.getFolder().getChildFile (".Harborline/Harborline");
        appFolder.createDirectory();
        // The log is kept, so that a failed road can print it.
        const auto attributes = settingsAttributes.contains ("LOG_TO_FILE=") ? settingsAttributes
                                                                              : settingsAttributes + " LOG_TO_FILE=\"TRUE\"";
        appFolder.getChildFile ("Settings.xml").replaceWithText ("<TAVRIN><SYSTEM_SETTINGS " + attributes + "/></TAVRIN>");

        if (deviceList.isNotEmpty())
            appFolder.getChildFile ("Devices.xml").replaceWithText (deviceList);

        profileFile = home.writeFile ("profile.xml", profile);
        startAgain();
    }

    bool RunningApplication::startAgain()
    {
        started = ! process.isRunning()
               && process.start (juce::StringArray { "/usr/bin/env", "HOME=" + home.getFolder().getFullPathName(),
                                                     juce::String (NetworkProfile::environmentVariable) + "="
                                                         + profileFile.getFullPathName(),
                                                     HARBORLINE_APP_PATH },
                                 juce::ChildProcess::wantStdErr);
        return started;
    }

    RunningApplication::~RunningApplication()
    {
        // Waits for the end, so that the next road does not find this one's window.
        if (process.isRunning() && process.kill())
            process.waitForProcessToFinish (quitTimeoutMs);

        // A road that failed on a machine of its own is read from its output alone: the
        // application's log tells what the screen showed it was doing.
        if (::testing::Test::HasFailure())
            printLogTail();
    }

    void RunningApplication::printLogTail() const
    {
        constexpr int shownLines = 200;
        const auto log = appFolder.getChildFile (applicationLogName);
        juce::StringArray lines;
        lines.addLines (log.loadFileAsString());
        lines.removeRange (0, lines.size() - shownLines);
        std::cerr << "---- the end of the application's log (" << log.getFullPathName() << ") ----\n"
                  << lines.joinIntoString ("\n") << "\n---- end of the log ----" << std::endl;
    }

    bool RunningApplication::closeAndWait (XTestDisplay& display)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) quitTimeoutMs;

        while (juce::Time::getMillisecondCounter() < deadline)
        {
            if (const auto window = display.findWindowByTitle (mainWindowTitle))
                display.requestClose (window);

            if (process.waitForProcessToFinish (2000))
                return true;
        }

        process.kill();
        return false;
    }

    bool RunningApplication::closeWithoutSaving (XTestDisplay& display)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) quitTimeoutMs;

        while (juce::Time::getMillisecondCounter() < deadline)
        {
            if (const auto question = display.findWindowByTitle (questionTitle))
            {
                // Yes, No, Cancel: the middle button, No, closes without saving.
                const auto size = display.getSize (question);
                xdotool ({ "mousemove", "--window", idOf (question), juce::String (size.width * 47 / 100),
                           juce::String (size.height - 22), "click", "1" });
            }
            else if (const auto main = display.findWindowByTitle (mainWindowTitle))
            {
                display.requestClose (main);
            }

            if (process.waitForProcessToFinish (1000))
                return true;
        }

        process.kill();
        return false;
    }

    juce::String RunningApplication::setting (const char* name) const
    {
        const auto xml = juce::parseXML (appFolder.getChildFile ("Settings.xml"));
        const auto* element = xml != nullptr ? xml->getChildByName ("SYSTEM_SETTINGS") : nullptr;
        return element != nullptr ? element->getStringAttribute (name, "absent") : "no settings";
    }

    //==============================================================================
    bool pressIn (XTestDisplay& display, const char* windowTitle, const char* key, const Wait& wait)
    {
        const auto window = display.waitForViewableWindow (windowTitle, startTimeoutMs);

        if (window == 0)
            return false;

        const auto isGone = [&] { return ! display.isViewable (window); };
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) quitTimeoutMs;

        while (! isGone() && juce::Time::getMillisecondCounter() < deadline)
        {
            // A key goes where the focus is. The application may still move the focus while it
            // shows its windows, so the window is given the focus, and holds it, before the key.
            if (! display.holdsInputFocus (window))
            {
                xdotool ({ "windowfocus", idOf (window) });
                wait ([&] { return display.holdsInputFocus (window) || isGone(); }, 2000);
                continue;
            }

            xdotool ({ "key", key });

            // A window that has only just shown can lose a key it holds the focus for, and then
            // stays: the key is pressed again while it stays, and only while it holds the focus,
            // so that no key reaches the window that follows it.
            if (wait (isGone, inputAnswerMs))
                return true;
        }

        return isGone();
    }

    bool useMenu (XTestDisplay& display, XTestDisplay::WindowId mainWindow, int menuTitleX, const juce::StringArray& keys)
    {
        // A click that comes while the window is not yet ready for it (just after a dialog
        // closed) is lost: the title is clicked again while no menu shows. A click that was
        // only slow opens its menu late, and one more click on the title would close it again
        // under the keys: the title is never clicked while a menu shows, and the menu must
        // still show a moment after it was seen.
        const auto menuShown = waitFor ([&]
        {
            if (display.findViewableWindows (menuWindowTitle).empty()
                && (! xdotool ({ "windowfocus", "--sync", idOf (mainWindow) })
                    || ! xdotool ({ "mousemove", "--window", idOf (mainWindow), juce::String (menuTitleX),
                                    juce::String (menuBarHeight / 2), "click", "1" })))
                return false;

            if (display.waitForViewableWindow (menuWindowTitle, inputAnswerMs) == 0)
                return false;

            juce::Thread::sleep (menuSettleMs);
            return ! display.findViewableWindows (menuWindowTitle).empty();
        }, startTimeoutMs);

        // Keys before the menu's window shows go to the bar, which ignores them.
        if (! menuShown)
            return false;

        for (const auto& key : keys)
        {
            // Left and Right open another menu (the next one of the bar, or a sub-menu): the keys
            // after them are for that menu, so they wait for its window.
            const auto menusBefore = display.findViewableWindows (menuWindowTitle);

            if (! xdotool ({ "key", key }))
                return false;

            if (key == "Right" || key == "Left")
                waitFor ([&]
                {
                    for (auto menu : display.findViewableWindows (menuWindowTitle))
                        if (std::find (menusBefore.begin(), menusBefore.end(), menu) == menusBefore.end())
                            return true;

                    return false;
                }, startTimeoutMs);
        }

        return true;
    }

    bool typeIntoFileChooser (XTestDisplay& display, const char* chooserTitle, const juce::String& path,
                              const Wait& wait)
    {
        const auto chooser = display.waitForViewableWindow (chooserTitle, startTimeoutMs);

        if (chooser == 0)
            return false;

        const auto chooserId = idOf (chooser);
        const auto isOpen = [&] { return display.findWindowByTitle (chooserTitle) == chooser; };

        // A chooser that has only just shown may lose the click or the keys: while it stays open
        // long after, the path is typed once more over whatever the box holds. An application
        // busy with the file it took also keeps the window on screen for a while (it is gone
        // for the application already), so the wait is long and the result is for the caller
        // to see in what follows.
        for (int attempt = 0; attempt < 2 && isOpen(); ++attempt)
        {
            const auto size = display.getSize (chooser);

            // The "file:" box, 63 up from the chooser's bottom edge.
            xdotool ({ "mousemove", "--window", chooserId, juce::String (size.width / 2),
                       juce::String (size.height - 63), "click", "1" });
            xdotool ({ "windowfocus", "--sync", chooserId, "key", "ctrl+a", "type", "--delay", "20", path });
            xdotool ({ "windowfocus", "--sync", chooserId, "key", "Return" });

            // The first Return goes to the typed file's folder and selects it; the second takes it.
            juce::Thread::sleep (500);

            if (isOpen())
                xdotool ({ "windowfocus", "--sync", chooserId, "key", "Return" });

            wait ([&] { return ! isOpen(); }, 15000);
        }

        return true;
    }

    //==============================================================================
    namespace
    {
        constexpr const char* anyComputer = "00-00-00-00-00-00";
    }

    LoopbackDevices::LoopbackDevices()
        : servicePorts (XFreePort::pickFreeUdpPorts (7))
    {
        startRack();
        rackUdpPort = rack->getUdpPort();
    }

    void LoopbackDevices::startRack()
    {
        rack = std::make_unique<XFakeRackDevice> (rackPort);
        rackPort = rack->getPort();

        // Replies addressed to any computer: the application's own MAC is its interface's.
        const auto port = juce::String (rackPort);
        rack->setStandingReply ("KeepAlive", XFakeRackDevice::frame ("KeepAlive"));
        rack->setStandingReply ("DevInfo", XFakeRackDevice::textFrame ("DevInfo", {
            { "/Int/SrcMac", rackMac }, { "/Int/DestMac", anyComputer }, { "/Sys/Ip", "127.0.0.1" },
            { "/Sys/CtrlPort", port }, { "/Sys/UpdatePort", port }, { "/Sys/Mac", rackMac },
            { "/Dev/Model", rackModel }, { "/Dev/Name", "Rack" } }));

        // The reads of a coming online fail at once rather than at the read time-out, which
        // would hold the device's later commands; a set string succeeds.
        for (const auto* read : { "Get", "GetStr", "GetFileInfo" })
            rack->setStandingReply (read, XFakeRackDevice::frame ("Error"));

        rack->setStandingReply ("SetStr", XFakeRackDevice::frame ("Ok"));
    }

    void LoopbackDevices::stopRack()
    {
        rack.reset();
    }

    bool LoopbackDevices::isReady() const
    {
        return servicePorts.size() == 7 && compact.isReady() && compact.getTcpPort() > 0 && rack != nullptr
               && rack->isListening();
    }

    juce::String LoopbackDevices::profile() const
    {
        const auto attribute = [] (const char* name, int value) { return juce::String (" ") + name + "=\"" + juce::String (value) + "\""; };
        return "<NETWORK_PROFILE BROADCAST=\"127.0.0.1\""
               + attribute ("COMPACT_SERVICE_PORT", servicePorts[0]) + attribute ("COMPACT_VALUE_PORT", servicePorts[1])
               + attribute ("COMPACT_EXTRA_PORT", servicePorts[2]) + attribute ("RACK_SERVICE_PORT", servicePorts[3])
               + attribute ("SERIAL_BRIDGE_LOCAL_PORT", servicePorts[4]) + attribute ("CONMON_PORT", servicePorts[5])
               + attribute ("CMM_PORT", servicePorts[6]) + attribute ("COMPACT_DEVICE_PORT", compact.getPort())
               + attribute ("COMPACT_DEVICE_TCP_PORT", compact.getTcpPort()) + attribute ("RACK_DEVICE_PORT", rackUdpPort)
               + attribute ("SERIAL_BRIDGE_PORT", rackUdpPort)
               + "><ADDRESS IP=\"127.0.0.1\"/></NETWORK_PROFILE>";
    }

    void LoopbackDevices::beat()
    {
        beatCompact();
        beatRack();
    }

    void LoopbackDevices::stopCompact()
    {
        compactRuns = false;
        compact.switchTcpOff();
    }

    bool LoopbackDevices::startCompact()
    {
        compactRuns = compact.switchTcpOn();
        return compactRuns;
    }

    void LoopbackDevices::beatCompact()
    {
        // What was asked while it was off goes unanswered.
        if (! compactRuns)
        {
            answered = compact.getReceived().size();
            return;
        }

        compact.send (servicePorts[0], compact.cpuFrame (0x8000));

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

    void LoopbackDevices::beatRack()
    {
        if (rack == nullptr)
            return;

        auto heartBeat = XFakeRackDevice::heartBeatSegments (rackMac, "127.0.0.1", rackPort);

        for (auto& segment : heartBeat)
            if (segment.first == "/Dev/Model")
                segment.second = rackModel;

        rack->sendDatagram (servicePorts[3], XFakeRackDevice::textFrame ("HeartBeat", heartBeat));
    }

    juce::StringArray LoopbackDevices::rackFrames() const
    {
        juce::StringArray texts;

        for (auto frame : rack->getFrames())
        {
            std::replace (frame.begin(), frame.end(), (juce::uint8) 0, (juce::uint8) '|');
            texts.add (juce::String::fromUTF8 ((const char*) frame.data(), (int) frame.size()));
        }

        return texts;
    }

    juce::String saveWindowPicture (XTestDisplay& display, XTestDisplay::WindowId window, const juce::String& name)
    {
        XTestDisplay::Size size;
        const auto pixels = display.getPixels (window, size);

        if (pixels.empty())
            return "(window unreadable)";

        juce::Image image (juce::Image::RGB, size.width, size.height, false);

        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x)
                image.setPixelAt (x, y, juce::Colour ((juce::uint32) (0xFF000000u | pixels[(size_t) (y * size.width + x)])));

        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile ("road-" + name + ".png");
        file.deleteFile();
        juce::FileOutputStream stream (file);
        juce::PNGImageFormat png;

        return stream.openedOk() && png.writeImageToStream (image, stream) ? file.getFullPathName() : "(not written)";
    }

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

    //==============================================================================
    namespace
    {
        /** A connection held for the whole program: a virtual display resets when its
            last client leaves (as between two roads) and meanwhile refuses new ones. */
        class HeldDisplay final : public ::testing::Environment
        {
        public:
            void SetUp() override       { display = std::make_unique<XTestDisplay>(); }
            void TearDown() override    { display.reset(); }

        private:
            std::unique_ptr<XTestDisplay> display;
        };

        [[maybe_unused]] auto* const heldDisplay = ::testing::AddGlobalTestEnvironment (new HeldDisplay());
    }

    void RoadTest::SetUp()
    {
        ASSERT_TRUE (display.isOpen()) << "this test needs an X display (run it under xvfb-run -a)";
        ASSERT_GE (display.getDepth(), 24) << "pixel checks need a true-colour display";
        ASSERT_EQ (display.findWindowByTitle (mainWindowTitle), 0u) << "another instance is already on this display";
        ASSERT_TRUE (xdotool ({ "version" })) << "xdotool is missing (scripts/install-deps.sh installs it)";
    }

    std::vector<juce::Range<int>> RoadTest::tileRuns (XTestDisplay::WindowId window)
    {
        const auto size = display.getSize (window);
        const auto canvas = display.getPixel (window, size.width - 20, size.height - 20);
        constexpr int tileMinimumWidth = 150, gapInsideTile = 8;
        std::vector<juce::Range<int>> runs;
        int runStart = -1, lastOther = -1;

        const auto endRun = [&]
        {
            if (runStart >= 0 && lastOther - runStart >= tileMinimumWidth)
                runs.push_back ({ runStart, lastOther + 1 });

            runStart = -1;
        };

        for (int x = 4; x < size.width - 30; ++x)
        {
            if (display.getPixel (window, x, tileLineY) == canvas)
            {
                if (runStart >= 0 && x - lastOther > gapInsideTile)
                    endRun();

                continue;
            }

            if (runStart < 0)
                runStart = x;

            lastOther = x;
        }

        // A run the scan's end cuts off is no tile but a window still being painted.
        return runs;
    }

    bool RoadTest::resizeAfterStartUp (XTestDisplay::WindowId window, int width, int height)
    {
        constexpr std::uint32_t canvas = 0xCDCDCD;

        const auto showsCanvas = [&]
        {
            const auto size = display.getSize (window);
            return display.getPixel (window, size.width - 20, size.height - 20) == canvas;
        };

        if (! waitFor (showsCanvas, startTimeoutMs))
            return false;

        xdotool ({ "windowmove", idOf (window), "0", "0" });
        xdotool ({ "windowsize", idOf (window), juce::String (width), juce::String (height) });

        return waitFor ([&]
        {
            const auto size = display.getSize (window);
            return size.width == width && size.height == height && showsCanvas();
        }, startTimeoutMs);
    }

    std::vector<juce::Range<int>> RoadTest::menuTitleRuns (XTestDisplay::WindowId window)
    {
        // The text's rows inside the bar, of anti-aliased dark grey on a light bar; a
        // gap wider than a word's space, narrower than the padding between two titles.
        constexpr int textTop = 4, textBottom = menuBarHeight - 4, middleRow = menuBarHeight / 2, gapBetweenTitles = 10;

        XTestDisplay::Size size;
        const auto pixels = display.getPixels (window, size);

        if (size.height < menuBarHeight)
            return {};

        const auto pixelAt = [&] (int x, int y) { return pixels[(size_t) y * (size_t) size.width + (size_t) x]; };

        // The view buttons stand side by side at the bar's right end: from the right edge to
        // where the bar's own colour (left of the first title) shows again for a few columns.
        const auto barColour = pixelAt (0, middleRow);
        int buttonsLeft = size.width;

        for (int x = size.width - 1, plain = 0; x >= 0 && plain < 3; --x)
        {
            if (pixelAt (x, middleRow) == barColour)
            {
                ++plain;
                continue;
            }

            plain = 0;
            buttonsLeft = x;
        }

        const auto hasText = [&] (int x)
        {
            for (int y = textTop; y < textBottom; ++y)
            {
                const auto pixel = pixelAt (x, y);
                const auto brightness = ((pixel >> 16) & 0xff) + ((pixel >> 8) & 0xff) + (pixel & 0xff);

                if (brightness < 3 * 0xc0)
                    return true;
            }

            return false;
        };

        std::vector<juce::Range<int>> runs;
        int runStart = -1, lastText = -1;

        for (int x = 0; x < buttonsLeft; ++x)
        {
            if (! hasText (x))
            {
                if (runStart >= 0 && x - lastText > gapBetweenTitles)
                {
                    runs.push_back ({ runStart, lastText + 1 });
                    runStart = -1;
                }

                continue;
            }

            if (runStart < 0)
                runStart = x;

            lastText = x;
        }

        if (runStart >= 0)
            runs.push_back ({ runStart, lastText + 1 });

        // A title whose text runs on under the first button is not whole.
        if (! runs.empty() && buttonsLeft < size.width && buttonsLeft - runs.back().getEnd() <= gapBetweenTitles)
            runs.pop_back();

        return runs;
    }
}
