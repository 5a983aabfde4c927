/*
 * Frames the bill-of-material screen in a scrolling viewport with an "Ok" button below it. The
 * screen does the work; the dialog passes the project on, sizes the parts and ends itself on the
 * button.
 */
#include "gui/dialogs/XConsoleBOMDialog.h"
#include "foundation/XTextLookup.h"

namespace
{
    constexpr int okTextRow = 79;
    constexpr int screenMinimumWidth = 880;
    constexpr int okResult = 1;
}

XConsoleBOMDialog::XConsoleBOMDialog()
{
    viewport.setViewedComponent (&screen, false);
    addAndMakeVisible (viewport);

    okButton.setButtonText (XTextLookup::XgetInstance().XgetGUIText (okTextRow));
    okButton.addListener (this);
    addAndMakeVisible (okButton);

    setSize (900, 580);
}

XConsoleBOMDialog::~XConsoleBOMDialog()
{
    screen.XclearProject();
    okButton.removeListener (this);
    // The viewport does not own the screen, which is a member, so it lets go of it before the
    // members are destroyed.
    viewport.setViewedComponent (nullptr, false);
}

void XConsoleBOMDialog::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

void XConsoleBOMDialog::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();

    viewport.setSize (width - 4, height - 54);
    // Both cases meet at a width of 904, where 904 - 24 = 880.
    screen.setSize (width - 4 < 900 ? screenMinimumWidth : width - 24, screen.getHeight());
    okButton.setBounds ((width - 74) / 2, height - 39, buttonWidth, buttonHeight);
}

void XConsoleBOMDialog::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
        XendDialog (*this, okResult);
}
