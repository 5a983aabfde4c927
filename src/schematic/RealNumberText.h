#pragma once

#include <juce_core/juce_core.h>

#include <charconv>
#include <cmath>

/** The most bytes writeRealNumber writes. */
constexpr size_t maxRealNumberTextBytes = 32;

/** Real numbers in module files: the general format with six significant
    digits ("40", "-40", "12.5", "1e+07"), as the files have always held them.
    Writes the text into the caller's buffer of at least maxRealNumberTextBytes
    bytes, without a terminator, and returns its length. Any thread. */
inline size_t writeRealNumber (double value, char* text)
{
    // A whole number below a million reads in that format as its digits
    // alone; most figures of a module file are 0, and formatting each through
    // the C library took a good part of saving a large project. A negative
    // zero keeps its sign there, so it goes the long way.
    if (value == std::floor (value) && std::abs (value) < 1.0e6 && ! (value == 0.0 && std::signbit (value)))
        return (size_t) (std::to_chars (text, text + maxRealNumberTextBytes, (int) value).ptr - text);

    // The general format with a precision is "%.6g" by definition, without
    // the C library's format parsing and locale lookups.
    const auto result = std::to_chars (text, text + maxRealNumberTextBytes, value, std::chars_format::general, 6);
    return result.ec == std::errc() ? (size_t) (result.ptr - text) : 0;
}

/** writeRealNumber's text as a juce::String. Any thread. */
inline juce::String formatRealNumber (double value)
{
    char text[maxRealNumberTextBytes];
    const auto length = writeRealNumber (value, text);
    return juce::String (juce::CharPointer_UTF8 (text), juce::CharPointer_UTF8 (text + length));
}
