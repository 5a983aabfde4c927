#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/**
    The taps of the FIR filters a graph widget draws: a designed filter
    (Kaiser-windowed high-, low- or band-pass, linear phase) or a stored
    coefficient block. Both run at 48 kHz.

    The length comes from the item's length index (0 .. 11) through the tap
    table; an index outside it has no taps. A designed filter never cuts
    closer than the length allows: its high-pass frequency is raised to the
    length's minimum, its low-pass frequency to about half that. Pure
    functions; any thread.
*/
namespace GraphFirDesign
{
    constexpr int numLengths = 12;

    /** The taps of a length index, or 0 outside 0 .. 11. */
    int tapsOfLengthIndex (int index);

    /** The lowest high-pass frequency a length index can draw (0 outside 0 .. 11). */
    double minimumFrequencyOf (int lengthIndex);

    struct DesignSettings
    {
        bool highPassOn = false, lowPassOn = false;
        double highPassFrequency = 0.0, lowPassFrequency = 0.0;
    };

    /** The frequencies a design uses after raising them to the length's limits. */
    DesignSettings limitedSettings (int lengthIndex, const DesignSettings& settings);

    /** The taps of a designed filter (both on: band-pass, all zero when the
        high-pass lies at or above the low-pass; neither: a unit impulse). */
    std::vector<float> design (int lengthIndex, const DesignSettings& settings);

    /** What a stored block gives: its big-endian floats, at most the taps. */
    struct StoredTaps
    {
        std::vector<float> taps;
        bool truncated = false;
    };

    /** One tap more than the length index gives, zero beyond the block; a
        longer block is cut short (truncated set). Trailing bytes that make no
        float are ignored. */
    StoredTaps fromBlock (int lengthIndex, const juce::MemoryBlock& block);
}
