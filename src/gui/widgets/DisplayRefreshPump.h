#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    Keeps a window's drawing reaching the screen on an X server without a
    window manager.

    The GUI library sends its drawing to the X server, and takes in the
    server's requests to redraw what a closed menu or dialog uncovered, only
    when input from the server wakes it. A window manager's traffic does that
    all the time; on a bare server (a virtual display, a kiosk) nothing does,
    so a closed menu or dialog stayed painted over the window until the mouse
    next moved. This object wakes the library every 50 ms with a message to
    the window that the library ignores. With a window manager present it
    does nothing.

    Owned by the window it serves; message thread only.
*/
class DisplayRefreshPump final : private juce::Timer
{
public:
    explicit DisplayRefreshPump (juce::Component& window);
    ~DisplayRefreshPump() override;

    /** True when the pump runs: the display has no window manager. */
    bool isRunning() const noexcept { return isTimerRunning(); }

private:
    void timerCallback() override;

    struct Connection;
    juce::Component& window;
    std::unique_ptr<Connection> connection;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DisplayRefreshPump)
};
