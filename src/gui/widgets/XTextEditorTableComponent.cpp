#include "gui/widgets/XTextEditorTableComponent.h"

#include "gui/widgets/XBaseTableScreen.h"

XTextEditorTableComponent::XTextEditorTableComponent (int cellRow, int cellColumn, XBaseTableScreen* cellOwner)
    : XBaseTableComponent (cellRow, cellColumn, cellOwner)
{
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colour());
    editor.addListener (this);
    addAndMakeVisible (editor);
}

XTextEditorTableComponent::~XTextEditorTableComponent()
{
    editor.removeListener (this);
}

void XTextEditorTableComponent::XsetCellText (const juce::String& text)
{
    cellText = text;
    editor.setText (text, true);
}

void XTextEditorTableComponent::textEditorReturnKeyPressed (juce::TextEditor&)
{
    commit();
}

void XTextEditorTableComponent::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    editor.setText (cellText, true);
}

void XTextEditorTableComponent::textEditorFocusLost (juce::TextEditor&)
{
    // An owner that shows a box about a refusal moves the focus to it while
    // it is still being asked; that focus loss is part of the same edit.
    if (! committing)
        commit();
}

void XTextEditorTableComponent::commit()
{
    const juce::ScopedValueSetter<bool> duringCommit (committing, true);
    const auto text = editor.getText();

    // An owner that lists anew may have put another entry's name in this row meanwhile: that one is kept.
    if (owner == nullptr || owner->XcellTextChanged (row, column, text))
        cellText = editor.getText();
    else
        editor.setText (cellText, true);
}
