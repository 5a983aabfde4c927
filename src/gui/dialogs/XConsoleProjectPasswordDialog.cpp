/*
 * Hosts the password screen and passes it the project; the screen does the password work, while
 * this class fits the screen's width to the dialog and ends the dialog on its button.
 */
#include "gui/dialogs/XConsoleProjectPasswordDialog.h"

#include "text/XTextTables.h"

namespace
{
    constexpr int okTextRow = 79;
    constexpr int okResult = 0;

    // Narrower than this, the screen keeps its width and the window scrolls.
    constexpr int narrowestScreen = 480;
}

XConsoleProjectPasswordDialog::XConsoleProjectPasswordDialog()
{
    scrollWindow.setViewedComponent (&screen, false);
    addAndMakeVisible (scrollWindow);

    okButton.setButtonText (XUtility::XgetGUIText (okTextRow));
    okButton.addListener (this);
    addAndMakeVisible (okButton);

    setSize (550, 150);
}

XConsoleProjectPasswordDialog::~XConsoleProjectPasswordDialog()
{
    okButton.removeListener (this);
    scrollWindow.setViewedComponent (nullptr, false);
}

void XConsoleProjectPasswordDialog::XsetProject (XProjectContainer* projectToShow)
{
    project = projectToShow;
    screen.XsetProject (project);
}

void XConsoleProjectPasswordDialog::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

void XConsoleProjectPasswordDialog::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();

    scrollWindow.setSize (width - 4, height - 54);
    // A dialog 550 wide gives a screen of 526. At 504 the formula reaches 480, and any narrower
    // dialog keeps that value, so the width does not jump at the switch. The height is passed back
    // unchanged because the screen sets it itself from its project state.
    screen.setSize (width - 4 < 500 ? narrowestScreen : width - 24, screen.getHeight());
    okButton.setBounds ((width - 74) / 2, height - 39, buttonWidth, buttonHeight);
}

void XConsoleProjectPasswordDialog::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
        XendDialog (*this, okResult);
}
