#pragma once

#include "gui/widgets/XPropertyInputBox.h"

/**
    The combo-box kinds of property input box. The combo always lists "<-->"
    (id 0x80000001) at position 0, then one item per text of the item list,
    so the text at index i sits at position i + 1; texts must not be empty
    and ids not 0, or the item is left out and the positions after it shift.
    "<-->" is listed disabled: the combo shows it while the objects' values
    differ, but neither the menu nor the keys choose it.

    The box remembers the position it last selected or took. The combo tells
    of every selection later, on the message loop, also of the box's own: one
    that matches the remembered position, or "<-->", is not a change. Any
    other is the user's pick, which the kind takes (XcommitSelection).

    Message thread only.
*/
class XBaseComboBox : public XPropertyInputBox,
                      private juce::ComboBox::Listener
{
public:
    XBaseComboBox();
    ~XBaseComboBox() override;

    /** Greys the background while disabled. */
    void XsetEnabled (bool shouldBeEnabled) override;
    juce::Component* XgetComponent() override;
    void XshowUndetermined() override;

    /** Replaces the items (ids beyond the end of a shorter id list count as 0)
        and shows "<-->"; lists equal to the present ones change nothing. */
    void XsetItemList (const juce::StringArray& texts, const juce::Array<int>& ids);

    /** Selects a position of the combo; an undetermined box shows "<-->". */
    void XsetSelectedIndex (int position);

protected:
    /** Takes the item the user picked. */
    virtual void XcommitSelection (juce::ComboBox& combo) = 0;

    /** The listed text at a position of the combo; empty for "<-->" and
        positions that list none. */
    juce::String XgetItemText (int position) const;

    const juce::StringArray& XgetItemTexts() const noexcept { return itemTexts; }
    const juce::Array<int>& XgetItemIDs() const noexcept    { return itemIDs; }
    int XgetSelectedIndex() const noexcept                  { return selectedIndex; }

    /** Remembers a position and selects it in the combo, which tells of it later. */
    void XselectPosition (int position);

    juce::ComboBox& XgetCombo() noexcept   { return combo; }

private:
    void comboBoxChanged (juce::ComboBox*) override;

    juce::ComboBox combo { "" };
    int selectedIndex = 0;
    juce::StringArray itemTexts;
    juce::Array<int> itemIDs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XBaseComboBox)
};
