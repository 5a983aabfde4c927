#pragma once

#include "gui/widgets/XBaseComboBox.h"

/**
    A combo box choosing one text of its item list; it reports the text (a
    string). Dialogs use it too.
*/
class XStringComboBox final : public XBaseComboBox
{
public:
    /** Selects the item with exactly this text, or shows "<-->" when no item
        has it; an undetermined box shows "<-->". */
    void XsetSelectedText (const juce::String& text);

protected:
    void XcommitSelection (juce::ComboBox& combo) override;

private:
    juce::String selectedText;
};

//==============================================================================
/** A combo box of "True" and "False"; it reports a bool and shows "False" when made. */
class XBooleanComboBox final : public XBaseComboBox
{
public:
    XBooleanComboBox();

    /** Selects "True" or "False"; an undetermined box shows "<-->". */
    void XsetValue (bool value);

protected:
    void XcommitSelection (juce::ComboBox& combo) override;

private:
    bool value = false;
};

//==============================================================================
/**
    A combo box choosing one id of its item list; it reports the id (an int).
    A value that no item has is remembered but changes nothing shown.
*/
class XNumberComboBox final : public XBaseComboBox
{
public:
    /** The value that no property holds, so that the first value set is shown. */
    static constexpr int noValue = (int) 0x80000001;

    /** Selects the first item with this id; an undetermined box shows "<-->". */
    void XsetValue (int value);

protected:
    void XcommitSelection (juce::ComboBox& combo) override;

private:
    int value = noValue;
};
