/*
 * Three combo boxes that translate between a typed value and a one-based position in the item
 * list, where position 0 stands for "<-->". Setting a value moves the selection and skips the work
 * when that value is already shown. A user's pick arrives in XcommitSelection, which stores it and
 * notifies only if it is new or the box was undetermined.
 */
#include "gui/widgets/XChoiceComboBoxes.h"

void XStringComboBox::XsetSelectedText (const juce::String& text)
{
    if (XisUndetermined())
    {
        XshowUndetermined();
        return;
    }

    if (text == selectedText && XgetSelectedIndex() != 0)
        return;

    selectedText = text;
    // indexOf gives -1 for an unknown text, so the sum is 0 and "<-->" is selected.
    XsetSelectedIndex (XgetItemTexts().indexOf (text) + 1);
}

void XStringComboBox::XcommitSelection (juce::ComboBox& comboBox)
{
    const auto text = XgetItemText (comboBox.getSelectedItemIndex());

    if (text.isNotEmpty() && (text != selectedText || XisUndetermined()))
    {
        selectedText = text;
        XnotifyPropertyDataChanged (text);
    }
}

//==============================================================================
namespace
{
    constexpr int truePosition = 1;
    constexpr int falsePosition = 2;
}

XBooleanComboBox::XBooleanComboBox()
{
    static const juce::StringArray texts { "True", "False" };
    static const juce::Array<int> ids { 1, 2 };

    XsetItemList (texts, ids);
    XsetSelectedIndex (falsePosition);
}

void XBooleanComboBox::XsetValue (bool newValue)
{
    if (XisUndetermined())
    {
        XshowUndetermined();
    }
    else if (newValue != value || XgetSelectedIndex() == 0)
    {
        value = newValue;
        XsetSelectedIndex (newValue ? truePosition : falsePosition);
    }
}

void XBooleanComboBox::XcommitSelection (juce::ComboBox& comboBox)
{
    const auto position = comboBox.getSelectedItemIndex();

    if (position < truePosition || position > falsePosition || XgetItemText (position).isEmpty())
        return;

    const bool picked = position == truePosition;

    // While the box is undetermined, even a pick equal to the stored value is reported.
    if (picked != value || XisUndetermined())
    {
        value = picked;
        XnotifyPropertyDataChanged (picked);
    }
}

//==============================================================================
void XNumberComboBox::XsetValue (int newValue)
{
    if (XisUndetermined())
    {
        XshowUndetermined();
        return;
    }

    if (newValue == value && XgetSelectedIndex() != 0)
        return;

    // Stored before the lookup, so an id that no item has is remembered while the old row stays.
    value = newValue;
    const auto position = XgetItemIDs().indexOf (newValue) + 1;

    if (position != 0 && position != XgetSelectedIndex())
        XselectPosition (position);
}

void XNumberComboBox::XcommitSelection (juce::ComboBox& comboBox)
{
    const auto position = comboBox.getSelectedItemIndex();

    if (position < 1 || position > XgetItemTexts().size())
        return;

    // The id list has no entry for row 0: position 2 reads index 1.
    const auto id = XgetItemIDs()[position - 1];

    if (id != undeterminedItemID && (id != value || XisUndetermined()))
    {
        value = id;
        XnotifyPropertyDataChanged (id);
    }
}
