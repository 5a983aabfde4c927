// The roads of "Load Design to Device(s)" that end before anything is loaded:
// the save before the load cancelled in its file chooser, and the load dialog
// cancelled at its device table.

#include "RackDesignRoad.h"

using namespace road;

namespace
{
    class LoadFlowRoad : public RackDesignRoad
    {
    protected:
        /** The controls of the trim module's panel as drawn now: the Mute button's colour and the
            gain slider's knob. */
        struct TrimPanelLook
        {
            std::uint32_t mute = 0;
            int gainThumb = 0;

            bool operator== (const TrimPanelLook& other) const   { return mute == other.mute && gainThumb == other.gainThumb; }
        };

        TrimPanelLook lookAtTrimPanel (XTestDisplay::WindowId window)
        {
            return { display.getPixel (window, trimMuteButton.x, trimMuteButton.y), findGainThumb (window) };
        }

        static constexpr const char* saveChooserTitle = "Please select the project file to save to.";
    };
}

//==============================================================================
TEST_F (LoadFlowRoad, ASaveCancelledInItsFileChooserCancelsTheLoadAndDesignModeShowsMeanwhile)
{
    RunningApplication app ("DISPLAY_STARTUP=\"FALSE\" LAST_USED_IP=\"127.0.0.1\"", devices.profile());
    XTestDisplay::WindowId window = 0;
    ASSERT_NO_FATAL_FAILURE (start (app, window));

    // A new project, never saved, in a window of known size.
    ASSERT_TRUE (useMenu (display, window, fileMenuX, { "Down", "Return" }));
    xdotool ({ "windowmove", idOf (window), "0", "0" });
    ASSERT_TRUE (waitBeating ([&]
    {
        xdotool ({ "windowsize", idOf (window), juce::String (windowWidth - 1), juce::String (windowHeight) });
        xdotool ({ "windowsize", idOf (window), juce::String (windowWidth), juce::String (windowHeight) });
        return waitFor ([&] { return showsProjectAtRoadSize (window); }, 2000);
    }, startTimeoutMs)) << "no \"Load Design to Device(s)\" button in the new project's title bar: see "
                         << saveWindowPicture (display, window, "new-project");

    // Load asks first whether to save: the project is still in design mode meanwhile.
    ASSERT_TRUE (waitBeating ([&]
    {
        if (display.findWindowByTitle (questionTitle) == 0 && showsDesignMode (window))
            click (window, { findModeButton (window), titleBarY });

        return display.waitForViewableWindow (questionTitle, 2000) != 0;
    }, startTimeoutMs)) << "no question whether to save";

    EXPECT_TRUE (showsDesignMode (window)) << "the header shows online mode while the question is open: see "
                                           << saveWindowPicture (display, window, "save-question-header");

    // Yes, then Cancel in the file chooser: no load dialog, and design mode stays.
    ASSERT_TRUE (pressIn (display, questionTitle, "Return", beatingWait()));
    ASSERT_NE (display.waitForViewableWindow (saveChooserTitle, startTimeoutMs), 0u) << "no file chooser to save to";
    ASSERT_TRUE (pressIn (display, saveChooserTitle, "Escape", beatingWait()));

    EXPECT_EQ (display.waitForViewableWindow (loadDialogTitle, 5000), 0u) << "the load went on with the project unsaved";
    EXPECT_TRUE (waitBeating ([&] { return showsDesignMode (window); }, inputAnswerMs))
        << "see " << saveWindowPicture (display, window, "save-cancelled-header");
}

TEST_F (LoadFlowRoad, AfterALoadCancelledAtTheDeviceTableAPanelsControlsAreDrawnAsBefore)
{
    ASSERT_TRUE (saveFixture (fixture));
    ASSERT_TRUE (devices.isReady() && updates->isListening());

    RunningApplication app ("DISPLAY_STARTUP=\"FALSE\" OFFLINE_TORANCE=\"60\" LAST_USED_IP=\"127.0.0.1\"", devices.profile());
    XTestDisplay::WindowId window = 0;
    ASSERT_NO_FATAL_FAILURE (openProject (app, window));
    ASSERT_GT (openTrimPanel (window), 0) << "no control panel of the trim module";

    const auto before = lookAtTrimPanel (window);
    ASSERT_GT (before.gainThumb, 0);

    const auto dialog = pressLoad (window);
    ASSERT_NE (dialog, 0u) << "no load dialog";
    ASSERT_NO_FATAL_FAILURE (pressCancel (dialog));
    ASSERT_TRUE (waitBeating ([&] { return showsDesignMode (window); }, startTimeoutMs)) << "design mode did not come back";

    EXPECT_TRUE (waitBeating ([&] { return lookAtTrimPanel (window) == before; }, inputAnswerMs))
        << "the panel's controls are drawn otherwise than before the load: see "
        << saveWindowPicture (display, window, "cancelled-load-panel");
}
