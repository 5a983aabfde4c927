#pragma once

#include <juce_core/juce_core.h>

/**
    The arithmetic behind a panel control's value forms: scaling reals to the
    control's integer domain, mapping between the control's range and a
    device's range, and snapping onto a step grid.

    Every result fits a 32-bit integer: products are formed in a wider type,
    divisions truncate toward zero, and results are clamped. A range whose two
    bounds are equal maps everything to the target's minimum, a step of 0 or
    less does not snap, and a real that is not a number gives the fallback.
    Pure functions; any thread.
*/
namespace ControlValueMapping
{
    /** 10^decimals for 1 to 4 decimals, 1 for any other count. */
    int getDecimalScale (int decimals) noexcept;

    /** floor (x * scale + 0.5), halves upward, clamped to the 32-bit range;
        the fallback for NaN. */
    int roundScaled (double x, double scale, int fallback) noexcept;

    /** A variant's integer: doubles rounded toward zero and clamped, NaN the
        fallback; other kinds as the framework converts them. */
    int integerOf (const juce::var& value, int fallback) noexcept;

    /** (v - sourceMin) * (targetMax - targetMin) / (sourceMax - sourceMin) + targetMin. */
    int mapRange (int v, int sourceMin, int sourceMax, int targetMin, int targetMax) noexcept;

    /** v moved down onto the grid of step that starts at lower, when it lies
        strictly between lower and upper and the step is positive; otherwise v. */
    int snapToGrid (int v, int lower, int upper, int step) noexcept;

    /** v / 10^decimals with decimals 1 to 3 digits after the point; the plain
        integer for any other count. */
    juce::String formatScaled (int v, int decimals);
}
