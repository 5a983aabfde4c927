#pragma once

#include <juce_core/juce_core.h>

/**
    How a control-logic text box shows its value and reads what the user
    typed, by the value type (TEXT_VT): 0 text, 1 integer, 2 real, 3
    percentage, 4 binary data, 5 IPv4 address; any other type shows the
    value as a real and reads nothing.

    Hexadecimal text is two digits per byte separated by blanks ("41 42").
    The hexadecimal view applies when the box offers it (HEX_CONV not 0) and
    has it switched on; binary data without HEX_CONV is always hexadecimal.

    Stateless; any thread.
*/
struct CTLTextConversion
{
    enum ValueType { text = 0, integer = 1, real = 2, percentage = 3, binary = 4, ipAddress = 5 };

    /** What typed text becomes: a value to send (a text, an integer, a real
        or a memory block), or the message row that refuses it, or nothing. */
    struct Reading
    {
        juce::var value;
        int refusalRow = 0;

        bool isToBeSent() const noexcept    { return ! value.isVoid(); }
    };

    static constexpr int percentageRefusedRow = 393;
    static constexpr int addressRefusedRow = 394;

    static Reading read (int type, bool hexConversion, bool hexView, const juce::String& typed);

    /** The label text of a value. For binary data that cannot be shown as
        text, hexView is switched on. */
    static juce::String show (int type, bool hexConversion, bool& hexView, const juce::var& value);

    /** Whether the value can leave the hexadecimal view: for text, its
        hexadecimal form must decode to plain bytes; for binary data the
        bytes must be plain; other types always can. */
    static bool canShowAsText (int type, const juce::String& shownText, const juce::var& value);

    /** All 7-bit, no carriage return and no line feed. */
    static bool isPlainText (const juce::MemoryBlock& bytes);

    static juce::MemoryBlock bytesOfHex (const juce::String& hexText);
    static juce::MemoryBlock bytesOf (const juce::var& value);
};
