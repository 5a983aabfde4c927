#pragma once

#include "gui/dialogs/XConsoleGenericControlScreen.h"
#include "gui/widgets/XBaseDialog.h"
#include "gui/widgets/XDialogInstance.h"
#include "gui/widgets/XScrollWindow.h"

/**
    The frame of the generic control screen: "Ok" puts the edited copy into
    the control's generic identifier (result 0), "Cancel" leaves it (1).
    A window closed otherwise also answers 0, so the opener asks
    XwasAccepted before it marks the control changed. One process-wide
    instance (XgetInstance, XdeleteInstance at shutdown).

    Message thread only.
*/
class XConsoleGenericControlDialog : public XBaseDialog,
                                     public juce::Component,
                                     private juce::Button::Listener,
                                     public XDialogInstance<XConsoleGenericControlDialog, XDialogRank::genericControl>
{
public:
    /** The screen is never narrower. */
    static constexpr int minimumScreenWidth = 825;

    XConsoleGenericControlDialog();
    ~XConsoleGenericControlDialog() override;

    /** Shows the control's first identifier; forgets an earlier "Ok". */
    void XsetControl (XControlBaseComponent* control, XDSPGenericParameterID* identity);

    /** Whether "Ok" ended the dialog since the last XsetControl. */
    bool XwasAccepted() const noexcept                      { return accepted; }

    XConsoleGenericControlScreen& XgetScreen() noexcept     { return screen; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void buttonClicked (juce::Button*) override;

    XScrollWindow scrollWindow;
    XConsoleGenericControlScreen screen;
    juce::TextButton okButton, cancelButton;
    bool accepted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XConsoleGenericControlDialog)
};
