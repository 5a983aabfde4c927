#pragma once

#include "gui/dialogs/XDeviceCardConfigWarningScreen.h"
#include "gui/widgets/XBaseDialog.h"
#include "gui/widgets/XDialogInstance.h"
#include "gui/widgets/XScrollWindow.h"

/**
    Warns that a project rack device was mapped to a discovered device whose
    fitted cards differ, showing both side by side with the mismatches
    marked. The mapping is the opener's; "Ok" closes with 0. One
    process-wide instance (XgetInstance, XdeleteInstance at shutdown).

    Message thread only.
*/
class XDeviceCardConfigWarningDialog : public XBaseDialog,
                                       public juce::Component,
                                       private juce::Button::Listener,
                                       public XDialogInstance<XDeviceCardConfigWarningDialog, XDialogRank::deviceCardConfigWarning>
{
public:
    XDeviceCardConfigWarningDialog();
    ~XDeviceCardConfigWarningDialog() override;

    void XsetDevices (XCardConnectivityComponent* design, XPhysicalDevice* physical)
    {
        screen.XsetDevices (design, physical);
    }

    XDeviceCardConfigWarningScreen& XgetScreen() noexcept   { return screen; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void buttonClicked (juce::Button*) override;

    XScrollWindow scrollWindow;
    XDeviceCardConfigWarningScreen screen;
    juce::Label explanation;
    juce::TextButton okButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XDeviceCardConfigWarningDialog)
};
