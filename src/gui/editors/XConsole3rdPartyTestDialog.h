#pragma once

#include "gui/editors/XConsole3rdPartyTestScreen.h"
#include "gui/widgets/XBaseDialog.h"
#include "gui/widgets/XDialogInstance.h"
#include "gui/widgets/XScrollWindow.h"

/**
    The dialog around XConsole3rdPartyTestScreen: the screen in a scrolling
    viewport and one "Ok" button, which ends the enclosing dialog window with
    result 0.

    One instance for the process, made on first use and deleted at shutdown
    by the dialog registry (XdeleteInstance). Launched asynchronously by the parameter screen's test
    buttons. Message thread only.
*/
class XConsole3rdPartyTestDialog final : public XBaseDialog,
                                         public juce::Component,
                                         private juce::Button::Listener,
                                         public XDialogInstance<XConsole3rdPartyTestDialog, XDialogRank::thirdPartyTest>
{
public:
    XConsole3rdPartyTestDialog();

    /** Deleting it ends a running test first (the screen does). */
    ~XConsole3rdPartyTestDialog() override;

    /** Keeps the parameter and starts the test on the screen. */
    void XstartTest (XDSP3rdPartyParameterID* parameter, int kind);

    XConsole3rdPartyTestScreen& getScreen() noexcept    { return screen; }
    juce::Button& getOkButton() noexcept                { return okButton; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void buttonClicked (juce::Button* button) override;

    XDSP3rdPartyParameterID* parameter = nullptr;
    XConsole3rdPartyTestScreen screen;
    XScrollWindow viewport;
    juce::TextButton okButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XConsole3rdPartyTestDialog)
};
