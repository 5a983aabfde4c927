/*
 * Compares formatRealNumber with the C library's "%g" output for ordinary, extreme and non-finite
 * values.
 */
#include "schematic/RealNumberText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>

TEST (RealNumberText, ReadsAsTheGeneralFormatWithSixDigits)
{
    // Whole numbers take a shorter way; every value must still read as "%g" gives it.
    constexpr auto infinity = std::numeric_limits<double>::infinity();
    // The values crowd the limits of the six digits: 999999 keeps its digits, 1.0e6 turns into
    // 1e+06, and -0.0 must keep its sign as -0.
    const double values[] = { 0.0, -0.0, 1.0, -1.0, 40.0, -40.0, 12.5, 0.00305176, 0.0610352, 999999.0, -999999.0,
                              1.0e6, -1.0e6, 1234567.0, 1.0e7, 999999.5, 0.5, -0.25, 1.0e-7, 2147483648.0,
                              infinity, -infinity, std::numeric_limits<double>::quiet_NaN() };

    for (const auto value : values)
    {
        char expected[32] = {};
        std::snprintf (expected, sizeof (expected), "%g", value);
        EXPECT_EQ (formatRealNumber (value), juce::String (expected)) << expected;
    }
}
