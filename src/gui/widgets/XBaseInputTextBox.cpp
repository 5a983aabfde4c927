#include "gui/widgets/XBaseInputTextBox.h"

#include "gui/widgets/XLookAndFeel.h"

XBaseInputTextBox::XBaseInputTextBox()
{
    editor.setColour (juce::TextEditor::backgroundColourId, enabledBackground);
    editor.setFont (XLookAndFeel::fontHeightSmall);
    editor.addListener (this);
}

XBaseInputTextBox::~XBaseInputTextBox()
{
    editor.removeListener (this);
}

void XBaseInputTextBox::XsetEnabled (bool shouldBeEnabled)
{
    editor.setEnabled (shouldBeEnabled);
    editor.setColour (juce::TextEditor::backgroundColourId, shouldBeEnabled ? enabledBackground : disabledBackground);
}

juce::Component* XBaseInputTextBox::XgetComponent()
{
    return &editor;
}

void XBaseInputTextBox::XshowUndetermined()
{
    valueText = displayText = undeterminedText;
    editor.setText (undeterminedText, true);
}

void XBaseInputTextBox::XsetText (const juce::String& text)
{
    if (XisUndetermined())
    {
        XshowUndetermined();
        return;
    }

    if (text == displayText && valueText != undeterminedText)
        return;

    valueText = displayText = text;
    editor.setText (text, true);
    showTheStart();
}

void XBaseInputTextBox::showTheStart()
{
    // A text wider than the box shows its beginning, not its end, until the
    // user edits it; the tooltip tells the whole text.
    if (! editor.hasKeyboardFocus (true))
        editor.setCaretPosition (0);
}

void XBaseInputTextBox::textEditorTextChanged (juce::TextEditor&)
{
    const auto shown = editor.getText();

    if (shown == undeterminedText)
        return;

    const auto edited = shown.replace (undeterminedText, {});

    if (edited == displayText)
        return;

    if (XisTextAcceptable (edited))
    {
        displayText = edited;

        if (edited != shown)
            editor.setText (displayText, true);
    }
    else
    {
        editor.setText (displayText, true);
    }
}

void XBaseInputTextBox::textEditorReturnKeyPressed (juce::TextEditor&)
{
    commit();
}

void XBaseInputTextBox::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    // Shown before the change arrives, so a value its owner set beyond what
    // may be typed is not refused as an edit and the abandoned text put back.
    displayText = valueText;
    editor.setText (valueText, true);
    showTheStart();
}

void XBaseInputTextBox::textEditorFocusLost (juce::TextEditor&)
{
    // A listener told of the Return commit may open a box of its own, which
    // takes the focus while the commit still runs.
    if (! committing)
        commit();
}

void XBaseInputTextBox::commit()
{
    const juce::ScopedValueSetter<bool> guard (committing, true);
    XcommitText (editor);
}
