#pragma once

#include "gui/widgets/XPropertyInputBox.h"
#include "gui/widgets/XTextEditor.h"

/**
    The text-box kinds of property input box: an XTextEditor in the small
    font, whose edits each kind checks (XisTextAcceptable) and takes
    (XcommitText) its own way.

    Every change of the edited text is checked: a refused change is undone at
    once, and typing into a box that shows "<-->" replaces the marker. Return
    (in a one-line editor) and the focus leaving take the text; Escape puts
    back the text the owner last set, abandoning the edit. A commit that opens
    something taking the focus (a box of the owner's) does not cause a second,
    nested commit.

    Message thread only.
*/
class XBaseInputTextBox : public XPropertyInputBox,
                          private juce::TextEditor::Listener
{
public:
    XBaseInputTextBox();
    ~XBaseInputTextBox() override;

    /** Greys the background while disabled. */
    void XsetEnabled (bool shouldBeEnabled) override;
    juce::Component* XgetComponent() override;
    void XshowUndetermined() override;

    /** Shows a text from outside; Escape comes back to it. An undetermined box
        shows "<-->" instead. Showing the text already shown does nothing. */
    void XsetText (const juce::String& text);

protected:
    /** Whether the edited text may become the shown one. */
    virtual bool XisTextAcceptable (const juce::String& text) = 0;

    /** Takes the editor's text as the new value. */
    virtual void XcommitText (juce::TextEditor& editor) = 0;

    XTextEditor& getEditor() noexcept   { return editor; }

private:
    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;

    void commit();
    void showTheStart();

    XTextEditor editor;
    juce::String valueText;     // last set from outside
    juce::String displayText;   // shown, following accepted edits
    bool committing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XBaseInputTextBox)
};
