/*
 * Frames the drawing export screen in a scrolling viewport with one button below it; closing by
 * that button empties the screen before the dialog ends.
 */
#include "gui/dialogs/XConsoleProjectPrintDialog.h"
#include "foundation/XTextLookup.h"

namespace
{
    constexpr int okTextRow = 79;
    constexpr int okResult = 1;
    constexpr int screenMinimumWidth = 480;
}

XConsoleProjectPrintDialog::XConsoleProjectPrintDialog()
{
    viewport.setViewedComponent (&screen, false);
    addAndMakeVisible (viewport);

    okButton.setButtonText (XTextLookup::XgetInstance().XgetGUIText (okTextRow));
    okButton.addListener (this);
    addAndMakeVisible (okButton);

    setSize (700, 580);
}

XConsoleProjectPrintDialog::~XConsoleProjectPrintDialog()
{
    screen.XclearProject();
    okButton.removeListener (this);
    // The viewport does not own the screen, which is declared after it and destroyed first, so it
    // is detached here.
    viewport.setViewedComponent (nullptr, false);
}

void XConsoleProjectPrintDialog::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

void XConsoleProjectPrintDialog::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();

    viewport.setSize (width - 4, height - 54);
    // At width 700 the screen gets 676, 20 less than the viewport; at 500 it gets 480. The height
    // stays as XsetProject set it.
    screen.setSize (width - 4 < 500 ? screenMinimumWidth : width - 24, screen.getHeight());
    okButton.setBounds ((width - 74) / 2, height - 39, buttonWidth, buttonHeight);
}

void XConsoleProjectPrintDialog::buttonClicked (juce::Button* button)
{
    if (button != &okButton)
        return;

    screen.XclearProject();
    XendDialog (*this, okResult);
}
