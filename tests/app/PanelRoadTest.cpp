// The module panels by hand: the controls of a module's control panel, opened
// from the rack device's design, are right-clicked, dragged and clicked through
// the X server, in design and online, where the device receives their values.

#include "RackDesignRoad.h"

using namespace road;

namespace
{
    class PanelRoad : public RackDesignRoad
    {
    protected:
        static constexpr int compressorTypeID = 14;

        // The trim module's panel of one channel: its mute button, and a point of its "Gain" caption.
        static constexpr juce::Point<int> muteButton { 916, 615 }, gainCaption { 740, 578 };

        // With two channels the panel keeps to the design's right edge: the gain tracks of both
        // channels on the gain row, and the mute buttons.
        static constexpr juce::Range<int> firstGainTrack { 744, 800 }, secondGainTrack { 872, 928 };
        static constexpr juce::Point<int> firstMute { 786, 615 }, secondMute { 886, 615 };
        static constexpr juce::Point<int> trimPanelClose { 992, 545 };

        // The compressor module left of the trim module, its panel beside it: the threshold
        // slider's track on the gain row and the bypass button.
        static constexpr juce::Point<int> compressorModule { 405, 560 };
        static constexpr juce::Range<int> thresholdTrack { 536, 592 };
        static constexpr juce::Point<int> bypassButton { 579, 775 };

        // A point of the design panel's canvas where nothing lies.
        static constexpr juce::Point<int> emptyCanvas { 600, 420 };

        // The gain's value, right of its track.
        static constexpr juce::Point<int> gainValue { 950, gainThumbY };

        // The framework names its tooltip's window so.
        static constexpr const char* tooltipWindowTitle = "tooltip";

        /** The selection's orange over the switched-off mute button's dark red face, which has no green. */
        bool showsMuteSelected (XTestDisplay::WindowId window)
        {
            const auto pixel = display.getPixel (window, muteButton.x - 34, muteButton.y);
            const auto red = (int) (pixel >> 16), green = (int) ((pixel >> 8) & 0xFF);
            return green > 0x20 && red <= 0xB0;
        }

        /** A switched-on button's red, where its text is not: a switched-off one is dark. The
            selection's orange wash, where the button is selected, lightens both and adds green. */
        bool isSwitchedOn (XTestDisplay::WindowId window, juce::Point<int> button)
        {
            const auto pixel = display.getPixel (window, button.x - 34, button.y);
            return (int) (pixel >> 16) - (int) ((pixel >> 8) & 0xFF) > 0x60;
        }

        /** The selection's orange over a slider, right of its thumb and above its value. */
        bool showsSelected (XTestDisplay::WindowId window)
        {
            const auto pixel = display.getPixel (window, gainTrackLeft + 20, gainThumbY + 14);
            const auto red = (int) (pixel >> 16), green = (int) ((pixel >> 8) & 0xFF), blue = (int) (pixel & 0xFF);
            return red > 0xD0 && green > 0x80 && green < 0xD0 && blue < 0x90;
        }

        /** Right-clicks there, waits for the menu and closes it with Escape. Online its
            only item is "Display Native Control String ...". */
        void rightClickAndEscape (XTestDisplay::WindowId window, juce::Point<int> at)
        {
            click (window, at, 3);
            ASSERT_NE (display.waitForViewableWindow (menuWindowTitle, startTimeoutMs), 0u) << "no menu at " << at.toString();
            xdotool ({ "key", "Escape" });
            ASSERT_TRUE (waitBeating ([&] { return display.findViewableWindows (menuWindowTitle).empty(); }, startTimeoutMs));

            // Off the panel, so that no tooltip of the control, shown where the pointer rested,
            // lies over it for the next press.
            xdotool ({ "mousemove", "--window", idOf (window), juce::String (emptyCanvas.x), juce::String (emptyCanvas.y) });
            ASSERT_TRUE (waitBeating ([&] { return display.findViewableWindows (tooltipWindowTitle).empty(); }, startTimeoutMs))
                << "a tooltip stayed";
        }

        /** The values the device received for a target, in order. */
        juce::StringArray valuesSetFor (const juce::String& target)
        {
            juce::StringArray values;
            const auto start = "Set " + target + ":";

            for (const auto& frame : framesStartingWith (start))
                values.add (juce::String::fromUTF8 ((const char*) frame.data() + 1 + start.getNumBytesAsUTF8(),
                                                    (int) (frame.size() - 1 - start.getNumBytesAsUTF8())).trimEnd());

            return values;
        }

        /** Drags a slider's thumb on a row (the gain row unless given) by the distance (40
            pixels to the left unless given), kept on its track, until the device receives a
            new value for the target. */
        bool dragUntilSet (XTestDisplay::WindowId window, juce::Range<int> track, const juce::String& target,
                           int row = gainThumbY, int distance = -40)
        {
            const auto before = valuesSetFor (target).size();

            return waitBeating ([&]
            {
                const auto thumb = findSliderThumb (window, track.getStart(), track.getEnd(), row);

                if (thumb == 0)
                    return false;

                drag (window, { thumb, row }, { juce::jlimit (track.getStart() + 2, track.getEnd() - 2, thumb + distance), row });
                return waitFor ([&] { return valuesSetFor (target).size() > before; }, 2000);
            }, startTimeoutMs);
        }

        /** The target of the uploaded netlist's parameter section for the module's value at
            the address ("MT/C/A/P"); empty when the netlist holds none. */
        juce::String uploadedTarget (const juce::String& moduleName, const juce::String& address)
        {
            for (const auto& [target, value] : store.getUploadedParameters())
                if (target.startsWith ("/DSP/" + moduleName + "/") && target.endsWith ("/" + address))
                    return target;

            return {};
        }

        /** Clicks a button once; true when the device then receives the value. */
        bool clickSets (XTestDisplay::WindowId window, juce::Point<int> button, const juce::String& target, const juce::String& value)
        {
            click (window, button);
            return waitBeating ([&] { return valuesSetFor (target).contains (value); }, 10000);
        }
    };
}

//==============================================================================
TEST_F (PanelRoad, AfterARightClickAndEscapeTheTrimPanelsSliderDragsAndItsButtonSwitches)
{
    ASSERT_TRUE (saveFixture (fixture));
    ASSERT_TRUE (devices.isReady());

    RunningApplication app ("DISPLAY_STARTUP=\"FALSE\" LAST_USED_IP=\"127.0.0.1\"", devices.profile());
    XTestDisplay::WindowId window = 0;
    ASSERT_NO_FATAL_FAILURE (openProject (app, window));

    // In design the module's panel edits the design's values.
    const auto thumb = openTrimPanel (window);
    ASSERT_GT (thumb, 0) << "no control panel with the gain slider";
    ASSERT_FALSE (isSwitchedOn (window, muteButton));

    // The menu button selects the slider and opens its menu; Escape closes it.
    ASSERT_NO_FATAL_FAILURE (rightClickAndEscape (window, { thumb, gainThumbY }));
    EXPECT_TRUE (waitBeating ([&] { return showsSelected (window); }, inputAnswerMs)) << "the slider is not shown selected: see "
                                                                                     << saveWindowPicture (display, window, "selected-slider");

    // The thumb still drags.
    EXPECT_TRUE (waitBeating ([&]
    {
        if (const auto from = findGainThumb (window); from > 0 && from >= thumb - 10)
            drag (window, { from, gainThumbY }, { thumb - 40, gainThumbY });

        return waitFor ([&] { const auto now = findGainThumb (window); return now > 0 && now < thumb - 20; }, 2000);
    }, startTimeoutMs)) << "the selected slider's thumb did not drag: see " << saveWindowPicture (display, window, "undragged");

    // The mute button, right-clicked as well, still switches.
    ASSERT_NO_FATAL_FAILURE (rightClickAndEscape (window, muteButton));
    click (window, muteButton);
    EXPECT_TRUE (waitBeating ([&] { return isSwitchedOn (window, muteButton); }, 10000))
        << "the selected mute button did not switch: see " << saveWindowPicture (display, window, "unswitched");

    // A press on the panel, on a row's caption, ends the selection.
    ASSERT_NO_FATAL_FAILURE (rightClickAndEscape (window, { findGainThumb (window), gainThumbY }));
    ASSERT_TRUE (waitBeating ([&] { return showsSelected (window); }, inputAnswerMs));
    click (window, gainCaption);
    EXPECT_TRUE (waitBeating ([&] { return ! showsSelected (window); }, 10000))
        << "the selection stayed: see " << saveWindowPicture (display, window, "still-selected");

    ASSERT_TRUE (app.closeWithoutSaving (display));
}

TEST_F (PanelRoad, OperatingAnotherControlByDragClickOrItsValueEndsTheSelection)
{
    ASSERT_TRUE (saveFixture (fixture));
    ASSERT_TRUE (devices.isReady());

    RunningApplication app ("DISPLAY_STARTUP=\"FALSE\" LAST_USED_IP=\"127.0.0.1\"", devices.profile());
    XTestDisplay::WindowId window = 0;
    ASSERT_NO_FATAL_FAILURE (openProject (app, window));

    const auto thumb = openTrimPanel (window);
    ASSERT_GT (thumb, 0) << "no control panel with the gain slider";
    ASSERT_FALSE (isSwitchedOn (window, muteButton));

    // Mute selected by the menu button; the gain's thumb dragged: the gain moves, Mute's selection ends.
    ASSERT_NO_FATAL_FAILURE (rightClickAndEscape (window, muteButton));
    ASSERT_TRUE (waitBeating ([&] { return showsMuteSelected (window); }, inputAnswerMs))
        << "Mute is not shown selected: see " << saveWindowPicture (display, window, "mute-selected");
    ASSERT_TRUE (waitBeating ([&]
    {
        if (const auto from = findGainThumb (window); from > 0 && from >= thumb - 10)
            drag (window, { from, gainThumbY }, { thumb - 40, gainThumbY });

        return waitFor ([&] { const auto now = findGainThumb (window); return now > 0 && now < thumb - 20; }, 2000);
    }, startTimeoutMs)) << "the gain did not drag: see " << saveWindowPicture (display, window, "undragged");
    EXPECT_TRUE (waitBeating ([&] { return ! showsMuteSelected (window); }, 10000))
        << "Mute stayed selected after the gain was dragged: see " << saveWindowPicture (display, window, "mute-after-drag");

    // The gain selected; Mute clicked: it switches, the gain's selection ends. Clicked again, it is off.
    ASSERT_NO_FATAL_FAILURE (rightClickAndEscape (window, { findGainThumb (window), gainThumbY }));
    ASSERT_TRUE (waitBeating ([&] { return showsSelected (window); }, inputAnswerMs));
    click (window, muteButton);
    ASSERT_TRUE (waitBeating ([&] { return isSwitchedOn (window, muteButton); }, 10000))
        << "Mute did not switch: see " << saveWindowPicture (display, window, "mute-unswitched");
    EXPECT_TRUE (waitBeating ([&] { return ! showsSelected (window); }, 10000))
        << "the gain stayed selected after Mute was clicked: see " << saveWindowPicture (display, window, "gain-after-click");
    click (window, muteButton);
    ASSERT_TRUE (waitBeating ([&] { return ! isSwitchedOn (window, muteButton); }, 10000));

    // Mute selected; the gain's value double-clicked to type it: Mute's selection ends, and the value
    // typed (the gain was dragged down from 0 dB) arrives. A press on Mute takes the keyboard from a
    // value being typed, so that keys reach another control only after a press on it.
    const auto before = findGainThumb (window);
    ASSERT_NO_FATAL_FAILURE (rightClickAndEscape (window, muteButton));
    ASSERT_TRUE (waitBeating ([&] { return showsMuteSelected (window); }, inputAnswerMs))
        << "Mute is not shown selected: see " << saveWindowPicture (display, window, "mute-selected-again");
    doubleClick (window, gainValue);
    EXPECT_TRUE (waitBeating ([&] { return ! showsMuteSelected (window); }, 10000))
        << "Mute stayed selected after the gain's value was pressed: see "
        << saveWindowPicture (display, window, "mute-after-value-press");
    ASSERT_TRUE (xdotool ({ "key", "ctrl+a" }));
    ASSERT_TRUE (xdotool ({ "type", "0" }));
    ASSERT_TRUE (xdotool ({ "key", "Return" }));
    EXPECT_TRUE (waitBeating ([&] { const auto now = findGainThumb (window); return now > before + 5; }, 10000))
        << "the typed gain did not arrive: see " << saveWindowPicture (display, window, "untyped");

    ASSERT_TRUE (app.closeWithoutSaving (display));
}

TEST_F (PanelRoad, OnlineEveryControlKindOfTwoModulePanelsReachesTheDeviceSelectedOrNot)
{
    ASSERT_TRUE (saveFixture (fixture, { { trimTypeID, 2, { 450, 450 } }, { compressorTypeID, 1, { 100, 450 } } }));
    ASSERT_TRUE (devices.isReady() && updates->isListening());

    RunningApplication app ("DISPLAY_STARTUP=\"FALSE\" OFFLINE_TORANCE=\"60\" LAST_USED_IP=\"127.0.0.1\"", devices.profile());
    XTestDisplay::WindowId window = 0;
    ASSERT_NO_FATAL_FAILURE (openAndLoad (app, window));
    ASSERT_TRUE (waitUntilOnline (window)) << "the device did not get ready";

    // The trim module of two channels: a panel of two columns.
    ASSERT_TRUE (openDesignPanel (window));
    ASSERT_TRUE (openModulePanel (window, trimModule, [&]
    {
        return findSliderThumb (window, firstGainTrack.getStart(), firstGainTrack.getEnd(), gainThumbY) > 0
            && findSliderThumb (window, secondGainTrack.getStart(), secondGainTrack.getEnd(), gainThumbY) > 0;
    })) << "no trim panel of two channels: see " << saveWindowPicture (display, window, "no-trim-panel");

    const juce::String firstGain ("/DSP/Trim___0/13/0/0/0/0"), secondGain ("/DSP/Trim___0/13/0/1/0/0");
    const juce::String firstMuteTarget ("/DSP/Trim___0/13/0/0/0/1"), secondMuteTarget ("/DSP/Trim___0/13/0/1/0/1");

    EXPECT_TRUE (dragUntilSet (window, firstGainTrack, firstGain)) << "the first gain wrote nothing";
    EXPECT_TRUE (clickSets (window, firstMute, firstMuteTarget, "1")) << "the first mute wrote nothing";

    // Selected by the menu button, the second column's controls still reach the device.
    const auto secondThumb = findSliderThumb (window, secondGainTrack.getStart(), secondGainTrack.getEnd(), gainThumbY);
    ASSERT_NO_FATAL_FAILURE (rightClickAndEscape (window, { secondThumb, gainThumbY }));
    EXPECT_TRUE (dragUntilSet (window, secondGainTrack, secondGain)) << "the selected second gain wrote nothing: see "
                                                                     << saveWindowPicture (display, window, "second-gain");
    ASSERT_NO_FATAL_FAILURE (rightClickAndEscape (window, secondMute));
    EXPECT_TRUE (clickSets (window, secondMute, secondMuteTarget, "1")) << "the selected second mute wrote nothing: see "
                                                                       << saveWindowPicture (display, window, "second-mute");
    EXPECT_TRUE (clickSets (window, secondMute, secondMuteTarget, "0")) << "the second mute did not switch back";

    // The compressor's panel in its place: sliders, a button and a meter.
    click (window, trimPanelClose);
    ASSERT_TRUE (openModulePanel (window, compressorModule, [&]
    {
        return findSliderThumb (window, thresholdTrack.getStart(), thresholdTrack.getEnd(), gainThumbY) > 0;
    })) << "no compressor panel: see " << saveWindowPicture (display, window, "no-compressor-panel");

    const juce::String thresholdTarget ("/DSP/Comp___0/14/0/0/0/0"), bypassTarget ("/DSP/Comp___0/14/0/0/0/5");
    const auto threshold = findSliderThumb (window, thresholdTrack.getStart(), thresholdTrack.getEnd(), gainThumbY);
    ASSERT_NO_FATAL_FAILURE (rightClickAndEscape (window, { threshold, gainThumbY }));
    EXPECT_TRUE (dragUntilSet (window, thresholdTrack, thresholdTarget)) << "the selected threshold wrote nothing: see "
                                                                          << saveWindowPicture (display, window, "threshold");
    ASSERT_NO_FATAL_FAILURE (rightClickAndEscape (window, bypassButton));
    EXPECT_TRUE (clickSets (window, bypassButton, bypassTarget, "1")) << "the selected bypass wrote nothing: see "
                                                                     << saveWindowPicture (display, window, "bypass");

    ASSERT_TRUE (goBackToDesign (window)) << "design mode did not come back";
    ASSERT_TRUE (app.closeWithoutSaving (display));
}


TEST_F (PanelRoad, TheEqualizerFilterAndVCAPanelsWorkOnlineOnTheNetlistsValuesAndShowTheDesignsInDesign)
{
    constexpr int highPassTypeID = 6, firTypeID = 65, vcaTypeID = 54;

    // Two rows of modules below the design's fixed ones; each panel opens over the modules below its
    // module, so one is closed before the next opens. The left panels' controls and the right ones'
    // keep to these columns; their rows are 40 pixels apart, from the first row of the panel.
    static constexpr juce::Point<int> equaliser { 404, 560 }, highPass { 754, 560 }, fir { 404, 713 }, vca { 754, 713 };
    static constexpr juce::Range<int> leftTrack { 536, 590 }, rightTrack { 870, 930 };
    static constexpr int leftButtonX = 579, rightButtonX = 916, upperRow = 575, lowerRow = 725, rowPitch = 40;
    static constexpr juce::Point<int> upperLeftClose { 656, 545 }, upperRightClose { 992, 545 },
                                      lowerLeftClose { 656, 695 }, lowerRightClose { 992, 695 };

    ASSERT_TRUE (saveFixture (fixture, { { peqTypeID, 1, { 100, 450 } }, { highPassTypeID, 1, { 450, 450 } },
                                         { firTypeID, 1, { 100, 600 } }, { vcaTypeID, 1, { 450, 600 } } }));
    ASSERT_TRUE (devices.isReady() && updates->isListening());

    RunningApplication app ("DISPLAY_STARTUP=\"FALSE\" OFFLINE_TORANCE=\"60\" LAST_USED_IP=\"127.0.0.1\"", devices.profile());
    XTestDisplay::WindowId window = 0;
    ASSERT_NO_FATAL_FAILURE (openAndLoad (app, window));
    ASSERT_TRUE (waitUntilOnline (window)) << "the device did not get ready";
    ASSERT_TRUE (openDesignPanel (window));

    // Each control sends its value to the target the uploaded netlist holds it under: the
    // equaliser's band values and its module value, the filters' and the VCA's module values.
    const auto bandwidth = uploadedTarget ("PEQ____0", "0/255/0/2"), bypass = uploadedTarget ("PEQ____0", "0/255/0/3");
    const auto cutOff = uploadedTarget ("HPF24__0", "0/255/0/1"), highPassOn = uploadedTarget ("FIR____0", "0/255/0/0");
    const auto level = uploadedTarget ("VCA____0", "0/255/0/0"), mute = uploadedTarget ("VCA____0", "0/255/0/1");
    const juce::StringArray targets { bandwidth, bypass, cutOff, highPassOn, level, mute };
    ASSERT_FALSE (targets.contains ({})) << "the netlist lacks a value: " << targets.joinIntoString (", ");

    // A module's panel opened by a double click, whose slider on the row draws its thumb dark: a
    // greyed panel, which cannot be operated, draws its thumbs light.
    const auto openOperablePanel = [&] (juce::Point<int> module, juce::Range<int> track, int row)
    {
        return openModulePanel (window, module, [&] { return findSliderThumb (window, track.getStart(), track.getEnd(), row) > 0; });
    };

    const int bandwidthRow = upperRow + 2 * rowPitch;
    ASSERT_TRUE (openOperablePanel (equaliser, leftTrack, bandwidthRow))
        << "no operable equaliser panel: see " << saveWindowPicture (display, window, "no-equaliser-panel");
    EXPECT_TRUE (dragUntilSet (window, leftTrack, bandwidth, bandwidthRow, 20))
        << "the bandwidth wrote nothing: see " << saveWindowPicture (display, window, "bandwidth");
    EXPECT_TRUE (clickSets (window, { leftButtonX, upperRow + 3 * rowPitch }, bypass, "1")) << "the band's bypass wrote nothing";
    click (window, upperLeftClose);

    ASSERT_TRUE (openOperablePanel (highPass, rightTrack, upperRow))
        << "no operable high-pass panel: see " << saveWindowPicture (display, window, "no-high-pass-panel");
    EXPECT_TRUE (dragUntilSet (window, rightTrack, cutOff, upperRow, 30))
        << "the high-pass frequency wrote nothing: see " << saveWindowPicture (display, window, "cut-off");
    click (window, upperRightClose);

    ASSERT_TRUE (openOperablePanel (fir, leftTrack, lowerRow + 2 * rowPitch))
        << "no operable FIR panel: see " << saveWindowPicture (display, window, "no-fir-panel");
    EXPECT_TRUE (clickSets (window, { leftButtonX, lowerRow }, highPassOn, "1"))
        << "the FIR's high-pass switch wrote nothing: see " << saveWindowPicture (display, window, "fir");
    click (window, lowerLeftClose);

    ASSERT_TRUE (openOperablePanel (vca, rightTrack, lowerRow))
        << "no operable VCA panel: see " << saveWindowPicture (display, window, "no-vca-panel");
    EXPECT_TRUE (dragUntilSet (window, rightTrack, level, lowerRow))
        << "the VCA's level wrote nothing: see " << saveWindowPicture (display, window, "vca-level");
    EXPECT_TRUE (clickSets (window, { rightButtonX, lowerRow + rowPitch }, mute, "1")) << "the VCA's mute wrote nothing";
    click (window, lowerRightClose);

    // Back in design, the equaliser's panel shows the design's values: 1000 Hz near the
    // frequency track's left end, 1.00 Oct a quarter along the bandwidth track.
    ASSERT_TRUE (goBackToDesign (window)) << "design mode did not come back";
    int frequencyThumb = 0, bandwidthThumb = 0;
    ASSERT_TRUE (openModulePanel (window, equaliser, [&]
    {
        frequencyThumb = findSliderThumb (window, leftTrack.getStart(), leftTrack.getEnd(), upperRow + rowPitch);
        bandwidthThumb = findSliderThumb (window, leftTrack.getStart(), leftTrack.getEnd(), bandwidthRow);
        return frequencyThumb > 0 && bandwidthThumb > 0;
    })) << "no equaliser panel in design: see " << saveWindowPicture (display, window, "no-design-equaliser");

    // A panel opened again may be drawn with the values it had before the design's reach it.
    waitFor ([&]
    {
        frequencyThumb = findSliderThumb (window, leftTrack.getStart(), leftTrack.getEnd(), upperRow + rowPitch);
        bandwidthThumb = findSliderThumb (window, leftTrack.getStart(), leftTrack.getEnd(), bandwidthRow);
        return frequencyThumb > 0 && bandwidthThumb - frequencyThumb >= 4;
    }, 5000);
    EXPECT_GE (bandwidthThumb - frequencyThumb, 4)
        << "the bandwidth does not show 1.00 Oct: see " << saveWindowPicture (display, window, "design-equaliser");

    ASSERT_TRUE (app.closeWithoutSaving (display));
}
