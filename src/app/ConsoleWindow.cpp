#include "app/ConsoleWindow.h"
#include "app/Console.h"
#include "gui/widgets/PointerTrackingMenuBar.h"

namespace
{
    constexpr int quitDelayMs = 50;
}

ConsoleWindow::ConsoleWindow()
    : juce::DocumentWindow (windowTitle, juce::Colour (0xFFD3D3D3), juce::DocumentWindow::allButtons, true)
{
    setResizable (true, false);
    setResizeLimits (400, 300, 8192, 8192);
    setUsingNativeTitleBar (true);

    console = new Console();
    console->XsetCommandManager (&commandManager);
    commandManager.registerAllCommandsForTarget (console);

    // Not the focused component's chain: the view buttons in the menu bar take the
    // focus, and from there no chain leads to the Console.
    commandManager.setFirstCommandTarget (console);

    if (auto* app = juce::JUCEApplication::getInstance())
        commandManager.registerAllCommandsForTarget (app);

    setContentOwned (console, true);

    // The view buttons sit in the menu bar, which exists once the model is set: the window's
    // height for it, then a bar whose tinted title follows the pointer.
    setMenuBar (console);
    setMenuBarComponent (new PointerTrackingMenuBar (console));
    console->XsetMenuBarComponent (getMenuBarComponent());

    centreWithSize (getWidth(), getHeight());
    setFullScreen (true);
    setVisible (true);
    readyToQuit = false;
}

ConsoleWindow::~ConsoleWindow()
{
    stopTimer();
    setMenuBar (nullptr);
    commandManager.setFirstCommandTarget (nullptr);
    clearContentComponent();
}

void ConsoleWindow::closeButtonPressed()
{
    if (console->XrequestShutdown())
        startTimer (quitDelayMs);
}

void ConsoleWindow::timerCallback()
{
    stopTimer();
    readyToQuit = true;

    if (auto* app = juce::JUCEApplication::getInstance())
        app->systemRequestedQuit();
}
