/*
 * Drives the running application through its windows with simulated mouse and keyboard input,
 * while fake devices in the test process answer it. saveFixture writes the project file, start and
 * openFixture bring it up, and pressLoad and pressOk send the design to the rack, whose frames are
 * answered from the store. Results are read back from two sides: pixels of the windows and the
 * frames the fake rack recorded. Nearly all waiting goes through waitBeating, which keeps the
 * devices' heartbeats going meanwhile. The larger steps build on each other: openProject,
 * openAndLoad, goOnline, then openTheLoadOfferingTheSkip.
 */
#include "RackDesignRoad.h"

#include "app/StartUpRegistrations.h"
#include "compile/XSchematicContainer.h"
#include "containers/XBaseDevice.h"
#include "containers/XProjectContainer.h"
#include "containers/XProjectPresetContainer.h"
#include "gui/editors/XBaseTitleBarPanel.h"
#include "model/XConnectivityComponent.h"
#include "model/XDSPDravikNetlist.h"
#include "model/XNamedComponent.h"
#include "schematic/XDSPCompilableComponent.h"
#include "services/ServiceLifecycle.h"

#include "XFakeDiscoveredDevice.h"
#include "XScopedShippedDefinitions.h"

namespace road
{
    namespace
    {
        // Has to create an XProjectContainer; with another type saveFixture returns false.
        constexpr int projectTypeID = 130001;
    }

    RackDesignRoad::RackDesignRoad()
        : store (XDSPDravikNetlist::coreAreaBytes + XDSPDravikNetlist::paramSectionOffset)
    {
    }

    void RackDesignRoad::SetUp()
    {
        // The base set-up comes first, because prepareRack uses the fake rack and the updates
        // device at once.
        RoadTest::SetUp();
        prepareRack();
    }

    // The answers belong to the fake devices and not to this class, so switchRackOn calls this
    // again after bringing the devices back. Both devices must exist when it runs.
    void RackDesignRoad::prepareRack()
    {
        auto& rack = devices.getRack();
        // Frames are answered from the store, which outlives a restart of the rack; that is how a
        // design can survive one. The result is kept in rackAnswering, which answerTheNetlistWith
        // replaces.
        rackAnswering = rack.answerWith ([this] (const XFakeRackStore::Bytes& frame) { return store.answer (frame); });
        // The ports are read from the running fakes rather than fixed, so the application is told
        // where they really listen.
        rack.setStandingReply ("DevInfo", XFakeRackDevice::textFrame ("DevInfo", {
            { "/Int/SrcMac", LoopbackDevices::rackMac }, { "/Int/DestMac", "00-00-00-00-00-00" },
            { "/Sys/Ip", "127.0.0.1" }, { "/Sys/CtrlPort", juce::String (rack.getPort()) },
            { "/Sys/UpdatePort", juce::String (updates->getPort()) }, { "/Sys/Mac", LoopbackDevices::rackMac },
            { "/Dev/Model", LoopbackDevices::rackModel }, { "/Dev/Name", "Rack" } }));
        updates->setStandingReply ("KeepAlive", XFakeRackDevice::frame ("KeepAlive"));
    }

    void RackDesignRoad::switchRackOff()
    {
        // The port has to be noted before the device is destroyed, so that switchRackOn can open
        // the same one again.
        updatePort = updates->getPort();
        devices.stopRack();
        updates.reset();
    }

    void RackDesignRoad::switchRackOn (bool keepingDesign)
    {
        // Without keepingDesign the rack comes back empty, as a device that lost its memory would.
        if (! keepingDesign)
            store.clear();

        updates = std::make_unique<XFakeRackDevice> (updatePort);
        devices.startRack();
        prepareRack();
    }

    // The condition never holds, so waitBeating lasts the full off time. During it the compact
    // device goes on beating if compactBeats is set, so only the rack seems to vanish.
    void RackDesignRoad::restartRack (int offMilliseconds, bool keepingDesign)
    {
        switchRackOff();
        waitBeating ([] { return false; }, offMilliseconds);
        switchRackOn (keepingDesign);
    }

    // Builds a project in this process and saves it as the file that the application opens later.
    // Returns false when an object cannot be created, has an unexpected type, or when mapping or
    // saving fails.
    bool RackDesignRoad::saveFixture (const juce::File& file, const std::vector<Module>& modules, int presets,
                                      const ProjectDevice& projectDevice)
    {
        juce::ScopedJuceInitialiser_GUI gui;
        StartUpRegistrations registrations;
        bool saved = false;

        {
            // This inner scope ends before deleteServices below, so the project, the fake device
            // and the definitions are gone before the services are.
            XScopedShippedDefinitions definitions;
            XFakeDiscoveredDeviceRegistry registry;
            XFakeDiscoveredDevice physical (projectDevice.key);
            registry.add (physical);

            auto created = XBaseObject::XcreateObject (projectTypeID);
            auto* project = dynamic_cast<XProjectContainer*> (created.get());
            auto made = XBaseObject::XcreateObject (projectDevice.typeID, project, nullptr);
            // These four pointers are views of the one object that made owns. They stay usable
            // after the move into the project further down, because the object itself stays where
            // it is.
            auto* device = dynamic_cast<XBaseDevice*> (made.get());
            auto* named = dynamic_cast<XNamedComponent*> (made.get());
            auto* container = dynamic_cast<XBaseContainer*> (made.get());
            auto* connectivity = dynamic_cast<XConnectivityComponent*> (made.get());

            if (project == nullptr || device == nullptr || named == nullptr || container == nullptr || connectivity == nullptr)
                return false;

            project->XsetName ("Road");
            named->XsetName (projectDevice.key == rackKey ? "Rack" : "Compact");
            connectivity->XreConstructIOPointsFromDefinition();
            project->XaddChild (std::move (made));
            auto* schematic = dynamic_cast<XSchematicContainer*> (container->XcreateDefaultChild());

            if (schematic == nullptr)
                return false;

            // Plain pointers to modules the schematic owns, kept for filling the presets once all
            // modules are in place.
            std::vector<XDSPCompilableComponent*> modulesMade;

            for (const auto& wanted : modules)
            {
                auto object = XBaseObject::XcreateObject (wanted.typeID, schematic, nullptr);
                auto* module = dynamic_cast<XDSPCompilableComponent*> (object.get());

                if (module == nullptr)
                    return false;

                // The channel count is set before the module joins the schematic, so it is added
                // with its final inputs.
                module->XsetPropertyValue (XModuleConnectivityComponent::inputChannelsRow, wanted.inputChannels);
                module->setPosition (wanted.position.x, wanted.position.y);
                schematic->XaddChild (std::move (object));
                modulesMade.push_back (module);
            }

            // Indexes count from 0 and names from 1: presets = 2 gives index 0 as "Preset 1" and
            // index 1 as "Preset 2". Each preset must exist before the modules store their current
            // values in it.
            for (int p = 0; p < presets; ++p)
            {
                if (! project->XgetPresetContainer()->XaddProjectPresetData ((juce::uint16) p, "Preset " + juce::String (p + 1), false))
                    return false;

                for (auto* module : modulesMade)
                    module->XsetCurrentValueToPreset (p);
            }

            // The device is mapped only for the save, so the file is written with the mapping in
            // place. If mapping fails, nothing is saved; the unmapping follows in both cases.
            saved = device->XmapPhysicalDevice (projectDevice.key) && project->XsaveProjectXML (file);
            device->XunmapPhysicalDevice();
        }

        ServiceLifecycle::deleteServices();
        return saved;
    }

    // Polls the condition as waitFor does and sends the enabled heartbeats about once a second
    // between polls. The beat is sent from this same loop, so a condition that blocks delays it:
    // with an inner wait of 2000 ms the beats come about two seconds apart. Keep inner waits short
    // for that reason.
    bool RackDesignRoad::waitBeating (const std::function<bool()>& condition, int timeoutMs)
    {
        // Starting at 0 makes the first poll beat at once, provided the millisecond counter is
        // already past 1000.
        auto lastBeat = 0.0;

        return waitFor ([&]
        {
            if (juce::Time::getMillisecondCounterHiRes() - lastBeat > 1000.0)
            {
                if (rackBeats)
                    devices.beatRack();

                if (compactBeats)
                    devices.beatCompact();

                lastBeat = juce::Time::getMillisecondCounterHiRes();
            }

            return condition();
        }, timeoutMs);
    }

    // Hands waitBeating to helpers that take a wait function, so the devices keep beating inside
    // them too. It captures this and must not outlive the fixture.
    Wait RackDesignRoad::beatingWait()
    {
        return [this] (const std::function<bool()>& condition, int timeoutMs) { return waitBeating (condition, timeoutMs); };
    }

    bool RackDesignRoad::startsWith (const XFakeRackDevice::Bytes& frame, const juce::String& start)
    {
        const auto length = start.getNumBytesAsUTF8();
        // The comparison skips the frame's first byte, so the text begins at index 1. The size
        // must therefore exceed the length: "Run" needs a frame of at least 4 bytes.
        return frame.size() > length && std::equal (start.toRawUTF8(), start.toRawUTF8() + length, frame.begin() + 1);
    }

    // Only the netlist upload gets the given answer, and it does not reach the store; other frames
    // are answered as usual. prepareRack puts the normal answering back, so switching the rack on
    // again ends this.
    void RackDesignRoad::answerTheNetlistWith (const XFakeRackStore::Bytes& answer)
    {
        rackAnswering = devices.getRack().answerWith ([this, answer] (const XFakeRackStore::Bytes& frame)
        {
            return startsWith (frame, "Upload /Dev/Netlist:") ? answer : store.answer (frame);
        });
    }

    std::vector<XFakeRackDevice::Bytes> RackDesignRoad::framesStartingWith (const juce::String& start)
    {
        std::vector<XFakeRackDevice::Bytes> found;

        for (auto& frame : devices.getRack().getFrames())
            if (startsWith (frame, start))
                found.push_back (std::move (frame));

        return found;
    }

    // Milliseconds since the newest frame with this start.
    double RackDesignRoad::sinceLastFrame (const juce::String& start)
    {
        // Frames are fetched before times. If a frame arrives between the two calls, times is the
        // longer list and each index below still has its time.
        const auto frames = devices.getRack().getFrames();
        const auto times = devices.getRack().getFrameTimes();

        // Counts down from the newest frame; testing before the decrement keeps the unsigned index
        // from wrapping, also with no frames.
        for (auto i = frames.size(); i-- > 0;)
            if (startsWith (frames[i], start))
                return juce::Time::getMillisecondCounterHiRes() - times[i];

        // No such frame counts as a silence of about eleven and a half days, so a check for a long
        // enough pause passes.
        return 1.0e9;
    }

    // Pixels are 0xRRGGBB with nothing above, as red is not masked. 0xE04020 passes with red 224
    // above 192 and green 64 below 112; blue is not looked at.
    bool RackDesignRoad::isDesignModeRed (std::uint32_t pixel)
    {
        const auto red = (int) (pixel >> 16), green = (int) ((pixel >> 8) & 0xFF);
        return red > 0xC0 && green < 0x70;
    }

    // Red needs an upper bound here, or white would pass as well: 0xA0D0F0 is accepted, 0xFFFFFF
    // is not.
    bool RackDesignRoad::isOnlineModeBlue (std::uint32_t pixel)
    {
        const auto red = (int) (pixel >> 16), green = (int) ((pixel >> 8) & 0xFF), blue = (int) (pixel & 0xFF);
        return red > 0x80 && red < 0xD0 && green > 0xB0 && blue > 0xC0;
    }

    // Looks along one row of the title bar for a run of the wanted colour more than 40 pixels wide
    // and returns the x of its middle, or 0 when there is none. Gaps of up to textGap pixels are
    // bridged, since the button's label interrupts its colour.
    int RackDesignRoad::findModeButton (XTestDisplay::WindowId window, bool (*isModeColour) (std::uint32_t))
    {
        constexpr int textGap = 16;
        int first = 0, last = 0;

        for (int x = 250; x < windowWidth - 250; ++x)
        {
            if (! isModeColour (display.getPixel (window, x, titleBarY)))
                continue;

            // A wider gap ends the run. With matches at 300 to 310 and 400 to 520, the first run
            // is dropped at x 400 as too narrow, the second is kept, and the result is 460.
            if (first > 0 && x - last > textGap)
            {
                if (last - first > 40)
                    break;

                first = 0;
            }

            first = first == 0 ? x : first;
            last = x;
        }

        // The width is tested again because the last run can reach the end of the scan without a
        // gap that would have tested it.
        return first > 0 && last - first > 40 ? (first + last) / 2 : 0;
    }

    bool RackDesignRoad::showsProjectAtRoadSize (XTestDisplay::WindowId window)
    {
        // The pixel near the bottom right corner reads as 0 until the window really has its full
        // size, and the mode button shows that the project is laid out.
        return display.getPixel (window, windowWidth - 5, windowHeight - 5) != 0 && findModeButton (window) > 0;
    }

    // Needs the design mode's button and, in the same row, almost no light blue, so a title bar
    // that still shows the online button does not pass.
    bool RackDesignRoad::showsDesignMode (XTestDisplay::WindowId window)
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

    // Searches a fixed strip of the dialog, where one green pixel is enough for yes and one red
    // pixel is enough for no. An empty list has no green and so gives false.
    bool RackDesignRoad::showsEveryDeviceOn (XTestDisplay::WindowId dialog)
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

    // Returns the middle between the first and last dark pixel from left up to but not including
    // right, or 0 if they are less than 6 apart. Gaps are not examined, so the range must hold
    // nothing else that is dark. Left should be above 0, because 0 means not found.
    int RackDesignRoad::findSliderThumb (XTestDisplay::WindowId window, int left, int right, int y)
    {
        int first = 0, last = 0;

        for (int x = left; x < right; ++x)
        {
            // Dark, also under the orange of a selection; not the red of a corner handle.
            const auto pixel = display.getPixel (window, x, y);

            if ((pixel >> 16) < 0xB0 && ((pixel >> 8) & 0xFF) < 0x80 && (pixel & 0xFF) < 0x50)
            {
                first = first == 0 ? x : first;
                last = x;
            }
        }

        return first > 0 && last - first >= 6 ? (first + last) / 2 : 0;
    }

    void RackDesignRoad::click (XTestDisplay::WindowId window, juce::Point<int> at, int button)
    {
        xdotool ({ "mousemove", "--window", idOf (window), juce::String (at.x), juce::String (at.y),
                   "click", juce::String (button) });
    }

    void RackDesignRoad::doubleClick (XTestDisplay::WindowId window, juce::Point<int> at)
    {
        xdotool ({ "mousemove", "--window", idOf (window), juce::String (at.x), juce::String (at.y),
                   "click", "--repeat", "2", "--delay", "80", "1" });
    }

    void RackDesignRoad::drag (XTestDisplay::WindowId window, juce::Point<int> from, juce::Point<int> to)
    {
        // The pointer first goes a quarter of the way and rests there, so the application sees a
        // movement with the button down before the jump to the end. From x 100 to 180 the stop is
        // at 120.
        const auto step = from + (to - from) / 4;
        xdotool ({ "mousemove", "--window", idOf (window), juce::String (from.x), juce::String (from.y), "mousedown", "1",
                   "mousemove", "--window", idOf (window), juce::String (step.x), juce::String (step.y), "sleep", "0.2",
                   "mousemove", "--window", idOf (window), juce::String (to.x), juce::String (to.y), "sleep", "0.5",
                   "mouseup", "1", "sleep", "0.5" });
    }

    // The ASSERTs only leave this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop
    // as well. The same holds for the other void steps below.
    void RackDesignRoad::start (RunningApplication& app, XTestDisplay::WindowId& window)
    {
        ASSERT_TRUE (app.started);
        window = display.waitForViewableWindow (mainWindowTitle, startTimeoutMs);
        ASSERT_NE (window, 0u);
    }

    void RackDesignRoad::openFixture (XTestDisplay::WindowId window)
    {
        ASSERT_TRUE (useMenu (display, window, fileMenuX, { "Down", "Down", "Return" }));
        ASSERT_TRUE (typeIntoFileChooser (display, "Please select the project file to open.", fixture.getFullPathName(),
                                          beatingWait()));

        // A window of known size, so that the positions below hold. A resize that comes while the
        // project still opens may not reach its layout: it is made again until the project shows.
        xdotool ({ "windowmove", idOf (window), "0", "0" });
        ASSERT_TRUE (waitBeating ([&]
        {
            // One pixel narrower first, so that each round brings a real change of size; asking
            // for the size the window already has might change nothing.
            xdotool ({ "windowsize", idOf (window), juce::String (windowWidth - 1), juce::String (windowHeight) });
            xdotool ({ "windowsize", idOf (window), juce::String (windowWidth), juce::String (windowHeight) });
            return waitFor ([&] { return showsProjectAtRoadSize (window); }, 2000);
        }, startTimeoutMs)) << "no \"Load Design to Device(s)\" button in the project's title bar";
    }

    // Opens the load dialog and returns its window, or 0 when it does not come in time. Each round
    // acts on what is on screen, so it can start from a question box, from design mode or with the
    // dialog already open.
    XTestDisplay::WindowId RackDesignRoad::pressLoad (XTestDisplay::WindowId window)
    {
        XTestDisplay::WindowId dialog = 0;

        waitBeating ([&]
        {
            if (display.findWindowByTitle (questionTitle) != 0)
                pressIn (display, questionTitle, "Return", beatingWait());
            else if (display.findWindowByTitle (loadDialogTitle) == 0 && showsDesignMode (window))
                click (window, { findModeButton (window), titleBarY });

            dialog = display.waitForViewableWindow (loadDialogTitle, 2000);
            return dialog != 0;
        }, startTimeoutMs);

        return dialog;
    }

    void RackDesignRoad::pressOk (XTestDisplay::WindowId dialog)
    {
        ASSERT_TRUE (waitBeating ([&]
        {
            const auto dialogSize = display.getSize (dialog);
            // The place is worked out from the dialog's size: at 634 by 400 the click lands on x
            // (634 - 4 - 210) / 2 + 20 = 230 and y 400 - 4 - 40 + 12 = 368. It is made again each
            // round until the dialog has gone.
            click (dialog, { (dialogSize.width - 4 - 210) / 2 + 20, dialogSize.height - 4 - 40 + 12 });
            return waitFor ([&] { return display.findWindowByTitle (loadDialogTitle) == 0; }, 1000);
        }, startTimeoutMs));
    }

    void RackDesignRoad::pressCancel (XTestDisplay::WindowId dialog)
    {
        ASSERT_TRUE (waitBeating ([&]
        {
            const auto dialogSize = display.getSize (dialog);
            // In the same row as the OK click but 140 pixels further right: x 370 in a dialog 634
            // wide.
            click (dialog, { (dialogSize.width - 4 + 70) / 2 + 20, dialogSize.height - 4 - 40 + 12 });
            return waitFor ([&] { return display.findWindowByTitle (loadDialogTitle) == 0; }, 1000);
        }, startTimeoutMs));
    }

    // The x of the rightmost green pixel in the remarks, or 0 without any. It stands for the
    // length of the longest green remark, as the text itself cannot be read from pixels.
    int RackDesignRoad::remarkEnd (XTestDisplay::WindowId dialog)
    {
        const auto size = display.getSize (dialog);
        int rightmostGreen = 0;

        for (int y = 150; y < size.height - 60; ++y)
            for (int x = 520; x < size.width; ++x)
            {
                const auto pixel = display.getPixel (dialog, x, y);
                const auto r = (int) (pixel >> 16), g = (int) ((pixel >> 8) & 0xFF), b = (int) (pixel & 0xFF);

                if (g > 0x60 && r < 0x50 && b < 0x50)
                    rightmostGreen = juce::jmax (rightmostGreen, x);
            }

        return rightmostGreen;
    }

    void RackDesignRoad::openTheLoadOfferingTheSkip (RunningApplication& app, XTestDisplay::WindowId& window,
                                                     XTestDisplay::WindowId& dialog)
    {
        // The design has to be loaded and running once before a second load can offer to skip it.
        ASSERT_NO_FATAL_FAILURE (goOnline (app, window));
        ASSERT_TRUE (goBackToDesign (window)) << "design mode did not come back";
        dialog = pressLoad (window);
        ASSERT_NE (dialog, 0u) << "no load dialog";
        ASSERT_TRUE (offersSkippingTheLoad (dialog)) << "see " << saveWindowPicture (display, dialog, "skip-offered");
    }

    // Tells the offer by the length of the remark: an end at 850 means it is offered, one at 700
    // that it is not. False also comes back when no green remark appears in time.
    bool RackDesignRoad::offersSkippingTheLoad (XTestDisplay::WindowId dialog)
    {
        // The remarks start at x 520; the longest remark of a load ends well before this.
        constexpr int skipRemarkEnd = 800;
        int end = 0;
        waitBeating ([&] { return (end = remarkEnd (dialog)) > 0; }, startTimeoutMs);
        return end > skipRemarkEnd;
    }

    void RackDesignRoad::openProject (RunningApplication& app, XTestDisplay::WindowId& window)
    {
        ASSERT_NO_FATAL_FAILURE (start (app, window));
        // The project is opened only after the application has listed the device, so the device it
        // is mapped to is already known.
        ASSERT_TRUE (waitBeating ([&] { return listedDevices (app.appFolder).contains (projectDevice.listedAs); }, startTimeoutMs));
        ASSERT_NO_FATAL_FAILURE (openFixture (window));
    }

    void RackDesignRoad::openAndLoad (RunningApplication& app, XTestDisplay::WindowId& window, std::uint32_t* designCanvasColour)
    {
        ASSERT_NO_FATAL_FAILURE (openProject (app, window));

        // The canvas as design mode shows it; a window still being resized reads as no colour.
        if (designCanvasColour != nullptr)
        {
            // The colour has to be taken before the load starts, as the canvas changes when the
            // project goes online. Callers that do not need it pass null.
            ASSERT_TRUE (waitBeating ([&]
            {
                return (*designCanvasColour = display.getPixel (window, projectCanvas.x, projectCanvas.y)) != 0;
            }, startTimeoutMs));
        }

        const auto dialog = pressLoad (window);
        ASSERT_NE (dialog, 0u) << "no load dialog";
        ASSERT_NO_FATAL_FAILURE (pressOk (dialog));
    }

    // Searches all the frames the rack gives back, so a run from an earlier load counts as well.
    bool RackDesignRoad::hasRunANetlist()
    {
        return ! framesStartingWith ("Run /Dev/NetlistRun").empty();
    }

    bool RackDesignRoad::waitUntilOnline (XTestDisplay::WindowId window)
    {
        // The two waits follow each other with a full timeout each, so this can take twice
        // startTimeoutMs. The run command comes first, then the canvas in its ready colour.
        return waitBeating ([&] { return hasRunANetlist(); }, startTimeoutMs)
            && waitBeating ([&] { return display.getPixel (window, projectCanvas.x, projectCanvas.y) == readyCanvasColour; },
                            startTimeoutMs);
    }

    bool RackDesignRoad::loadEnds (XTestDisplay::WindowId window)
    {
        bool online = false;

        waitBeating ([&]
        {
            // A warning ends the wait but leaves online false, so a refused load is reported at
            // once rather than at the timeout. A timeout gives false too.
            if (display.findWindowByTitle (warningTitle) != 0)
                return true;

            online = hasRunANetlist() && display.getPixel (window, projectCanvas.x, projectCanvas.y) == readyCanvasColour;
            return online;
        }, startTimeoutMs);

        return online;
    }

    void RackDesignRoad::goOnline (RunningApplication& app, XTestDisplay::WindowId& window)
    {
        ASSERT_NO_FATAL_FAILURE (openAndLoad (app, window));
        ASSERT_TRUE (waitUntilOnline (window)) << "the device did not get ready";
    }

    // Opens the load dialog again and again, cancelling it while it offers to skip the load. The
    // dialog that no longer does so is left open for the caller and returned; 0 means that none
    // came in time. The timeout is looked at only between rounds, and one round can itself wait
    // long.
    XTestDisplay::WindowId RackDesignRoad::loadUntilTheWholeDesignIsOffered (XTestDisplay::WindowId window, int timeoutMs)
    {
        XTestDisplay::WindowId offered = 0;

        waitBeating ([&]
        {
            const auto dialog = pressLoad (window);

            if (dialog == 0)
                return false;

            if (! offersSkippingTheLoad (dialog))
            {
                offered = dialog;
                return true;
            }

            pressCancel (dialog);
            return false;
        }, timeoutMs);

        return offered;
    }

    size_t RackDesignRoad::moduleWrites()
    {
        const juce::String trimTarget ("/DSP/Trim___0/");
        // The blank after the command keeps the two counts apart: a "SetStr" frame does not start
        // with "Set /DSP", so none is counted twice.
        return framesStartingWith ("Set " + trimTarget).size() + framesStartingWith ("SetStr " + trimTarget).size();
    }

    bool RackDesignRoad::muteReachesDevice (XTestDisplay::WindowId window, int timeoutMs)
    {
        // Counted before the first click, so only writes caused from here on can satisfy the wait:
        // with 3 before, the fourth ends it.
        const auto before = moduleWrites();
        auto lastClick = 0.0;

        return waitBeating ([&]
        {
            // The condition is polled far more often than a click is wanted, so clicks are spaced
            // by clickIntervalMs. The first one comes at once because lastClick starts at 0.
            if (juce::Time::getMillisecondCounterHiRes() - lastClick > clickIntervalMs)
            {
                clickMute (window);
                lastClick = juce::Time::getMillisecondCounterHiRes();
            }

            return moduleWrites() > before;
        }, timeoutMs);
    }

    bool RackDesignRoad::warnedWhileClickingMute (XTestDisplay::WindowId window, int timeoutMs)
    {
        auto lastClick = 0.0;

        return waitBeating ([&]
        {
            // Looked for before clicking, so no further click is made once the warning is up.
            if (display.findWindowByTitle (warningTitle) != 0)
                return true;

            if (juce::Time::getMillisecondCounterHiRes() - lastClick > clickIntervalMs)
            {
                clickMute (window);
                lastClick = juce::Time::getMillisecondCounterHiRes();
            }

            return false;
        }, timeoutMs);
    }

    // Each round does the one step the screen calls for: answer the question if it is open,
    // otherwise press the online button if it shows. A lost click or a late question is made good
    // in the next round.
    bool RackDesignRoad::goBackToDesign (XTestDisplay::WindowId window)
    {
        return waitBeating ([&]
        {
            if (const auto question = display.findWindowByTitle (questionTitle))
            {
                // Yes, No, Cancel: the middle button.
                const auto size = display.getSize (question);
                // Multiplied before dividing, as these are integers: a box 400 wide is clicked at
                // x 188.
                click (question, { size.width * 47 / 100, size.height - 22 });
            }
            else if (const auto button = findModeButton (window, isOnlineModeBlue))
            {
                click (window, { button, titleBarY });
            }

            // Both are required, since the mode may already look right while a question still
            // waits for its answer.
            return waitFor ([&] { return display.findWindowByTitle (questionTitle) == 0 && showsDesignMode (window); }, 2000);
        }, startTimeoutMs);
    }

    // Opens the panel, then enlarges it, and goes on to the second step only when the first one
    // shows. It returns bool, where ASSERT cannot be used, so failures are added by hand and false
    // tells the caller to stop.
    bool RackDesignRoad::openDesignPanel (XTestDisplay::WindowId window)
    {
        // Each click is made again while what it opens does not show.
        const auto showsPanelTitleAt = [&] (juce::Point<int> at)
        {
            const auto pixel = display.getPixel (window, at.x, at.y);
            // The mask removes the alpha byte of the colour constants, which the pixels read from
            // the window do not carry.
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
            return false;
        }

        if (! waitBeating ([&]
            {
                click (window, enlargeButton);
                return waitFor ([&] { return showsPanelTitleAt (enlargedPanelTitle); }, inputAnswerMs);
            }, startTimeoutMs))
        {
            ADD_FAILURE() << "the design panel was not enlarged";
            return false;
        }

        return true;
    }

    bool RackDesignRoad::openModulePanel (XTestDisplay::WindowId window, juce::Point<int> module, const std::function<bool()>& shown)
    {
        return waitBeating ([&]
        {
            click (window, module);
            // The pause sets the single click apart from the double-click that follows, so the
            // three presses are not taken as one series.
            juce::Thread::sleep (300);
            doubleClick (window, module);
            return waitFor (shown, 2000);
        }, startTimeoutMs);
    }

    // Returns the x of the gain slider's thumb, which the caller needs for dragging it, or 0 when
    // a panel did not open.
    int RackDesignRoad::openTrimPanel (XTestDisplay::WindowId window)
    {
        if (! openDesignPanel (window))
            return 0;

        int thumb = 0;
        // The condition stores the position as it tests it. The returned bool is not needed: after
        // a timeout thumb is still 0.
        openModulePanel (window, trimModule, [&] { return (thumb = findGainThumb (window)) > 0; });
        return thumb;
    }
}
