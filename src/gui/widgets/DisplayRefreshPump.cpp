/*
 * Looks once, at construction, for a window manager and, if there is none, sends a client message
 * to the served window at a fixed interval. The messages go out over a private X connection that
 * is opened in the constructor and closed in the destructor.
 */
#include "gui/widgets/DisplayRefreshPump.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace
{
    constexpr int wakeIntervalMs = 50;

    bool hasWindowManager (Display* display)
    {
        // With only-if-exists set, None means the name does not exist on this server, so no window
        // manager can have announced itself under it.
        const auto check = XInternAtom (display, "_NET_SUPPORTING_WM_CHECK", True);

        if (check == None)
            return false;

        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        const auto status = XGetWindowProperty (display, DefaultRootWindow (display), check, 0, 1, False, XA_WINDOW,
                                                &type, &format, &count, &remaining, &data);
        // A missing property also returns Success, but with type None and no items, so the status
        // alone would not do.
        const bool found = status == Success && type == XA_WINDOW && count == 1;

        if (data != nullptr)
            XFree (data);

        return found;
    }
}

// A connection of its own: the library's is not reachable from here, and a
// message from another client is what makes the library read its own.
struct DisplayRefreshPump::Connection
{
    Display* display = nullptr;
    Atom wakeAtom = None;
};

DisplayRefreshPump::DisplayRefreshPump (juce::Component& windowToServe)
    : window (windowToServe), connection (std::make_unique<Connection>())
{
    connection->display = XOpenDisplay (nullptr);

    if (connection->display == nullptr || hasWindowManager (connection->display))
        return;

    connection->wakeAtom = XInternAtom (connection->display, "HARBORLINE_REFRESH", False);
    startTimer (wakeIntervalMs);
}

DisplayRefreshPump::~DisplayRefreshPump()
{
    stopTimer();

    if (connection->display != nullptr)
        XCloseDisplay (connection->display);
}

void DisplayRefreshPump::timerCallback()
{
    auto* peer = window.getPeer();

    if (peer == nullptr)
        return;

    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = (Window) (juce::pointer_sized_uint) peer->getNativeHandle();
    event.xclient.message_type = connection->wakeAtom;
    event.xclient.format = 32;

    // An empty event mask sends the event to the client that created the window.
    XSendEvent (connection->display, event.xclient.window, False, NoEventMask, &event);
    // This connection reads no events, so without the flush the message could wait in Xlib's
    // output buffer.
    XFlush (connection->display);
}
