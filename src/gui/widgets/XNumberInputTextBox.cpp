/*
 * Checks a text while it is typed, reads it without overflow and, on commit, reports a value that
 * differs from the stored one. Both boxes follow the same steps; the 32-bit one also clamps to the
 * int range. While a box is undetermined, setting a value stores noValue instead.
 */
#include "gui/widgets/XNumberInputTextBox.h"

#include <limits>

bool XNumberInputTextBox::XisTextAcceptable (const juce::String& text)
{
    // A sign may stand in the first place alone, so "5-3" is refused.
    if (! text.containsOnly ("+-0123456789") || text.substring (1).containsAnyOf ("+-"))
        return false;

    const auto number = XreadSaturatingInt64 (text);
    return number <= maximum && number >= minimum;
}

juce::int64 XNumberInputTextBox::XreadSaturatingInt64 (const juce::String& text) noexcept
{
    auto p = text.getCharPointer();
    const bool negative = *p == '-';

    if (negative || *p == '+')
        ++p;

    // Magnitudes are gathered as negatives, whose range reaches one further.
    constexpr auto lowest = std::numeric_limits<juce::int64>::min();
    juce::int64 number = 0;

    for (auto c = *p; c >= '0' && c <= '9'; c = *++p)
    {
        const int digit = (int) (c - '0');
        // Tested before multiplying, so the product cannot overflow. The division rounds towards
        // zero: after -922337203685477580 a digit 8 still fits exactly, a 9 saturates. A saturated
        // number stays at the lowest value whatever digits follow.
        number = number < (lowest + digit) / 10 ? lowest : number * 10 - digit;
    }

    if (negative)
        return number;

    // The lowest value has no positive counterpart, and negating it would overflow.
    return number == lowest ? std::numeric_limits<juce::int64>::max() : -number;
}

//==============================================================================
void XInt32InputTextBox::XsetValue (int newValue)
{
    if (XisUndetermined())
    {
        XshowUndetermined();
        value = noValue;
        return;
    }

    // The second test shows a new value that happens to equal noValue.
    if (newValue != value || value == noValue)
    {
        value = newValue;
        XsetText (juce::String (newValue));
    }
}

void XInt32InputTextBox::XcommitText (juce::TextEditor& textEditor)
{
    const auto text = textEditor.getText();

    // The placeholder has no digits and would be read, and reported, as 0.
    if (text == undeterminedText)
        return;

    // A typed 3000000000 becomes 2147483647.
    const auto typed = (int) juce::jlimit<juce::int64> (std::numeric_limits<int>::min(),
                                                         std::numeric_limits<int>::max(),
                                                         XreadSaturatingInt64 (text));

    if (typed != value || XisUndetermined())
    {
        value = typed;
        XnotifyPropertyDataChanged (typed);
    }
}

//==============================================================================
void XInt64InputTextBox::XsetValue (juce::int64 newValue)
{
    if (XisUndetermined())
    {
        XshowUndetermined();
        value = noValue;
        return;
    }

    if (newValue != value || value == noValue)
    {
        value = newValue;
        XsetText (juce::String (newValue));
    }
}

void XInt64InputTextBox::XcommitText (juce::TextEditor& textEditor)
{
    const auto text = textEditor.getText();

    if (text == undeterminedText)
        return;

    const auto typed = XreadSaturatingInt64 (text);

    // In an undetermined box even a number equal to the stored one is reported.
    if (typed != value || XisUndetermined())
    {
        value = typed;
        XnotifyPropertyDataChanged (typed);
    }
}
