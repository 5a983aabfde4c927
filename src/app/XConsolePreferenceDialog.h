#pragma once

#include "app/XConsolePreferenceDebugScreen.h"
#include "app/XConsolePreferenceEditingScreen.h"
#include "app/XConsolePreferenceGeneralScreen.h"
#include "gui/widgets/XBaseDialog.h"
#include "gui/widgets/XDialogInstance.h"

/**
    The preferences: the tabs "General", "Look & Feel" and "Debug Info",
    each a screen in its own scroll window, and "Done". The tabs, "Done" and
    the captions, items and buttons of the general and look-and-feel screens
    are texts of the GUI text table in the chosen language.

    Showing a tab refreshes its screen from the settings record; the
    Preferences command calls XrefreshCurrentTab before it shows the dialog.
    The screens change the record as the user goes; "Done" saves
    Settings.xml when the record is marked changed and ends the dialog with
    0. Closing the window saves nothing (the shutdown saves the record).

    Message thread only.
*/
class XConsolePreferenceDialog : public XBaseDialog,
                                 public juce::TabbedComponent,
                                 public juce::Button::Listener,
                                 public XDialogInstance<XConsolePreferenceDialog, XDialogRank::preferences>
{
public:
    static constexpr int generalTab = 0;
    static constexpr int editingTab = 1;
    static constexpr int debugTab = 2;

    XConsolePreferenceDialog();
    ~XConsolePreferenceDialog() override;

    /** Refreshes the screen of the tab on view from the settings record. */
    void XrefreshCurrentTab();

    XConsolePreferenceGeneralScreen& getGeneralScreen() noexcept { return generalScreen; }
    XConsolePreferenceEditingScreen& getEditingScreen() noexcept { return editingScreen; }
    XConsolePreferenceDebugScreen& getDebugScreen() noexcept     { return debugScreen; }
    juce::TextButton& getDoneButton() noexcept                    { return doneButton; }

    void currentTabChanged (int newCurrentTabIndex, const juce::String& newCurrentTabName) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

private:
    void refreshTab (int index);

    XConsolePreferenceGeneralScreen generalScreen;
    XConsolePreferenceEditingScreen editingScreen;
    XConsolePreferenceDebugScreen debugScreen;
    XScrollWindow generalWindow, editingWindow, debugWindow;
    juce::TextButton doneButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XConsolePreferenceDialog)
};
