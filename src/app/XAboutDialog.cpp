/*
 * Fits a scrolling screen above one button, stretching the screen to the visible height when its
 * content is lower.
 */
#include "app/XAboutDialog.h"

XAboutDialog::XAboutDialog()
{
    scrollWindow.setViewedComponent (&screen, false);
    addAndMakeVisible (scrollWindow);

    okButton.addListener (this);
    addAndMakeVisible (okButton);

    setSize (250, 300);
}

XAboutDialog::~XAboutDialog()
{
    okButton.removeListener (this);
    // screen is declared after scrollWindow and so destroyed before it; the window lets go of it
    // first.
    scrollWindow.setViewedComponent (nullptr, false);
}

void XAboutDialog::XsetContents (const juce::String& logoResourceName, const juce::String& firstText,
                                 const juce::String& secondText)
{
    screen.XsetContents (logoResourceName, firstText, secondText);
    resized();
}

void XAboutDialog::resized()
{
    const auto width = getWidth();
    scrollWindow.setSize (width, getHeight() - 50);
    // Works out the content height that the next line reads.
    screen.updateLayout (width, scrollWindow.getMaximumVisibleHeight());
    screen.setBounds (0, 0, width, screen.getContentHeight());
    XplaceOneButton (okButton, width, getHeight());
}

void XAboutDialog::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
        XendDialog (*this, 0);
}
