#pragma once

#include "app/CanvasDialogSetUp.h"

#include <map>

/**
    Opens the dialogs the canvas objects and views ask for
    (XCanvasDialogLauncher): each request sets up the dialog's one instance
    with its subjects and values (CanvasDialogSetUp) and shows it
    asynchronously under the request's title.

    A request with a result id has the registered XModalDialogResultListener
    objects hear the dialog's outcome under that id, as the dialog sees it
    rather than as its window ended: the generic control and control IP
    dialogs answer 1 unless "Ok" ended them, the new-preset dialog the number
    of the preset it made (-1 for none), the USB firmware dialog -1 however
    it closed. What the dialog left is kept for getDialogResults just before.
    A request without a result id is heard by nobody, and neither is a
    window the dialog registry closes at shutdown.

    StartUpRegistrations makes and registers the one the application uses.
    Message thread only.
*/
class CanvasDialogLauncher final : public XCanvasDialogLauncher
{
public:
    CanvasDialogLauncher();

    /** False when a subject the dialog needs is missing or of another kind. */
    bool launchDialog (const Request& request) override;

    /** Empty until the dialog closed once after a launch with a result id. */
    juce::NamedValueSet getDialogResults (Dialog dialog) override;

private:
    void answerOpener (Dialog dialog, int resultID, int windowResult);

    std::map<Dialog, std::unique_ptr<CanvasDialogSetUp>> setUps;
    std::map<Dialog, juce::NamedValueSet> lastResults;

    JUCE_DECLARE_WEAK_REFERENCEABLE (CanvasDialogLauncher)
    JUCE_DECLARE_NON_COPYABLE (CanvasDialogLauncher)
};
