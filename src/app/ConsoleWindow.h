#pragma once

#include "gui/widgets/DisplayRefreshPump.h"

#include <juce_gui_extra/juce_gui_extra.h>

class Console;

/**
    The main window. It owns the command manager and the Console that fills it.

    Closing is a two-step affair: the close button asks the Console whether the
    application may shut down; when it may, a short timer marks the window
    ready to quit and asks the running application to quit, which then ends the
    message loop. Message thread only.
*/
class ConsoleWindow : public juce::DocumentWindow,
                      private juce::Timer
{
public:
    static constexpr const char* windowTitle = "Harborline Dorozoro II";

    ConsoleWindow();
    ~ConsoleWindow() override;

    /** Asks the Console for a shutdown and, when it agrees, starts the quit timer. */
    void closeButtonPressed() override;

    /** True once a shutdown request has been accepted and the quit timer has fired. */
    bool XisReadyToQuit() const noexcept { return readyToQuit; }

    Console& XgetConsole() const noexcept { return *console; }

private:
    void timerCallback() override;

    juce::ApplicationCommandManager commandManager;
    Console* console = nullptr;  // owned as the window's content component
    bool readyToQuit = false;
    DisplayRefreshPump refreshPump { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConsoleWindow)
};
