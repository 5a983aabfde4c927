#pragma once

#include "gui/dialogs/XConsoleBOMScreen.h"
#include "gui/widgets/XBaseDialog.h"
#include "gui/widgets/XDialogInstance.h"
#include "gui/widgets/XScrollWindow.h"

/**
    Shows the open project's bill of material and exports it as a workbook.
    The opener hands it the project (XsetProject) and launches it; "Ok" ends
    it with 1. One process-wide instance (XgetInstance); the shutdown clears
    it and deletes it (XdeleteInstance).

    Message thread only. Deleting it clears the screen first.
*/
class XConsoleBOMDialog : public XBaseDialog,
                          public juce::Component,
                          private juce::Button::Listener,
                          public XDialogInstance<XConsoleBOMDialog, XDialogRank::billOfMaterial>
{
public:
    XConsoleBOMDialog();
    ~XConsoleBOMDialog() override;

    /** Refills the table from the project. */
    void XsetProject (XProjectContainer* project)     { screen.XsetProject (project); }

    /** Forgets the project and its entries. */
    void XclearProject()                              { screen.XclearProject(); }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void buttonClicked (juce::Button*) override;

    XScrollWindow viewport;
    XConsoleBOMScreen screen;
    juce::TextButton okButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XConsoleBOMDialog)
};
