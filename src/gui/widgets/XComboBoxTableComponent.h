#pragma once

#include "gui/widgets/XBaseTableComponent.h"

/**
    A table cell holding a combo box. A picked item goes to the owner's
    XcellComboChanged with the cell's row and column; an item the owner
    refuses, and any item with id 9999 (a caption row), is undone by
    selecting the stored id again. Without an owner every other pick is kept.

    The owner fills the items and selects the stored id right after making
    the cell; until then the stored id is 0 (nothing selected).
    Message thread only.
*/
class XComboBoxTableComponent : public XBaseTableComponent,
                                private juce::ComboBox::Listener
{
public:
    /** The id of items that can be shown but never chosen. */
    static constexpr int unselectableId = 9999;

    XComboBoxTableComponent (int row, int column, XBaseTableScreen* owner);
    ~XComboBoxTableComponent() override;

    /** Replaces the items with count pairs of text and id, in order, leaving
        out pairs with an empty text or id 0. */
    void XsetItems (const juce::String* texts, const int* ids, int count);

    /** Stores the id and selects it without telling anybody. */
    void XsetSelectedId (int id);

    juce::Component* XgetCellComponent() override { return &comboBox; }

private:
    void comboBoxChanged (juce::ComboBox*) override;

    int storedId = 0;
    juce::ComboBox comboBox { "" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XComboBoxTableComponent)
};
