/*
 * Separates the text being edited from the answer the caller reads. XsetPromptAndText sets both,
 * and from then on only confirm() copies the editor into the answer, while getDismissResult()
 * empties it. Buttons and keys lead to confirm() or cancel(), which drop the focus, settle the
 * answer and only then end the dialog, because the caller reads the answer once the result
 * arrives.
 */
#include "gui/widgets/XAsyncUserInputDialog.h"

#include "gui/widgets/XLookAndFeel.h"
#include "gui/widgets/XPromptLayout.h"

XAsyncUserInputDialog::XAsyncUserInputDialog()
{
    // The casts cut the height to whole units: 17.6 would become 17.
    const juce::Font font ((float) (int) XLookAndFeel::fontHeightLarge);

    promptLabel.setJustificationType (juce::Justification::centredLeft);
    promptLabel.setColour (juce::Label::textColourId, frameColour);
    promptLabel.setFont (font);
    addAndMakeVisible (promptLabel);

    textEditor.setColour (juce::TextEditor::backgroundColourId, editorBackground);
    textEditor.addListener (this);
    addAndMakeVisible (textEditor);

    for (auto* button : { &okButton, &cancelButton })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }

    setSize (400, 200);
}

XAsyncUserInputDialog::~XAsyncUserInputDialog()
{
    textEditor.removeListener (this);

    for (auto* button : { &okButton, &cancelButton })
        button->removeListener (this);
}

void XAsyncUserInputDialog::XsetPromptAndText (const juce::String& prompt, const juce::String& text)
{
    answer = text;
    promptLabel.setText (prompt, juce::dontSendNotification);
    textEditor.setText (text, true);
}

void XAsyncUserInputDialog::XsetFontHeight (float height)
{
    // Set before the bounds change, because resized() passes it to the layout.
    rowHeight = 20;
    const juce::Font font (juce::jlimit (0.1f, 10000.0f, height));

    promptLabel.setFont (font);
    textEditor.setFont (font);
    // setFont alone affects text inserted later; this call converts the text already in the
    // editor.
    textEditor.applyFontToAllText (font);
    setBounds (0, 0, 350, 150);
    // setBounds runs resized() only when the size changes. On a second call the dialog is already
    // 350 x 150, and the new row height would not be applied without this.
    resized();
}

int XAsyncUserInputDialog::getDismissResult()
{
    // Emptied so that the caller cannot take the initial text for an answer.
    answer.clear();
    return resultCancel;
}

void XAsyncUserInputDialog::paint (juce::Graphics& g)
{
    XpaintFramedBackground (g, getLocalBounds());
}

void XAsyncUserInputDialog::resized()
{
    XPromptLayout::place (promptLabel, textEditor, getWidth(), getHeight(), rowHeight);
    XplaceTwoButtons (okButton, cancelButton, getWidth(), getHeight());
}

void XAsyncUserInputDialog::mouseDown (const juce::MouseEvent&)
{
    // A click on the dialog's free area takes the focus out of the editor.
    dropFocus();
}

void XAsyncUserInputDialog::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
        confirm();
    else if (button == &cancelButton)
        cancel();
}

void XAsyncUserInputDialog::textEditorReturnKeyPressed (juce::TextEditor&)
{
    confirm();
}

void XAsyncUserInputDialog::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    cancel();
}

void XAsyncUserInputDialog::confirm()
{
    dropFocus();
    answer = textEditor.getText();
    XendDialog (*this, resultOk);
}

void XAsyncUserInputDialog::cancel()
{
    dropFocus();
    // Uses the same method as the window's close button, so both clear the answer.
    XendDialog (*this, getDismissResult());
}

void XAsyncUserInputDialog::dropFocus()
{
    if (juce::Component::getCurrentlyFocusedComponent() != nullptr)
        juce::Component::unfocusAllComponents();
}
