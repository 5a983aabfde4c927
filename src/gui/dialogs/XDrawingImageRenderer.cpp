/*
 * Keeps a single process-wide pointer to the renderer in use; it is not owned here, so replacing
 * it deletes nothing and hands the former one back.
 */
#include "gui/dialogs/XDrawingImageRenderer.h"

namespace
{
    XDrawingImageRenderer* registeredRenderer = nullptr;
}

XDrawingImageRenderer* XDrawingImageRenderer::setInstance (XDrawingImageRenderer* renderer) noexcept
{
    auto* previous = registeredRenderer;
    registeredRenderer = renderer;
    return previous;
}

XDrawingImageRenderer* XDrawingImageRenderer::getInstance() noexcept
{
    return registeredRenderer;
}
