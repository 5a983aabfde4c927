/*
 * Checks the integer and real-number arithmetic behind control values: mapping between ranges,
 * rounding, snapping to a grid and showing scaled numbers as text. The tables concentrate on the
 * edges, where plain int arithmetic would overflow or divide by zero. Results outside int are
 * clamped to its limits.
 */
#include "panels/ControlValueMapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    constexpr int intMax = std::numeric_limits<int>::max();
    constexpr int intMin = std::numeric_limits<int>::min();
}

TEST (ControlValueMapping, RangeMappingsTruncateAndNeverOverflow)
{
    struct Case { const char* name; int v, sourceMin, sourceMax, targetMin, targetMax, mapped; };
    // The offset is multiplied before it is divided: 50 * 255 / 100 is 127.5 and gives 127. In the
    // last row the offset and the target span are both 4294967295, so their product exceeds a
    // signed 64-bit integer.
    const Case cases[] =
    {
        { "control to device", 50, 0, 100, 0, 255, 127 },
        { "device to control", 126, 0, 255, 0, 100, 49 },
        { "negative offsets truncate toward zero", -1, 0, 3, 0, 2, 0 },
        { "equal source bounds give the target minimum", 5, 5, 5, 10, 20, 10 },
        { "two full-width spans", intMax, -2147483647, intMax, -2147483647, intMax, intMax },
        { "a product wider than 64 bits is clamped", intMax, intMin, 0, intMin, intMax, intMax },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ControlValueMapping::mapRange (c.v, c.sourceMin, c.sourceMax, c.targetMin, c.targetMax), c.mapped) << c.name;
}

TEST (ControlValueMapping, RealsRoundHalvesUpwardSaturateAndNaNGivesTheFallback)
{
    struct Case { const char* name; double x, scale; int rounded; };
    // Halves go toward positive infinity and not away from zero: 22.5 becomes 23, but -22.5
    // becomes -22.
    const Case cases[] =
    {
        { "half up", 2.25, 10, 23 },
        { "negative half up", -2.25, 10, -22 },
        { "above the range", 1.0e12, 1, intMax },
        { "below the range", -1.0e12, 1, intMin },
        { "infinity", std::numeric_limits<double>::infinity(), 1, intMax },
        { "not a number", std::nan (""), 1, 42 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ControlValueMapping::roundScaled (c.x, c.scale, 42), c.rounded) << c.name;

    EXPECT_EQ (ControlValueMapping::integerOf (juce::var (1.0e20), 0), intMax);
    // Unlike roundScaled, integerOf cuts the fraction off, so -7.9 gives -7 and not -8.
    EXPECT_EQ (ControlValueMapping::integerOf (juce::var (-7.9), 0), -7);
    EXPECT_EQ (ControlValueMapping::integerOf (juce::var ((juce::int64) 1 << 40), 0), intMax);
    EXPECT_EQ (ControlValueMapping::integerOf (juce::var (std::nan ("")), 5), 5);
    EXPECT_EQ (ControlValueMapping::integerOf (juce::var (12), 0), 12);
}

TEST (ControlValueMapping, SnappingNeedsAPositiveStepAndAValueInsideTheBounds)
{
    struct Case { const char* name; int v, lower, upper, step, snapped; };
    // The offset from the lower bound is cut to whole steps: 8 - 1 = 7 holds one step of 5, giving
    // 1 + 5 = 6. In the last row the offset is 2147483658, which leaves 2147483000 after snapping
    // and so -648.
    const Case cases[] =
    {
        { "moves down onto the grid", 7, 0, 100, 5, 5 },
        { "the grid starts at the lower bound", 8, 1, 100, 5, 6 },
        { "at the upper bound", 100, 0, 100, 7, 100 },
        { "at the lower bound", 0, 0, 100, 7, 0 },
        { "a step of 0", 7, 0, 100, 0, 7 },
        { "a negative step", 7, 0, 100, -5, 7 },
        { "an offset wider than 32 bits", 10, intMin, intMax, 1000, -648 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ControlValueMapping::snapToGrid (c.v, c.lower, c.upper, c.step), c.snapped) << c.name;
}

TEST (ControlValueMapping, ScaledTextsShowOneToThreeDecimals)
{
    EXPECT_EQ (ControlValueMapping::formatScaled (50, 2), "0.50");
    EXPECT_EQ (ControlValueMapping::formatScaled (-5, 1), "-0.5");
    EXPECT_EQ (ControlValueMapping::formatScaled (1234, 3), "1.234");
    // Four decimals are beyond what the text shows, so the number appears unscaled, although
    // getDecimalScale still knows a factor for 4. From 5 on the factor falls back to 1.
    EXPECT_EQ (ControlValueMapping::formatScaled (12345, 4), "12345");
    EXPECT_EQ (ControlValueMapping::formatScaled (-3, 0), "-3");
    EXPECT_EQ (ControlValueMapping::getDecimalScale (4), 10000);
    EXPECT_EQ (ControlValueMapping::getDecimalScale (5), 1);
}
