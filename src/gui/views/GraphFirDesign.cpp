/*
 * Designs linear-phase FIR taps by the window method and also reads stored taps from a memory
 * block. design raises the frequencies to what the length allows, weights the ideal response with
 * a Kaiser window and mirrors the lower half onto the upper. The length index selects both tap
 * count and minimum frequency; an index out of range leads to an empty tap list.
 */
#include "gui/views/GraphFirDesign.h"

#include <cmath>
#include <cstring>

namespace
{
    // 48 is the only even length; the odd ones have a single middle tap.
    constexpr int lengthTable[GraphFirDesign::numLengths] = { 48, 127, 255, 383, 511, 639, 767, 1023, 2047, 3071, 4095, 4095 };

    // The shortest filter has no entry of its own: it takes the first, 2400 Hz.
    constexpr double minimumFrequencies[GraphFirDesign::numLengths] = { 2400, 1200, 400, 335, 250, 180, 155, 110, 68, 38, 26, 26 };

    constexpr double sampleRate = 48000.0;
    constexpr double kaiserBeta = 12.265;
    constexpr double pi = 3.141592653589793;

    bool isLengthIndex (int index)
    {
        return index >= 0 && index < GraphFirDesign::numLengths;
    }

    // The modified Bessel function I0 by the polynomial approximations of
    // Abramowitz and Stegun, 9.8.1 and 9.8.2.
    double besselI0 (double x)
    {
        const double ax = std::abs (x);

        if (ax < 3.75)
        {
            const double t = (x / 3.75) * (x / 3.75);
            return 1.0 + t * (3.5156229 + t * (3.0899424 + t * (1.2067492 + t * (0.2659732 + t * (0.0360768 + t * 0.0045813)))));
        }

        const double t = 3.75 / ax;
        return (std::exp (ax) / std::sqrt (ax))
             * (0.39894228 + t * (0.01328592 + t * (0.00225319 + t * (-0.00157565 + t * (0.00916281
                + t * (-0.02057706 + t * (0.02635537 + t * (-0.01647633 + t * 0.00392377))))))));
    }

    double kaiser (int k, int taps)
    {
        // Runs from -1 at the first tap to 1 at the last, so the window is 1 in the middle and
        // falls to 1 / I0 (beta), about 0.00004, at both ends.
        const double position = 2.0 * k / (taps - 1) - 1.0;
        return besselI0 (kaiserBeta * std::sqrt (1.0 - position * position)) / besselI0 (kaiserBeta);
    }

    // The ideal response of tap k at t = (k - centre) π, and at the centre.
    struct IdealTaps
    {
        GraphFirDesign::DesignSettings settings;

        double at (double t) const
        {
            const double high = settings.highPassFrequency, low = settings.lowPassFrequency;

            // By the sum formula for sines this is the low-pass at low minus the low-pass at high.
            // Without a passband between them the response is 0.
            if (settings.highPassOn && settings.lowPassOn)
                return high < low ? 2.0 * std::cos (t * (high + low) / sampleRate) * std::sin (t * (low - high) / sampleRate) / t : 0.0;

            if (settings.highPassOn)
                return -std::sin (2.0 * t * high / sampleRate) / t;

            return std::sin (2.0 * t * low / sampleRate) / t;
        }

        // The limit of at for t going to 0, where its division by t fails. The high-pass is a unit
        // impulse minus a low-pass, hence the 1: at 2400 Hz the centre is 1 - 0.1 = 0.9.
        double centre() const
        {
            const double high = settings.highPassFrequency, low = settings.lowPassFrequency;

            if (settings.highPassOn && settings.lowPassOn)
                return high < low ? 2.0 * (low - high) / sampleRate : 0.0;

            if (settings.highPassOn)
                return 1.0 - 2.0 * high / sampleRate;

            return 2.0 * low / sampleRate;
        }
    };
}

namespace GraphFirDesign
{
    int tapsOfLengthIndex (int index)
    {
        return isLengthIndex (index) ? lengthTable[index] : 0;
    }

    double minimumFrequencyOf (int lengthIndex)
    {
        return isLengthIndex (lengthIndex) ? minimumFrequencies[lengthIndex] : 0.0;
    }

    DesignSettings limitedSettings (int lengthIndex, const DesignSettings& settings)
    {
        auto limited = settings;
        const double minimum = minimumFrequencyOf (lengthIndex);
        const int position = tapsOfLengthIndex (lengthIndex) / 50 - 1;

        limited.highPassFrequency = std::max (settings.highPassFrequency, minimum);
        // The low-pass minimum is a share of the table value that grows with the length, cut to
        // whole Hz. 1023 taps give position 19 and 0.61875 × 110 = 68.06, so 68 Hz; 4095 taps give
        // position 80 and the full 26 Hz.
        limited.lowPassFrequency = std::max (settings.lowPassFrequency,
                                             (double) (int) (((position * 0.5) / 80.0 + 0.5) * minimum));
        return limited;
    }

    std::vector<float> design (int lengthIndex, const DesignSettings& settings)
    {
        const int taps = tapsOfLengthIndex (lengthIndex);
        std::vector<float> h ((size_t) taps, 0.0f);

        if (taps == 0)
            return h;

        if (! settings.highPassOn && ! settings.lowPassOn)
        {
            // A single 1 at the first tap passes the signal unchanged and without the delay of a
            // centred filter.
            h[0] = 1.0f;
            return h;
        }

        const IdealTaps ideal { limitedSettings (lengthIndex, settings) };
        const int centre = taps / 2;

        // Stops below the centre, so t is never 0: the last t is -π for an odd length and -π / 2
        // for 48 taps.
        for (int k = 0; k < centre; ++k)
            h[(size_t) k] = (float) (kaiser (k, taps) * ideal.at ((k - (taps - 1) / 2.0) * pi));

        // The window is 1 at the middle of an odd length, so no weighting is needed.
        h[(size_t) centre] = (float) ideal.centre();

        // Linear phase: the upper half mirrors the lower (for an even length
        // this also covers the centre).
        for (int k = 0; k < centre; ++k)
            h[(size_t) (taps - 1 - k)] = h[(size_t) k];

        return h;
    }

    StoredTaps fromBlock (int lengthIndex, const juce::MemoryBlock& block)
    {
        StoredTaps stored;
        // Stored filters have room for one value more than design returns, for example 128 for the
        // length 127.
        const int taps = isLengthIndex (lengthIndex) ? lengthTable[lengthIndex] + 1 : 0;
        stored.taps.assign ((size_t) taps, 0.0f);

        const auto available = (int) (block.getSize() / 4);
        // A short block leaves the remaining taps at 0, and up to three odd bytes at its end are
        // ignored.
        const int count = std::min (available, taps);
        stored.truncated = available > taps;

        const auto* bytes = static_cast<const juce::uint8*> (block.getData());

        for (int k = 0; k < count; ++k)
        {
            // The block holds big-endian 32-bit floats; the bits are put in native order first and
            // then copied unchanged into a float.
            const auto bits = juce::ByteOrder::bigEndianInt (bytes + 4 * k);
            float value;
            std::memcpy (&value, &bits, sizeof (value));
            stored.taps[(size_t) k] = value;
        }

        return stored;
    }
}
