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
}
