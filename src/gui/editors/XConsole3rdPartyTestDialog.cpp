/*
 * Hosts the test screen in a viewport and passes each test straight on to it; the thread, the
 * timer and the result all live in the screen. The dialog itself only lays out the two parts and
 * closes on the button.
 */
#include "gui/editors/XConsole3rdPartyTestDialog.h"

#include "foundation/XTextLookup.h"

XConsole3rdPartyTestDialog::XConsole3rdPartyTestDialog()
{
    viewport.setViewedComponent (&screen, false);
    addAndMakeVisible (viewport);

    okButton.setButtonText (XTextLookup::XgetInstance().XgetGUIText (79));
    okButton.addListener (this);
    addAndMakeVisible (okButton);

    setSize (700, 430);
}

XConsole3rdPartyTestDialog::~XConsole3rdPartyTestDialog()
{
    okButton.removeListener (this);
    // The viewport was told not to own the screen, which is a member here, so it is only detached.
    viewport.setViewedComponent (nullptr, false);
}

void XConsole3rdPartyTestDialog::XstartTest (XDSP3rdPartyParameterID* tested, int kind)
{
    parameter = tested;
    screen.XstartTest (tested, kind);
}

void XConsole3rdPartyTestDialog::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

void XConsole3rdPartyTestDialog::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    viewport.setBounds (0, 0, w - 4, h - 54);
    // The width stays 680 up to a dialog width of 703, then follows it at w - 24; at 704 both give
    // 680. The height is kept because the screen sets its own.
    screen.setSize (w - 4 < 700 ? 680 : w - 24, screen.getHeight());
    okButton.setBounds ((w - 74) / 2, h - 39, 70, 30);
}

void XConsole3rdPartyTestDialog::buttonClicked (juce::Button* button)
{
    if (button != &okButton)
        return;

    XendDialog (*this, 0);
}
