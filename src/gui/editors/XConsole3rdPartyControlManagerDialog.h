#pragma once

#include "gui/editors/XConsole3rdPartyControlManagerScreen.h"
#include "gui/widgets/XBaseDialog.h"
#include "gui/widgets/XDialogInstance.h"
#include "gui/widgets/XScrollWindow.h"

/**
    Lists, renames, deletes and exports the open project's 3rd party control
    elements. The opener hands it the project (XsetProjectContainer) and
    launches it ("Device 3rd Party Control Manager", result identifier 8);
    "Ok" ends it with 1. One process-wide instance (XgetInstance); the
    shutdown deletes it (XdeleteInstance).

    Message thread only. Deleting it clears the screen first.
*/
class XConsole3rdPartyControlManagerDialog : public XBaseDialog,
                                             public juce::Component,
                                             private juce::Button::Listener,
                                             public XDialogInstance<XConsole3rdPartyControlManagerDialog, XDialogRank::thirdPartyControlManager>
{
public:
    static constexpr int resultId = 8;
    static constexpr int titleTextRow = 545;

    XConsole3rdPartyControlManagerDialog();
    ~XConsole3rdPartyControlManagerDialog() override;

    /** Lists the project's elements anew. */
    void XsetProjectContainer (XProjectContainer* project)  { screen.XsetProjectContainer (project); }

    /** Forgets the project and its elements. */
    void XclearProject()                                    { screen.XclearProject(); }

    XConsole3rdPartyControlManagerScreen& getScreen() noexcept  { return screen; }
    juce::Button& getOkButton() noexcept                        { return okButton; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void buttonClicked (juce::Button*) override;

    XScrollWindow viewport;
    XConsole3rdPartyControlManagerScreen screen;
    juce::TextButton okButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XConsole3rdPartyControlManagerDialog)
};
