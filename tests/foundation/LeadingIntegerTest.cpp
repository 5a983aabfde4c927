/*
 * Checks three ways of reading a 64-bit integer from text. The two lenient readers skip blanks in
 * front and ignore what follows the digits; the unsigned one saturates when the number is too
 * large, the signed one refuses it. The strict reader accepts a text that is one number and
 * nothing else apart from blanks around it. The signed readers return whether they succeeded and
 * leave the caller's variable untouched when they did not.
 */
#include "foundation/XLeadingInteger.h"

#include <gtest/gtest.h>

#include <limits>

TEST (LeadingInteger, UnsignedSixtyFourBitNumbersReadLenientlyAndSaturate)
{
    struct Case { const char* name; const char* text; juce::uint64 value; };
    // Negative numbers are read as a signed 64-bit value and returned as its bit pattern, so -1
    // gives all ones. Below the smallest int64 the result stays at that value's pattern, 2^63, and
    // does not drop to zero.
    const Case cases[] = {
        { "plain",                 "42",                     42 },
        { "white space and plus",  "  +42abc",               42 },
        { "no digits",             "abc",                    0 },
        { "empty",                 "",                       0 },
        { "above 2^63",            "17293822569102704641",   0xF000000000000001ull },
        { "largest",               "18446744073709551615",   0xFFFFFFFFFFFFFFFFull },
        { "beyond 64 bits",        "18446744073709551616",   0xFFFFFFFFFFFFFFFFull },
        { "far beyond",            "99999999999999999999999", 0xFFFFFFFFFFFFFFFFull },
        { "minus one",             "-1",                     0xFFFFFFFFFFFFFFFFull },
        { "smallest int64",        "-9223372036854775808",   0x8000000000000000ull },
        { "below smallest int64",  "-99999999999999999999",  0x8000000000000000ull },
    };

    for (const auto& c : cases)
        EXPECT_EQ (XUtility::readLeadingUnsigned64 (c.text), c.value) << c.name;
}

TEST (LeadingInteger, SignedSixtyFourBitNumbersReadLenientlyButRefuseWhatDoesNotFit)
{
    struct Case { const char* name; const char* text; bool fits; juce::int64 value; };
    // A text without digits counts as the number 0 and is not refused. The 7 in the refused rows
    // is the value set before the call.
    const Case cases[] = {
        { "plain",                 "42",                      true,  42 },
        { "white space and sign",  "  -42abc",                true,  -42 },
        { "no digits",             "abc",                     true,  0 },
        { "largest",               "9223372036854775807",     true,  std::numeric_limits<juce::int64>::max() },
        { "smallest",              "-9223372036854775808",    true,  std::numeric_limits<juce::int64>::min() },
        { "one past the largest",  "9223372036854775808",     false, 7 },
        { "one past the smallest", "-9223372036854775809",    false, 7 },
        { "twenty digits",         "99999999999999999999",    false, 7 },
    };

    for (const auto& c : cases)
    {
        // Preset to a number that no accepted row expects, so a write during a refusal would be
        // noticed.
        juce::int64 value = 7;
        EXPECT_EQ (XUtility::readLeadingInt64 (c.text, value), c.fits) << c.name;
        EXPECT_EQ (value, c.value) << c.name;
    }
}

TEST (LeadingInteger, AWholeNumberIsReadOnlyWhenTheTextIsNothingElse)
{
    struct Case { const char* name; const char* text; bool whole; juce::int64 value; };
    // Where a lenient reader would take the 1 from "12x", "1e9" or "1.5" and carry on, these are
    // refused altogether. Blanks may stand around the number but not between sign and digits. The
    // bytes D9 A3 are U+0663, a digit to Unicode but not one of 0 to 9.
    const Case cases[] = {
        { "plain",                 "42",                     true,  42 },
        { "blanks and sign",       " \t-42 ",                true,  -42 },
        { "plus",                  "+7",                     true,  7 },
        { "largest",               "9223372036854775807",    true,  std::numeric_limits<juce::int64>::max() },
        { "empty",                 "",                       false, 7 },
        { "blanks only",           "  ",                     false, 7 },
        { "a sign alone",          "-",                      false, 7 },
        { "blank after the sign",  "- 3",                    false, 7 },
        { "a word after it",       "12x",                    false, 7 },
        { "exponent",              "1e9",                    false, 7 },
        { "point",                 "1.5",                    false, 7 },
        { "hexadecimal",           "0x7fffffff",             false, 7 },
        { "not a number",          "NaN",                    false, 7 },
        { "infinity",              "inf",                    false, 7 },
        { "another script's digit", "\xd9\xa3",              false, 7 },
        { "one past the largest",  "9223372036854775808",    false, 7 },
    };

    for (const auto& c : cases)
    {
        juce::int64 value = 7;
        // Decoded explicitly, since juce::String's plain char constructor expects ASCII and one
        // row holds other bytes.
        EXPECT_EQ (XUtility::readWholeInt64 (juce::String::fromUTF8 (c.text), value), c.whole) << c.name;
        EXPECT_EQ (value, c.value) << c.name;
    }
}
