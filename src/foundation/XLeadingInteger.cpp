/*
 * Reads numbers from the start of a text, ignoring leading white space and whatever follows the
 * number. The readers differ on overflow: XreadLeadingInteger and readLeadingUnsigned64 saturate,
 * readLeadingInt64 refuses, and readLeadingDouble gives an infinity or zero. readWholeInt64 is the
 * strict one: it checks the entire text first and then leaves the conversion to readLeadingInt64.
 */
#include "foundation/XLeadingInteger.h"

#include <charconv>
#include <limits>

namespace XUtility
{
namespace
{
    bool isDigit (char c) noexcept
    {
        return c >= '0' && c <= '9';
    }

    bool isSpace (char c) noexcept
    {
        // The range from '\t' to '\r' also takes in line feed, vertical tab and form feed.
        return c == ' ' || (c >= '\t' && c <= '\r');
    }

    bool isWord (const char* p, const char* end, const char* lowerCaseWord) noexcept
    {
        // Setting bit 0x20 turns an ASCII capital into its small letter. Only the start has to
        // match, so "Infinity" passes as "inf".
        for (; *lowerCaseWord != 0; ++p, ++lowerCaseWord)
            if (p == end || (*p | 0x20) != *lowerCaseWord)
                return false;

        return true;
    }

    // The power of ten of the mantissa's first non-zero digit (0 when it has none).
    juce::int64 orderOfMantissa (const char* p, const char* end) noexcept
    {
        juce::int64 integerDigits = 0;

        // Leading zeros are not counted: "00123.4" has three integer digits and gives order 2.
        for (; p < end && *p != '.'; ++p)
            if (integerDigits > 0 || *p != '0')
                ++integerDigits;

        if (integerDigits > 0)
            return integerDigits - 1;

        if (p < end)
            ++p;

        // For "0.005" the order steps through -1 and -2 over the zeros and returns -3 at the 5.
        for (juce::int64 order = -1; p < end; ++p, --order)
            if (*p != '0')
                return order;

        return 0;
    }
}

int XreadLeadingInteger (const juce::String& text) noexcept
{
    return XreadLeadingInteger (text.toRawUTF8());
}

int XreadLeadingInteger (const char* utf8) noexcept
{
    auto p = juce::CharPointer_UTF8 (utf8).findEndOfWhitespace();
    const bool negative = *p == '-';

    if (negative || *p == '+')
        ++p;

    // One past the largest magnitude is enough to know it saturates, in either direction.
    constexpr juce::int64 limit = juce::int64 (std::numeric_limits<int>::max()) + 1;
    juce::int64 value = 0;

    // Capping at every digit keeps value * 10 + 9 far inside 64 bits, however long the text is.
    for (auto c = *p; c >= '0' && c <= '9'; c = *++p)
        value = juce::jmin (value * 10 + (c - '0'), limit);

    if (negative)
        return static_cast<int> (-value);

    // The cap is 2147483648, which fits an int only when negated, so a positive result is lowered
    // by one.
    return static_cast<int> (juce::jmin (value, limit - 1));
}

bool readLeadingInt64 (const juce::String& text, juce::int64& value) noexcept
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    const bool negative = *p == '-';

    if (negative || *p == '+')
        ++p;

    // The magnitude of the smallest int64 is one more than that of the largest.
    const auto limit = (juce::uint64) std::numeric_limits<juce::int64>::max() + (negative ? 1u : 0u);
    juce::uint64 magnitude = 0;

    for (auto c = *p; c >= '0' && c <= '9'; c = *++p)
    {
        const auto digit = (juce::uint64) (c - '0');

        // This asks whether magnitude * 10 + digit would pass the limit, without computing it. For
        // "9223372036854775808" the last step compares 922337203685477580 with 922337203685477579
        // and refuses; with a minus sign the limit is one higher and the text is accepted. On
        // refusal value stays as it was.
        if (magnitude > (limit - digit) / 10)
            return false;

        magnitude = magnitude * 10 + digit;
    }

    // The negation is done unsigned, because the magnitude of the smallest int64 has no positive
    // int64 form. A text without digits gives 0 and true.
    value = negative ? (juce::int64) (0 - magnitude) : (juce::int64) magnitude;
    return true;
}

bool readWholeInt64 (const juce::String& text, juce::int64& value) noexcept
{
    const auto trimmed = text.trim();
    auto p = trimmed.getCharPointer();

    if (*p == '-' || *p == '+')
        ++p;

    // A sign alone or a blank text is refused here; readLeadingInt64 would read either as 0.
    if (p.isEmpty())
        return false;

    for (; ! p.isEmpty(); ++p)
        if (*p < '0' || *p > '9')
            return false;

    return readLeadingInt64 (trimmed, value);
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
        // Once at the maximum, the magnitude stays there, because the maximum always exceeds the
        // quotient.
        magnitude = magnitude > (maximum - digit) / 10 ? maximum : magnitude * 10 + digit;
    }

    if (! negative)
        return magnitude;

    // The magnitude of the smallest int64 is the largest a negative text can keep.
    constexpr auto largestNegative = (juce::uint64) std::numeric_limits<juce::int64>::max() + 1;
    // A negative text wraps to the two's complement pattern of its value: "-1" gives
    // 18446744073709551615.
    return 0 - juce::jmin (magnitude, largestNegative);
}

// Reads within text and end only, so the characters need no terminator; each read through a
// pointer is preceded by a test against end.
double readLeadingDouble (const char* text, const char* end) noexcept
{
    auto* p = text;

    while (p < end && isSpace (*p))
        ++p;

    const bool negative = p < end && *p == '-';

    if (p < end && (*p == '-' || *p == '+'))
        ++p;

    const auto sign = negative ? -1.0 : 1.0;

    if (isWord (p, end, "inf"))
        return sign * std::numeric_limits<double>::infinity();

    if (isWord (p, end, "nan"))
        return std::numeric_limits<double>::quiet_NaN();

    // The longest prefix in the one form this accepts: the conversion below
    // would also take hexadecimal and other spellings.
    const auto* mantissa = p;
    bool hasDigits = false;

    for (; p < end && isDigit (*p); ++p)
        hasDigits = true;

    if (p < end && *p == '.')
        for (++p; p < end && isDigit (*p); ++p)
            hasDigits = true;

    // Inputs such as "." or "-" end here with a plain zero, while "-0" goes on and keeps its sign.
    if (! hasDigits)
        return 0.0;

    const auto* mantissaEnd = p;
    juce::int64 exponent = 0;

    if (p < end && (*p == 'e' || *p == 'E'))
    {
        auto* q = p + 1;
        const bool negativeExponent = q < end && *q == '-';

        if (q < end && (*q == '-' || *q == '+'))
            ++q;

        // The exponent counts only if a digit follows. Otherwise p stays at the end of the
        // mantissa, so "2e+" reads as 2.
        if (q < end && isDigit (*q))
        {
            // Far beyond any double's exponent is enough to tell overflow from underflow.
            for (; q < end && isDigit (*q); ++q)
                exponent = juce::jmin (exponent * 10 + (*q - '0'), juce::int64 (1000000000));

            if (negativeExponent)
                exponent = -exponent;

            p = q;
        }
    }

    double value = 0.0;
    // The range starts after the sign, because std::from_chars does not accept a leading '+'.
    const auto result = std::from_chars (mantissa, p, value, std::chars_format::general);

    // The error code does not tell too large from too small, so the decimal order decides:
    // "0.001e400" gives -3 + 400 = 397 and an infinity, "1000e-400" gives 3 - 400 = -397 and zero.
    if (result.ec == std::errc::result_out_of_range)
        value = orderOfMantissa (mantissa, mantissaEnd) + exponent >= 0 ? std::numeric_limits<double>::infinity()
                                                                          : 0.0;
    else if (result.ec != std::errc())
        value = 0.0;

    return sign * value;
}

double readLeadingDouble (const juce::String& text) noexcept
{
    const auto* bytes = text.toRawUTF8();
    return readLeadingDouble (bytes, bytes + text.getNumBytesAsUTF8());
}
}
