#pragma once

#include <juce_core/juce_core.h>

namespace XUtility
{
    /** Reads the integer a text starts with, the way stored numbers are read
        everywhere: leading white space skipped, an optional '+' or '-', then the
        decimal digits up to the first other character; no digits give 0.
        A value beyond the int range saturates at its end instead of wrapping. */
    int XreadLeadingInteger (const juce::String& text) noexcept;

    /** Reads an unsigned 64-bit number the same lenient way. Numbers are written
        as unsigned decimals, so values at or above 2^63 read back as themselves;
        a magnitude beyond 64 bits saturates at the largest value. A negative
        text keeps the two's-complement bits of its (saturated) signed value. */
    juce::uint64 readLeadingUnsigned64 (const juce::String& text) noexcept;
}
