// The compile and control roads: a project mapped to a rack DSP device on
// loopback is opened, compiled, loaded into the device and controlled, all
// through the real binary's window.

#include "RackDesignRoad.h"

using namespace road;

namespace
{
    using CompileRoad = RackDesignRoad;
}

//==============================================================================
TEST_F (CompileRoad, TheOpenedProjectLoadsIntoTheDeviceRefusesExitAndADialDrivesItsParameter)
{
    ASSERT_TRUE (saveFixture (fixture));
    ASSERT_TRUE (devices.isReady() && updates->isListening());

    // A generous offline tolerance: the device stays online while keys and clicks keep the test from beating.
    RunningApplication app ("DISPLAY_STARTUP=\"FALSE\" OFFLINE_TORANCE=\"60\" LAST_USED_IP=\"127.0.0.1\"", devices.profile());
    XTestDisplay::WindowId window = 0;
    ASSERT_NO_FATAL_FAILURE (openAndLoad (app, window));

    const auto netlistFile = app.appFolder.getChildFile (juce::String (rackKey) + "_Netlist.dat");
    ASSERT_TRUE (waitBeating ([&] { return ! framesStartingWith ("Run /Dev/NetlistRun").empty(); }, startTimeoutMs))
        << "the design was not pushed";
    ASSERT_TRUE (netlistFile.existsAsFile());
    const auto pushed = store.getBlock ("/Dev/Netlist");
    juce::MemoryBlock cached;
    ASSERT_TRUE (netlistFile.loadFileAsData (cached));
    EXPECT_FALSE (pushed.empty());
    EXPECT_TRUE (juce::MemoryBlock (pushed.data(), pushed.size()) == cached)
        << "the device did not receive the netlist kept in " << netlistFile.getFileName();

    // Ready: the going-online notice, which dims the project view, has gone.
    ASSERT_TRUE (waitBeating ([&] { return display.getPixel (window, projectCanvas.x, projectCanvas.y) == readyCanvasColour; },
                              startTimeoutMs)) << "the device did not get ready";
    EXPECT_FALSE (showsDesignMode (window)) << "the project is not online";

    // Online, Exit is refused.
    ASSERT_TRUE (useMenu (display, window, fileMenuX, { "Up", "Return" }));
    ASSERT_TRUE (pressIn (display, "Warning Detected!", "Return")) << "Exit was not refused";
    EXPECT_TRUE (app.process.isRunning());

    // The device's design in a panel of its own, enlarged; the trim module's control panel from it.
    const auto thumb = openTrimPanel (window);
    ASSERT_GT (thumb, 0) << "no control panel with the gain slider";

    // Dragged to the left, the dial writes the gain to the device.
    const juce::String gainTarget ("/DSP/Trim___0/13/0/0/0/0");
    const auto loaded = store.getValue (gainTarget);
    ASSERT_TRUE (loaded.isNotEmpty()) << "the netlist has no " << gainTarget;
    ASSERT_TRUE (waitBeating ([&]
    {
        const auto from = findGainThumb (window);

        if (from == 0)
            return false;

        xdotool ({ "mousemove", "--window", idOf (window), juce::String (from), juce::String (gainThumbY), "mousedown", "1",
                   "mousemove", "--window", idOf (window), juce::String (from - 10), juce::String (gainThumbY), "sleep", "0.2",
                   "mousemove", "--window", idOf (window), juce::String (thumb - 40), juce::String (gainThumbY), "sleep", "0.5",
                   "mouseup", "1", "sleep", "0.5" });
        return waitFor ([&] { return store.getValue (gainTarget) != loaded; }, 2000);
    }, startTimeoutMs)) << "the dial wrote nothing";

    EXPECT_FALSE (framesStartingWith ("Set " + gainTarget + ":" + store.getValue (gainTarget)).empty());

    // The drag's moves write the value before the release is handled, and a busy window may take
    // seconds over it; until then the pressed thumb is tinted and not found. A busy window may also
    // lose the release: a click where the drag ended (its press ignored, the button being down
    // already) ends it.
    int dragged = 0;
    auto lastRelease = juce::Time::getMillisecondCounterHiRes();
    EXPECT_TRUE (waitBeating ([&]
    {
        if (juce::Time::getMillisecondCounterHiRes() - lastRelease > 5000.0)
        {
            xdotool ({ "mousemove", "--window", idOf (window), juce::String (thumb - 40), juce::String (gainThumbY), "click", "1" });
            lastRelease = juce::Time::getMillisecondCounterHiRes();
        }

        return (dragged = findGainThumb (window)) > 0 && dragged < thumb - 20;
    }, startTimeoutMs)) << "the dial shows no new value: thumb at " << dragged;

    // Once the writes are over (a report that comes while one is on its way loses to it), the
    // device reports the loaded value: the dial goes back.
    ASSERT_TRUE (waitBeating ([&] { return sinceLastFrame ("Set /DSP/") > 1500.0; }, startTimeoutMs));
    auto lastReport = 0.0;
    EXPECT_TRUE (waitBeating ([&]
    {
        if (juce::Time::getMillisecondCounterHiRes() - lastReport > 5000.0)
        {
            updates->sendToAll (XFakeRackStore::updateFrame (gainTarget, loaded));
            lastReport = juce::Time::getMillisecondCounterHiRes();
        }

        return std::abs (findGainThumb (window) - thumb) <= 1;
    }, startTimeoutMs))
        << "the value report did not move the dial: thumb at " << findGainThumb (window) << ", not " << thumb;

    // Back in design mode the application exits, and its shut-down, which now takes apart a device
    // proxy holding parameter proxies, gives the sanitizers nothing to report.
    ASSERT_TRUE (goBackToDesign (window)) << "design mode did not come back: see "
                                          << saveWindowPicture (display, window, "back-to-design");
    ASSERT_TRUE (app.closeWithoutSaving (display));
    const auto output = app.process.readAllProcessOutput();
    EXPECT_EQ (app.process.getExitCode(), 0u) << output;
    EXPECT_FALSE (output.contains ("runtime error") || output.contains ("Sanitizer")) << output;
}

TEST_F (CompileRoad, AProjectOpenedBeforeItsDeviceIsHeardFromMapsTheDeviceWhenItComes)
{
    ASSERT_TRUE (saveFixture (fixture));
    ASSERT_TRUE (devices.isReady() && updates->isListening());

    RunningApplication app ("DISPLAY_STARTUP=\"FALSE\" OFFLINE_TORANCE=\"60\" LAST_USED_IP=\"127.0.0.1\"", devices.profile());
    XTestDisplay::WindowId window = 0;
    ASSERT_NO_FATAL_FAILURE (start (app, window));

    // The rack device stays silent until the project is open.
    rackBeats = false;
    ASSERT_NO_FATAL_FAILURE (openFixture (window));
    ASSERT_FALSE (listedDevices (app.appFolder).contains ("DEVICE_DRAVIK"));

    rackBeats = true;
    ASSERT_TRUE (waitBeating ([&] { return listedDevices (app.appFolder).contains ("DEVICE_DRAVIK"); }, startTimeoutMs));

    // The load dialog shows it mapped and ON, and Ok loads the design into it.
    const auto dialog = pressLoad (window);
    ASSERT_NE (dialog, 0u) << "no load dialog";
    EXPECT_TRUE (waitBeating ([&] { return showsEveryDeviceOn (dialog); }, 10000)) << "the rack device is not ON in the load dialog";
    ASSERT_NO_FATAL_FAILURE (pressOk (dialog));
    EXPECT_TRUE (waitBeating ([&] { return ! framesStartingWith ("Run /Dev/NetlistRun").empty(); }, startTimeoutMs))
        << "the design was not pushed";
}

TEST_F (CompileRoad, ADeviceThatRefusesTheDesignEndsGoingOnlineWithAWarningAndDesignModeComesBack)
{
    ASSERT_TRUE (saveFixture (fixture));
    ASSERT_TRUE (devices.isReady() && updates->isListening());

    // The device takes everything but the netlist, which it refuses with an error of its own.
    answerTheNetlistWith (XFakeRackDevice::frame ("Error", "/Int/Error:7"));

    RunningApplication app ("DISPLAY_STARTUP=\"FALSE\" OFFLINE_TORANCE=\"60\" LAST_USED_IP=\"127.0.0.1\"", devices.profile());
    XTestDisplay::WindowId window = 0;
    std::uint32_t designCanvas = 0;
    ASSERT_NO_FATAL_FAILURE (openAndLoad (app, window, &designCanvas));
    const auto pressedOk = juce::Time::getMillisecondCounterHiRes();

    // The load ends at the refusal, long before any step time-out, with the devices' results.
    ASSERT_TRUE (waitBeating ([&] { return display.findWindowByTitle ("Warning Detected!") != 0; }, startTimeoutMs))
        << "going online did not end";
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - pressedOk, 30000.0);
    EXPECT_FALSE (framesStartingWith ("Upload /Dev/Netlist:").empty());
    EXPECT_TRUE (framesStartingWith ("Run /Dev/NetlistRun").empty()) << "a refused netlist was run";
    ASSERT_TRUE (pressIn (display, "Warning Detected!", "Return"));

    // Design mode again: the red "Load Design to Device(s)" button, and the project view as before.
    EXPECT_TRUE (waitBeating ([&] { return showsDesignMode (window); }, startTimeoutMs));
    EXPECT_TRUE (waitBeating ([&] { return display.getPixel (window, projectCanvas.x, projectCanvas.y) == designCanvas; },
                             startTimeoutMs)) << "the going-online notice stayed: " << std::hex
                                              << display.getPixel (window, projectCanvas.x, projectCanvas.y) << " for " << designCanvas;
}

TEST_F (CompileRoad, ARightClickOnASlidersThumbOpensItsMenuAndFromItTheNativeControlString)
{
    ASSERT_TRUE (saveFixture (fixture));
    ASSERT_TRUE (devices.isReady());

    RunningApplication app ("DISPLAY_STARTUP=\"FALSE\" LAST_USED_IP=\"127.0.0.1\"", devices.profile());
    XTestDisplay::WindowId window = 0;
    ASSERT_NO_FATAL_FAILURE (openProject (app, window));

    // In design, the module's control panel edits the design's values.
    const auto thumb = openTrimPanel (window);
    ASSERT_GT (thumb, 0) << "no control panel with the gain slider";

    // The thumb takes the right button for the widget's menu; its last item is "Display Native Control String ...".
    ASSERT_TRUE (waitBeating ([&]
    {
        xdotool ({ "mousemove", "--window", idOf (window), juce::String (findGainThumb (window)), juce::String (gainThumbY),
                   "click", "3" });
        return display.waitForViewableWindow (menuWindowTitle, inputAnswerMs) != 0;
    }, startTimeoutMs)) << "a right click on the slider's thumb opened no menu";

    xdotool ({ "key", "Up" });
    xdotool ({ "key", "Return" });
    EXPECT_TRUE (waitBeating ([&] { return display.waitForViewableWindow (nativeStringTitle, inputAnswerMs) != 0; },
                              startTimeoutMs)) << "no native control string dialog";
}
