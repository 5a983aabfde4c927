/*
 * Tells the box's own selections from the user's by a remembered position. XselectPosition stores
 * the position before the combo's asynchronous callback arrives, so comboBoxChanged finds the two
 * equal and stays silent. A different position other than 0 is stored and handed to
 * XcommitSelection.
 */
#include "gui/widgets/XBaseComboBox.h"

XBaseComboBox::XBaseComboBox()
{
    combo.setColour (juce::ComboBox::backgroundColourId, enabledBackground);
    combo.addListener (this);
}

XBaseComboBox::~XBaseComboBox()
{
    combo.removeListener (this);
}

void XBaseComboBox::XsetEnabled (bool shouldBeEnabled)
{
    combo.setEnabled (shouldBeEnabled);
    combo.setColour (juce::ComboBox::backgroundColourId, shouldBeEnabled ? enabledBackground : disabledBackground);
}

juce::Component* XBaseComboBox::XgetComponent()
{
    return &combo;
}

void XBaseComboBox::XshowUndetermined()
{
    XselectPosition (0);
}

void XBaseComboBox::XsetItemList (const juce::StringArray& texts, const juce::Array<int>& ids)
{
    if (texts == itemTexts && ids == itemIDs)
        return;

    combo.clear (juce::dontSendNotification);
    itemTexts = texts;
    itemIDs = ids;

    // Shown while the objects differ, never offered: picking it would change nothing.
    combo.addItem (undeterminedText, undeterminedItemID);
    combo.setItemEnabled (undeterminedItemID, false);

    for (int i = 0; i < itemTexts.size(); ++i)
    {
        const auto id = itemIDs[i];

        if (itemTexts[i].isNotEmpty() && id != 0)
            combo.addItem (itemTexts[i], id);
    }

    // The remembered position is 0 again, so a following XsetSelectedIndex (2) counts as different
    // and selects, even if 2 was selected before the items changed.
    XselectPosition (0);
}

void XBaseComboBox::XsetSelectedIndex (int position)
{
    if (XisUndetermined())
        XshowUndetermined();
    else if (position != selectedIndex)
        XselectPosition (position);
}

juce::String XBaseComboBox::XgetItemText (int position) const
{
    // Position 1 is text 0. Position 0 asks for index -1, for which a StringArray gives an empty
    // string, as it does past its end.
    const auto text = itemTexts[position - 1];
    return text == undeterminedText ? juce::String() : text;
}

void XBaseComboBox::XselectPosition (int position)
{
    selectedIndex = position;
    combo.setSelectedItemIndex (position, juce::sendNotificationAsync);
}

void XBaseComboBox::comboBoxChanged (juce::ComboBox*)
{
    const auto position = combo.getSelectedItemIndex();

    if (position == selectedIndex || position == 0)
        return;

    selectedIndex = position;
    XcommitSelection (combo);
}
