/*
 * Shows the selection screen in a scroll window above an "Ok" button, and ends the dialog with the
 * screen's chosen id when that button is clicked.
 */
#include "gui/widgets/XNetworkInterfaceSelectionDialog.h"

XNetworkInterfaceSelectionDialog::XNetworkInterfaceSelectionDialog()
{
    scrollWindow.setViewedComponent (&screen, false);
    addAndMakeVisible (scrollWindow);

    okButton.addListener (this);
    addAndMakeVisible (okButton);

    // Set last, because it runs resized(), which places the children.
    setSize (460, 250);
}

XNetworkInterfaceSelectionDialog::~XNetworkInterfaceSelectionDialog()
{
    okButton.removeListener (this);
    // The screen is destroyed before the scroll window, so the window must let go of it first.
    scrollWindow.setViewedComponent (nullptr, false);
}

void XNetworkInterfaceSelectionDialog::XsetInterfaceList (const juce::String& prompt, const juce::StringArray& texts)
{
    screen.XsetInterfaceList (prompt, texts);
}

void XNetworkInterfaceSelectionDialog::resized()
{
    const auto width = getWidth();
    scrollWindow.setSize (width, getHeight() - 50);
    // Needs the scroll window's new size, and has to precede the reading of the content height.
    screen.XupdateContentHeight (scrollWindow.getMaximumVisibleHeight());
    screen.setBounds (0, 0, width, screen.XgetContentHeight());
    XplaceOneButton (okButton, width, getHeight());
}

void XNetworkInterfaceSelectionDialog::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
        XendDialog (*this, screen.XgetSelectedId());
}
