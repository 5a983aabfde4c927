#pragma once

#include "gui/widgets/XTextEditor.h"
#include "protocol/XGenericFieldBuffer.h"
#include "protocol/XGenericParameterKeyDefinition.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/**
    The rows of typed protocol fields on a set-up screen: per parameter
    definition a name label, a type label and a value editor, showing and
    taking field i of a buffer as the definition's type (GenericFieldEntry).

    Rows are kept across definition lists: a new list relabels the rows it
    shares with the old one and adds or deletes the rest. The rows remember
    each definition's type code, so the list need not outlive the call.

    The screen owns the rows and listens to the value editors. Message thread
    only.
*/
class XTypedFieldRows
{
public:
    static constexpr int nameX = 70;
    static constexpr int nameWidth = 100;
    static constexpr int typeX = 175;
    static constexpr int typeWidth = 150;
    static constexpr int valueX = 345;

    XTypedFieldRows (juce::Component& screen, juce::TextEditor::Listener& editorListener);
    ~XTypedFieldRows();

    /** One row per definition; null or empty removes every row. */
    void XsetDefinitions (const juce::OwnedArray<XGenericParameterKeyDefinition>* definitions);

    /** Row i at top + 25 i; value editors valueWidth wide. */
    void XlayOut (int top, int valueWidth);

    /** Puts each field's text into its row's editor, without notification. */
    void XshowValues (const XGenericFieldBuffer& fields);

    /** Stores the editor's text into its row's field; false when the editor
        is no value editor of these rows or nothing was stored. */
    bool XstoreEditorText (const juce::TextEditor& editor, XGenericFieldBuffer& fields) const;

    /** The row whose value editor it is, or -1. */
    int XindexOf (const juce::TextEditor& editor) const;

    /** The look of the rows, which the screens give their own labels and
        editors too: labels in the normal font, right and top aligned, letting
        clicks through; editors in the normal font, black on light grey. */
    static void XstyleLabel (juce::Label& label);
    static void XstyleEditor (juce::TextEditor& editor);

    int getNumRows() const noexcept                     { return (int) typeCodes.size(); }
    juce::Label& getNameLabel (int row)                 { return *nameLabels[row]; }
    juce::Label& getTypeLabel (int row)                 { return *typeLabels[row]; }
    XTextEditor& getValueEditor (int row)               { return *valueEditors[row]; }

private:
    void addRow();
    void removeLastRow();

    juce::Component& screen;
    juce::TextEditor::Listener& editorListener;
    juce::OwnedArray<juce::Label> nameLabels;
    juce::OwnedArray<juce::Label> typeLabels;
    juce::OwnedArray<XTextEditor> valueEditors;
    std::vector<int> typeCodes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XTypedFieldRows)
};
