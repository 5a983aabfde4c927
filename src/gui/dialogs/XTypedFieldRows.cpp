/*
 * Keeps four parallel lists in which one index stands for one row; addRow and removeLastRow change
 * them together. XsetDefinitions settles the number of rows and their type codes, and XshowValues
 * and XstoreEditorText then use the row index as field index and the code to turn a field into
 * text and back. Added rows have no bounds until XlayOut runs, so it must follow a change that
 * adds rows.
 */
#include "gui/dialogs/XTypedFieldRows.h"
#include "gui/dialogs/XDialogScreenLook.h"
#include "gui/widgets/XBaseDialog.h"
#include "gui/widgets/XLookAndFeel.h"
#include "protocol/GenericFieldEntry.h"

namespace
{
    std::unique_ptr<juce::Label> makeRowLabel()
    {
        auto label = std::make_unique<juce::Label>();
        XTypedFieldRows::XstyleLabel (*label);
        return label;
    }
}

void XTypedFieldRows::XstyleLabel (juce::Label& label)
{
    label.setFont (XLookAndFeel::fontHeightNormal);
    label.setColour (juce::Label::textColourId, XDialogScreenLook::labelText);
    label.setJustificationType (juce::Justification::topRight);
    label.setInterceptsMouseClicks (false, false);
}

// Font and text colour apply to text inserted afterwards, so an editor is styled before it gets
// its text, as addRow does.
void XTypedFieldRows::XstyleEditor (juce::TextEditor& editor)
{
    editor.setFont (XLookAndFeel::fontHeightNormal);
    editor.setColour (juce::TextEditor::backgroundColourId, XBaseDialog::editorBackground);
    editor.setColour (juce::TextEditor::textColourId, juce::Colours::black);
}

XTypedFieldRows::XTypedFieldRows (juce::Component& owner, juce::TextEditor::Listener& listener)
    : screen (owner), editorListener (listener)
{
}

XTypedFieldRows::~XTypedFieldRows()
{
    // Removing row by row detaches the listener and takes each component off the screen before it
    // is deleted; the screen must still exist at this point.
    while (getNumRows() > 0)
        removeLastRow();
}

void XTypedFieldRows::XsetDefinitions (const juce::OwnedArray<XGenericParameterKeyDefinition>* definitions)
{
    const int count = definitions != nullptr ? definitions->size() : 0;

    // At most one of the two loops does anything: from 5 definitions to 3 the rows 4 and 3 go,
    // from 3 to 5 two are added. A kept row's editor still holds its old text until XshowValues
    // runs.
    while (getNumRows() > count)
        removeLastRow();

    while (getNumRows() < count)
        addRow();

    for (int i = 0; i < count; ++i)
    {
        const auto& definition = *definitions->getUnchecked (i);
        typeCodes[(size_t) i] = definition.getDataType();
        nameLabels[i]->setText (definition.getName() + " :", juce::dontSendNotification);
        typeLabels[i]->setText (GenericFieldEntry::typeName (definition.getDataType()), juce::dontSendNotification);
    }
}

void XTypedFieldRows::XlayOut (int top, int valueWidth)
{
    for (int i = 0; i < getNumRows(); ++i)
    {
        const int y = top + XDialogScreenLook::rowPitch * i;
        nameLabels[i]->setBounds (nameX, y, nameWidth, XDialogScreenLook::rowHeight);
        typeLabels[i]->setBounds (typeX, y, typeWidth, XDialogScreenLook::rowHeight);
        valueEditors[i]->setBounds (valueX, y, valueWidth, XDialogScreenLook::rowHeight);
    }
}

void XTypedFieldRows::XshowValues (const XGenericFieldBuffer& fields)
{
    // Overwrites text that was typed but not stored. Without the false, the listener would be told
    // of a text change the user did not make.
    for (int i = 0; i < getNumRows(); ++i)
        valueEditors[i]->setText (GenericFieldEntry::fieldText (fields, i, typeCodes[(size_t) i]), false);
}

bool XTypedFieldRows::XstoreEditorText (const juce::TextEditor& editor, XGenericFieldBuffer& fields) const
{
    const int row = XindexOf (editor);

    // The row is tested first because -1, cast to size_t, would index far outside typeCodes.
    return row >= 0 && GenericFieldEntry::storeFieldText (fields, row, typeCodes[(size_t) row], editor.getText());
}

int XTypedFieldRows::XindexOf (const juce::TextEditor& editor) const
{
    for (int i = 0; i < valueEditors.size(); ++i)
        if (valueEditors[i] == &editor)
            return i;

    return -1;
}

void XTypedFieldRows::addRow()
{
    auto* name = nameLabels.add (makeRowLabel());
    auto* type = typeLabels.add (makeRowLabel());

    auto* editor = valueEditors.add (std::make_unique<XTextEditor>());
    XstyleEditor (*editor);
    editor->addListener (&editorListener);

    // Holds the place until XsetDefinitions writes the real code. getNumRows counts this list, so
    // the adding loop there ends only because of this line.
    typeCodes.push_back (0);

    // The casts give the braced list one common element type, as labels and editors differ.
    for (juce::Component* c : { (juce::Component*) name, (juce::Component*) type, (juce::Component*) editor })
        screen.addAndMakeVisible (c);
}

void XTypedFieldRows::removeLastRow()
{
    // Needs at least one row, which both callers check. The index is taken once, before the lists
    // shrink.
    const int last = getNumRows() - 1;
    valueEditors[last]->removeListener (&editorListener);

    for (juce::Component* c : { (juce::Component*) nameLabels[last], (juce::Component*) typeLabels[last],
                                (juce::Component*) valueEditors[last] })
        screen.removeChildComponent (c);

    nameLabels.removeLast();
    typeLabels.removeLast();
    valueEditors.removeLast();
    typeCodes.pop_back();
}
