#pragma once

#include "gui/dialogs/XConsoleProjectPasswordScreen.h"
#include "gui/widgets/XBaseDialog.h"
#include "gui/widgets/XDialogInstance.h"
#include "gui/widgets/XScrollWindow.h"

/**
    The project password dialog: the password screen in a scroll window
    above "Ok", which ends the dialog with 0. The screen's operations change
    the project as they succeed; there is nothing to apply.

    The Console hands it the open project (XsetProject) and launches it
    ("Project Password Setup", resizable, Escape does not close, result
    identifier 7). One instance for the process, with its screen and scroll
    window. Message thread only.
*/
class XConsoleProjectPasswordDialog : public XBaseDialog,
                                      public juce::Component,
                                      public juce::Button::Listener,
                                      public XDialogInstance<XConsoleProjectPasswordDialog>
{
public:
    XConsoleProjectPasswordDialog();
    ~XConsoleProjectPasswordDialog() override;

    /** Keeps the project (not owned; null: none) and shows its password state. */
    void XsetProject (XProjectContainer* project);

    XConsoleProjectPasswordScreen& getScreen() noexcept     { return screen; }
    XScrollWindow& getScrollWindow() noexcept               { return scrollWindow; }
    juce::Button& getOkButton() noexcept                    { return okButton; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

private:
    XProjectContainer* project = nullptr;

    XConsoleProjectPasswordScreen screen;
    XScrollWindow scrollWindow;
    juce::TextButton okButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XConsoleProjectPasswordDialog)
};
