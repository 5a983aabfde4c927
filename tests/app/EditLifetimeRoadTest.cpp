// Edits by hand that once left a panel on what they freed: in the rack
// device's design, through the X server, in the sanitizer build.

#include "RackDesignRoad.h"

using namespace road;

namespace
{
    class EditLifetimeRoad : public RackDesignRoad
    {
    protected:
        // Each paste of the trim module places its copy 20 pixels further down and right, and
        // the copy's panel opens as many rows below the trim panel. A point of the first two
        // copies outside the trim module, and the first copy's panel's close button.
        static constexpr juce::Point<int> copyOnly { trimModule.x + 60, trimModule.y + 63 };
        static constexpr juce::Point<int> firstCopyPanelClose { 992, 565 };

        // A point of the design's canvas where nothing lies: a click there gives the design the keys.
        static constexpr juce::Point<int> emptyCanvas { 600, 420 };

        /** Presses the keys in the main window (e.g. "ctrl+v"). */
        static void press (XTestDisplay::WindowId window, const char* keys)
        {
            xdotool ({ "windowfocus", "--sync", idOf (window), "key", keys });
        }

        /** The copy's dark face where the trim module does not lie; the canvas is light there without it. */
        bool showsCopy (XTestDisplay::WindowId window)
        {
            const auto pixel = display.getPixel (window, copyOnly.x, copyOnly.y);
            return ((pixel >> 16) & 0xFF) < 0x80 && ((pixel >> 8) & 0xFF) < 0x80 && (pixel & 0xFF) < 0x80;
        }

        /** The thumb of the gain slider in the panel of the copy the paste numbered so placed; 0 when none shows. */
        int copyThumb (XTestDisplay::WindowId window, int pasteNumber)
        {
            return findSliderThumb (window, gainTrackLeft, gainTrackRight, gainThumbY + 20 * pasteNumber);
        }

        /** Presses the keys until the copy shows, or no longer shows, as asked. */
        bool pressUntil (XTestDisplay::WindowId window, const char* keys, bool copyShown)
        {
            return waitFor ([&]
            {
                press (window, keys);
                return waitFor ([&] { return showsCopy (window) == copyShown; }, inputAnswerMs);
            }, startTimeoutMs);
        }
    };
}

TEST_F (EditLifetimeRoad, APastedModulesPanelGoesWithTheUndoneModuleAndTheNextPasteOpensItsOwn)
{
    ASSERT_TRUE (saveFixture (fixture));
    ASSERT_TRUE (devices.isReady());

    RunningApplication app ("DISPLAY_STARTUP=\"FALSE\" LAST_USED_IP=\"127.0.0.1\"", devices.profile());
    XTestDisplay::WindowId window = 0;
    ASSERT_NO_FATAL_FAILURE (openProject (app, window));
    ASSERT_TRUE (openDesignPanel (window));

    // Copy, paste, and the copy's panel opened and closed.
    click (window, trimModule);
    press (window, "ctrl+c");
    ASSERT_TRUE (pressUntil (window, "ctrl+v", true)) << "nothing pasted: see " << saveWindowPicture (display, window, "unpasted");
    ASSERT_TRUE (openModulePanel (window, copyOnly, [&] { return copyThumb (window, 1) > 0; }))
        << "no panel of the copy: see " << saveWindowPicture (display, window, "no-copy-panel");
    click (window, firstCopyPanelClose);
    ASSERT_TRUE (waitBeating ([&] { return copyThumb (window, 1) == 0; }, inputAnswerMs)) << "the copy's panel did not close";

    // Undo takes the copy; the next paste's copy opens a panel of its own.
    click (window, emptyCanvas);
    ASSERT_TRUE (pressUntil (window, "ctrl+z", false)) << "the paste was not undone: see " << saveWindowPicture (display, window, "not-undone");
    ASSERT_TRUE (pressUntil (window, "ctrl+v", true)) << "nothing pasted the second time";
    EXPECT_TRUE (openModulePanel (window, copyOnly, [&] { return copyThumb (window, 2) > 0; }))
        << "no panel of the second copy: see " << saveWindowPicture (display, window, "no-second-copy-panel");
    EXPECT_TRUE (app.process.isRunning()) << "the application ended";
}
