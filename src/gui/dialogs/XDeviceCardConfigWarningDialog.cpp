/*
 * Lays out a fixed 600 by 460 dialog: the comparison screen in a scrolling area, with an
 * explanation and an "Ok" button fixed below it. XsetDevices sets the screen's height from the
 * devices compared, while resized() here sets only its width, so a long card list scrolls rather
 * than being squeezed.
 */
#include "gui/dialogs/XDeviceCardConfigWarningDialog.h"
#include "foundation/XTextLookup.h"
#include "gui/dialogs/XDialogScreenLook.h"
#include "gui/widgets/XLookAndFeel.h"

namespace
{
    constexpr int okTextRow = 79;
    constexpr int explanationMessageRow = 263;
}

XDeviceCardConfigWarningDialog::XDeviceCardConfigWarningDialog()
{
    // The screen is as wide as the dialog; it scrolls only up and down.
    scrollWindow.setViewedComponent (&screen, false);
    scrollWindow.XshowVerticalScrollBarOnly();
    addAndMakeVisible (scrollWindow);

    explanation.setText (XTextLookup::XgetInstance().XgetMessageText (explanationMessageRow), juce::dontSendNotification);
    explanation.setFont (XLookAndFeel::fontHeightNormal);
    explanation.setColour (juce::Label::textColourId, XDialogScreenLook::warningText);
    explanation.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (explanation);

    okButton.setButtonText (XTextLookup::XgetInstance().XgetGUIText (okTextRow));
    okButton.addListener (this);
    addAndMakeVisible (okButton);

    setSize (600, 460);
}

XDeviceCardConfigWarningDialog::~XDeviceCardConfigWarningDialog()
{
    okButton.removeListener (this);
    // The screen is declared after the scroll window and so destroyed before it; the window has to
    // let go of it first.
    scrollWindow.setViewedComponent (nullptr, false);
}

void XDeviceCardConfigWarningDialog::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

void XDeviceCardConfigWarningDialog::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();

    // The lower 100 pixels are kept free, 60 for the explanation and 40 for the button, so a
    // height of 460 leaves 360 to scroll in.
    scrollWindow.setSize (width, height - 100);
    screen.setSize (width, screen.getHeight());
    explanation.setBounds (20, height - 100, width - 40, 60);
    okButton.setBounds ((width - buttonWidth) / 2, height - 40, buttonWidth, buttonHeight);
}

void XDeviceCardConfigWarningDialog::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
        XendDialog (*this, 0);
}
