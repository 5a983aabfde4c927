#include "foundation/XLeadingInteger.h"

#include <limits>

namespace XUtility
{
int XreadLeadingInteger (const juce::String& text) noexcept
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    const bool negative = *p == '-';

    if (negative || *p == '+')
        ++p;

    // One past the largest magnitude is enough to know it saturates, in either direction.
    constexpr juce::int64 limit = juce::int64 (std::numeric_limits<int>::max()) + 1;
    juce::int64 value = 0;

    for (auto c = *p; c >= '0' && c <= '9'; c = *++p)
        value = juce::jmin (value * 10 + (c - '0'), limit);

    if (negative)
        return static_cast<int> (-value);

    return static_cast<int> (juce::jmin (value, limit - 1));
}

juce::uint64 readLeadingUnsigned64 (const juce::String& text) noexcept
{
    constexpr auto maximum = std::numeric_limits<juce::uint64>::max();

    auto p = text.getCharPointer().findEndOfWhitespace();
    const bool negative = *p == '-';

    if (negative || *p == '+')
        ++p;

    juce::uint64 magnitude = 0;

    for (auto c = *p; c >= '0' && c <= '9'; c = *++p)
    {
        const auto digit = (juce::uint64) (c - '0');
        magnitude = magnitude > (maximum - digit) / 10 ? maximum : magnitude * 10 + digit;
    }

    if (! negative)
        return magnitude;

    // The magnitude of the smallest int64 is the largest a negative text can keep.
    constexpr auto largestNegative = (juce::uint64) std::numeric_limits<juce::int64>::max() + 1;
    return 0 - juce::jmin (magnitude, largestNegative);
}
}
