#pragma once

#include "app/XAboutScreen.h"
#include "gui/widgets/XBaseDialog.h"
#include "gui/widgets/XDialogInstance.h"
#include "gui/widgets/XScrollWindow.h"

/**
    Shows the edition's logo and two lines of text above "Ok", which ends
    it with 0 (as does the close button). The start-up fills it once
    (XsetContents); the About command only shows it.

    Message thread only.
*/
class XAboutDialog : public XBaseDialog,
                     public juce::Component,
                     public juce::Button::Listener,
                     public XDialogInstance<XAboutDialog, XDialogRank::about>
{
public:
    XAboutDialog();
    ~XAboutDialog() override;

    /** Passes its arguments to XAboutScreen::XsetContents. */
    void XsetContents (const juce::String& logoResourceName, const juce::String& firstText,
                       const juce::String& secondText);

    XAboutScreen& getScreen() noexcept { return screen; }

    void resized() override;
    void buttonClicked (juce::Button* button) override;

private:
    XScrollWindow scrollWindow;
    XAboutScreen screen;
    juce::TextButton okButton { "Ok" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XAboutDialog)
};
