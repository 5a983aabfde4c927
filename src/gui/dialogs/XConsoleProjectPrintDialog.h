#pragma once

#include "gui/dialogs/XConsoleProjectPrintScreen.h"
#include "gui/widgets/XBaseDialog.h"
#include "gui/widgets/XDialogInstance.h"
#include "gui/widgets/XScrollWindow.h"

/**
    Exports the drawings of the open project as JPEG pictures or DXF
    drawings (XConsoleProjectPrintScreen). The opener hands it the project
    (XsetProject) and launches it; "Ok" clears it and ends it with 1. One
    process-wide instance (XgetInstance); the shutdown clears it and deletes
    it. Message thread only.
*/
class XConsoleProjectPrintDialog : public XBaseDialog,
                                   public juce::Component,
                                   private juce::Button::Listener,
                                   public XDialogInstance<XConsoleProjectPrintDialog, XDialogRank::projectPrint>
{
public:
    XConsoleProjectPrintDialog();
    ~XConsoleProjectPrintDialog() override;

    /** Lists the project's drawings, replacing those of any project before. */
    void XsetProject (XProjectContainer* project)     { screen.XsetProject (project); }

    /** Forgets the project and its drawings. */
    void XclearProject()                              { screen.XclearProject(); }

    XConsoleProjectPrintScreen& getScreen() noexcept  { return screen; }
    juce::TextButton& getOkButton() noexcept          { return okButton; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void buttonClicked (juce::Button*) override;

    XScrollWindow viewport;
    XConsoleProjectPrintScreen screen;
    juce::TextButton okButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XConsoleProjectPrintDialog)
};
