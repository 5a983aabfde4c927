#pragma once

#include <juce_core/juce_core.h>

namespace XUtility
{
    /** Reads the integer a text starts with, the way stored numbers are read
        everywhere: leading white space skipped, an optional '+' or '-', then the
        decimal digits up to the first other character; no digits give 0.
        A value beyond the int range saturates at its end instead of wrapping. */
    int XreadLeadingInteger (const juce::String& text) noexcept;
}
