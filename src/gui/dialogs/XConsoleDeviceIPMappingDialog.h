#pragma once

#include "gui/dialogs/XConsoleDeviceIPMappingScreen.h"
#include "gui/widgets/XBaseDialog.h"
#include "gui/widgets/XDialogInstance.h"
#include "gui/widgets/XScrollWindow.h"

/**
    The frame of the device control IP screen: "Ok" writes the edited
    parameter values into the device's buffer (result 0), "Cancel" leaves
    them (1). A window closed otherwise also answers 0, so the opener asks
    XwasAccepted before it applies the IP text. One process-wide instance
    (XgetInstance, XdeleteInstance at shutdown).

    Message thread only.
*/
class XConsoleDeviceIPMappingDialog : public XBaseDialog,
                                      public juce::Component,
                                      private juce::Button::Listener,
                                      public XDialogInstance<XConsoleDeviceIPMappingDialog, XDialogRank::deviceIPMapping>
{
public:
    /** The screen is never narrower. */
    static constexpr int minimumScreenWidth = 620;

    XConsoleDeviceIPMappingDialog();
    ~XConsoleDeviceIPMappingDialog() override;

    /** Shows a device (see XConsoleDeviceIPMappingScreen::XsetDeviceList);
        forgets an earlier "Ok". */
    void XsetDeviceList (const juce::String& controlIP, XGenericFieldBuffer* values,
                         const juce::OwnedArray<XGenericParameterKeyDefinition>* descriptors);

    const juce::String& XgetControlIPText() const noexcept      { return screen.XgetControlIPText(); }

    /** Whether "Ok" ended the dialog since the last XsetDeviceList. */
    bool XwasAccepted() const noexcept                          { return accepted; }

    XConsoleDeviceIPMappingScreen& XgetScreen() noexcept        { return screen; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void focusGained (FocusChangeType) override;

private:
    void buttonClicked (juce::Button*) override;

    XScrollWindow scrollWindow;
    XConsoleDeviceIPMappingScreen screen;
    juce::TextButton okButton, cancelButton;
    bool accepted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XConsoleDeviceIPMappingDialog)
};
