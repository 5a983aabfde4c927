/*
 * Frames the scrolled command screen above a single Ok button and ends the dialog with 1 when that
 * button is clicked.
 */
#include "gui/dialogs/XConsoleNativeControlStringDialog.h"
#include "foundation/XTextLookup.h"
#include "gui/dialogs/XScrolledDialogLayout.h"

namespace
{
    constexpr int okTextRow = 79;
}

XConsoleNativeControlStringDialog::XConsoleNativeControlStringDialog()
{
    // The false keeps ownership here: the screen is a member, so the scroll window must not delete
    // it.
    scrollWindow.setViewedComponent (&screen, false);
    addAndMakeVisible (scrollWindow);

    okButton.setButtonText (XTextLookup::XgetInstance().XgetGUIText (okTextRow));
    okButton.addListener (this);
    addAndMakeVisible (okButton);

    // Comes last because a size change runs resized(), which lays out the window, the screen and
    // the button.
    setSize (600, 340);
}

XConsoleNativeControlStringDialog::~XConsoleNativeControlStringDialog()
{
    okButton.removeListener (this);
    // The screen is declared after the scroll window and so is destroyed before it; detaching it
    // first leaves the window with nothing to refer to.
    scrollWindow.setViewedComponent (nullptr, false);
}

void XConsoleNativeControlStringDialog::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

void XConsoleNativeControlStringDialog::resized()
{
    XScrolledDialogLayout::XlayOut (scrollWindow, screen, minimumScreenWidth, getWidth(), getHeight());
    XScrolledDialogLayout::XplaceOne (okButton, getWidth(), getHeight());
}

void XConsoleNativeControlStringDialog::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
        XendDialog (*this, 1);
}
