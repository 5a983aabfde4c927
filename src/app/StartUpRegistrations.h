#pragma once

#include "app/CanvasDialogLauncher.h"
#include "app/DocumentEditorDrawingRenderer.h"
#include "gui/widgets/GuiMessageBoxPresenter.h"

/**
    Everything the application registers before its window opens, in one
    place: the foundation's text lookup and look-and-feel factory, the
    message-box presenter, the classes of every library with the object
    factory, the engines and roles the lower libraries reach the upper ones
    through, and the compact service's parameter maker.

    The application holds one for its run; tests make one and ask for what
    it registered. Destroying it puts back the presenter and the roles
    registered before; the class creators and the parameter maker stay, they
    refer to nothing it owns (and the compact service may already be gone).
    Message thread.
*/
class StartUpRegistrations
{
public:
    StartUpRegistrations();
    ~StartUpRegistrations();

private:
    GuiMessageBoxPresenter messageBoxPresenter;
    XMessageBoxPresenter* previousPresenter = nullptr;
    DocumentEditorDrawingRenderer drawingRenderer;
    XDrawingImageRenderer* previousRenderer = nullptr;
    CanvasDialogLauncher dialogLauncher;
    XCanvasDialogLauncher* previousLauncher = nullptr;

    JUCE_DECLARE_NON_COPYABLE (StartUpRegistrations)
};
