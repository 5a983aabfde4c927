#include "gui/widgets/XDisplayPreparation.h"

#include <X11/Xlib.h>

#include <cstdlib>

struct XDisplayPreparation::Connection
{
    Display* display = nullptr;
};

XDisplayPreparation::XDisplayPreparation()
    : connection (std::make_unique<Connection>())
{
    connection->display = XOpenDisplay (nullptr);

    if (connection->display == nullptr)
        return;

    // The atoms a window manager would have created; interning them is harmless
    // where they already exist. The state and type values a window manager acts
    // on (full screen and the like) are left alone.
    const char* protocolAtoms[] = { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                                    "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                                    "_NET_WM_STATE_HIDDEN" };

    for (const auto* name : protocolAtoms)
        XInternAtom (connection->display, name, False);
}

XDisplayPreparation::~XDisplayPreparation()
{
    if (connection->display != nullptr)
        XCloseDisplay (connection->display);
}

bool XDisplayPreparation::XisReady() const noexcept
{
    return connection->display != nullptr;
}

std::string XDisplayPreparation::XgetNoDisplayMessage (const std::string& programPath)
{
    const auto* displayName = std::getenv ("DISPLAY");
    std::string message = "Harborline cannot open its window: ";

    if (displayName == nullptr || displayName[0] == 0)
        message += "no display is set (DISPLAY is empty).\n";
    else
        message += "the display \"" + std::string (displayName) + "\" cannot be opened.\n";

    message += "To run it without a screen, start it under a virtual display:\n"
               "    xvfb-run -a " + programPath + "\n";
    return message;
}
