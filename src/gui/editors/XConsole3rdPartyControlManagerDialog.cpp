/*
 * Shows the control table in a scrolling viewport above a single Ok button, which ends the dialog
 * with 1. Project calls pass straight on to the screen, which the viewport shows but does not own.
 */
#include "gui/editors/XConsole3rdPartyControlManagerDialog.h"
#include "foundation/XTextLookup.h"

namespace
{
    constexpr int okTextRow = 79;
    constexpr int okResult = 1;
    constexpr int wideFromWidth = 944;
}

XConsole3rdPartyControlManagerDialog::XConsole3rdPartyControlManagerDialog()
{
    XsetResultId (resultId);
    viewport.setViewedComponent (&screen, false);
    addAndMakeVisible (viewport);

    okButton.setButtonText (XTextLookup::XgetInstance().XgetGUIText (okTextRow));
    okButton.addListener (this);
    addAndMakeVisible (okButton);

    setSize (940, 580);
}

XConsole3rdPartyControlManagerDialog::~XConsole3rdPartyControlManagerDialog()
{
    screen.XclearProject();
    okButton.removeListener (this);
    viewport.setViewedComponent (nullptr, false);
}

void XConsole3rdPartyControlManagerDialog::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

void XConsole3rdPartyControlManagerDialog::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();

    viewport.setSize (width - 4, height - 54);
    // Below 944 the screen stays 920 wide and a narrower viewport scrolls over it. From 944 it
    // follows the dialog; 944 - 24 = 920, so the two cases meet without a jump.
    screen.setSize (width < wideFromWidth ? XConsole3rdPartyControlManagerScreen::initialWidth : width - 24,
                    screen.getHeight());
    okButton.setBounds ((width - 74) / 2, height - 39, buttonWidth, buttonHeight);
}

void XConsole3rdPartyControlManagerDialog::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
        XendDialog (*this, okResult);
}
