#pragma once

#include <algorithm>
#include <cmath>

/**
    Where things lie on a graph widget's plot: its top-left corner is (30, 20);
    it is as many pixels wide as it has points and spans three decades,
    20 Hz to 20 kHz, on a logarithmic axis; gains lie between the scale's
    maximum (top) and minimum (bottom), phases between π (top) and -π.

    A value type; callers keep the scale's maximum above its minimum.
*/
struct GraphPlotGeometry
{
    static constexpr int left = 30;
    static constexpr int top = 20;
    static constexpr double lowestFrequency = 20.0;

    int points = 0;
    int height = 0;
    double maximum = 40.0, minimum = -40.0;

    /** The decades of the axis: log10 20000 - log10 20. */
    static double decades()                         { return std::log10 (20000.0) - std::log10 (lowestFrequency); }

    /** f(i) = 20 × 10^(i / d) with d = points / 3 in whole points. */
    double frequencyOfPoint (int i) const
    {
        return lowestFrequency * std::pow (10.0, i / (double) std::max (1, points / 3));
    }

    double xOfFrequency (double f) const
    {
        return (std::log10 (f) - std::log10 (lowestFrequency)) * points / decades() + left;
    }

    double yOfGain (double gain) const
    {
        return (maximum - gain) * height / (maximum - minimum) + top;
    }

    double yOfPhase (double phase) const
    {
        return (3.1416 - phase) * height / 6.2832 + top;
    }

    /** The 0 dB line's offset inside the plot: on the gain scale when the
        magnitude is shown, else the middle of the phase scale. */
    int zeroLine (bool magnitudeShown, bool phaseShown) const
    {
        if (magnitudeShown)
            return (int) (height - (0.0 - minimum) * height / (maximum - minimum));

        if (phaseShown)
            return height - height * 180 / 360;

        return height / 2;
    }
};
