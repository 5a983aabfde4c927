#pragma once

#include "gui/canvas/XCanvasDialogLauncher.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    How CanvasDialogLauncher opens one of the dialogs of XCanvasDialogLauncher:
    which of the upper libraries' dialog instances it is, how a request's
    subjects and values set it up, how its window behaves, and what its
    ending means to the opener.

    The dialog instances are the process-wide ones (XgetInstance), deleted
    by the dialog registry at shutdown; a set-up keeps nothing of its own.
    Message thread only.
*/
class CanvasDialogSetUp
{
public:
    virtual ~CanvasDialogSetUp() = default;

    /** Hands the request's subjects and values to the dialog and returns the
        component to show; null when a subject is missing or of another kind. */
    virtual juce::Component* prepare (const XCanvasDialogLauncher::Request& request) = 0;

    virtual bool isResizable() const    { return true; }
    virtual bool escapeCloses() const   { return true; }

    /** The value the opener hears when the dialog's window ended with
        windowResult; the dialog is asked before anything else uses it. */
    virtual int answer (int windowResult)   { return windowResult; }

    /** What the opener may read besides the value, by name. */
    virtual juce::NamedValueSet results()   { return {}; }

    /** The set-up of one dialog. */
    static std::unique_ptr<CanvasDialogSetUp> create (XCanvasDialogLauncher::Dialog dialog);
};
