/*
 * Checks the application's main window and the Console inside it against a real X display. Each
 * test builds its own ConsoleWindow, or a bare Console, and reads back its state: window
 * properties and size limits, painted pixels, shared canvas resources, and command routing. The
 * fixture supplies a sandboxed home, the display and a running JUCE, so a test body only creates
 * objects and lets them go at the end of their scope.
 */
#include "app/Console.h"
#include "app/ConsoleWindow.h"
#include "gui/canvas/XGUIStyle.h"
#include "gui/widgets/XDisplayPreparation.h"
#include "XSettingsSandbox.h"

#include <gtest/gtest.h>

namespace
{
    class ConsoleWindowTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // A fatal failure in SetUp makes GoogleTest skip the test body, so no window is
            // created without a display.
            ASSERT_TRUE (display.XisReady()) << "this test needs an X display (run it under xvfb-run -a)";
        }

        // The Console makes its application folder under HOME.
        XSettingsSandbox sandbox;
        // Member order matters: the sandbox and display are built before JUCE starts, and are
        // destroyed in reverse, after JUCE has shut down.
        XDisplayPreparation display;
        juce::ScopedJuceInitialiser_GUI gui;
    };
}

TEST_F (ConsoleWindowTest, OpensTitledResizableAndVisible)
{
    ConsoleWindow window;

    EXPECT_EQ (window.getName(), "Harborline Dorozoro II");
    EXPECT_EQ (window.getBackgroundColour(), juce::Colour (0xFFD3D3D3));
    EXPECT_TRUE (window.isVisible());
    EXPECT_TRUE (window.isOnDesktop());
    EXPECT_TRUE (window.isResizable());
    EXPECT_TRUE (window.isUsingNativeTitleBar());
    EXPECT_EQ (window.getContentComponent(), &window.XgetConsole());

    auto* constrainer = window.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 400);
    EXPECT_EQ (constrainer->getMinimumHeight(), 300);
    EXPECT_EQ (constrainer->getMaximumWidth(), 8192);
    EXPECT_EQ (constrainer->getMaximumHeight(), 8192);

    EXPECT_FALSE (window.XisReadyToQuit());
}

TEST_F (ConsoleWindowTest, ConsolePaintsTheWindowBackgroundEverywhere)
{
    ConsoleWindow window;
    auto& console = window.XgetConsole();
    ASSERT_GT (console.getWidth(), 0);
    ASSERT_GT (console.getHeight(), 0);

    // At scale 1.0 one image pixel is one component pixel, so the last column and row are w - 1
    // and h - 1.
    const auto snapshot = console.createComponentSnapshot (console.getLocalBounds(), true, 1.0f);
    const int w = snapshot.getWidth(), h = snapshot.getHeight();
    const juce::Point<int> points[] = { { 0, 0 }, { w - 1, 0 }, { 0, h - 1 }, { w - 1, h - 1 }, { w / 2, h / 2 } };

    for (auto p : points)
        EXPECT_EQ (snapshot.getPixelAt (p.x, p.y).getARGB(), 0xFFCBCBCBu) << "pixel " << p.x << "," << p.y;
}

TEST_F (ConsoleWindowTest, ConsoleStartsAtItsOwnSizeWhenOutsideAWindow)
{
    Console console;
    EXPECT_EQ (console.getWidth(), 800);
    EXPECT_EQ (console.getHeight(), 600);
    EXPECT_TRUE (console.XrequestShutdown());
}

TEST_F (ConsoleWindowTest, TheConsoleHoldsTheCanvasStyleForItsLifetime)
{
    {
        Console console;
        EXPECT_NE (XGUIStyle::getStopCursor(), nullptr);
        EXPECT_TRUE (XGUIStyle::getImage (XGUIStyle::SharedImage::rs232).isValid());
        EXPECT_EQ (XGUIStyle::getColours().pinSelection.getARGB(), 0xFFC6802Fu);
    }

    // The Console was destroyed at the end of the block above, and the shared cursor and images
    // went with it. Another Console still alive here would spoil this check.
    EXPECT_EQ (XGUIStyle::getStopCursor(), nullptr);
    EXPECT_TRUE (XGUIStyle::getImage (XGUIStyle::SharedImage::rs232).isNull());
}

TEST_F (ConsoleWindowTest, TheConsoleIsTheMenuBarModelAndItsCommandsAreRegistered)
{
    ConsoleWindow window;
    auto& console = window.XgetConsole();

    auto* menuBar = dynamic_cast<juce::MenuBarComponent*> (window.getMenuBarComponent());
    ASSERT_NE (menuBar, nullptr);
    EXPECT_EQ (menuBar->getModel(), &console);

    auto* manager = console.getCommandManager();
    ASSERT_NE (manager, nullptr);
    // This is an exact count, so adding or removing a Console command means changing it here.
    EXPECT_EQ (manager->getNumCommands(), 21) << "no application runs in the test, so only the Console's";

    // Whatever holds the keyboard focus, also a view button in the menu bar, outside the Console.
    EXPECT_EQ (manager->getFirstCommandTarget (8192), &console);

    for (const juce::CommandID command : { 8192, 8198, 8240, 8258, 8320 })
    {
        // The manager fills this in while it looks for the target, so each command gets a fresh
        // one.
        juce::ApplicationCommandInfo info (command);
        EXPECT_EQ (manager->getTargetForCommand (command, info), &console) << command;
    }
}
