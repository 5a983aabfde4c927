#pragma once

#include "gui/editors/XConsole3rdPartyControlConfigScreen.h"
#include "gui/widgets/XBaseDialog.h"
#include "gui/widgets/XDialogInstance.h"
#include "gui/widgets/XScrollWindow.h"

/**
    Creates, changes or removes the 3rd party control name of a panel
    control. The control's menu hands it the control (XsetControlComponent)
    and launches it ("3rd Party Control Configuration", result identifier 2
    to create, 3 to change). "Ok" applies the name and ends the dialog with
    1; when there was nothing to apply or the control refused, the dialog
    stays open. "Cancel" ends it with 0 and changes nothing.

    One process-wide instance (XgetInstance); the shutdown deletes it
    (XdeleteInstance). Message thread only.
*/
class XConsole3rdPartyControlConfigDialog : public XBaseDialog,
                                            public juce::Component,
                                            private juce::Button::Listener,
                                            public XDialogInstance<XConsole3rdPartyControlConfigDialog, XDialogRank::thirdPartyControlConfig>
{
public:
    static constexpr int createResultId = 2;
    static constexpr int changeResultId = 3;
    static constexpr int titleTextRow = 477;

    XConsole3rdPartyControlConfigDialog();
    ~XConsole3rdPartyControlConfigDialog() override;

    /** Shows the control's name and facts. */
    void XsetControlComponent (XControlBaseComponent* control)  { screen.XsetControlComponent (control); }

    XConsole3rdPartyControlConfigScreen& getScreen() noexcept   { return screen; }
    juce::Button& getOkButton() noexcept                        { return okButton; }
    juce::Button& getCancelButton() noexcept                    { return cancelButton; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void buttonClicked (juce::Button*) override;

    XScrollWindow viewport;
    XConsole3rdPartyControlConfigScreen screen;
    juce::TextButton okButton, cancelButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XConsole3rdPartyControlConfigDialog)
};
