#pragma once

#include "gui/dialogs/XConsoleNativeControlStringScreen.h"
#include "gui/widgets/XBaseDialog.h"
#include "gui/widgets/XDialogInstance.h"
#include "gui/widgets/XScrollWindow.h"

/**
    The frame of the native control string screen, with one "Ok" that ends
    it with 1. It changes nothing. One process-wide instance (XgetInstance,
    XdeleteInstance at shutdown).

    Message thread only.
*/
class XConsoleNativeControlStringDialog : public XBaseDialog,
                                          public juce::Component,
                                          private juce::Button::Listener,
                                          public XDialogInstance<XConsoleNativeControlStringDialog, XDialogRank::nativeControlString>
{
public:
    /** The screen is never narrower. */
    static constexpr int minimumScreenWidth = 580;

    XConsoleNativeControlStringDialog();
    ~XConsoleNativeControlStringDialog() override;

    void XsetControl (XControlBaseComponent* control)           { screen.XsetControl (control); }

    XConsoleNativeControlStringScreen& XgetScreen() noexcept    { return screen; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void buttonClicked (juce::Button*) override;

    XScrollWindow scrollWindow;
    XConsoleNativeControlStringScreen screen;
    juce::TextButton okButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XConsoleNativeControlStringDialog)
};
