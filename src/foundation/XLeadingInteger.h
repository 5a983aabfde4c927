#pragma once

#include <juce_core/juce_core.h>

namespace XUtility
{
    /** Reads the integer a text starts with, the way stored numbers are read
        everywhere: leading white space skipped, an optional '+' or '-', then the
        decimal digits up to the first other character; no digits give 0.
        A value beyond the int range saturates at its end instead of wrapping. */
    int XreadLeadingInteger (const juce::String& text) noexcept;

    /** The same over UTF-8 bytes up to a terminator. */
    int XreadLeadingInteger (const char* utf8) noexcept;

    /** Reads an unsigned 64-bit number the same lenient way. Numbers are written
        as unsigned decimals, so values at or above 2^63 read back as themselves;
        a magnitude beyond 64 bits saturates at the largest value. A negative
        text keeps the two's-complement bits of its (saturated) signed value. */
    juce::uint64 readLeadingUnsigned64 (const juce::String& text) noexcept;

    /** Reads the integer a text starts with as XreadLeadingInteger does, into
        a signed 64-bit value; instead of saturating, a value beyond that
        range answers false and leaves value alone. */
    bool readLeadingInt64 (const juce::String& text, juce::int64& value) noexcept;

    /** Reads a text that is one decimal integer and nothing else: white space
        around it, an optional '+' or '-', then at least one digit. Anything
        else (no digits, a point, an exponent, "0x", "inf", a word after the
        number) or a value beyond the signed 64-bit range answers false and
        leaves value alone. */
    bool readWholeInt64 (const juce::String& text, juce::int64& value) noexcept;

    /** Reads the real number the bytes from text up to end start with, the way
        stored real numbers are read: leading white space skipped, an optional
        '+' or '-', then either "inf" or "nan" (any letter case) or decimal
        digits with an optional point and an optional exponent ('e' or 'E', an
        optional sign, digits), up to the first byte that does not fit; nothing
        that fits gives 0. The result is the nearest double, whatever the
        locale; a value beyond the double range gives an infinity of its sign
        and one too small for it a zero of its sign, however long the exponent.
        Any thread; never fails. */
    double readLeadingDouble (const char* text, const char* end) noexcept;

    /** readLeadingDouble over the text's UTF-8 bytes. */
    double readLeadingDouble (const juce::String& text) noexcept;
}
