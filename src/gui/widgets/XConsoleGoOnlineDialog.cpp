/*
 * Wraps the device screen in a scrolling window above an Ok and a Cancel button. XsetDeviceList
 * passes the caller's list straight to the screen, whose toggles write into it, so Ok only has to
 * store the skip setting. Either button, like closing the window, makes the screen drop the list
 * first.
 */
#include "gui/widgets/XConsoleGoOnlineDialog.h"

#include "foundation/XTextLookup.h"

namespace
{
    constexpr int okTextRow = 79;
    constexpr int cancelTextRow = 80;
}

XConsoleGoOnlineDialog::XConsoleGoOnlineDialog()
{
    const auto& texts = XTextLookup::XgetInstance();
    okButton.setButtonText (texts.XgetGUIText (okTextRow));
    cancelButton.setButtonText (texts.XgetGUIText (cancelTextRow));

    scrollWindow.setViewedComponent (&screen, false);
    addAndMakeVisible (scrollWindow);

    for (auto* button : { &okButton, &cancelButton })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }

    setSize (870, 390);
}

XConsoleGoOnlineDialog::~XConsoleGoOnlineDialog()
{
    okButton.removeListener (this);
    cancelButton.removeListener (this);
    // The screen is declared after scrollWindow and destroyed before it, so the window must stop
    // viewing it first.
    scrollWindow.setViewedComponent (nullptr, false);
}

void XConsoleGoOnlineDialog::XsetDeviceList (juce::Array<DeviceCompileResult>& results, bool* skipDanteFlag)
{
    screen.XsetDeviceList (results, skipDanteFlag);
}

int XConsoleGoOnlineDialog::getDismissResult()
{
    screen.XclearDeviceList();
    return cancelResult;
}

void XConsoleGoOnlineDialog::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

void XConsoleGoOnlineDialog::resized()
{
    const auto w = getWidth() - 4;
    const auto h = getHeight() - 4;
    // At the initial 870 by 390, w is 866 and h is 386: Ok starts at x 328, Cancel at 468, both at
    // y 346.
    okButton.setBounds ((w - 210) / 2, h - 40, buttonWidth, buttonHeight);
    cancelButton.setBounds ((w + 70) / 2, h - 40, buttonWidth, buttonHeight);
    scrollWindow.setBounds (0, 0, w, h - 50);
}

void XConsoleGoOnlineDialog::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
    {
        screen.XapplySelection();
        XendDialog (*this, okResult);
    }
    else if (button == &cancelButton)
    {
        screen.XclearDeviceList();
        XendDialog (*this, cancelResult);
    }
}
