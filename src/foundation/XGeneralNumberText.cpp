/*
 * Formats a double in a stack buffer, giving an empty text if the conversion fails.
 */
#include "foundation/XGeneralNumberText.h"

#include <charconv>

namespace XUtility
{
juce::String XformatGeneralNumber (double value)
{
    char buffer[32];
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::general, 6);

    if (result.ec != std::errc())
        return {};

    // std::to_chars writes no terminator, so the length comes from its end pointer.
    return juce::String (buffer, static_cast<size_t> (result.ptr - buffer));
}
}
