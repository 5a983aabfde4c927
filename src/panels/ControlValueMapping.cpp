/*
 * Converts control values between reals, integers and ranges without integer overflow.
 * Intermediate results are formed in a type wide enough to hold them, then narrowed by one of the
 * two clamps, or directly where the result is bound to fit.
 */
#include "panels/ControlValueMapping.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace ControlValueMapping
{
    namespace
    {
        int clampToInt (__int128 value) noexcept
        {
            constexpr auto lowest = (__int128) std::numeric_limits<int>::min();
            constexpr auto highest = (__int128) std::numeric_limits<int>::max();
            return (int) (value < lowest ? lowest : (value > highest ? highest : value));
        }

        int clampToInt (double value, int fallback) noexcept
        {
            // NaN has to be caught first: it fails both comparisons below and would reach the
            // cast.
            if (std::isnan (value))
                return fallback;

            // Compared as doubles: casting an out-of-range real is undefined.
            if (value <= (double) std::numeric_limits<int>::min())
                return std::numeric_limits<int>::min();

            if (value >= (double) std::numeric_limits<int>::max())
                return std::numeric_limits<int>::max();

            return (int) value;
        }
    }

    int getDecimalScale (int decimals) noexcept
    {
        switch (decimals)
        {
            case 1:  return 10;
            case 2:  return 100;
            case 3:  return 1000;
            case 4:  return 10000;
            default: return 1;
        }
    }

    int roundScaled (double x, double scale, int fallback) noexcept
    {
        // Halves go up for negative values too: 2.5 at scale 1 gives 3, -2.5 gives -2.
        return clampToInt (std::floor (x * scale + 0.5), fallback);
    }

    int integerOf (const juce::var& value, int fallback) noexcept
    {
        if (value.isDouble())
            return clampToInt (std::trunc ((double) value), fallback);

        // Clamped here because a plain conversion to int would narrow a large value instead of
        // stopping at the limit.
        if (value.isInt64())
            return clampToInt ((__int128) (juce::int64) value);

        return (int) value;
    }

    int mapRange (int v, int sourceMin, int sourceMax, int targetMin, int targetMax) noexcept
    {
        const auto sourceSpan = (__int128) sourceMax - sourceMin;

        if (sourceSpan == 0)
            return targetMin;

        // Each difference can need 33 bits, so their product can exceed 64. A value outside the
        // source range is extrapolated, not held at the target's bounds.
        const auto product = ((__int128) v - sourceMin) * ((__int128) targetMax - targetMin);
        // The division truncates before the target minimum is added: 1 from 0..3 onto 10..0 gives
        // -10 / 3 = -3, then 7.
        return clampToInt (product / sourceSpan + targetMin);
    }

    int snapToGrid (int v, int lower, int upper, int step) noexcept
    {
        if (step <= 0 || v <= lower || v >= upper)
            return v;

        const auto offset = (juce::int64) v - lower;
        // With lower 3 and step 5, 17 has offset 14 and remainder 4, giving 13. The offset is
        // positive here, so the result lies between lower and v.
        return (int) ((juce::int64) v - offset % step);
    }

    juce::String formatScaled (int v, int decimals)
    {
        if (decimals < 1 || decimals > 3)
            return juce::String (v);

        char text[64] = {};
        std::snprintf (text, sizeof (text), "%.*f", decimals, (double) v / getDecimalScale (decimals));
        return juce::String (text);
    }
}
