#pragma once

#include "gui/widgets/XBaseDialog.h"
#include "gui/widgets/XDialogInstance.h"
#include "gui/widgets/XTextEditor.h"

/**
    Asks for a text. Set up with XsetPromptAndText, launched asynchronously;
    the caller reads XgetText when the result arrives: 0 with the editor's
    text for Ok or Return, 1 with an empty text for Cancel, Escape or the
    close button. The focus is taken from every component before it ends.

    Message thread only.
*/
class XAsyncUserInputDialog : public XBaseDialog,
                              public juce::Component,
                              public juce::Button::Listener,
                              public juce::TextEditor::Listener,
                              public XDialogInstance<XAsyncUserInputDialog, XDialogRank::userInput>
{
public:
    XAsyncUserInputDialog();
    ~XAsyncUserInputDialog() override;

    void XsetPromptAndText (const juce::String& prompt, const juce::String& text);

    /** A smaller dialog, 350 x 150 with rows of 20, for a font of this height
        (kept within 0.1 to 10000). */
    void XsetFontHeight (float height);

    const juce::String& XgetText() const noexcept { return answer; }

    int getDismissResult() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void buttonClicked (juce::Button* button) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;

    static constexpr int resultOk = 0;
    static constexpr int resultCancel = 1;

private:
    void confirm();
    void cancel();
    static void dropFocus();

    juce::Label promptLabel;
    XTextEditor textEditor;
    juce::TextButton okButton { "Ok" }, cancelButton { "Cancel" };
    juce::String answer;
    int rowHeight = 25;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XAsyncUserInputDialog)
};
