/*
 * Puts the name screen in a viewport above two buttons and lets the screen decide whether Ok may
 * end the dialog. The dialog also listens to the screen while both exist, and the destructor
 * undoes the links made in the constructor.
 */
#include "gui/editors/XConsole3rdPartyControlConfigDialog.h"
#include "foundation/XTextLookup.h"

namespace
{
    constexpr int okTextRow = 79;
    constexpr int cancelTextRow = 80;
    constexpr int okResult = 1;
    constexpr int cancelResult = 0;
    constexpr int wideFromWidth = 604;
}

XConsole3rdPartyControlConfigDialog::XConsole3rdPartyControlConfigDialog()
{
    screen.XaddListener (this);
    viewport.setViewedComponent (&screen, false);
    addAndMakeVisible (viewport);

    okButton.setButtonText (XTextLookup::XgetInstance().XgetGUIText (okTextRow));
    cancelButton.setButtonText (XTextLookup::XgetInstance().XgetGUIText (cancelTextRow));

    for (auto* button : { &okButton, &cancelButton })
    {
        button->addListener (this);
        addAndMakeVisible (*button);
    }

    setSize (600, 380);
}

XConsole3rdPartyControlConfigDialog::~XConsole3rdPartyControlConfigDialog()
{
    screen.XremoveListener (this);
    screen.XsetControlComponent (nullptr);
    okButton.removeListener (this);
    cancelButton.removeListener (this);
    // The screen is declared after the viewport and so destroyed before it, which is why the
    // viewport lets go of it here.
    viewport.setViewedComponent (nullptr, false);
}

void XConsole3rdPartyControlConfigDialog::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

void XConsole3rdPartyControlConfigDialog::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();

    viewport.setSize (width - 4, height - 54);
    // The two widths meet at the switch: 600 gives the fixed 580, 604 gives 604 - 24 = 580, and
    // 700 gives 676. The height stays the screen's own.
    screen.setSize (width < wideFromWidth ? XConsole3rdPartyControlConfigScreen::initialWidth : width - 24,
                    screen.getHeight());
    okButton.setBounds ((width - 4) / 2 - 110, height - 39, buttonWidth, buttonHeight);
    cancelButton.setBounds ((width - 4) / 2 + 40, height - 39, buttonWidth, buttonHeight);
}

void XConsole3rdPartyControlConfigDialog::buttonClicked (juce::Button* button)
{
    // For Cancel the short circuit skips XapplyName, so the control isn't touched.
    if (button == &okButton && ! screen.XapplyName())
        return;

    XendDialog (*this, button == &okButton ? okResult : cancelResult);
}
