// The device road: the real binary with the fake rack device on loopback, its
// tile double-clicked, and the device renamed from its set-up dialog.

#include "ApplicationRoad.h"

#include <utility>

using namespace road;

namespace
{
    class DeviceRoad : public RoadTest {};
}

//==============================================================================
TEST_F (DeviceRoad, RenamingTheRackDeviceInItsSetUpDialogSendsTheNameToIt)
{
    LoopbackDevices devices;
    ASSERT_TRUE (devices.isReady());

    // A generous offline tolerance: the device stays online while keys and clicks keep the test from beating.
    RunningApplication app ("DISPLAY_STARTUP=\"FALSE\" OFFLINE_TORANCE=\"60\" LAST_USED_IP=\"127.0.0.1\"", devices.profile());
    ASSERT_TRUE (app.started);
    const auto window = display.waitForViewableWindow (mainWindowTitle, startTimeoutMs);
    ASSERT_NE (window, 0u);

    // Only the rack device beats, through every wait, so it stays online and its tile is the only one.
    const auto beatingWhile = [&] (const std::function<bool()>& condition, int timeoutMs)
    {
        return waitFor ([&] { devices.beatRack(); return condition(); }, timeoutMs);
    };

    // The tile's place is read alike for a second, so that a window still being painted does not give
    // it, and the tile has settled: a double-click on a tile that just showed may go unanswered.
    std::vector<juce::Range<int>> tiles;
    auto steadySince = juce::Time::getMillisecondCounter();
    ASSERT_TRUE (beatingWhile ([&]
    {
        const auto now = juce::Time::getMillisecondCounter();
        const auto previous = std::exchange (tiles, tileRuns (window));

        if (tiles.size() != 1 || tiles != previous)
            steadySince = now;

        return now - steadySince >= 1000;
    }, startTimeoutMs)) << tiles.size() << " tiles";

    // Its double-click opens the device set-up dialog on "General". Should the dialog not come, the
    // tile is double-clicked again; with no dialog there, the clicks can only reach the tile.
    const auto windowId = idOf (window);
    XTestDisplay::WindowId dialog = 0;
    const auto openSetUp = [&]
    {
        return beatingWhile ([&]
        {
            if (display.findWindowByTitle ("Device Setup") == 0)
                xdotool ({ "windowfocus", "--sync", windowId, "mousemove", "--window", windowId,
                           juce::String (tiles[0].getStart() + 30), juce::String (tileLineY),
                           "click", "--repeat", "2", "--delay", "80", "1" });

            return beatingWhile ([&] { return (dialog = display.waitForViewableWindow ("Device Setup", 0)) != 0; }, 5000);
        }, startTimeoutMs);
    };
    ASSERT_TRUE (openSetUp()) << "no set-up dialog";

    // The screen sits under the 25-pixel tab bar, 1 in from the left and 24 narrower than the dialog;
    // its name row is 30 to 55 down it, "Modify" 170 and "Cancel" 120 left of its right edge, 50 wide,
    // and the name section's bare background 60 left of that edge. The dialog's size is read anew,
    // in case it changes after it shows.
    constexpr int buttonY = 25 + 36, modifyFromRight = 145, cancelFromRight = 95, backgroundFromRight = 60;
    const auto xFromRight = [&] (int distance) { return 1 + display.getSize (dialog).width - 24 - distance; };
    const auto differsFromBackground = [&] (int distance)
    {
        return display.getPixel (dialog, xFromRight (distance), buttonY)
               != display.getPixel (dialog, xFromRight (backgroundFromRight), buttonY);
    };

    // The dialog enables "Modify" only for a device that was online when it opened: a dialog that shows
    // no "Modify" is closed and opened anew, as a user would.
    const auto reopenSetUp = [&]
    {
        display.requestClose (dialog);
        beatingWhile ([&] { return display.findWindowByTitle ("Device Setup") == 0; }, 5000);
        return openSetUp();
    };
    const auto showsModify = [&] { return beatingWhile ([&] { return differsFromBackground (modifyFromRight); }, 10000); };
    ASSERT_TRUE (beatingWhile ([&]
    {
        if (showsModify())
            return true;

        reopenSetUp();
        return false;
    }, startTimeoutMs)) << "no Modify";

    // "Modify", once painted, starts the edit and shows "Cancel". A click on it now and then goes unanswered,
    // so it is clicked again while no "Cancel" shows; not at once, since a second click that the first one's
    // edit takes is "Apply" with the name unchanged. After a few clicks the dialog is opened anew.
    int clicks = 0;
    ASSERT_TRUE (beatingWhile ([&]
    {
        if (++clicks % 3 == 0 && ! (reopenSetUp() && showsModify()))
            return false;

        xdotool ({ "mousemove", "--window", idOf (dialog), juce::String (xFromRight (modifyFromRight)), juce::String (buttonY),
                   "click", "1" });
        return beatingWhile ([&] { return differsFromBackground (cancelFromRight); }, 5000);
    }, startTimeoutMs)) << "the name edit did not start";

    // The name field has the focus: replace its text, Return, then Yes to the question and Ok to the report.
    const juce::String newName ("Booth");
    const auto dialogId = idOf (dialog);
    ASSERT_TRUE (xdotool ({ "windowfocus", "--sync", dialogId, "key", "ctrl+a" }));
    ASSERT_TRUE (xdotool ({ "windowfocus", "--sync", dialogId, "type", "--delay", "20", newName }));
    ASSERT_TRUE (xdotool ({ "windowfocus", "--sync", dialogId, "key", "Return" }));
    ASSERT_TRUE (pressIn (display, questionTitle, "Return", beatingWhile)) << "no rename question";
    EXPECT_TRUE (pressIn (display, "Application Information", "Return", beatingWhile)) << "no rename report";

    EXPECT_TRUE (beatingWhile ([&]
    {
        for (const auto& frame : devices.rackFrames())
            if (frame.startsWith ("\x1bSetStr ") && frame.contains ("/Dev/Name:" + newName + "|"))
                return true;

        return false;
    }, startTimeoutMs)) << devices.rackFrames().joinIntoString ("\n");

    display.requestClose (dialog);
    ASSERT_TRUE (app.closeAndWait (display)) << app.process.readAllProcessOutput();
    EXPECT_EQ (app.process.getExitCode(), 0u);
}
