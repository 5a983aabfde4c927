/*
 * Frames the generic control screen with a scroll window and an Ok and a Cancel button.
 * XsetControl belongs before each opening, as it clears the accepted flag and hands the identifier
 * to the screen. Ok applies the edits and sets the flag before it ends the dialog, so the flag
 * already holds when the opener gets the result.
 */
#include "gui/dialogs/XConsoleGenericControlDialog.h"
#include "gui/dialogs/XScrolledDialogLayout.h"

XConsoleGenericControlDialog::XConsoleGenericControlDialog()
{
    scrollWindow.setViewedComponent (&screen, false);
    addAndMakeVisible (scrollWindow);

    XScrolledDialogLayout::XprepareOkCancel (okButton, cancelButton, *this, *this);
    setSize (845, 610);
}

XConsoleGenericControlDialog::~XConsoleGenericControlDialog()
{
    okButton.removeListener (this);
    cancelButton.removeListener (this);
    // The screen is declared after the scroll window and so is destroyed first; detaching it here
    // keeps the window from holding a pointer to it.
    scrollWindow.setViewedComponent (nullptr, false);
}

void XConsoleGenericControlDialog::XsetControl (XControlBaseComponent* control, XDSPGenericParameterID* identity)
{
    accepted = false;
    screen.XsetControl (control, identity);
}

void XConsoleGenericControlDialog::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

void XConsoleGenericControlDialog::resized()
{
    XScrolledDialogLayout::XlayOut (scrollWindow, screen, minimumScreenWidth, getWidth(), getHeight());
    XScrolledDialogLayout::XplaceOkCancel (okButton, cancelButton, getWidth(), getHeight());
}

void XConsoleGenericControlDialog::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
    {
        screen.XapplyChanges();
        accepted = true;
        XendDialog (*this, 0);
    }
    else if (button == &cancelButton)
    {
        XendDialog (*this, 1);
    }
}
