/*
 * Shows a requested dialog and reports its outcome to the listeners. launchDialog has the dialog's
 * set-up fill in the content, shows it and, for a positive result id, attaches a callback to its
 * window. When the window ends, the callback reaches answerOpener, which has the same set-up
 * translate the result.
 */
#include "app/CanvasDialogLauncher.h"

#include "gui/widgets/XAsyncModalDialog.h"
#include "gui/widgets/XModalDialogResultListener.h"

CanvasDialogLauncher::CanvasDialogLauncher()
{
    // A dialog missing from this list makes setUps.at throw on launch, so a new one has to be
    // added here and in CanvasDialogSetUp::create.
    for (auto dialog : { Dialog::thirdPartyControlConfig, Dialog::thirdPartyParameter, Dialog::genericControl,
                         Dialog::deviceIPMapping, Dialog::newPreset, Dialog::deviceSetup, Dialog::deviceWithDanteSetup,
                         Dialog::deviceForceDanteSetup, Dialog::danteDeviceSetup, Dialog::ip232DeviceSetup,
                         Dialog::deviceCardConfigWarning, Dialog::deviceUSBUpgrade, Dialog::nativeControlString })
        setUps[dialog] = CanvasDialogSetUp::create (dialog);
}

bool CanvasDialogLauncher::launchDialog (const Request& request)
{
    auto& setUp = *setUps.at (request.dialog);
    auto* content = setUp.prepare (request);

    if (content == nullptr)
        return false;

    // Shown without a result id: the window's own result is not what the opener is to hear.
    XlaunchAsyncModalDialog (content, request.title, setUp.isResizable(), setUp.escapeCloses(), 0);

    // Looked up only after the launch, since the content gets its window by being shown.
    auto* window = content->findParentComponentOfClass<juce::DialogWindow>();

    if (request.resultID > 0 && window != nullptr)
    {
        // A window deleted while open (the registry's shutdown) reports nothing.
        auto callback = [launcher = juce::WeakReference<CanvasDialogLauncher> (this),
                         shown = juce::Component::SafePointer<juce::Component> (window),
                         dialog = request.dialog, resultID = request.resultID] (int windowResult)
        {
            // The launcher is held weakly because the window can outlast it.
            if (launcher != nullptr && shown != nullptr)
                launcher->answerOpener (dialog, resultID, windowResult);
        };

        juce::ModalComponentManager::getInstance()->attachCallback (window, juce::ModalCallbackFunction::create (callback));
    }

    return true;
}

juce::NamedValueSet CanvasDialogLauncher::getDialogResults (Dialog dialog)
{
    const auto found = lastResults.find (dialog);
    return found != lastResults.end() ? found->second : juce::NamedValueSet();
}

void CanvasDialogLauncher::answerOpener (Dialog dialog, int resultID, int windowResult)
{
    auto& setUp = *setUps.at (dialog);
    const int answer = setUp.answer (windowResult);
    // Stored before the dispatch, so a listener that calls getDialogResults from its handler reads
    // the values of this closing.
    lastResults[dialog] = setUp.results();

    XModalDialogResultListener::XdispatchResult (answer, resultID);
}
