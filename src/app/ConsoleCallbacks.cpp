/*
 * Answers the calls that reach the Console from its panels, from Dante and from modal dialogs.
 * Panel calls are checked against the open project or its editor panel before they are passed on,
 * and a side column's resize is stored in the Console's own width or collapsed flag before a new
 * layout. Dante errors that arrive while the window is being built are queued until
 * xshowQueuedDanteErrors runs. The start-up dialog's result becomes the start view, and a timer
 * carries the start-up on from there.
 */
#include "app/Console.h"

#include "app/XConsoleStartUpDialog.h"
#include "containers/XProjectContainer.h"
#include "containers/XProjectPresetContainer.h"
#include "foundation/XLog.h"
#include "foundation/XMessageBoxPresenter.h"
#include "gui/editors/XComponentSelectionPanel.h"
#include "gui/editors/XObjectPropertyPanel.h"
#include "gui/editors/XProjectEditorPanel.h"
#include "text/XTextTables.h"

namespace
{
    constexpr int secondStepAfterDialogMs = 10;

    namespace MessageRows
    {
        // These rows belong to XgetMessageText. The GUI texts have row numbers of their own, so
        // the same number can mean another text there.
        constexpr int danteFatal = 112;
        constexpr int danteContinueQuestion = 113;
        constexpr int danteWarning = 114;
        constexpr int projectOnline = 167;
    }

    constexpr juce::int32 danteFatalError = 1;

    // Only code 1 gets the fatal wording, with the error text set between two message rows. Any
    // other code, 0 and negative ones included, is shown as a warning with the text at the end.
    void showDanteError (juce::int32 errorCode, const juce::String& text)
    {
        if (errorCode == danteFatalError)
            XshowQuestionOkCancelBox (XUtility::XgetMessageText (MessageRows::danteFatal) + text
                                      + XUtility::XgetMessageText (MessageRows::danteContinueQuestion));
        else
            XshowWarningOkCancelBox (XUtility::XgetMessageText (MessageRows::danteWarning) + text);
    }
}

//==============================================================================
void Console::XpanelSaveRequestHandler (juce::Component*)
{
    if (project != nullptr)
        XsaveProject();
}

void Console::XpanelCloseHandler (juce::Component*)
{
    if (project == nullptr || projectEditorPanel == nullptr)
    {
        XUtility::XlogMessage (XUtility::XlogError, "Console->XpanelCloseHandler: Project object does not exists!");
        return;
    }

    // An online project is not closed from here: the user gets a message and both project and
    // panel stay as they are.
    if (projectEditorPanel->XisOnline())
    {
        XshowWarningOkCancelBox (XUtility::XgetMessageText (MessageRows::projectOnline));
        return;
    }

    // The panel is still inside its own call: it is deleted once that has returned.
    XcloseProject();
}

void Console::XpanelActivateRequestHandler (juce::Component* panel)
{
    // The cast gives null for a null panel and for one of another class, and both are ignored.
    if (auto* titleBarPanel = dynamic_cast<XBaseTitleBarPanel*> (panel))
        if (projectEditorPanel != nullptr)
            projectEditorPanel->XactivatePanel (titleBarPanel);
}

void Console::XpanelPresetChangedHandler (juce::uint16 presetIndex)
{
    if (project == nullptr || projectEditorPanel == nullptr)
        return;

    auto* presets = project->XgetPresetContainer();

    if (presets == nullptr)
        return;

    // The canvases mark the members of the preset the title bar shows; that one changed.
    const auto shown = projectEditorPanel->XisOnline() ? presets->XgetLastOnlinePreset() : presets->XgetLastOfflinePreset();

    // A change to a preset that is not shown needs no update: with preset 3 shown, a report for
    // preset 5 ends here.
    if (presetIndex == shown)
        projectEditorPanel->XsetPresetIndex (presetIndex);
}

//==============================================================================
void Console::XtopLevelPanelResized (int reason)
{
    // The pointers select one set of column, flag and width, so both sides share the code below.
    // For an unknown reason the column stays null and nothing happens.
    XCollapsibleSideColumn* column = nullptr;
    bool* collapsed = nullptr;
    int* width = nullptr;

    if (reason == XComponentSelectionPanel::resizeReason)
    {
        column = componentLibraryPanel;
        collapsed = &libraryPanelCollapsed;
        width = &libraryPanelWidth;
    }
    else if (reason == XObjectPropertyPanel::resizeReason)
    {
        column = propertyPanel;
        collapsed = &propertyPanelCollapsed;
        width = &propertyPanelWidth;
    }

    // A column not laid out yet (narrower than a column can be) tells nothing of its width.
    if (column == nullptr)
        return;

    // A change of the collapsed state is handled alone, without taking over the width. The stored
    // width therefore survives collapsing and is still there when the column expands again.
    if (column->XisCollapsed() != *collapsed)
    {
        *collapsed = column->XisCollapsed();
        resized();
    }
    else if (! *collapsed && column->getWidth() != *width && column->getWidth() >= XCollapsibleSideColumn::minimumWidth)
    {
        *width = column->getWidth();
        // The new value is stored before resized() runs, so a report of the same width caused by
        // that layout finds no difference and the calls come to an end.
        resized();
    }
}

//==============================================================================
void Console::XdanteSystemErrorHandler (juce::int32 errorCode, const juce::String& text)
{
    // A box opened now would run inside the build; it waits until the window is built.
    if (building)
    {
        queuedDanteErrors.emplace_back (errorCode, text);
        return;
    }

    showDanteError (errorCode, text);
}

void Console::xshowQueuedDanteErrors()
{
    // The list is taken out of the member before the first box opens, so an error queued meanwhile
    // cannot disturb the loop. A moved-from vector has no promised content, hence the clear().
    const auto errors = std::move (queuedDanteErrors);
    queuedDanteErrors.clear();

    for (const auto& error : errors)
        showDanteError (error.first, error.second);
}

//==============================================================================
void Console::XmodalDialogResultCallback (int resultId, int modalResult)
{
    // The Console stops listening as soon as one result has arrived, before the result is looked
    // at, so whoever opens a further dialog has to register again.
    XModalDialogResultListener::XremoveListener (this);

    // The recovery sees each result first. Only one that it does not claim, and that carries the
    // start-up dialog's identifier, goes on to the switch.
    if (recovery->handleResult (resultId, modalResult) || resultId != startUpDialogResultId)
        return;

    int startView = -1;

    switch (modalResult)
    {
        // Result 0 counts as a choice of the network view, so the start-up goes on with that.
        case 0:
        case XConsoleStartUpDialog::resultNetworkView:  startView = networkView; break;
        case XConsoleStartUpDialog::resultNewProject:   startView = newProjectStart; break;
        case XConsoleStartUpDialog::resultOpenProject:  startView = openProjectStart; break;
        case XConsoleStartUpDialog::resultDanteView:    startView = danteView; break;

        case XConsoleStartUpDialog::resultExit:
            XUtility::XlogMessage (XUtility::XlogError, "Console->XmodalDialogResultCallback:  Exit Console Application");

            if (auto* application = juce::JUCEApplication::getInstance())
                application->systemRequestedQuit();
            return;

        default:
            return;
    }

    // Reached only with a start view set, since the exit and unknown results have returned above.
    // View and state are stored before the timer starts, because its callback has no other way to
    // learn the choice.
    currentView = startView;
    startUpState = startUpSecondStep;
    startTimer (secondStepAfterDialogMs);
}
