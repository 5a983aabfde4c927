// The roads of a project online with a compact DSP device that restarts:
// back with its design it keeps working; back empty it takes no write, is
// named once and takes the whole design, every preset with it, at the next load.

#include "OnlineCompactRoad.h"

using namespace road;

TEST_F (OnlineCompactRoad, ACompactDeviceRestartedEmptyTakesNoWriteIsNamedOnceAndTakesTheWholeDesignAtTheNextLoad)
{
    ASSERT_TRUE (saveFixture (fixture, trimOnly(), 2, compactDevice));

    RunningApplication app ("DISPLAY_STARTUP=\"FALSE\" OFFLINE_TORANCE=\"60\" LAST_USED_IP=\"127.0.0.1\"", devices.profile());
    XTestDisplay::WindowId window = 0;
    HeldDesign loadedDesign;
    ASSERT_NO_FATAL_FAILURE (goOnlineWithTheDesignLoaded (app, window, loadedDesign));
    ASSERT_GT (openTrimPanel (window), 0) << "no control panel of the trim module";
    ASSERT_TRUE (muteReachesDevice (window, startTimeoutMs)) << "the Mute button wrote nothing";

    // Off for half a second, then on again without the design.
    ASSERT_NO_FATAL_FAILURE (restartCompact (500, false));

    // The user goes on clicking Mute: nothing reaches the device, which is found empty, and the user is told once.
    const auto warned = warnedWhileClickingMute (window, startTimeoutMs);
    EXPECT_EQ (moduleWrites(), 0u) << "a parameter was written to the emptied compact device";
    ASSERT_TRUE (warned) << "nothing said the compact device lost its design: see "
                         << saveWindowPicture (display, window, "compact-restart-no-warning");
    ASSERT_TRUE (pressIn (display, warningTitle, "Return"));
    EXPECT_FALSE (warnedWhileClickingMute (window, 10000)) << "the lost design was told twice";
    EXPECT_EQ (moduleWrites(), 0u) << "a parameter was written to the emptied compact device";

    // Back in design mode, Load offers the whole design again, and Ok puts it back, every preset with it.
    ASSERT_NO_FATAL_FAILURE (reloadTheWholeDesign (window, loadedDesign));
}

TEST_F (OnlineCompactRoad, ACompactDeviceRestartedWithItsDesignKeepsWorkingAndIsToldNothing)
{
    ASSERT_TRUE (saveFixture (fixture, trimOnly(), 0, compactDevice));

    RunningApplication app ("DISPLAY_STARTUP=\"FALSE\" OFFLINE_TORANCE=\"60\" LAST_USED_IP=\"127.0.0.1\"", devices.profile());
    XTestDisplay::WindowId window = 0;
    ASSERT_NO_FATAL_FAILURE (goOnline (app, window));
    ASSERT_GT (openTrimPanel (window), 0) << "no control panel of the trim module";
    ASSERT_TRUE (muteReachesDevice (window, startTimeoutMs)) << "the Mute button wrote nothing";

    ASSERT_NO_FATAL_FAILURE (restartCompact (500, true));
    EXPECT_TRUE (muteReachesDevice (window, startTimeoutMs)) << "the compact device back with its design took no write";
    EXPECT_EQ (display.findWindowByTitle (warningTitle), 0u) << "a compact device back with its design was warned about";
}
