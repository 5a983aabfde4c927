#pragma once

#include "gui/dialogs/XDeviceCardConfigScreen.h"
#include "gui/widgets/XBaseDialog.h"
#include "gui/widgets/XDialogInstance.h"
#include "gui/widgets/XScrollWindow.h"

/**
    Lets the user choose the option cards and project roles of a rack device
    just put into the project. Every choice is applied at once by the
    screen; "Ok" only closes, with 0. One process-wide instance
    (XgetInstance, XdeleteInstance at shutdown).

    Message thread only.
*/
class XDeviceCardConfigDialog : public XBaseDialog,
                                public juce::Component,
                                private juce::Button::Listener,
                                public XDialogInstance<XDeviceCardConfigDialog, XDialogRank::deviceCardConfig>
{
public:
    XDeviceCardConfigDialog();
    ~XDeviceCardConfigDialog() override;

    void XsetDevice (XCardConnectivityComponent* device)    { screen.XsetDevice (device); }

    XDeviceCardConfigScreen& XgetScreen() noexcept          { return screen; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void buttonClicked (juce::Button*) override;

    XScrollWindow scrollWindow;
    XDeviceCardConfigScreen screen;
    juce::TextButton okButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDeviceCardConfigDialog)
};
