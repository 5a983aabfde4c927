/*
 * Hosts the card screen in a scrolling area above a strip of 40 pixels that holds the Ok button.
 * Width passes from the dialog down to the screen, while the height stays the one the screen sets
 * from its sections.
 */
#include "gui/dialogs/XDeviceCardConfigDialog.h"
#include "foundation/XTextLookup.h"

namespace
{
    constexpr int okTextRow = 79;
}

XDeviceCardConfigDialog::XDeviceCardConfigDialog()
{
    // The screen is as wide as the dialog; it scrolls only up and down.
    scrollWindow.setViewedComponent (&screen, false);
    scrollWindow.XshowVerticalScrollBarOnly();
    addAndMakeVisible (scrollWindow);

    okButton.setButtonText (XTextLookup::XgetInstance().XgetGUIText (okTextRow));
    okButton.addListener (this);
    addAndMakeVisible (okButton);

    // Last, because it triggers resized(), which lays out the children set up above.
    setSize (750, 760);
}

XDeviceCardConfigDialog::~XDeviceCardConfigDialog()
{
    okButton.removeListener (this);
    // The window only borrows the screen, so it lets go while both members still exist.
    scrollWindow.setViewedComponent (nullptr, false);
}

void XDeviceCardConfigDialog::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

void XDeviceCardConfigDialog::resized()
{
    const auto width = getWidth();
    scrollWindow.setSize (width, getHeight() - 40);
    screen.setSize (width, screen.getHeight());
    okButton.setBounds ((width - buttonWidth) / 2, getHeight() - 40, buttonWidth, buttonHeight);
}

void XDeviceCardConfigDialog::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
        XendDialog (*this, 0);
}
