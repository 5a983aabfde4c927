/*
 * Opens the dialogs behind the main window's commands. Each function fetches a shared dialog
 * instance, gives it the current project where it needs one, and hands it to launch() with a title
 * row and a result identifier. Print and bill of material first pass a check that the project is
 * saved. The rest prepares the help address for a browser and reports when none could be opened.
 */
#include "app/ConsoleDialogs.h"

#include "app/XAboutDialog.h"
#include "app/XConsolePreferenceDialog.h"
#include "containers/XProjectContainer.h"
#include "foundation/XEditions.h"
#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XSystemSettings.h"
#include "foundation/XTextLookup.h"
#include "gui/dialogs/XConsoleBOMDialog.h"
#include "gui/dialogs/XConsoleDocumentDataDialog.h"
#include "gui/dialogs/XConsolePresetManagerDialog.h"
#include "gui/dialogs/XConsoleProjectPasswordDialog.h"
#include "gui/dialogs/XConsoleProjectPrintDialog.h"
#include "gui/editors/XConsole3rdPartyControlManagerDialog.h"
#include "gui/widgets/XAsyncModalDialog.h"

namespace ConsoleDialogs
{
namespace
{
    constexpr int saveFirstRow = 10;
    // A row of the message texts. The 440 passed to launch() for the password dialog is a GUI text
    // row and has nothing to do with this one.
    constexpr int noBrowserRow = 440;

    // The launch is asynchronous, so the callers return while the dialog is still open. What the
    // user did arrives later under resultId.
    void launch (juce::Component* dialog, int titleRow, int resultId, bool resizable = true, bool escapeCloses = false)
    {
        XlaunchAsyncModalDialog (dialog, XTextLookup::XgetInstance().XgetGUIText (titleRow), resizable, escapeCloses,
                                 resultId);
    }

    /** True when the project may be exported as it is: saved, or saved now. */
    bool isSavedForExport (const XProjectContainer& project, const std::function<bool()>& save)
    {
        if (! project.XisModified())
            return true;

        // save() runs only after a Yes, and its own result decides: a save that fails or is given
        // up returns false and the export stops.
        return XshowQuestionYesNoBox (XTextLookup::XgetInstance().XgetMessageText (saveFirstRow)) && save();
    }
}

void showPreferences()
{
    auto* dialog = XConsolePreferenceDialog::XgetInstance();
    // The dialog instance is reused, so its visible tab has to be refreshed before it is shown
    // again.
    dialog->XrefreshCurrentTab();
    launch (dialog, 236, preferencesResult);
}

void showProjectInformation (XProjectContainer& project)
{
    auto* dialog = XConsoleDocumentDataDialog::XgetInstance();
    // The shared dialog may still hold an earlier project, so the current one is set on every
    // launch. The same goes for the other project dialogs.
    dialog->XsetDocument (&project, nullptr);
    launch (dialog, 105, projectInformationResult);
}

void showProjectPassword (XProjectContainer& project)
{
    auto* dialog = XConsoleProjectPasswordDialog::XgetInstance();
    dialog->XsetProject (&project);
    launch (dialog, 440, projectPasswordResult);
}

void showPresetManager (XProjectContainer& project)
{
    auto* dialog = XConsolePresetManagerDialog::XgetInstance();
    dialog->XsetProject (&project, project.XgetPresetContainer());
    launch (dialog, 237, presetManagerResult);
}

void showThirdPartyControlManager (XProjectContainer& project)
{
    auto* dialog = XConsole3rdPartyControlManagerDialog::XgetInstance();
    dialog->XsetProjectContainer (&project);
    launch (dialog, XConsole3rdPartyControlManagerDialog::titleTextRow, thirdPartyControlResult);
}

void showProjectPrint (XProjectContainer& project, const std::function<bool()>& save)
{
    // The check stands before the dialog is touched, so after a No it keeps its former project and
    // nothing opens.
    if (! isSavedForExport (project, save))
        return;

    auto* dialog = XConsoleProjectPrintDialog::XgetInstance();
    dialog->XsetProject (&project);
    launch (dialog, 594, projectPrintResult);
}

void showBillOfMaterial (XProjectContainer& project, const std::function<bool()>& save)
{
    if (! isSavedForExport (project, save))
        return;

    auto* dialog = XConsoleBOMDialog::XgetInstance();
    dialog->XsetProject (&project);
    launch (dialog, 554, billOfMaterialResult);
}

void showAbout()
{
    // Identifier 0 is none of the ResultID values, which start at 4. Unlike the others, this
    // dialog has a fixed size and closes on Escape.
    launch (XAboutDialog::XgetInstance(), 204, 0, false, true);
}

juce::String getHelpAddress()
{
    // The edition is read on each call, and the blanks are encoded here, so callers need not do it
    // again.
    return withEncodedBlanks (XUtility::XgetHelpDocumentAddress (XUtility::XgetCurrentEdition()));
}

void showNoBrowser (const juce::String& address)
{
    XshowInformationBox (XTextLookup::XgetInstance().XgetMessageText (noBrowserRow) + address);
}

juce::String withEncodedBlanks (const juce::String& address)
{
    // Only blanks are replaced: "User Guide.pdf" becomes "User%20Guide.pdf". Other characters stay
    // as they are, and a second pass changes nothing because no blank is left.
    return address.replace (" ", "%20");
}
}
