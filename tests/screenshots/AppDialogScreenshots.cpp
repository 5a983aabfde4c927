/*
 * Registers pictures of the about box, the start-up dialog and three tabs of the preferences. Each
 * function selects the build edition first, because the texts and settings used afterwards may
 * depend on it, then fills a new dialog and returns it. The preference pictures share one helper
 * and differ in the tab they pass.
 */
#include "ScreenshotRegistry.h"
#include "app/XAboutDialog.h"
#include "app/XConsolePreferenceDialog.h"
#include "app/XConsoleStartUpDialog.h"
#include "foundation/XEditions.h"
#include "foundation/XSystemSettings.h"
#include "foundation/XTextLookup.h"
#include "foundation/XVersionAndClock.h"

namespace
{
    // The running edition's own logo is not among the embedded images; another edition's is.
    const char* const shownLogo = "BrennLogo_png";

    // Writes fixed values into the shared settings before the dialog is constructed, so that the
    // dialog meets the same values on any machine. The tab is chosen next and then refreshed, as
    // the refresh works on the current tab.
    std::unique_ptr<juce::Component> preferencesOnTab (int tab)
    {
        XUtility::XselectBuildEdition();
        auto& settings = XSystemSettings::XgetSystemSettings();
        settings.applicationDataFolder = "/home/user/.Harborline/Harborline";
        settings.region = 2;   // as every start sets it
        settings.offlineTolerance = 6;
        settings.thirdPartyPeriodicRead = 60;
        settings.simplifyCount = 10;

        auto dialog = std::make_unique<XConsolePreferenceDialog>();
        dialog->setCurrentTabIndex (tab);
        dialog->XrefreshCurrentTab();
        return dialog;
    }

    const ScreenshotRegistration about ("app_dialog_about", []
    {
        XUtility::XselectBuildEdition();
        auto dialog = std::make_unique<XAboutDialog>();
        dialog->XsetContents (shownLogo,
                              XUtility::XgetEditionIdentity (2) + " "
                                  + XUtility::versionForDisplay (XSystemSettings::XgetSystemSettings().versionText),
                              XUtility::XgetEditionIdentity (1));
        return dialog;
    });

    const ScreenshotRegistration startUp ("app_dialog_startup", []
    {
        XUtility::XselectBuildEdition();
        auto dialog = std::make_unique<XConsoleStartUpDialog>();
        // The text row is joined straight to the edition's identity; no space is added here,
        // unlike in the about box.
        dialog->XsetHeader (shownLogo, XUtility::XgetEditionIdentity (2) + XTextLookup::XgetInstance().XgetGUIText (525));
        return dialog;
    });

    const ScreenshotRegistration preferencesGeneral ("app_dialog_preferences_general", []
    {
        return preferencesOnTab (XConsolePreferenceDialog::generalTab);
    });

    const ScreenshotRegistration preferencesLookAndFeel ("app_dialog_preferences_look_and_feel", []
    {
        return preferencesOnTab (XConsolePreferenceDialog::editingTab);
    });

    const ScreenshotRegistration preferencesDebug ("app_dialog_preferences_debug_info", []
    {
        return preferencesOnTab (XConsolePreferenceDialog::debugTab);
    });
}
