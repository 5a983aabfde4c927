#pragma once

#include "gui/widgets/XBaseDialog.h"
#include "gui/widgets/XConsoleGoOnlineScreen.h"
#include "gui/widgets/XDialogInstance.h"
#include "gui/widgets/XScrollWindow.h"

/**
    Shows what going online would load, device by device, and lets the user
    change it. Set up with XsetDeviceList; "Ok" ends it with 0 after the
    screen has applied the choices, "Cancel" and the window's close button
    end it with -1. Either way the screen lets go of the caller's list.

    Message thread only.
*/
class XConsoleGoOnlineDialog : public XBaseDialog,
                               public juce::Component,
                               public juce::Button::Listener,
                               public XDialogInstance<XConsoleGoOnlineDialog, XDialogRank::goOnline>
{
public:
    static constexpr int okResult = 0;
    static constexpr int cancelResult = -1;

    XConsoleGoOnlineDialog();
    ~XConsoleGoOnlineDialog() override;

    /** Hands the list and the skip-Dante flag (may be null) to the screen. */
    void XsetDeviceList (juce::Array<DeviceCompileResult>& results, bool* skipDanteFlag);

    XConsoleGoOnlineScreen& getScreen() noexcept     { return screen; }
    juce::Button& getOkButton() noexcept             { return okButton; }
    juce::Button& getCancelButton() noexcept         { return cancelButton; }

    /** Closing the window is Cancel: the screen lets go of the list. */
    int getDismissResult() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

private:
    XScrollWindow scrollWindow;
    XConsoleGoOnlineScreen screen;
    juce::TextButton okButton, cancelButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XConsoleGoOnlineDialog)
};
