#pragma once

#include "gui/editors/XConsole3rdPartyScreen.h"
#include "gui/widgets/XBaseDialog.h"
#include "gui/widgets/XDialogInstance.h"
#include "gui/widgets/XScrollWindow.h"

/**
    The dialog around XConsole3rdPartyScreen: the screen in a scrolling
    viewport above "Ok", which applies the edits and ends the enclosing
    dialog window with 0, and "Cancel", which drops them and ends it with 1;
    the window's close button counts as Cancel.

    One instance for the process, made on first use and deleted at shutdown
    by the dialog registry (XdeleteInstance). A panel control's configuration binds it with
    XsetControlParameter and launches it with XlaunchAsyncModalDialog
    ("3rd Party Control Device Config", resizable, Escape does not close,
    result identifier 4). Message thread only.
*/
class XConsole3rdPartyDialog final : public XBaseDialog,
                                     public juce::Component,
                                     private juce::Button::Listener,
                                     public XDialogInstance<XConsole3rdPartyDialog, XDialogRank::thirdParty>
{
public:
    static constexpr int resultId = 4;

    XConsole3rdPartyDialog();

    /** Deleting it ends a running connection test first (the screen does). */
    ~XConsole3rdPartyDialog() override;

    int getDismissResult() override     { return 1; }

    /** Keeps the control and parameter and binds them to the screen. */
    void XsetControlParameter (XControlBaseComponent* control, XDSP3rdPartyParameterID* parameter,
                               bool allowRead, bool allowWrite);

    XConsole3rdPartyScreen& getScreen() noexcept    { return screen; }
    juce::Button& getOkButton() noexcept            { return okButton; }
    juce::Button& getCancelButton() noexcept        { return cancelButton; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void buttonClicked (juce::Button* button) override;

    XControlBaseComponent* control = nullptr;
    XDSP3rdPartyParameterID* parameter = nullptr;
    XConsole3rdPartyScreen screen;
    XScrollWindow viewport;
    juce::TextButton okButton, cancelButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XConsole3rdPartyDialog)
};
