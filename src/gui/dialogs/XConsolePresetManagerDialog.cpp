/*
 * Forwards the project and its preset container to the embedded screen, which does the editing,
 * and keeps for itself the frame, the layout and the button that ends the dialog.
 */
#include "gui/dialogs/XConsolePresetManagerDialog.h"

#include "text/XTextTables.h"

namespace
{
    constexpr int doneTextRow = 219;
    constexpr int doneResult = 0;
}

XConsolePresetManagerDialog::XConsolePresetManagerDialog()
{
    // The screen is a member, so false keeps the scroll window from deleting it.
    scrollWindow.setViewedComponent (&screen, false);
    addAndMakeVisible (scrollWindow);

    doneButton.setButtonText (XUtility::XgetGUIText (doneTextRow));
    doneButton.addListener (this);
    addAndMakeVisible (doneButton);

    // Comes after the children are set up: the size change calls resized(), which at 670 by 400
    // gives the scroll window 666 by 346.
    setSize (670, 400);
}

XConsolePresetManagerDialog::~XConsolePresetManagerDialog()
{
    doneButton.removeListener (this);
    scrollWindow.setViewedComponent (nullptr, false);
}

void XConsolePresetManagerDialog::XsetProject (XProjectContainer* projectToShow, XProjectPresetContainer* presets)
{
    project = projectToShow;
    presetContainer = presets;
    screen.XsetProject (project, presetContainer);
}

void XConsolePresetManagerDialog::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

void XConsolePresetManagerDialog::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();

    scrollWindow.setBounds (0, 0, width - 4, height - 54);
    doneButton.setBounds ((width - 74) / 2, height - 44, buttonWidth, buttonHeight);
}

void XConsolePresetManagerDialog::buttonClicked (juce::Button* button)
{
    if (button == &doneButton)
        XendDialog (*this, doneResult);
}
