/*
 * Inspects and closes windows on an X11 server through a connection of its own, including windows
 * that belong to another process. Searches start at the root window and walk the tree depth first,
 * comparing titles; the window ids they return go into the calls for size, pixels, focus and
 * closing. Windows can vanish between two calls, so X errors are ignored and failures show up as
 * zero, false or empty results.
 */
#include "XTestDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <thread>

struct XTestDisplay::Connection
{
    // Stays null when no server could be reached; only isOpen and the destructor allow for that,
    // so isOpen must be true before other methods are called.
    Display* display = nullptr;
};

namespace
{
    // Reads a text property whatever its encoding type; titles in tests are ASCII.
    std::string readTextProperty (Display* display, Window window, Atom property)
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        std::string text;

        // The length counts 32-bit units, so at most 4096 bytes of a title are read. A window
        // without the property leaves data null and gives an empty text.
        if (XGetWindowProperty (display, window, property, 0, 1024, False, AnyPropertyType,
                                &type, &format, &count, &remaining, &data) == Success && data != nullptr)
        {
            // Only with format 8 is count a number of bytes.
            if (format == 8)
                text.assign (reinterpret_cast<const char*> (data), count);

            XFree (data);
        }

        return text;
    }

    // The map state is IsViewable only when the window and its ancestors are mapped. Windows one
    // pixel wide or high do not count.
    bool isViewable (Display* display, Window window)
    {
        XWindowAttributes attributes {};
        return XGetWindowAttributes (display, window, &attributes) != 0
            && attributes.map_state == IsViewable && attributes.width > 1 && attributes.height > 1;
    }

    // Climbs from window towards the root, because the focus may sit on a child of the window
    // asked about. PointerRoot is a special focus value and no window, so it must not be queried.
    bool isAncestorOrSelf (Display* display, Window ancestor, Window window)
    {
        for (int depth = 0; window != 0 && window != PointerRoot && depth < 64; ++depth)
        {
            if (window == ancestor)
                return true;

            Window root = 0, parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;

            if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
                return false;

            if (children != nullptr)
                XFree (children);

            // The window was top-level, so no further candidate lies above it.
            if (parent == root)
                return false;

            window = parent;
        }

        return false;
    }

    // Goes on below a match, so nested windows with the same title are listed too, parents before
    // their children.
    void collectInTree (Display* display, Window window, const std::string& title, Atom netWmName,
                        std::vector<XTestDisplay::WindowId>& found)
    {
        if ((readTextProperty (display, window, XA_WM_NAME) == title || readTextProperty (display, window, netWmName) == title)
             && isViewable (display, window))
            found.push_back (window);

        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;

        if (XQueryTree (display, window, &root, &parent, &children, &count) != 0)
        {
            // The child list belongs to Xlib and must be freed after the recursion has used it.
            for (unsigned int i = 0; i < count; ++i)
                collectInTree (display, children[i], title, netWmName, found);

            if (children != nullptr)
                XFree (children);
        }
    }

    // Returns the first match, a parent before its children, or 0 for none. A window with the
    // right title that fails the viewable test does not end the search; its children are still
    // tried.
    Window findInTree (Display* display, Window window, const std::string& title, Atom netWmName, bool viewableOnly)
    {
        if ((readTextProperty (display, window, XA_WM_NAME) == title
               || readTextProperty (display, window, netWmName) == title)
             && (! viewableOnly || isViewable (display, window)))
            return window;

        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        Window found = 0;

        if (XQueryTree (display, window, &root, &parent, &children, &count) != 0)
        {
            for (unsigned int i = 0; i < count && found == 0; ++i)
                found = findInTree (display, children[i], title, netWmName, viewableOnly);

            if (children != nullptr)
                XFree (children);
        }

        return found;
    }

    // Xlib's default handler ends the process on an error, such as a query on a window that has
    // just closed. With this one the failing call returns its error status instead. The handler
    // applies to the whole process, not to one connection.
    int ignoreErrors (Display*, XErrorEvent*) { return 0; }
}

XTestDisplay::XTestDisplay()
    : connection (std::make_unique<Connection>())
{
    connection->display = XOpenDisplay (nullptr);

    // A server resets when its last client leaves (the application a test ran, then the
    // previous test's own connection), and refuses connections for a moment meanwhile.
    for (int attempt = 0; connection->display == nullptr && std::getenv ("DISPLAY") != nullptr && attempt < 60; ++attempt)
    {
        // At most 60 waits of 50 ms, about 3 s in all. Without DISPLAY the loop is not entered, so
        // a machine with no server fails at once.
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
        connection->display = XOpenDisplay (nullptr);
    }

    // Windows of the other process may vanish while the tree is walked.
    XSetErrorHandler (ignoreErrors);
}

XTestDisplay::~XTestDisplay()
{
    if (connection->display != nullptr)
        XCloseDisplay (connection->display);
}

bool XTestDisplay::isOpen() const noexcept
{
    return connection->display != nullptr;
}

int XTestDisplay::getDepth() const noexcept
{
    return DefaultDepth (connection->display, DefaultScreen (connection->display));
}

XTestDisplay::WindowId XTestDisplay::findWindowByTitle (const std::string& title)
{
    auto* display = connection->display;
    // False creates the atom if the server does not know it yet, so the search gets a usable one.
    const auto netWmName = XInternAtom (display, "_NET_WM_NAME", False);
    // Windows that are not mapped are found as well.
    return findInTree (display, DefaultRootWindow (display), title, netWmName, false);
}

XTestDisplay::WindowId XTestDisplay::waitForViewableWindow (const std::string& title, int timeoutMs)
{
    auto* display = connection->display;
    const auto netWmName = XInternAtom (display, "_NET_WM_NAME", False);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    for (;;)
    {
        // Searched before the deadline is checked, so even a timeout of 0 looks once. With 120 ms,
        // and ignoring the search time, it looks at about 0, 50, 100 and 150 ms and then returns
        // 0.
        if (auto window = findInTree (display, DefaultRootWindow (display), title, netWmName, true))
            return window;

        if (std::chrono::steady_clock::now() > deadline)
            return 0;

        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }
}

bool XTestDisplay::isViewable (WindowId window)
{
    // The qualifier is needed, as the member of the same name hides the free function.
    return ::isViewable (connection->display, window);
}

std::vector<XTestDisplay::WindowId> XTestDisplay::findViewableWindows (const std::string& title)
{
    auto* display = connection->display;
    std::vector<WindowId> found;
    collectInTree (display, DefaultRootWindow (display), title, XInternAtom (display, "_NET_WM_NAME", False), found);
    return found;
}

bool XTestDisplay::holdsInputFocus (WindowId window)
{
    Window focus = 0;
    int revertTo = 0;
    XGetInputFocus (connection->display, &focus, &revertTo);
    // True as well when the focus is on a window nested inside the given one.
    return focus != None && isAncestorOrSelf (connection->display, window, focus);
}

XTestDisplay::Size XTestDisplay::getSize (WindowId window)
{
    XWindowAttributes attributes {};

    if (XGetWindowAttributes (connection->display, window, &attributes) == 0)
        return {};

    return { attributes.width, attributes.height };
}

std::uint32_t XTestDisplay::getPixel (WindowId window, int x, int y)
{
    // The server refuses a point outside the window or a window that is not viewable; image is
    // then null.
    auto* image = XGetImage (connection->display, window, x, y, 1, 1, AllPlanes, ZPixmap);

    if (image == nullptr)
        return 0;

    // Keeps the low 24 bits, so 0xFF102030 becomes 0x102030. A black pixel is 0, the same answer
    // as a failed read.
    const auto pixel = static_cast<std::uint32_t> (XGetPixel (image, 0, 0)) & 0xFFFFFFu;
    XDestroyImage (image);
    return pixel;
}

std::vector<std::uint32_t> XTestDisplay::getPixels (WindowId window, Size& size)
{
    // Set even when the image cannot be read, so callers must check for an empty result before
    // indexing.
    size = getSize (window);
    std::vector<std::uint32_t> pixels;

    if (size.width <= 0 || size.height <= 0)
        return pixels;

    auto* image = XGetImage (connection->display, window, 0, 0, (unsigned) size.width, (unsigned) size.height,
                             AllPlanes, ZPixmap);

    if (image == nullptr)
        return pixels;

    pixels.reserve ((size_t) size.width * (size_t) size.height);

    // Row by row from the top left: pixel (x, y) is at y * width + x, so in a window 100 wide (3,
    // 2) is at 203.
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
            pixels.push_back (static_cast<std::uint32_t> (XGetPixel (image, x, y)) & 0xFFFFFFu);

    XDestroyImage (image);
    return pixels;
}

// Sends the message a window manager sends for its close button. This only asks: the application
// decides whether and when the window goes, and the method does not wait for it.
void XTestDisplay::requestClose (WindowId window)
{
    auto* display = connection->display;

    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long> (XInternAtom (display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;

    // With an empty event mask the event goes to the client that created the window.
    XSendEvent (display, window, False, NoEventMask, &event);
    // No reply is read here, so without the flush the event could stay in the output buffer.
    XFlush (display);
}
