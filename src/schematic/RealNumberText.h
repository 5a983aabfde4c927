#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdio>

/** Real numbers in module files: the general format with six significant
    digits ("40", "-40", "12.5", "1e+07"), as the files have always held them.
    Any thread. */
inline juce::String formatRealNumber (double value)
{
    // A whole number below a million reads in that format as its digits
    // alone; most figures of a module file are 0, and formatting each through
    // the C library took a good part of saving a large project. A negative
    // zero keeps its sign there, so it goes the long way.
    if (value == std::floor (value) && std::abs (value) < 1.0e6 && ! (value == 0.0 && std::signbit (value)))
        return juce::String ((int) value);

    char text[32] = {};
    std::snprintf (text, sizeof (text), "%g", value);
    return juce::String (text);
}
