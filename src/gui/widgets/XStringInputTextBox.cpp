/*
 * Remembers the value last set or reported, so that repeated sets leave the text alone and only
 * real edits are reported.
 */
#include "gui/widgets/XStringInputTextBox.h"

void XStringInputTextBox::XsetValue (const juce::String& newValue)
{
    if (XisUndetermined())
    {
        XshowUndetermined();
        value = undeterminedText;
        return;
    }

    // Returning early keeps text the user is still typing when the owner sets the same value
    // again.
    if (newValue == value && value != undeterminedText)
        return;

    value = newValue;
    XsetText (newValue);
}

void XStringInputTextBox::XsetPasswordCharacter (juce::juce_wchar character)
{
    getEditor().setPasswordCharacter (character);
}

void XStringInputTextBox::XcommitText (juce::TextEditor& textEditor)
{
    const auto text = textEditor.getText();

    if (text == undeterminedText)
        return;

    if (text != value || XisUndetermined())
    {
        // Stored before the listeners are told, so an owner that sets the same value in reply
        // changes nothing.
        value = text;
        XnotifyPropertyDataChanged (text);
    }
}

//==============================================================================
XMultilineInputTextBox::XMultilineInputTextBox()
{
    getEditor().setMultiLine (true, true);
    getEditor().setReturnKeyStartsNewLine (true);
}
