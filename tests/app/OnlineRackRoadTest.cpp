// The roads of a project online with a rack device: a device that restarts
// or comes back from a long drop, with its design or without it; the presets a
// load puts on the device before they are recalled; and the device's tile
// after a load it fell silent in.

#include "RackDesignRoad.h"

#include <utility>

using namespace road;

namespace
{
    class OnlineRackRoad : public RackDesignRoad
    {
    protected:
        /** Whether the first tile of the network view shows its black title bar, where the
            rack's name is written, rather than the bar of a step under way. */
        bool showsTileTitleBar (XTestDisplay::WindowId window)
        {
            int black = 0;

            for (int x = tileTitle.getStart(); x < tileTitle.getEnd(); ++x)
                black += (display.getPixel (window, x, tileTitleY) & 0xE0E0E0) == 0 ? 1 : 0;

            return black > tileTitle.getLength() / 2;
        }

        /** What the rack holds of the fixture's design: its netlist, whether it holds a
            schematic (which records the panels' sizes as they are at the load), and its
            two presets. */
        struct HeldDesign
        {
            XFakeRackStore::Bytes netlist;
            bool holdsSchematic;
            std::vector<XFakeRackStore::Bytes> presets;

            bool operator== (const HeldDesign& other) const
            {
                return netlist == other.netlist && holdsSchematic == other.holdsSchematic && presets == other.presets;
            }
        };

        HeldDesign heldDesign() const
        {
            return { store.getBlock ("/Dev/Netlist"), ! store.getBlock ("/Dev/Schematic").empty(),
                     { store.getBlock ("/Dev/Preset/1"), store.getBlock ("/Dev/Preset/2") } };
        }


        static constexpr const char* informationTitle = "Application Information";

        // The project title bar's preset list, in the main window at the fixture's size.
        static constexpr juce::Point<int> presetList { 905, titleBarY };

        // The menu bar's tab to the network view, and the title bar of its first tile: right of
        // the online badge, across the name.
        static constexpr juce::Point<int> networkViewTab { 1138, 11 };
        static constexpr juce::Range<int> tileTitle { 70, 330 };
        static constexpr int tileTitleY = 68;

        // A tile follows what its device tells it at once; this bounds a busy window's repaint.
        static constexpr int tileAnswerMs = 5000;
    };
}

//==============================================================================
TEST_F (OnlineRackRoad, ARackRestartedEmptyWithinASecondReadsItsDesignBeforeAWriteAndTakesTheWholeDesignAtTheNextLoad)
{
    ASSERT_TRUE (saveFixture (fixture, trimOnly(), 2));
    ASSERT_TRUE (devices.isReady() && updates->isListening());

    RunningApplication app ("DISPLAY_STARTUP=\"FALSE\" OFFLINE_TORANCE=\"60\" LAST_USED_IP=\"127.0.0.1\"", devices.profile());
    XTestDisplay::WindowId window = 0;
    ASSERT_NO_FATAL_FAILURE (goOnline (app, window));
    const auto loadedDesign = heldDesign();
    ASSERT_TRUE (loadedDesign.holdsSchematic && ! loadedDesign.presets.back().empty())
        << "the design and its presets were not loaded into the rack";
    ASSERT_GT (openTrimPanel (window), 0) << "no control panel of the trim module";
    ASSERT_TRUE (muteReachesDevice (window, startTimeoutMs)) << "the Mute button wrote nothing";

    // Off for half a second, then on again without the design, on the same MAC and ports.
    restartRack (500, false);

    // The user goes on clicking Mute: nothing reaches the rack, which is asked for its design
    // and found without it, and the user is told.
    const auto warned = warnedWhileClickingMute (window, startTimeoutMs);
    EXPECT_FALSE (framesStartingWith ("GetStr /Dev/ProjectID").empty()) << "the restarted rack was not asked for its design";
    EXPECT_EQ (moduleWrites(), 0u) << "a parameter was written to the restarted rack";
    ASSERT_TRUE (warned) << "nothing said the rack lost its design: see "
                         << saveWindowPicture (display, window, "restart-no-warning");
    ASSERT_TRUE (pressIn (display, warningTitle, "Return"));

    // Back in design mode, Load offers the whole design again, and Ok puts it back, every preset with it.
    ASSERT_TRUE (goBackToDesign (window)) << "design mode did not come back";
    const auto dialog = pressLoad (window);
    ASSERT_NE (dialog, 0u) << "no load dialog";
    ASSERT_NO_FATAL_FAILURE (pressOk (dialog));
    EXPECT_TRUE (loadEnds (window)) << "the load failed: see " << saveWindowPicture (display, window, "rack-reload-failed");
    EXPECT_TRUE (heldDesign() == loadedDesign) << "the rack holds another design than the load put on it";
    ASSERT_TRUE (findGainThumb (window) > 0 || openTrimPanel (window) > 0) << "no control panel of the trim module";
    EXPECT_TRUE (muteReachesDevice (window, startTimeoutMs)) << "the Mute button wrote nothing after the load";
}

TEST_F (OnlineRackRoad, ARackThatDropsItsConnectionsAndComesBackEmptiedAtOnceIsNamedAndLoadedAgain)
{
    ASSERT_TRUE (saveFixture (fixture, trimOnly(), 2));
    ASSERT_TRUE (devices.isReady() && updates->isListening());

    RunningApplication app ("DISPLAY_STARTUP=\"FALSE\" OFFLINE_TORANCE=\"60\" LAST_USED_IP=\"127.0.0.1\"", devices.profile());
    XTestDisplay::WindowId window = 0;
    ASSERT_NO_FATAL_FAILURE (goOnline (app, window));
    const auto loadedDesign = heldDesign();
    ASSERT_TRUE (loadedDesign.holdsSchematic && ! loadedDesign.presets.back().empty())
        << "the design and its presets were not loaded into the rack";

    // Its connections dropped, it takes new ones at once, emptied, without missing a beat;
    // nothing is clicked: the drop alone must tell of the loss.
    restartRack (0, false);
    EXPECT_TRUE (waitBeating ([&] { return display.findWindowByTitle (warningTitle) != 0; }, 20000))
        << "nothing said the rack lost its design once it had dropped its connections: see "
        << saveWindowPicture (display, window, "rack-drop-no-warning");
    ASSERT_TRUE (pressIn (display, warningTitle, "Return", beatingWait()));

    // The next load offers the whole design, not the skip, and puts it back, every preset with it.
    ASSERT_TRUE (goBackToDesign (window)) << "design mode did not come back";
    const auto dialog = pressLoad (window);
    ASSERT_NE (dialog, 0u) << "no load dialog";
    EXPECT_FALSE (offersSkippingTheLoad (dialog)) << "the emptied rack was offered the skip: see "
                                                  << saveWindowPicture (display, dialog, "rack-drop-skip-offered");
    ASSERT_NO_FATAL_FAILURE (pressOk (dialog));
    EXPECT_TRUE (loadEnds (window)) << "the load failed: see " << saveWindowPicture (display, window, "rack-drop-reload-failed");
    EXPECT_TRUE (heldDesign() == loadedDesign) << "the rack holds another design than the load put on it";
}

TEST_F (OnlineRackRoad, ARackBackFromALongDropWithItsDesignKeepsWorkingAndOneBackWithoutItIsNamedOnce)
{
    ASSERT_TRUE (saveFixture (fixture));
    ASSERT_TRUE (devices.isReady() && updates->isListening());

    // A tolerance the drops outlast, so that the rack goes offline and comes back online.
    RunningApplication app ("DISPLAY_STARTUP=\"FALSE\" OFFLINE_TORANCE=\"20\" LAST_USED_IP=\"127.0.0.1\"", devices.profile());
    XTestDisplay::WindowId window = 0;
    ASSERT_NO_FATAL_FAILURE (goOnline (app, window));
    ASSERT_GT (openTrimPanel (window), 0) << "no control panel of the trim module";
    ASSERT_TRUE (muteReachesDevice (window, startTimeoutMs)) << "the Mute button wrote nothing";

    // Off for 26 s, back with its design: the panel drives it as before, and nothing is said.
    restartRack (26000, true);
    EXPECT_TRUE (muteReachesDevice (window, startTimeoutMs)) << "the rack back with its design took no write";
    EXPECT_EQ (display.findWindowByTitle (warningTitle), 0u) << "a rack back with its design was warned about";

    // Off for 26 s, back without it: named once, and its controls stay disabled.
    restartRack (26000, false);
    const auto warned = warnedWhileClickingMute (window, startTimeoutMs);
    EXPECT_EQ (moduleWrites(), 0u) << "a parameter was written to the rack back without its design";
    ASSERT_TRUE (warned) << "nothing said the rack lost its design: see "
                         << saveWindowPicture (display, window, "long-drop-no-warning");
    ASSERT_TRUE (pressIn (display, warningTitle, "Return"));

    EXPECT_FALSE (warnedWhileClickingMute (window, 10000)) << "the lost design was told twice";
    EXPECT_EQ (moduleWrites(), 0u) << "a parameter was written to the rack back without its design";
}

TEST_F (OnlineRackRoad, AFullLoadPutsEveryPresetOnTheRackBeforeARecallReportsSuccess)
{
    constexpr int presets = 2;
    ASSERT_TRUE (saveFixture (fixture, trimOnly(), presets));
    ASSERT_TRUE (devices.isReady() && updates->isListening());

    RunningApplication app ("DISPLAY_STARTUP=\"FALSE\" OFFLINE_TORANCE=\"60\" LAST_USED_IP=\"127.0.0.1\"", devices.profile());
    XTestDisplay::WindowId window = 0;
    ASSERT_NO_FATAL_FAILURE (goOnline (app, window));

    // Each preset's record: its number, then its name at byte 7.
    for (int preset = 0; preset < presets; ++preset)
    {
        const auto record = store.getBlock ("/Dev/Preset/" + juce::String (preset + 1));
        const auto name = "Preset " + juce::String (preset + 1);
        ASSERT_GT (record.size(), (size_t) 80) << "preset " << preset << " was not loaded into the rack";
        EXPECT_EQ (record[1], (juce::uint8) preset);
        EXPECT_EQ (juce::String::fromUTF8 ((const char*) record.data() + 7, name.length()), name);
    }

    // The first preset, chosen in the title bar, is recalled on the rack.
    ASSERT_TRUE (waitBeating ([&]
    {
        xdotool ({ "mousemove", "--window", idOf (window), juce::String (presetList.x), juce::String (presetList.y), "click", "1" });
        return display.waitForViewableWindow (menuWindowTitle, inputAnswerMs) != 0;
    }, startTimeoutMs)) << "the preset list did not open";

    xdotool ({ "key", "Down" });
    xdotool ({ "key", "Return" });
    ASSERT_TRUE (waitBeating ([&] { return display.findWindowByTitle (informationTitle) != 0; }, startTimeoutMs))
        << "no report of the recall: see " << saveWindowPicture (display, window, "preset-no-report");
    EXPECT_FALSE (framesStartingWith ("Set /Dev/CurrentPreset:0").empty()) << "the rack was not told to recall preset 0";
    ASSERT_TRUE (pressIn (display, informationTitle, "Return"));
}

TEST_F (OnlineRackRoad, ARackThatFellSilentInTheLoadShowsItsNameOnItsTileOnceTheFailureIsShown)
{
    ASSERT_TRUE (saveFixture (fixture));
    ASSERT_TRUE (devices.isReady() && updates->isListening());

    // The rack takes the netlist and never answers it.
    answerTheNetlistWith ({});

    RunningApplication app ("DISPLAY_STARTUP=\"FALSE\" OFFLINE_TORANCE=\"60\" LAST_USED_IP=\"127.0.0.1\"", devices.profile());
    XTestDisplay::WindowId window = 0;
    ASSERT_NO_FATAL_FAILURE (openAndLoad (app, window));

    // The load step time-out passes, and the failure is shown.
    ASSERT_TRUE (waitBeating ([&] { return display.findWindowByTitle (warningTitle) != 0; }, 2 * startTimeoutMs))
        << "the silent rack's load did not end";
    ASSERT_TRUE (pressIn (display, warningTitle, "Return", beatingWait()));

    // Its tile in the network view: the rack's name on the title bar, no step under way.
    xdotool ({ "mousemove", "--window", idOf (window), juce::String (networkViewTab.x), juce::String (networkViewTab.y),
               "click", "1" });
    EXPECT_TRUE (waitBeating ([&] { return showsTileTitleBar (window); }, tileAnswerMs))
        << "the tile still shows a step of the load: see " << saveWindowPicture (display, window, "silent-rack-tile");
}

TEST_F (OnlineRackRoad, ARackRestartedEmptyWhileTheLoadDialogIsOpenInDesignModeIsOfferedTheWholeDesignAtTheNextLoad)
{
    ASSERT_TRUE (saveFixture (fixture));
    ASSERT_TRUE (devices.isReady() && updates->isListening());

    RunningApplication app ("DISPLAY_STARTUP=\"FALSE\" OFFLINE_TORANCE=\"60\" LAST_USED_IP=\"127.0.0.1\"", devices.profile());
    XTestDisplay::WindowId window = 0, dialog = 0;

    // The rack holds the design: the load may be skipped.
    ASSERT_NO_FATAL_FAILURE (openTheLoadOfferingTheSkip (app, window, dialog));

    // While the dialog is open the rack restarts empty; the user cancels.
    restartRack (500, false);
    ASSERT_NO_FATAL_FAILURE (pressCancel (dialog));

    // Loading again, the user is offered the whole design, and Ok loads it.
    const auto offered = loadUntilTheWholeDesignIsOffered (window, startTimeoutMs);
    ASSERT_NE (offered, 0u) << "the emptied rack was offered no load of its design: see "
                            << saveWindowPicture (display, window, "restarted-rack-skip-offered");
    ASSERT_NO_FATAL_FAILURE (pressOk (offered));
    EXPECT_TRUE (waitBeating ([&] { return ! framesStartingWith ("Upload /Dev/Netlist:").empty()
                                           && ! framesStartingWith ("Run /Dev/NetlistRun").empty(); }, startTimeoutMs))
        << "the restarted rack was not loaded with the design";
}

TEST_F (OnlineRackRoad, APresetChosenForARackThatLostItsDesignIsSentNothingAndNotReportedDone)
{
    ASSERT_TRUE (saveFixture (fixture, trimOnly(), 2));
    ASSERT_TRUE (devices.isReady() && updates->isListening());

    RunningApplication app ("DISPLAY_STARTUP=\"FALSE\" OFFLINE_TORANCE=\"60\" LAST_USED_IP=\"127.0.0.1\"", devices.profile());
    XTestDisplay::WindowId window = 0;
    ASSERT_NO_FATAL_FAILURE (goOnline (app, window));
    ASSERT_GT (openTrimPanel (window), 0) << "no control panel of the trim module";
    ASSERT_TRUE (muteReachesDevice (window, startTimeoutMs)) << "the Mute button wrote nothing";

    // The rack restarts empty and is found so.
    restartRack (500, false);
    ASSERT_TRUE (warnedWhileClickingMute (window, startTimeoutMs)) << "nothing said the rack lost its design";
    ASSERT_TRUE (pressIn (display, warningTitle, "Return"));

    // The first preset, chosen in the title bar: nothing goes to the rack, and the user is warned.
    ASSERT_TRUE (waitBeating ([&]
    {
        xdotool ({ "mousemove", "--window", idOf (window), juce::String (presetList.x), juce::String (presetList.y), "click", "1" });
        return display.waitForViewableWindow (menuWindowTitle, inputAnswerMs) != 0;
    }, startTimeoutMs)) << "the preset list did not open";

    xdotool ({ "key", "Down" });
    xdotool ({ "key", "Return" });
    const auto warned = waitBeating ([&] { return display.findWindowByTitle (warningTitle) != 0
                                                 || display.findWindowByTitle (informationTitle) != 0; }, startTimeoutMs);
    ASSERT_TRUE (warned) << "nothing answered the recall";
    EXPECT_NE (display.findWindowByTitle (warningTitle), 0u) << "the recall was reported done: see "
                                                              << saveWindowPicture (display, window, "lost-design-recall");
    EXPECT_TRUE (framesStartingWith ("Set /Dev/CurrentPreset").empty()) << "the empty rack was told to recall a preset";
}

TEST_F (OnlineRackRoad, AControlOperatedWhileTheRackRestartsWithItsDesignShowsTheRacksStateAtOnce)
{
    ASSERT_TRUE (saveFixture (fixture));
    ASSERT_TRUE (devices.isReady() && updates->isListening());

    RunningApplication app ("DISPLAY_STARTUP=\"FALSE\" OFFLINE_TORANCE=\"60\" LAST_USED_IP=\"127.0.0.1\"", devices.profile());
    XTestDisplay::WindowId window = 0;
    ASSERT_NO_FATAL_FAILURE (goOnline (app, window));
    ASSERT_GT (openTrimPanel (window), 0) << "no control panel of the trim module";
    ASSERT_TRUE (muteReachesDevice (window, startTimeoutMs)) << "the Mute button wrote nothing";

    // Mute as the rack has it, once the last click has been drawn: the same in two looks 300 ms apart.
    auto asTheRackHasIt = display.getPixel (window, trimMuteButton.x, trimMuteButton.y);
    auto lastLook = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (waitBeating ([&]
    {
        if (juce::Time::getMillisecondCounterHiRes() - lastLook < 300)
            return false;

        const auto earlier = std::exchange (asTheRackHasIt, display.getPixel (window, trimMuteButton.x, trimMuteButton.y));
        lastLook = juce::Time::getMillisecondCounterHiRes();
        return earlier == asTheRackHasIt;
    }, startTimeoutMs));

    // Mute is clicked while the rack is off; half a second later it is back with its design.
    switchRackOff();
    clickMute (window);
    waitBeating ([] { return false; }, 500);
    switchRackOn (true);

    // The click reached no rack: Mute shows what the rack has at once, not at the next read of its values.
    EXPECT_TRUE (waitBeating ([&] { return display.getPixel (window, trimMuteButton.x, trimMuteButton.y) == asTheRackHasIt; },
                              inputAnswerMs))
        << "Mute shows a state the rack does not have: see " << saveWindowPicture (display, window, "lost-click");
}
