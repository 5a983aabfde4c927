/*
 * Places the preset detail screen in a scroll window above an Ok button and passes the chosen
 * preset on to that screen.
 */
#include "gui/dialogs/XConsolePresetDetailDialog.h"

#include "text/XTextTables.h"

namespace
{
    constexpr int okTextRow = 79;
    constexpr int okResult = 1;

    // Narrower than this, the screen keeps its width and the window scrolls.
    constexpr int narrowestScreen = 680;
}

XConsolePresetDetailDialog::XConsolePresetDetailDialog()
{
    // The window only views the screen, which stays a member of this dialog; the false stops it
    // from deleting it.
    scrollWindow.setViewedComponent (&screen, false);
    addAndMakeVisible (scrollWindow);

    okButton.setButtonText (XUtility::XgetGUIText (okTextRow));
    okButton.addListener (this);
    addAndMakeVisible (okButton);

    setSize (760, 580);
}

XConsolePresetDetailDialog::~XConsolePresetDetailDialog()
{
    okButton.removeListener (this);
    scrollWindow.setViewedComponent (nullptr, false);
}

void XConsolePresetDetailDialog::XsetPreset (XProjectContainer* project, int presetNumber)
{
    screen.XsetPreset (project, presetNumber);
}

void XConsolePresetDetailDialog::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

void XConsolePresetDetailDialog::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();

    scrollWindow.setSize (width - 4, height - 54);
    // The screen follows the dialog's width but keeps its own height. At 760 it becomes 736 wide;
    // at 690 the window is 686, below 700, so it stays at 680 and scrolls sideways. The two cases
    // meet at 704, where both give 680, so resizing causes no jump.
    screen.setSize (width - 4 < 700 ? narrowestScreen : width - 24, screen.getHeight());
    okButton.setBounds ((width - 74) / 2, height - 39, buttonWidth, buttonHeight);
}

void XConsolePresetDetailDialog::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
        XendDialog (*this, okResult);
}
