/*
 * Keeps the registered launcher as a plain pointer without owning it, so it has to be unregistered
 * before it is destroyed.
 */
#include "gui/canvas/XCanvasDialogLauncher.h"

#include <utility>

namespace
{
    XCanvasDialogLauncher* registered = nullptr;
}

XCanvasDialogLauncher* XCanvasDialogLauncher::getInstance() noexcept   { return registered; }

XCanvasDialogLauncher* XCanvasDialogLauncher::setInstance (XCanvasDialogLauncher* launcher) noexcept
{
    // Handing back the previous launcher lets a caller put it back later.
    return std::exchange (registered, launcher);
}

bool XCanvasDialogLauncher::launch (const Request& request)
{
    return registered != nullptr && registered->launchDialog (request);
}
