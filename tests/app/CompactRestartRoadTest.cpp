// The road of a compact DSP device that restarts empty while a project is
// online and nobody touches anything: it is found so when it is heard again,
// and the next load puts the whole design back, every preset with it.

#include "OnlineCompactRoad.h"

using namespace road;

namespace
{
    class CompactRestartRoad : public OnlineCompactRoad
    {
    protected:
        // A restart as long as a device's own, beyond a few heartbeats lost on the way.
        static constexpr int restartMs = 6000;

        // A rack that restarts is found again within seconds of its return; a compact device must be too.
        static constexpr int foundAfterReturnMs = 20000;
    };
}

TEST_F (CompactRestartRoad, ACompactDeviceRestartedEmptyIsNamedOnItsReturnAndTakesEveryPresetAgainAtTheNextLoad)
{
    ASSERT_TRUE (saveFixture (fixture, trimOnly(), 2, compactDevice));

    RunningApplication app ("DISPLAY_STARTUP=\"FALSE\" OFFLINE_TORANCE=\"60\" LAST_USED_IP=\"127.0.0.1\"", devices.profile());
    XTestDisplay::WindowId window = 0;
    HeldDesign loadedDesign;
    ASSERT_NO_FATAL_FAILURE (goOnlineWithTheDesignLoaded (app, window, loadedDesign));

    // Off and on again without the design; nothing is touched meanwhile or after.
    ASSERT_NO_FATAL_FAILURE (restartCompact (restartMs, false));
    EXPECT_TRUE (waitBeating ([&] { return display.findWindowByTitle (warningTitle) != 0; }, foundAfterReturnMs))
        << "nothing said the compact device lost its design once it was back: see "
        << saveWindowPicture (display, window, "compact-return-no-warning");
    ASSERT_TRUE (pressIn (display, warningTitle, "Return", beatingWait()));

    // Back in design mode, the next load puts the whole design back, every preset with it, and its controls
    // write to it again.
    ASSERT_NO_FATAL_FAILURE (reloadTheWholeDesign (window, loadedDesign));
}
