#pragma once

// The compile and control roads' fixture: a project mapped to a rack DSP device
// on loopback is saved, opened in the real binary's window, compiled, loaded
// into the device and controlled.

#include "ApplicationRoad.h"

#include "app/StartUpRegistrations.h"
#include "compile/XSchematicContainer.h"
#include "containers/XProjectContainer.h"
#include "containers/XProjectPresetContainer.h"
#include "devices/XDravikDSPDevice.h"
#include "gui/editors/XBaseTitleBarPanel.h"
#include "model/XDSPDravikNetlist.h"
#include "schematic/XDSPCompilableComponent.h"
#include "services/ServiceLifecycle.h"

#include "XFakeDiscoveredDevice.h"
#include "XFakeRackStore.h"
#include "XScopedShippedDefinitions.h"

namespace road
{
    /**
        A road of a project mapped to the loopback rack device: the project is
        saved from the shipped definitions, opened through the File menu,
        loaded with the title bar's mode button and the load dialog, and its
        trim module's control panel opened; the rack device keeps what is
        loaded into it (XFakeRackStore) and pushes values on an update port of
        its own.
    */
    class CompileRoad : public RoadTest
    {
    protected:
        void SetUp() override
        {
            RoadTest::SetUp();
            prepareRack();
        }

        /** The rack device keeps what is loaded into it and names an update port of its own. */
        void prepareRack()
        {
            auto& rack = devices.getRack();
            rack.setAnswerer ([this] (const XFakeRackStore::Bytes& frame) { return store.answer (frame); });
            rack.setStandingReply ("DevInfo", XFakeRackDevice::textFrame ("DevInfo", {
                { "/Int/SrcMac", LoopbackDevices::rackMac }, { "/Int/DestMac", "00-00-00-00-00-00" },
                { "/Sys/Ip", "127.0.0.1" }, { "/Sys/CtrlPort", juce::String (rack.getPort()) },
                { "/Sys/UpdatePort", juce::String (updates->getPort()) }, { "/Sys/Mac", LoopbackDevices::rackMac },
                { "/Dev/Model", LoopbackDevices::rackModel }, { "/Dev/Name", "Rack" } }));
            updates->setStandingReply ("KeepAlive", XFakeRackDevice::frame ("KeepAlive"));
        }

        static constexpr int projectTypeID = 130001, rackTypeID = 701001, trimTypeID = 42;
        static constexpr juce::uint64 rackKey = 0x001DC100002Aull;

        /** Saves a project with one rack DSP device, mapped to the loopback rack
            device, whose design holds one trim module (the dial of its control
            panel is the gain slider), and the number of project presets given
            ("Preset 1", ...), each holding the module's values; false when it
            failed. */
        static bool saveFixture (const juce::File& file, int presets = 0)
        {
            juce::ScopedJuceInitialiser_GUI gui;
            StartUpRegistrations registrations;
            bool saved = false;

            {
                XScopedShippedDefinitions definitions;
                XFakeDiscoveredDeviceRegistry registry;
                XFakeDiscoveredDevice physical (rackKey);
                registry.add (physical);

                auto created = XBaseObject::XcreateObject (projectTypeID);
                auto* project = dynamic_cast<XProjectContainer*> (created.get());
                auto made = XBaseObject::XcreateObject (rackTypeID, project, nullptr);
                auto* device = dynamic_cast<XDravikDSPDevice*> (made.get());

                if (project == nullptr || device == nullptr)
                    return false;

                project->XsetName ("Road");
                device->XsetName ("Rack");
                device->XreConstructIOPointsFromDefinition();
                project->XaddChild (std::move (made));
                auto* schematic = dynamic_cast<XSchematicContainer*> (device->XcreateDefaultChild());
                auto trim = XBaseObject::XcreateObject (trimTypeID, schematic, nullptr);
                auto* module = dynamic_cast<XDSPCompilableComponent*> (trim.get());

                if (schematic == nullptr || module == nullptr)
                    return false;

                module->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, 1);
                module->setPosition (450, 450);
                schematic->XaddChild (std::move (trim));

                for (int p = 0; p < presets; ++p)
                {
                    if (! project->XgetPresetContainer()->XaddProjectPresetData ((juce::uint16) p, "Preset " + juce::String (p + 1), false))
                        return false;

                    module->XsetCurrentValueToPreset (p);
                }

                saved = device->XmapPhysicalDevice (rackKey) && project->XsaveProjectXML (file);
                device->XunmapPhysicalDevice();
            }

            ServiceLifecycle::deleteServices();
            return saved;
        }

        /** waitFor, with the rack device beating about once a second (unless it is kept
            silent) so that it stays online. */
        bool waitBeating (const std::function<bool()>& condition, int timeoutMs)
        {
            auto lastBeat = 0.0;

            return waitFor ([&]
            {
                if (rackBeats && juce::Time::getMillisecondCounterHiRes() - lastBeat > 1000.0)
                {
                    devices.beatRack();
                    lastBeat = juce::Time::getMillisecondCounterHiRes();
                }

                return condition();
            }, timeoutMs);
        }

        Wait beatingWait()
        {
            return [this] (const std::function<bool()>& condition, int timeoutMs) { return waitBeating (condition, timeoutMs); };
        }

        /** Whether the frame's text, behind ESC, starts so. */
        static bool startsWith (const XFakeRackDevice::Bytes& frame, const juce::String& start)
        {
            const auto length = start.getNumBytesAsUTF8();
            return frame.size() > length && std::equal (start.toRawUTF8(), start.toRawUTF8() + length, frame.begin() + 1);
        }

        /** The frames the rack device received that start so. */
        std::vector<XFakeRackDevice::Bytes> framesStartingWith (const juce::String& start)
        {
            std::vector<XFakeRackDevice::Bytes> found;

            for (auto& frame : devices.getRack().getFrames())
                if (startsWith (frame, start))
                    found.push_back (std::move (frame));

            return found;
        }

        /** How long ago (ms) the last frame came that starts so; a very long time when none came. */
        double sinceLastFrame (const juce::String& start)
        {
            const auto frames = devices.getRack().getFrames();
            const auto times = devices.getRack().getFrameTimes();

            for (auto i = frames.size(); i-- > 0;)
                if (startsWith (frames[i], start))
                    return juce::Time::getMillisecondCounterHiRes() - times[i];

            return 1.0e9;
        }

        static bool isDesignModeRed (std::uint32_t pixel)
        {
            const auto red = (int) (pixel >> 16), green = (int) ((pixel >> 8) & 0xFF);
            return red > 0xC0 && green < 0x70;
        }

        static bool isOnlineModeBlue (std::uint32_t pixel)
        {
            const auto red = (int) (pixel >> 16), green = (int) ((pixel >> 8) & 0xFF), blue = (int) (pixel & 0xFF);
            return red > 0x80 && red < 0xD0 && green > 0xB0 && blue > 0xC0;
        }

        /** The x of the middle of the mode button in the project's title bar, in the colour
            of one mode (red for design, light blue online): the first run of that colour wider
            than 40 pixels, broken by its text only; 0 when none shows. */
        int findModeButton (XTestDisplay::WindowId window, bool (*isModeColour) (std::uint32_t) = isDesignModeRed)
        {
            constexpr int textGap = 16;
            int first = 0, last = 0;

            for (int x = 250; x < windowWidth - 250; ++x)
            {
                if (! isModeColour (display.getPixel (window, x, titleBarY)))
                    continue;

                if (first > 0 && x - last > textGap)
                {
                    if (last - first > 40)
                        break;

                    first = 0;
                }

                first = first == 0 ? x : first;
                last = x;
            }

            return first > 0 && last - first > 40 ? (first + last) / 2 : 0;
        }

        /** Whether the mode button shows design mode: a red one ("Load Design to Device(s)"), and
            no button of the light blue it has online ("Go Back to Design Mode") anywhere in the
            title bar. Found where they are now: the layout of a window resized while the project
            opened may settle later. */
        bool showsDesignMode (XTestDisplay::WindowId window)
        {
            if (findModeButton (window) == 0)
                return false;

            // Text and edges of other controls hold a few such pixels; the button holds a hundred.
            int lightBlue = 0;

            for (int x = 250; x < windowWidth - 250; ++x)
                if (isOnlineModeBlue (display.getPixel (window, x, titleBarY)))
                    ++lightBlue;

            return lightBlue < 20;
        }

        /** Whether the load dialog's "Online Status" column shows a device ON (green) and none OFF (red). */
        bool showsEveryDeviceOn (XTestDisplay::WindowId dialog)
        {
            const auto size = display.getSize (dialog);
            int green = 0, red = 0;

            for (int y = 150; y < size.height - 60; ++y)
                for (int x = 352; x < 420; ++x)
                {
                    const auto pixel = display.getPixel (dialog, x, y);
                    const auto r = (int) (pixel >> 16), g = (int) ((pixel >> 8) & 0xFF), b = (int) (pixel & 0xFF);
                    green += g > 0x60 && r < 0x50 && b < 0x50 ? 1 : 0;
                    red += r > 0xC0 && g < 0x50 && b < 0x50 ? 1 : 0;
                }

            return green > 0 && red == 0;
        }

        /** The x of the middle of the gain slider's thumb in the trim module's control panel; 0 when none shows. */
        int findGainThumb (XTestDisplay::WindowId window)
        {
            int first = 0, last = 0;

            for (int x = gainTrackLeft; x < gainTrackRight; ++x)
            {
                const auto pixel = display.getPixel (window, x, gainThumbY);

                if ((pixel >> 16) < 0x50 && ((pixel >> 8) & 0xFF) < 0x50 && (pixel & 0xFF) < 0x50)
                {
                    first = first == 0 ? x : first;
                    last = x;
                }
            }

            return first > 0 && last - first >= 6 ? (first + last) / 2 : 0;
        }

        static void doubleClick (XTestDisplay::WindowId window, juce::Point<int> at)
        {
            xdotool ({ "mousemove", "--window", idOf (window), juce::String (at.x), juce::String (at.y),
                       "click", "--repeat", "2", "--delay", "80", "1" });
        }

        // Positions in the main window at this size: the rack device's tile in the project view,
        // the enlarge button of its design panel once open, and the trim module in that panel.
        static constexpr int windowWidth = 1260, windowHeight = 980;
        static constexpr juce::Point<int> rackTile { 376, 100 }, enlargeButton { 656, 63 }, trimModule { 753, 530 };

        // Points of the design panel's title bar once open, and once enlarged; the project
        // view's canvas shows at both before.
        static constexpr juce::Point<int> designPanelTitle { 540, 63 }, enlargedPanelTitle { 800, 63 };

        // A point of the project view's canvas, and its colour online once nothing dims it.
        static constexpr juce::Point<int> projectCanvas { 700, 600 };
        static constexpr std::uint32_t readyCanvasColour = 0xEAEAEA;

        // The trim module's control panel opens beside the module in the enlarged design panel; its
        // gain slider, too short for its value below the track, shows it to the right of the track,
        // and its knob's middle lies on this row.
        static constexpr int gainTrackLeft = 872, gainTrackRight = 928, gainThumbY = 575;
        static constexpr int titleBarY = menuBarHeight + 17;
        static constexpr const char* loadDialogTitle = "Load Design to Device(s)";
        static constexpr const char* nativeStringTitle = "Control Object Native Control String";

        /** Starts the application and waits for its main window. */
        void start (RunningApplication& app, XTestDisplay::WindowId& window)
        {
            ASSERT_TRUE (app.started);
            window = display.waitForViewableWindow (mainWindowTitle, startTimeoutMs);
            ASSERT_NE (window, 0u);
        }

        /** File, Open Project...: the fixture, mapped to the rack device; then the window at a
            known size, with the project's "Load Design to Device(s)" button. */
        void openFixture (XTestDisplay::WindowId window)
        {
            ASSERT_TRUE (useMenu (display, window, fileMenuX, { "Down", "Down", "Return" }));
            ASSERT_TRUE (typeIntoFileChooser (display, "Please select the project file to open.", fixture.getFullPathName(),
                                              beatingWait()));

            // A window of known size, so that the positions below hold. A resize that comes while the
            // project still opens may not reach its layout: it is made again until the project shows.
            xdotool ({ "windowmove", idOf (window), "0", "0" });
            ASSERT_TRUE (waitBeating ([&]
            {
                xdotool ({ "windowsize", idOf (window), juce::String (windowWidth - 1), juce::String (windowHeight) });
                xdotool ({ "windowsize", idOf (window), juce::String (windowWidth), juce::String (windowHeight) });
                return waitFor ([&] { return findModeButton (window) > 0; }, 2000);
            }, startTimeoutMs)) << "no \"Load Design to Device(s)\" button in the project's title bar";
        }

        /** The mode button compiles (an unsaved project is saved first) and asks in the load dialog,
            which this returns. It is pressed again only while it still shows design mode: a press
            while the project prepares to go online would take it back to design. */
        XTestDisplay::WindowId pressLoad (XTestDisplay::WindowId window)
        {
            XTestDisplay::WindowId dialog = 0;

            waitBeating ([&]
            {
                if (display.findWindowByTitle (questionTitle) != 0)
                    pressIn (display, questionTitle, "Return", beatingWait());
                else if (display.findWindowByTitle (loadDialogTitle) == 0 && showsDesignMode (window))
                    xdotool ({ "mousemove", "--window", idOf (window), juce::String (findModeButton (window)), juce::String (titleBarY), "click", "1" });

                dialog = display.waitForViewableWindow (loadDialogTitle, 2000);
                return dialog != 0;
            }, startTimeoutMs);

            return dialog;
        }

        /** Ok (the load dialog's first button) pushes the design. The window shows at a default size
            before it takes the dialog's: the button is found from the size it has at each try. */
        void pressOk (XTestDisplay::WindowId dialog)
        {
            ASSERT_TRUE (waitBeating ([&]
            {
                const auto dialogSize = display.getSize (dialog);
                const auto okX = (dialogSize.width - 4 - 210) / 2 + 20, okY = dialogSize.height - 4 - 40 + 12;
                xdotool ({ "mousemove", "--window", idOf (dialog), juce::String (okX), juce::String (okY), "click", "1" });
                return waitFor ([&] { return display.findWindowByTitle (loadDialogTitle) == 0; }, 1000);
            }, startTimeoutMs));
        }

        /** Starts the application on a saved fixture and opens it, once the rack device is known,
            in a window of known size. */
        void openProject (RunningApplication& app, XTestDisplay::WindowId& window)
        {
            ASSERT_NO_FATAL_FAILURE (start (app, window));
            ASSERT_TRUE (waitBeating ([&] { return listedDevices (app.appFolder).contains ("DEVICE_DRAVIK"); }, startTimeoutMs));
            ASSERT_NO_FATAL_FAILURE (openFixture (window));
        }

        /** Opens the fixture (openProject), and presses the mode button and then Ok in the load
            dialog, which pushes the design right away: the device's own online checks, begun when
            it appeared, may still be running. */
        void openAndLoad (RunningApplication& app, XTestDisplay::WindowId& window, std::uint32_t* designCanvasColour = nullptr)
        {
            ASSERT_NO_FATAL_FAILURE (openProject (app, window));

            // The canvas as design mode shows it; a window still being resized reads as no colour.
            if (designCanvasColour != nullptr)
            {
                ASSERT_TRUE (waitBeating ([&]
                {
                    return (*designCanvasColour = display.getPixel (window, projectCanvas.x, projectCanvas.y)) != 0;
                }, startTimeoutMs));
            }

            const auto dialog = pressLoad (window);
            ASSERT_NE (dialog, 0u) << "no load dialog";
            ASSERT_NO_FATAL_FAILURE (pressOk (dialog));
        }

        /** Online, the mode button ("Go Back to Design Mode") asks whether to copy the devices'
            values back: No, and design mode shows again. */
        bool goBackToDesign (XTestDisplay::WindowId window)
        {
            return waitBeating ([&]
            {
                if (const auto question = display.findWindowByTitle (questionTitle))
                {
                    // Yes, No, Cancel: the middle button.
                    const auto size = display.getSize (question);
                    xdotool ({ "mousemove", "--window", idOf (question), juce::String (size.width * 47 / 100),
                               juce::String (size.height - 22), "click", "1" });
                }
                else if (const auto button = findModeButton (window, isOnlineModeBlue))
                {
                    xdotool ({ "mousemove", "--window", idOf (window), juce::String (button), juce::String (titleBarY), "click", "1" });
                }

                return waitFor ([&] { return display.findWindowByTitle (questionTitle) == 0 && showsDesignMode (window); }, 2000);
            }, startTimeoutMs);
        }

        bool rackBeats = true;

        /** Opens the rack device's design in a panel of its own, enlarged, and the trim module's
            control panel from it; the x of the gain slider's thumb, 0 when it did not show. */
        int openTrimPanel (XTestDisplay::WindowId window)
        {
            // Each click is made again while what it opens does not show.
            const auto showsPanelTitleAt = [&] (juce::Point<int> at)
            {
                const auto pixel = display.getPixel (window, at.x, at.y);
                return pixel == (XBaseTitleBarPanel::designTitleColour & 0xFFFFFF)
                    || pixel == (XBaseTitleBarPanel::onlineTitleColour & 0xFFFFFF);
            };

            if (! waitBeating ([&]
                {
                    doubleClick (window, rackTile);
                    return waitFor ([&] { return showsPanelTitleAt (designPanelTitle); }, inputAnswerMs);
                }, startTimeoutMs))
            {
                ADD_FAILURE() << "the design panel did not open";
                return 0;
            }

            if (! waitBeating ([&]
                {
                    xdotool ({ "mousemove", "--window", idOf (window), juce::String (enlargeButton.x),
                               juce::String (enlargeButton.y), "click", "1" });
                    return waitFor ([&] { return showsPanelTitleAt (enlargedPanelTitle); }, inputAnswerMs);
                }, startTimeoutMs))
            {
                ADD_FAILURE() << "the design panel was not enlarged";
                return 0;
            }

            int thumb = 0;

            waitBeating ([&]
            {
                xdotool ({ "mousemove", "--window", idOf (window), juce::String (trimModule.x), juce::String (trimModule.y), "click", "1" });
                juce::Thread::sleep (300);
                doubleClick (window, trimModule);
                return waitFor ([&] { return (thumb = findGainThumb (window)) > 0; }, 2000);
            }, startTimeoutMs);

            return thumb;
        }

        XTemporaryFolder files;
        const juce::File fixture { files.getFolder().getChildFile ("road.pjxml") };
        XFakeRackStore store { XDSPDravikNetlist::coreAreaBytes + XDSPDravikNetlist::paramSectionOffset };
        LoopbackDevices devices;

        // The device's update port: value reports go out on that connection only.
        std::unique_ptr<XFakeRackDevice> updates = std::make_unique<XFakeRackDevice>();
    };
}
