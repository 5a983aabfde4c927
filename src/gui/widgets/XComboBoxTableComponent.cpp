#include "gui/widgets/XComboBoxTableComponent.h"

#include "gui/widgets/XBaseTableScreen.h"

XComboBoxTableComponent::XComboBoxTableComponent (int cellRow, int cellColumn, XBaseTableScreen* cellOwner)
    : XBaseTableComponent (cellRow, cellColumn, cellOwner)
{
    comboBox.addListener (this);
    addAndMakeVisible (comboBox);
}

XComboBoxTableComponent::~XComboBoxTableComponent()
{
    comboBox.removeListener (this);
}

void XComboBoxTableComponent::XsetItems (const juce::String* texts, const int* ids, int count)
{
    comboBox.clear (juce::sendNotificationAsync);

    for (int i = 0; i < count; ++i)
        if (texts[i].isNotEmpty() && ids[i] != 0)
            comboBox.addItem (texts[i], ids[i]);
}

void XComboBoxTableComponent::XsetSelectedId (int id)
{
    storedId = id;
    comboBox.setSelectedId (id, juce::dontSendNotification);
}

void XComboBoxTableComponent::comboBoxChanged (juce::ComboBox*)
{
    const int id = comboBox.getSelectedId();
    bool keep = false;

    if (id != unselectableId)
        keep = owner == nullptr || id == storedId || owner->XcellComboChanged (row, column, id);

    // The owner may have shown another value in the cell meanwhile (a list
    // that sorts anew puts another entry in this row): that one is stored.
    if (keep)
        storedId = comboBox.getSelectedId();
    else
        comboBox.setSelectedId (storedId, juce::sendNotificationAsync);
}
