#pragma once

#include "gui/widgets/XBaseTableComponent.h"
#include "gui/widgets/XTextEditor.h"

/**
    A table cell holding a text editor on a clear background. Return or
    leaving the editor offers its text to the owner's XcellTextChanged: an
    accepted text becomes the cell text, a refused one is replaced by the
    cell text again. Escape puts the cell text back. Without an owner every
    text is kept.

    Losing the focus while the owner is being asked (to a message box the
    owner shows about a refusal) does not ask it a second time.
    Message thread only.
*/
class XTextEditorTableComponent : public XBaseTableComponent,
                                  private juce::TextEditor::Listener
{
public:
    XTextEditorTableComponent (int row, int column, XBaseTableScreen* owner);
    ~XTextEditorTableComponent() override;

    /** Stores the text as the cell text and shows it (telling the editor's listeners). */
    void XsetCellText (const juce::String& text);

    juce::Component* XgetCellComponent() override { return &editor; }

private:
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;

    void commit();

    juce::String cellText;
    bool committing = false;
    XTextEditor editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XTextEditorTableComponent)
};
