#pragma once

#include "gui/widgets/XBaseInputTextBox.h"

/**
    A text box for a whole number: while typing it takes only an optional
    sign followed by decimal digits whose value lies within its limits (the
    empty text and a lone sign count as 0); anything else is undone at once.
*/
class XNumberInputTextBox : public XBaseInputTextBox
{
public:
    /** The limits of what may be typed: plus and minus 0x0FFFFFFFFFFFFFFF. */
    static constexpr juce::int64 maximum = 0x0FFFFFFFFFFFFFFFLL;
    static constexpr juce::int64 minimum = -maximum;

protected:
    bool XisTextAcceptable (const juce::String& text) override;

    /** The value of an optional sign and the digits after it, read up to the
        first other character and saturating at the 64-bit limits. */
    static juce::int64 XreadSaturatingInt64 (const juce::String& text) noexcept;
};

//==============================================================================
/**
    A number box for a 32-bit property: it reports an int, a typed value
    beyond the int range as the nearest end of it.
*/
class XInt32InputTextBox final : public XNumberInputTextBox
{
public:
    /** The stored value that no property holds, so that the first value set is shown. */
    static constexpr int noValue = (int) 0x80000001;

    /** Shows the value; an undetermined box shows "<-->" and forgets the value. */
    void XsetValue (int value);

protected:
    void XcommitText (juce::TextEditor& editor) override;

private:
    int value = noValue;
};

//==============================================================================
/** A number box for a 64-bit property: it reports an int64. */
class XInt64InputTextBox final : public XNumberInputTextBox
{
public:
    /** The stored value that stands for none, as in the 32-bit box. */
    static constexpr juce::int64 noValue = -2147483647LL;

    /** Shows the value; an undetermined box shows "<-->" and forgets the value. */
    void XsetValue (juce::int64 value);

protected:
    void XcommitText (juce::TextEditor& editor) override;

private:
    juce::int64 value = noValue;
};
