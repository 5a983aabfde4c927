#pragma once

#include "gui/dialogs/XConsoleDocumentDataScreen.h"
#include "gui/widgets/XBaseDialog.h"
#include "gui/widgets/XDialogInstance.h"
#include "gui/widgets/XScrollWindow.h"

/**
    The project information dialog: the project's and a document's
    descriptive texts (XConsoleDocumentDataScreen) in a scroll window above
    "Ok", which writes back what changed and ends the dialog with 1, and
    "Cancel", which writes nothing and ends it with 0. Each opening fills it
    anew, so texts typed before a Cancel are gone.

    Openers call XsetDocument and launch it ("Project Information",
    resizable, Escape does not close): the Console with the project alone
    (result identifier 6), an editor with its project and its document
    (identifier 1). One instance for the process, with its screen and scroll
    window. Message thread only.
*/
class XConsoleDocumentDataDialog : public XBaseDialog,
                                   public juce::Component,
                                   public juce::Button::Listener,
                                   public XDialogInstance<XConsoleDocumentDataDialog>
{
public:
    static constexpr int okResult = 1;
    static constexpr int cancelResult = 0;

    XConsoleDocumentDataDialog();
    ~XConsoleDocumentDataDialog() override;

    /** Keeps both (not owned; either may be null) and fills the screen. */
    void XsetDocument (XProjectContainer* project, XDocumentContainer* document);

    XConsoleDocumentDataScreen& getScreen() noexcept    { return screen; }
    XScrollWindow& getScrollWindow() noexcept           { return scrollWindow; }
    juce::Button& getOkButton() noexcept                { return okButton; }
    juce::Button& getCancelButton() noexcept            { return cancelButton; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

private:
    XProjectContainer* project = nullptr;
    XDocumentContainer* document = nullptr;

    XConsoleDocumentDataScreen screen;
    XScrollWindow scrollWindow;
    juce::TextButton okButton, cancelButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XConsoleDocumentDataDialog)
};
