/*
 * Offers a list of texts and answers with a position in the caller's list. XsetChoices fills the
 * box and sets a provisional selection; the box itself is read only when Ok is clicked. Cancel,
 * Escape and the window's close button go through getDismissResult(), which sets the selection to
 * -1.
 */
#include "gui/widgets/XAsyncUserSelectionDialog.h"

#include "gui/widgets/XLookAndFeel.h"
#include "gui/widgets/XPromptLayout.h"

XAsyncUserSelectionDialog::XAsyncUserSelectionDialog()
{
    const juce::Font font ((float) (int) XLookAndFeel::fontHeightLarge);

    promptLabel.setJustificationType (juce::Justification::centredLeft);
    promptLabel.setColour (juce::Label::textColourId, frameColour);
    promptLabel.setFont (font);
    addAndMakeVisible (promptLabel);

    choiceBox.setColour (juce::ComboBox::backgroundColourId, editorBackground);
    addAndMakeVisible (choiceBox);

    for (auto* button : { &okButton, &cancelButton })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }

    setSize (400, 200);
}

XAsyncUserSelectionDialog::~XAsyncUserSelectionDialog()
{
    for (auto* button : { &okButton, &cancelButton })
        button->removeListener (this);
}

void XAsyncUserSelectionDialog::XsetChoices (const juce::String& prompt, const juce::StringArray& texts)
{
    promptLabel.setText (prompt, juce::dontSendNotification);
    choiceBox.clear (juce::dontSendNotification);

    // Empty texts are left out but still use up their ID, which keeps positions intact: with "A",
    // "", "C" the last item has ID 3, and Ok turns it into 2.
    for (int i = 0; i < texts.size(); ++i)
        if (texts[i].isNotEmpty())
            choiceBox.addItem (texts[i], i + 1);

    // With no texts there is no row to preselect, so the selection starts at -1.
    if (texts.isEmpty())
    {
        selection = -1;
        return;
    }

    selection = 0;
    choiceBox.setSelectedItemIndex (0, juce::sendNotificationAsync);
}

int XAsyncUserSelectionDialog::getDismissResult()
{
    selection = -1;
    return resultCancel;
}

void XAsyncUserSelectionDialog::paint (juce::Graphics& g)
{
    XpaintFramedBackground (g, getLocalBounds());
}

void XAsyncUserSelectionDialog::resized()
{
    XPromptLayout::place (promptLabel, choiceBox, getWidth(), getHeight(), rowHeight);
    XplaceTwoButtons (okButton, cancelButton, getWidth(), getHeight());
}

bool XAsyncUserSelectionDialog::keyPressed (const juce::KeyPress& key)
{
    // Other keys are reported as unhandled, so that JUCE can offer them to the parent components.
    if (key != juce::KeyPress::escapeKey)
        return false;

    XendDialog (*this, getDismissResult());
    return true;
}

void XAsyncUserSelectionDialog::buttonClicked (juce::Button* button)
{
    // If nothing is selected the ID is 0 and the answer -1, as after Cancel; the result code tells
    // the two apart.
    if (button == &okButton)
    {
        // The callers index their own list, so the answer is the position in it.
        selection = choiceBox.getSelectedId() - 1;
        // Ends the dialog after the selection is stored, since the result tells the caller to read
        // it.
        XendDialog (*this, resultOk);
    }
    else if (button == &cancelButton)
    {
        XendDialog (*this, getDismissResult());
    }
}
