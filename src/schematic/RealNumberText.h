#pragma once

#include <juce_core/juce_core.h>

#include <cstdio>

/** Real numbers in module files: the general format with six significant
    digits ("40", "-40", "12.5", "1e+07"), as the files have always held them.
    Any thread. */
inline juce::String formatRealNumber (double value)
{
    char text[32] = {};
    std::snprintf (text, sizeof (text), "%g", value);
    return juce::String (text);
}
