#pragma once

#include <vector>

/** One second-order section (b0 + b1 z⁻¹ + b2 z⁻²) / (1 + a1 z⁻¹ + a2 z⁻²);
    a first-order one has b2 = a2 = 0. */
struct GraphFilterSection
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};

/**
    The sections a graph widget draws for a filter band, designed from the
    band's parameters alone. The shelving, bell and all-pass sections work at
    48 kHz (evaluate them with GraphFilterDesign::bandRadiansPerHz), the
    crossovers at a 96 kHz reference rate (crossoverRadiansPerHz). The
    constants are the rounded ones the device's own drawing uses, so the
    curves match it to the hundredth of a dB.

    Pure functions; callers keep frequency, bandwidth and slope inside the
    ranges the band reader gives (20 .. 20000 Hz, 0.01 .. 4 octaves, slope
    0 .. 7). Any thread.
*/
namespace GraphFilterDesign
{
    constexpr double bandRadiansPerHz = 0.0001309;
    constexpr double crossoverRadiansPerHz = 6.545e-5;

    /** A parametric or graphic-equaliser band: gain in dB, bandwidth in octaves. */
    GraphFilterSection bell (double gain, double frequency, double bandwidth);

    GraphFilterSection highShelf (double gain, double frequency, double bandwidth);
    GraphFilterSection lowShelf (double gain, double frequency, double bandwidth);

    /** The first-order all-pass; its frequency already holds the angle. */
    GraphFilterSection firstOrderAllPass (double frequency);

    GraphFilterSection secondOrderAllPass (double frequency, double bandwidth);

    /** Crossover filter families (the band's type value). */
    enum CrossoverType { butterworth = 1, linkwitzRiley = 2 };

    /** A high- or low-pass crossover of order slope + 1 (Linkwitz-Riley: two
        Butterworth filters of order (slope >> 1) + 1); any other positive
        type is a Bessel filter. Empty (flat) for a type of 0 or less. */
    std::vector<GraphFilterSection> crossover (bool highPass, int type, int slope, double frequency);
}
