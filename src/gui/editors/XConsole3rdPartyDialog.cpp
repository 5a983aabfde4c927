/*
 * Puts the 3rd party control screen into a viewport above Ok and Cancel. The control and parameter
 * pass on to the screen, and Ok has the screen apply its edits before the dialog ends with 0;
 * Cancel ends it with 1 without that call.
 */
#include "gui/editors/XConsole3rdPartyDialog.h"

#include "foundation/XTextLookup.h"

XConsole3rdPartyDialog::XConsole3rdPartyDialog()
{
    XsetResultId (resultId);
    viewport.setViewedComponent (&screen, false);
    addAndMakeVisible (viewport);

    okButton.setButtonText (XTextLookup::XgetInstance().XgetGUIText (79));
    cancelButton.setButtonText (XTextLookup::XgetInstance().XgetGUIText (80));

    for (auto* button : { &okButton, &cancelButton })
    {
        button->addListener (this);
        addAndMakeVisible (*button);
    }

    setSize (845, 610);
}

XConsole3rdPartyDialog::~XConsole3rdPartyDialog()
{
    okButton.removeListener (this);
    cancelButton.removeListener (this);
    viewport.setViewedComponent (nullptr, false);
}

void XConsole3rdPartyDialog::XsetControlParameter (XControlBaseComponent* newControl,
                                                   XDSP3rdPartyParameterID* newParameter,
                                                   bool allowRead, bool allowWrite)
{
    control = newControl;
    parameter = newParameter;
    screen.XsetControlParameter (control, parameter, allowRead, allowWrite);
}

void XConsole3rdPartyDialog::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

void XConsole3rdPartyDialog::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    viewport.setBounds (0, 0, w - 4, h - 54);
    // Up to 848 the screen keeps 825 and the viewport scrolls when narrower. At 849 the other case
    // begins with 849 - 24 = 825, so the width does not jump.
    screen.setSize (w - 4 < 845 ? 825 : w - 24, screen.getHeight());
    okButton.setBounds ((w - 4) / 2 - 110, h - 39, 70, 30);
    cancelButton.setBounds ((w - 4) / 2 + 40, h - 39, 70, 30);
}

void XConsole3rdPartyDialog::buttonClicked (juce::Button* button)
{
    const int result = button == &okButton ? 0 : 1;

    if (button == &okButton)
        screen.XapplyControlParameter();

    // Ending comes last, so the edits are already applied when the result is reported.
    XendDialog (*this, result);
}
