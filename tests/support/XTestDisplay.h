#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/**
    A test's own connection to the X display, for looking at and driving the
    windows of another process the way a window manager or a user would.

    Xlib types stay inside the .cpp so that tests including this header do not
    get Xlib's macros next to JUCE.
*/
class XTestDisplay
{
public:
    using WindowId = unsigned long;

    /** Connects to the display named by DISPLAY, trying again for up to 3 s while
        a server that is resetting refuses; check isOpen(). */
    XTestDisplay();
    ~XTestDisplay();

    bool isOpen() const noexcept;

    /** Bits per pixel of the default screen; pixel checks need true colour (24). */
    int getDepth() const noexcept;

    /** Searches the whole window tree for a window with this title; 0 when none.
        The window may still be unmapped, or about to be replaced. */
    WindowId findWindowByTitle (const std::string& title);

    /** Polls until a window with this title is mapped (viewable) and larger than
        one pixel, or the time runs out (0). GUI libraries may create and replace
        a window before showing it, so only a viewable one is worth looking at. */
    WindowId waitForViewableWindow (const std::string& title, int timeoutMs);

    /** Whether the window is mapped, viewable and larger than one pixel now. */
    bool isViewable (WindowId window);

    /** The windows with this title that are viewable now. */
    std::vector<WindowId> findViewableWindows (const std::string& title);

    /** Whether the keyboard focus is on the window or inside it: where a
        key typed now goes. */
    bool holdsInputFocus (WindowId window);

    struct Size { int width = 0, height = 0; };
    Size getSize (WindowId window);

    /** Reads one pixel of the window's current contents as 0xRRGGBB. */
    std::uint32_t getPixel (WindowId window, int x, int y);

    /** The window's current contents as rows of 0xRRGGBB pixels (size gives
        the width and height); empty when the window cannot be read. */
    std::vector<std::uint32_t> getPixels (WindowId window, Size& size);

    /** Sends the close request a window manager sends when the user clicks the
        close button (WM_DELETE_WINDOW). */
    void requestClose (WindowId window);

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
};
