/*
 * Takes a project from design mode to loaded devices and back, one call per stage. XprepareOnline
 * compiles into loadList and opens the dialog, XendLoadRequest ends the request once it is
 * answered or dropped, and XloadDevices pushes with loadList and skipDante. The caller must keep
 * that order, since the push reads the list the compile filled. A finished load leads to
 * XdevicesReady or XendFailedLoad; xgoOfflineSteps and XstopDeviceTraffic serve the way back.
 */
#include "gui/editors/XProjectGoOnlineSteps.h"

#include "containers/DiscoveredDevice.h"
#include "containers/XProjectContainer.h"
#include "foundation/LogEscaping.h"
#include "foundation/XLog.h"
#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XTextLookup.h"
#include "gui/editors/XProjectEditor.h"
#include "gui/widgets/XAsyncModalDialog.h"
#include "gui/widgets/XConsoleGoOnlineDialog.h"
#include "gui/widgets/XModalDialogResultListener.h"
#include "proxies/XDSPProxyManager.h"
#include "services/XDravikService.h"
#include "transport/XTCPDravikClient.h"

namespace
{
    namespace MessageRows
    {
        constexpr int onlineError = 8;
        constexpr int notSaved = 10;
        constexpr int deviceQuote = 12;
        constexpr int noProject = 14;
        constexpr int deviceLoaded = 435;
        constexpr int deviceRefused = 436;
        constexpr int deviceSilent = 437;
        constexpr int deviceFailed = 438;
        constexpr int deviceHungUp = 447;
    }

    constexpr int loadDialogTitleRow = 174;
    constexpr int errorLevel = 2;
    // Serves two ways: XprepareOnline stops a failed compile on this code alone, and
    // xgoOfflineSteps hands it back when there is no project.
    constexpr int compileFailureCode = 2;

    const juce::String& messageText (int row)   { return XTextLookup::XgetInstance().XgetMessageText (row); }

    // A null editor gives null too, since dynamic_cast of null is null. A project returned here
    // also proves that the editor is an XProjectEditor, which the static_casts below rely on.
    XProjectContainer* projectOf (XBaseEditor* editor)
    {
        if (dynamic_cast<XProjectEditor*> (editor) == nullptr)
            return nullptr;

        return dynamic_cast<XProjectContainer*> (editor->getShownContainer());
    }

    // Kept in the log too: what a Load said is asked for when it is reported.
    void logOnlineError (const juce::String& text)
    {
        // The log gets the escaped text, while the box shows the text as it came.
        XUtility::XlogMessageString (XUtility::XlogError, "XProjectGoOnlineSteps: " + XUtility::escapeForLog (text));
    }

    void showOnlineError (const juce::String& text)
    {
        logOnlineError (text);
        XshowWarningOkCancelBox (messageText (MessageRows::onlineError) + text);
    }
}

//==============================================================================
bool XProjectGoOnlineSteps::XprepareOnline (XBaseEditor* editor, XModalDialogResultListener& listener,
                                            const std::function<void()>& saveProject)
{
    auto* project = projectOf (editor);

    if (project == nullptr)
    {
        showOnlineError (messageText (MessageRows::noProject));
        return false;
    }

    if (project->XisModified())
    {
        if (! XshowQuestionYesNoBox (messageText (MessageRows::notSaved)))
            return false;

        if (saveProject != nullptr)
            saveProject();

        // A save cancelled in its file chooser, or failed, cancels the load.
        if (project->XisModified())
            return false;
    }

    // Starts the compile from an empty list, so entries of an earlier attempt cannot reach the
    // dialog or the push.
    loadList.clearQuick();
    juce::String errorText;
    int level = 0, code = 0;

    // Both tests must hold to stop. A compile that answers false with code 1, say, still opens the
    // dialog, and its text and level are dropped.
    if (! static_cast<XProjectEditor*> (editor)->XcompileProject (loadList, errorText, level, code)
        && code == compileFailureCode)
    {
        showOnlineError (errorText);
        return false;
    }

    // Registering and marking come before the launch, so an answer finds the listener in place and
    // the request pending. XendLoadRequest undoes both.
    XModalDialogResultListener::XaddListener (&listener);
    requestPending = true;

    auto* dialog = XConsoleGoOnlineDialog::XgetInstance();
    // The dialog gets skipDante by address, so a choice made there is what XloadDevices later
    // passes to the push.
    dialog->XsetDeviceList (loadList, &skipDante);
    XlaunchAsyncModalDialog (dialog, XTextLookup::XgetInstance().XgetGUIText (loadDialogTitleRow),
                             false, true, loadDialogResult);
    return true;
}

// Works as a one-time claim: the flag is read, then cleared, so a second call answers false and
// touches no dialog. The listener is removed in either case.
bool XProjectGoOnlineSteps::XendLoadRequest (XModalDialogResultListener& listener)
{
    XModalDialogResultListener::XremoveListener (&listener);

    const auto wasPending = requestPending;
    requestPending = false;

    // An open dialog must not load the devices later: close it unanswered.
    if (wasPending)
        if (auto* dialog = XConsoleGoOnlineDialog::XgetExistingInstance())
        {
            XcloseDialogWindowWithoutResult (*dialog);
            dialog->getScreen().XclearDeviceList();
        }

    return wasPending;
}

bool XProjectGoOnlineSteps::XloadDevices (XBaseEditor* editor, juce::Array<DiscoveredDevice*>& loadedDevices)
{
    auto* project = projectOf (editor);

    if (project == nullptr)
    {
        showOnlineError (messageText (MessageRows::noProject));
        return false;
    }

    juce::String errorText;
    int level = 0;

    // A false answer with level 1 lets the load go on; level 2 or more stops it.
    if (! static_cast<XProjectEditor*> (editor)->XcheckDeviceChannelFlags (level, errorText) && level >= errorLevel)
    {
        showOnlineError (errorText);
        return false;
    }

    // Drops a warning left by the check, so that a failed push shows its own text.
    errorText.clear();

    if (! project->XpushProjectToDevices (loadedDevices, loadList, skipDante, errorText))
    {
        showOnlineError (errorText);
        return false;
    }

    return true;
}

juce::Array<DiscoveredDevice*> XProjectGoOnlineSteps::getMappedDevices (XBaseEditor* editor)
{
    auto* project = projectOf (editor);
    return project != nullptr ? project->getMappedDiscoveredDevices() : juce::Array<DiscoveredDevice*>();
}

// Generic-protocol processing ends before any values are read back; if that fails, the collecting
// step does not run and the caller gets the code and text of the first step.
bool XProjectGoOnlineSteps::xgoOfflineSteps (XBaseEditor* editor, bool copyBack, int& code, juce::String& errorText)
{
    auto* projectEditor = dynamic_cast<XProjectEditor*> (editor);

    // projectOf makes the same cast, so past this check projectEditor is not null.
    if (projectOf (editor) == nullptr)
    {
        errorText = messageText (MessageRows::noProject) + "\n" + errorText;
        code = compileFailureCode;
        return false;
    }

    if (! projectEditor->XclearGenericProtocolProcessing (code, errorText))
        return false;

    int level = 0;
    return projectEditor->XcollectDeviceData (copyBack, level, errorText);
}

//==============================================================================
void XProjectGoOnlineSteps::XdevicesReady (XBaseEditor* editor)
{
    if (auto* project = projectOf (editor))
    {
        juce::String ignored;
        int level = 0;
        project->XcheckAllDevices (level, ignored);
    }

    if (auto* manager = XDSPProxyManager::XgetInstance())
        manager->XsetPeriodicRead (true);
}

void XProjectGoOnlineSteps::XstopDeviceTraffic()
{
    if (auto* manager = XDSPProxyManager::findInstance())
        manager->XsetPeriodicRead (false);

    auto& service = XDravikService::getInstance();

    for (auto* client : { service.getControlClient(), service.getUpdateClient(), service.getSpareClient() })
        if (client != nullptr)
            client->XdeactivateAllConnections();
}

// The log gets the result lines alone; the returned text has message 8 in front of them.
juce::String XProjectGoOnlineSteps::XendFailedLoad (const juce::Array<XDeviceLoadMonitor::DeviceResult>& results)
{
    // A silent device's transfer may still wait for it: the device shows itself again meanwhile.
    for (const auto& result : results)
        if (result.kind != XDeviceLoadMonitor::DeviceResult::Kind::loaded && result.device != nullptr)
            result.device->abandonLoadProgress();

    const auto text = describeLoadResults (results);
    logOnlineError (text);
    return messageText (MessageRows::onlineError) + text;
}

juce::String XProjectGoOnlineSteps::describeLoadResults (const juce::Array<XDeviceLoadMonitor::DeviceResult>& results)
{
    using Kind = XDeviceLoadMonitor::DeviceResult::Kind;
    juce::String text;

    for (const auto& result : results)
    {
        // A result without a device still gets its line, with an empty name.
        const auto name = result.device != nullptr ? result.device->XgetDeviceName() : juce::String();
        text << messageText (MessageRows::deviceQuote) << name;

        switch (result.kind)
        {
            case Kind::loaded:   text << messageText (MessageRows::deviceLoaded); break;
            case Kind::refused:  text << messageText (MessageRows::deviceRefused) << result.reason; break;
            case Kind::closed:   text << messageText (MessageRows::deviceHungUp); break;
            case Kind::failed:   text << messageText (MessageRows::deviceFailed) << result.reason; break;
            // A device still loading when the results are described gets the same words as a
            // silent one.
            case Kind::loading:
            case Kind::silent:   text << messageText (MessageRows::deviceSilent); break;
        }

        text << "\n";
    }

    return text;
}
