/*
 * Lays out a prompt and a combo box as one block, 175 high and at most 450 wide, centred in the
 * screen. The ids follow the given list rather than the box's rows. XupdateContentHeight has to
 * run before resized(), which reads the offset it computes.
 */
#include "gui/widgets/XNetworkInterfaceSelectionScreen.h"

#include "gui/widgets/XBaseDialog.h"
#include "gui/widgets/XLookAndFeel.h"

namespace
{
    constexpr int minimumContentHeight = 175;
    constexpr int widestContent = 450;
}

XNetworkInterfaceSelectionScreen::XNetworkInterfaceSelectionScreen()
{
    promptLabel.setJustificationType (juce::Justification::centred);
    promptLabel.setFont (juce::Font (XLookAndFeel::fontHeightNormal));
    promptLabel.setText ("More than 1 network interface detected!\n\n"
                         "Please select the IP address you want to use for this application",
                         juce::dontSendNotification);
    addAndMakeVisible (promptLabel);

    interfaceBox.setJustificationType (juce::Justification::centred);
    interfaceBox.setColour (juce::ComboBox::backgroundColourId, XBaseDialog::editorBackground);
    addAndMakeVisible (interfaceBox);
}

void XNetworkInterfaceSelectionScreen::XsetInterfaceList (const juce::String& prompt, const juce::StringArray& texts)
{
    interfaceBox.clear (juce::dontSendNotification);

    // An empty text is skipped but keeps its number: "A", "", "C" give the ids 1 and 3.
    for (int i = 0; i < texts.size(); ++i)
        if (texts[i].isNotEmpty())
            interfaceBox.addItem (texts[i], i + 1);

    // Chosen by row, since the first row's id is not 1 when the list starts with an empty text.
    interfaceBox.setSelectedItemIndex (0, juce::sendNotificationAsync);
    promptLabel.setText (prompt, juce::dontSendNotification);
}

void XNetworkInterfaceSelectionScreen::XupdateContentHeight (int visibleHeight)
{
    contentHeight = juce::jmax (minimumContentHeight, visibleHeight);
    // A visible height of 200 gives an offset of 12.
    topOffset = (contentHeight - minimumContentHeight) / 2;
}

void XNetworkInterfaceSelectionScreen::resized()
{
    const auto width = getWidth();
    const auto w = juce::jmin (width, widestContent);
    const auto x = (width - w) / 2;

    promptLabel.setBounds (x, topOffset + 20, w, 90);
    interfaceBox.setBounds (x + 50, topOffset + 130, w - 100, 25);
}
