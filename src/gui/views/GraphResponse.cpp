/*
 * Evaluates filters at a single frequency, either as second-order sections or as FIR taps.
 * ofSections adds up what ofSection gives for each section, while ofTaps runs through the taps and
 * leaves the conversion to decibels and phase to firPoint.
 */
#include "gui/views/GraphResponse.h"

#include <cmath>

namespace
{
    constexpr double firRadiansPerHz = 6.2831854820251465 / 48000.0;
    constexpr double silence = -80.0;

    GraphResponse::Point firPoint (double re, double im)
    {
        const double power = re * re + im * im;
        // Ten times the log of the power equals twenty times the log of the amplitude, without a
        // square root; exactly zero is caught because its logarithm is minus infinity.
        const double magnitude = power == 0.0 ? silence : 10.0 * std::log10 (power);
        return { (double) (float) magnitude, (double) (float) std::atan2 (-im, re) };
    }
}

namespace GraphResponse
{
    Point ofSection (const GraphFilterSection& s, double f, double radiansPerHz)
    {
        const double w = f * radiansPerHz;
        const double c1 = std::cos (w), s1 = std::sin (w), c2 = std::cos (2.0 * w), s2 = std::sin (2.0 * w);

        // Numerator and denominator are both multiplied by z squared, which leaves their ratio
        // unchanged.
        const double reN = s.b0 * c2 + s.b1 * c1 + s.b2, imN = s.b0 * s2 + s.b1 * s1;
        const double reD = c2 + s.a1 * c1 + s.a2, imD = s2 + s.a1 * s1;

        return { 20.0 * std::log10 (std::sqrt ((reN * reN + imN * imN) / (reD * reD + imD * imD))),
                 std::atan2 (imD * reN - reD * imN, reN * reD + imN * imD) };
    }

    Point ofSections (const std::vector<GraphFilterSection>& sections, double f, double radiansPerHz)
    {
        Point total;

        for (const auto& section : sections)
        {
            // Phases are added without wrapping, so two sections of 2.5 rad give 5 rad.
            const auto p = ofSection (section, f, radiansPerHz);
            total.magnitude += p.magnitude;
            total.phase += p.phase;
        }

        return total;
    }

    // Σ h(k) e^{jkω} by Horner's rule from the last tap: one complex multiply
    // per tap and no trigonometry inside the loop.
    Point ofTaps (const std::vector<float>& taps, double f)
    {
        const double w = (double) (int) f * firRadiansPerHz;
        const double c = std::cos (w), s = std::sin (w);
        double re = 0.0, im = 0.0;

        for (auto k = taps.size(); k-- > 0;)
        {
            // The old re is still needed for im, hence the temporary.
            const double nextRe = re * c - im * s + taps[k];
            im = re * s + im * c;
            re = nextRe;
        }

        return firPoint (re, im);
    }
}
