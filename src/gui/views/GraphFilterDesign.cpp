/*
 * Turns band parameters into filter coefficients for drawing response curves. The bell, shelf and
 * all-pass functions compute a single section from closed formulas. crossover instead picks a
 * tabulated low-pass prototype by order and lets appendMoved shift its cut-off and, for a
 * high-pass, mirror it. The sections of a crossover are meant to be multiplied together, with the
 * overall gain carried by the first section of each prototype.
 */
#include "gui/views/GraphFilterDesign.h"

#include <algorithm>
#include <cmath>

namespace
{
    // A prototype section (1 + q1 z⁻¹ + q2 z⁻²) / (1 - p1 z⁻¹ - p0 z⁻²);
    // q2 = 0 marks the first-order section of an odd order.
    struct PrototypeSection
    {
        // The table rows follow this order, with q2 before q1. p0 belongs to z⁻² and p1 to z⁻¹,
        // and both enter the denominator with a minus sign.
        double p0, p1, q2, q1;
    };

    struct Prototype
    {
        int numSections;
        // Four sections are enough for order 8. Lower orders leave the remaining entries zero, and
        // numSections keeps them from being used.
        PrototypeSection sections[4];
    };

    constexpr int maximumOrder = 8;

    // Low-pass prototypes of orders 1 to 8 with their cut-off at a quarter of
    // the sampling rate; the Bessel polynomials are scaled to a leading and a
    // constant coefficient of 1.
    constexpr Prototype butterworthPrototypes[maximumOrder] =
    {
        { 1, { { 0.00000000000000, 0.00000000000000, 0, 1 } } },
        { 1, { { -0.17157287525381, 0.00000000000000, 1, 2 } } },
        { 2, { { 0.00000000000000, 0.00000000000000, 0, 1 }, { -0.33333333333333, 0.00000000000000, 1, 2 } } },
        { 2, { { -0.44646269217169, 0.00000000000000, 1, 2 }, { -0.03956612989658, 0.00000000000000, 1, 2 } } },
        { 3, { { 0.00000000000000, 0.00000000000000, 0, 1 }, { -0.52786404500042, 0.00000000000000, 1, 2 }, { -0.10557280900008, 0.00000000000000, 1, 2 } } },
        { 3, { { -0.58879070648086, 0.00000000000000, 1, 2 }, { -0.17157287525381, 0.00000000000000, 1, 2 }, { -0.01733238012100, 0.00000000000000, 1, 2 } } },
        { 4, { { 0.00000000000000, 0.00000000000000, 0, 1 }, { -0.63596380597559, 0.00000000000000, 1, 2 }, { -0.23191411347962, 0.00000000000000, 1, 2 }, { -0.05209508360169, 0.00000000000000, 1, 2 } } },
        { 4, { { -0.67351367771599, 0.00000000000000, 1, 2 }, { -0.28570215445541, 0.00000000000000, 1, 2 }, { -0.09201921045557, 0.00000000000000, 1, 2 }, { -0.00970055653526, 0.00000000000000, 1, 2 } } },
    };

    constexpr Prototype besselPrototypes[maximumOrder] =
    {
        { 1, { { 0.00000000000000, 0.00000000000000, 0, 1 } } },
        { 1, { { -0.07179676972449, 0.00000000000000, 1, 2 } } },
        { 2, { { 0.00000000000000, 0.03007827187305, 0, 1 }, { -0.16062275450442, -0.03490952675204, 1, 2 } } },
        { 2, { { -0.23480373352421, -0.07049567021300, 1, 2 }, { -0.02227955669030, 0.05836254016518, 1, 2 } } },
        { 3, { { 0.00000000000000, 0.03818330354992, 0, 1 }, { -0.29545636012909, -0.10247915491313, 1, 2 }, { -0.06016006273788, 0.04351669452695, 1, 2 } } },
        { 3, { { -0.34562002897540, -0.13054861015659, 1, 2 }, { -0.10019587073081, 0.02504569644996, 1, 2 }, { -0.01160061056321, 0.07528031736187, 1, 2 } } },
        { 4, { { 0.00000000000000, 0.04194497687263, 0, 1 }, { -0.38776582275944, -0.15514175112202, 1, 2 }, { -0.13854757195487, 0.00588148495325, 1, 2 }, { -0.03240015043829, 0.06714146699249, 1, 2 } } },
        { 4, { { -0.42370748844835, -0.17679082911154, 1, 2 }, { -0.17416444795021, -0.01287740938279, 1, 2 }, { -0.05695654049670, 0.05600881542152, 1, 2 }, { -0.00766516845326, 0.08319248506885, 1, 2 } } },
    };

    // The overall gain of each prototype, kept apart from its sections.
    constexpr double butterworthGains[maximumOrder] = { 0.5, 0.29289321881345, 0.16666666666667, 0.09398085143379,
                                                        0.05278640450004, 0.02958822363866, 0.01656529381997, 0.00926728558409 };
    // The gain brings the prototype to 1 at zero frequency. For order 2 the section alone gives 4
    // / 1.0718 = 3.732 there, and 3.732 × 0.26795 = 1.
    constexpr double besselGains[maximumOrder] = { 0.5, 0.26794919243112, 0.14494659203348, 0.07863751918265,
                                                   0.04271674025391, 0.02321932371665, 0.01262600649202, 0.00686731185442 };

    // Rounded π / 48000, half of bandRadiansPerHz, because bell needs the tangent of half the
    // band's angle.
    constexpr double halfBandRadiansPerHz = 6.545e-5;
    // Rounded π / 4, half the angle of a cut-off at a quarter of the sampling rate.
    constexpr double quarterTurn = 0.7854;
    constexpr double crossoverHalfRadiansPerHz = 3.273e-5;

    double qualityOf (double bandwidth)
    {
        // Converts octaves to Q: 1 octave gives 1.414 and 2 octaves give 2 / 3. A bandwidth of 0
        // would divide by zero, which the callers' lower limit of 0.01 prevents.
        return std::pow (2.0, bandwidth / 2.0) / (std::pow (2.0, bandwidth) - 1.0);
    }

    GraphFilterSection normalised (double b0, double b1, double b2, double a0, double a1, double a2)
    {
        return { b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0 };
    }

    // The prototype moved from a quarter of the rate to the cut-off by
    // z⁻¹ → (z⁻¹ - α) / (1 - α z⁻¹). A first-order section is mapped from its
    // numerator alone: the device draws Bessel curves that way.
    void appendMoved (std::vector<GraphFilterSection>& out, const Prototype& prototype, double overallGain,
                      double alpha, bool highPass)
    {
        // Replacing z⁻¹ by -z⁻¹ mirrors the response about a quarter of the rate and makes the
        // low-pass a high-pass. Only the z⁻¹ coefficients b1 and a1 change sign, since the square
        // in z⁻² cancels it.
        const double sign = highPass ? -1.0 : 1.0;

        for (int s = 0; s < prototype.numSections; ++s)
        {
            const auto& p = prototype.sections[s];
            double b1, b2, a1, a2, gain;

            if (p.q2 == 0.0)
            {
                // Putting the substitution into 1 + q1 z⁻¹ gives ((1 - q1 α) + (q1 - α) z⁻¹) / (1
                // - α z⁻¹). The constant term is taken out as the gain so that the numerator
                // starts at 1.
                b1 = (p.q1 - alpha) / (1.0 - p.q1 * alpha);
                b2 = 0.0;
                a1 = -alpha;
                a2 = 0.0;
                gain = 1.0 - p.q1 * alpha;
            }
            else
            {
                // e and f are the constant terms of numerator and denominator once both are
                // multiplied by (1 - α z⁻¹)². Dividing by them makes both polynomials start at 1,
                // and their ratio moves into the gain. As a check, α = 0 gives back the prototype:
                // b1 = q1, b2 = q2, a1 = -p1, a2 = -p0.
                const double e = p.q2 * alpha * alpha + 1.0 - p.q1 * alpha;
                const double f = p.p1 * alpha + 1.0 - p.p0 * alpha * alpha;
                b1 = (p.q1 + p.q1 * alpha * alpha - 2.0 * alpha - 2.0 * p.q2 * alpha) / e;
                b2 = (alpha * alpha - p.q1 * alpha + p.q2) / e;
                a2 = (alpha * alpha + p.p1 * alpha - p.p0) / f;
                a1 = -(2.0 * alpha + p.p1 + p.p1 * alpha * alpha - 2.0 * p.p0 * alpha) / f;
                gain = e / f;
            }

            // Applied once per prototype, because the sections multiply; on every section it would
            // count several times.
            if (s == 0)
                gain *= overallGain;

            out.push_back ({ gain, gain * b1 * sign, gain * b2, a1 * sign, a2 });
        }
    }
}

namespace GraphFilterDesign
{
    GraphFilterSection bell (double gain, double frequency, double bandwidth)
    {
        const double k = std::tan (frequency * halfBandRadiansPerHz);
        const double v = std::pow (10.0, gain / 20.0);
        const double q = qualityOf (bandwidth);
        const double k2 = k * k;

        // Boost and cut are mirror images: the cut moves V into the denominator.
        const double boost = v >= 1.0 ? v : 1.0;
        // The response at the centre frequency is boost × cut, which is v in both cases: +6 dB
        // gives 1.995 × 1 and -6 dB gives 1 × 0.501. At 0 dB numerator and denominator are equal,
        // so the band is flat.
        const double cut = v >= 1.0 ? 1.0 : v;
        const double n = 1.0 + k / (cut * q) + k2;

        return { (1.0 + boost * k / q + k2) / n, 2.0 * (k2 - 1.0) / n, (1.0 - boost * k / q + k2) / n,
                 2.0 * (k2 - 1.0) / n, (1.0 - k / (cut * q) + k2) / n };
    }

    GraphFilterSection highShelf (double gain, double frequency, double bandwidth)
    {
        // Dividing by 40 makes a the square root of the linear gain. The shelf settles at a² at
        // the top of the range and at 1 at zero frequency: 6 dB gives a = 1.413 and a² = 1.995.
        const double a = std::pow (10.0, gain / 40.0);
        const double w0 = frequency * bandRadiansPerHz;
        const double c = std::cos (w0);
        const double beta = std::sqrt (a) * std::sin (w0) / qualityOf (bandwidth);

        return normalised (a * ((a + 1.0) + (a - 1.0) * c + beta), -2.0 * a * ((a - 1.0) + (a + 1.0) * c),
                           a * ((a + 1.0) + (a - 1.0) * c - beta), (a + 1.0) - (a - 1.0) * c + beta,
                           2.0 * ((a - 1.0) - (a + 1.0) * c), (a + 1.0) - (a - 1.0) * c - beta);
    }

    GraphFilterSection lowShelf (double gain, double frequency, double bandwidth)
    {
        const double a = std::pow (10.0, gain / 40.0);
        const double w0 = frequency * bandRadiansPerHz;
        const double c = std::cos (w0);
        const double beta = std::sqrt (a) * std::sin (w0) / qualityOf (bandwidth);

        // This is highShelf with the signs of the cosine terms and of the middle coefficients
        // reversed, so the level a² lies at zero frequency and the top end stays at 1.
        return normalised (a * ((a + 1.0) - (a - 1.0) * c + beta), 2.0 * a * ((a - 1.0) - (a + 1.0) * c),
                           a * ((a + 1.0) - (a - 1.0) * c - beta), (a + 1.0) + (a - 1.0) * c + beta,
                           -2.0 * ((a - 1.0) + (a + 1.0) * c), (a + 1.0) + (a - 1.0) * c - beta);
    }

    GraphFilterSection firstOrderAllPass (double frequency)
    {
        const double w0 = frequency * bandRadiansPerHz;
        // Equal to (t - 1) / (t + 1) with t = tan (w0 / 2), which puts the phase at -90 degrees at
        // the given frequency. At 12000 Hz p is about 0 and the section is a plain one-sample
        // delay.
        const double p = -(std::cos (w0) - std::sin (w0) / std::tan ((w0 + 1.5708) / 2.0));
        return { p, 1.0, 0.0, p, 0.0 };
    }

    GraphFilterSection secondOrderAllPass (double frequency, double bandwidth)
    {
        const double w0 = frequency * bandRadiansPerHz;
        const double r = frequency / 19200.0 + 0.001;
        // Up to half an octave the logarithm is not positive, so the result is 1 - r. At 1920 Hz r
        // is 0.101, giving 0.899 there and about 0.934 for 4 octaves. The 0.001 in r keeps the
        // lower limit below the upper one, as std::clamp requires.
        const double radius = std::clamp ((1.0 - r) + r * std::log10 (bandwidth + 0.5) / 1.86, 1.0 - r, 0.999999);
        const double squared = radius * radius;
        const double middle = -2.0 * radius * std::cos (w0);
        // The numerator is the denominator in reverse order, which keeps the magnitude at 1 and
        // changes only the phase.
        return { squared, middle, 1.0, middle, squared };
    }

    std::vector<GraphFilterSection> crossover (bool highPass, int type, int slope, double frequency)
    {
        std::vector<GraphFilterSection> sections;

        if (type <= 0)
            return sections;

        // 48000 is half the reference rate. A high-pass at 1000 Hz starts as a low-pass at 47000
        // Hz, which the sign change in appendMoved mirrors back to 1000 Hz.
        const double x = (highPass ? 48000.0 - frequency : frequency) * crossoverHalfRadiansPerHz;
        // About 0 at 24000 Hz, where the prototype already has its cut-off, positive below that
        // and negative above.
        const double alpha = std::sin (quarterTurn - x) / std::sin (quarterTurn + x);
        // The limits keep order within 1 to 8, so order - 1 is a valid table index.
        const int order = std::min (std::max (slope, 0), maximumOrder - 1) + 1;

        if (type == linkwitzRiley)
        {
            // A table index, not an order: slopes 2 and 3 both give 1, the second-order
            // Butterworth. Running it twice makes a fourth-order filter that is 6 dB down at the
            // cut-off, 3 dB from each pass.
            const int half = ((order - 1) >> 1);
            appendMoved (sections, butterworthPrototypes[half], butterworthGains[half], alpha, highPass);
            appendMoved (sections, butterworthPrototypes[half], butterworthGains[half], alpha, highPass);
        }
        else if (type == butterworth)
        {
            appendMoved (sections, butterworthPrototypes[order - 1], butterworthGains[order - 1], alpha, highPass);
        }
        else
        {
            appendMoved (sections, besselPrototypes[order - 1], besselGains[order - 1], alpha, highPass);
        }

        return sections;
    }
}
