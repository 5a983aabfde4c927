// The roads of a load between its Ok and the devices' word: what Ok loads
// follows what the device holds at Ok, not what the load dialog knew when it
// opened; the header shows online mode only once the devices confirmed the
// load; and Yes to design mode, asked while a load runs, leaves the project
// in design mode though the load failed behind the question.

#include "RackDesignRoad.h"

using namespace road;

namespace
{
    class LoadConfirmationRoad : public RackDesignRoad
    {
    protected:
        // How long the rack stays off when it restarts, as a rack that reboots.
        static constexpr int restartMs = 3500;
    };
}

//==============================================================================
TEST_F (LoadConfirmationRoad, ARackFoundEmptyWhileTheLoadDialogOffersToSkipItsLoadIsLoadedWholeAtOk)
{
    constexpr int presets = 2;
    ASSERT_TRUE (saveFixture (fixture, trimOnly(), presets));
    ASSERT_TRUE (devices.isReady() && updates->isListening());

    RunningApplication app ("DISPLAY_STARTUP=\"FALSE\" OFFLINE_TORANCE=\"60\" LAST_USED_IP=\"127.0.0.1\"", devices.profile());
    XTestDisplay::WindowId window = 0, dialog = 0;

    // The rack holds the design: its load may be skipped.
    ASSERT_NO_FATAL_FAILURE (openTheLoadOfferingTheSkip (app, window, dialog));

    // While the dialog is open the rack restarts, without the design.
    restartRack (restartMs, false);

    // The application connects to the rack again and reads it, empty, while the dialog is open.
    ASSERT_TRUE (waitBeating ([&] { return ! framesStartingWith ("Get /Dev/Controller/Enable").empty(); }, startTimeoutMs))
        << "the restarted rack was never read; it received: " << devices.rackFrames().joinIntoString (" / ");
    ASSERT_NE (display.findWindowByTitle (loadDialogTitle), 0u) << "the load dialog closed by itself";
    ASSERT_NO_FATAL_FAILURE (pressOk (dialog));

    // The rack holds the design and every preset again, and the project goes online with it.
    ASSERT_TRUE (waitBeating ([&] { return hasRunANetlist(); }, startTimeoutMs))
        << "the emptied rack was sent no design: see " << saveWindowPicture (display, window, "emptied-rack-skipped");
    EXPECT_FALSE (store.getBlock ("/Dev/Netlist").empty()) << "the rack holds no netlist";

    for (int preset = 1; preset <= presets; ++preset)
        EXPECT_GT (store.getBlock ("/Dev/Preset/" + juce::String (preset)).size(), (size_t) 80)
            << "preset " << preset << " was not loaded into the rack";

    ASSERT_TRUE (waitUntilOnline (window)) << "the rack did not get ready";
    EXPECT_GT (findModeButton (window, isOnlineModeBlue), 0) << "the header does not show online mode: see "
                                                             << saveWindowPicture (display, window, "reloaded-header");

    // Its controls drive it, and nothing was said to be wrong.
    ASSERT_GT (openTrimPanel (window), 0) << "no control panel of the trim module";
    EXPECT_TRUE (muteReachesDevice (window, startTimeoutMs)) << "the Mute button wrote nothing to the reloaded rack";
    EXPECT_EQ (display.findWindowByTitle (warningTitle), 0u);
}

TEST_F (LoadConfirmationRoad, WhileALoadStallsTheHeaderShowsDesignModeAndAfterItsFailureStill)
{
    ASSERT_TRUE (saveFixture (fixture));
    ASSERT_TRUE (devices.isReady() && updates->isListening());

    // The rack takes the netlist and never answers it.
    answerTheNetlistWith ({});

    RunningApplication app ("DISPLAY_STARTUP=\"FALSE\" OFFLINE_TORANCE=\"60\" LAST_USED_IP=\"127.0.0.1\"", devices.profile());
    XTestDisplay::WindowId window = 0;
    ASSERT_NO_FATAL_FAILURE (openAndLoad (app, window));
    ASSERT_TRUE (waitBeating ([&] { return ! framesStartingWith ("Upload /Dev/Netlist:").empty(); }, startTimeoutMs))
        << "the load never reached the rack";

    // Looked at until the load's failure shows: the header never shows online mode.
    int looks = 0;
    juce::String onlinePicture;

    ASSERT_TRUE (waitBeating ([&]
    {
        if (display.findWindowByTitle (warningTitle) != 0)
            return true;

        ++looks;

        if (onlinePicture.isEmpty() && findModeButton (window, isOnlineModeBlue) > 0)
            onlinePicture = saveWindowPicture (display, window, "stalled-load-header");

        return false;
    }, 2 * startTimeoutMs)) << "the stalled load did not end";

    EXPECT_GT (looks, 0);
    EXPECT_TRUE (onlinePicture.isEmpty()) << "the header showed online mode while the load had not been confirmed: see "
                                          << onlinePicture;

    ASSERT_TRUE (pressIn (display, warningTitle, "Return", beatingWait()));
    EXPECT_TRUE (waitBeating ([&] { return showsDesignMode (window); }, inputAnswerMs))
        << "see " << saveWindowPicture (display, window, "failed-load-header");
}

TEST_F (LoadConfirmationRoad, YesToDesignModeAskedWhileALoadRunsLeavesDesignModeThoughTheLoadFailedBehindTheQuestion)
{
    ASSERT_TRUE (saveFixture (fixture));
    ASSERT_TRUE (devices.isReady() && updates->isListening());

    // The rack takes the netlist and never answers it: the load fails at the load step's time-out.
    answerTheNetlistWith ({});

    RunningApplication app ("DISPLAY_STARTUP=\"FALSE\" OFFLINE_TORANCE=\"60\" LAST_USED_IP=\"127.0.0.1\" LOG_TO_FILE=\"TRUE\" "
                            "LOAD_STEP_TIMEOUT=\"5\"", devices.profile());
    XTestDisplay::WindowId window = 0;
    ASSERT_NO_FATAL_FAILURE (openAndLoad (app, window));
    ASSERT_TRUE (waitBeating ([&] { return ! framesStartingWith ("Upload /Dev/Netlist:").empty(); }, startTimeoutMs))
        << "the load never reached the rack";

    // While the load runs, the mode button asks whether to go back to design mode.
    const auto modeButton = findModeButton (window);
    ASSERT_GT (modeButton, 0) << "see " << saveWindowPicture (display, window, "loading-header");
    click (window, { modeButton, titleBarY });
    ASSERT_TRUE (waitBeating ([&] { return display.findWindowByTitle (questionTitle) != 0; }, startTimeoutMs))
        << "the mode button asked nothing while the load ran";

    // The load fails while the question is open: the log names the rack, and no box covers the question.
    const auto log = app.appFolder.getChildFile (RunningApplication::applicationLogName);
    ASSERT_TRUE (waitBeating ([&] { return log.loadFileAsString().contains ("XProjectGoOnlineSteps: Device \"Rack\""); },
                              startTimeoutMs)) << "the load did not end behind the question";
    EXPECT_EQ (display.findWindowByTitle (warningTitle), 0u) << "a box opened inside the question";

    // Yes: design mode, and the load's failure is shown.
    ASSERT_TRUE (pressIn (display, questionTitle, "Return", beatingWait()));
    ASSERT_TRUE (waitBeating ([&] { return display.findWindowByTitle (warningTitle) != 0; }, startTimeoutMs))
        << "the load's failure was not shown: see " << saveWindowPicture (display, window, "failure-after-yes");
    ASSERT_TRUE (pressIn (display, warningTitle, "Return", beatingWait()));

    EXPECT_FALSE (waitBeating ([&] { return display.findWindowByTitle (loadDialogTitle) != 0; }, inputAnswerMs))
        << "Yes to design mode opened the load dialog";
    EXPECT_TRUE (waitBeating ([&] { return showsDesignMode (window); }, inputAnswerMs))
        << "see " << saveWindowPicture (display, window, "design-after-yes");
}
