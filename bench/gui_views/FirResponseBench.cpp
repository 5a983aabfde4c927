// A graph widget's FIR curve: the response of every tap at each of the plot's
// 600 points, for a short, a middle and the longest filter. Beside it the
// plain sum with a cosine and a sine per tap, the same numbers the slow way:
// time_ratio well below 1 is the rotation's saving; the curves must agree.

#include "support/PairedTiming.h"

#include "gui/views/GraphFirDesign.h"
#include "gui/views/GraphPlotGeometry.h"
#include "gui/views/GraphResponse.h"

#include <cmath>
#include <vector>

namespace
{
    constexpr int numPoints = 600;

    double directMagnitude (const std::vector<float>& taps, double f)
    {
        const double w = (double) (int) f * 6.2831854820251465 / 48000.0;
        double re = 0.0, im = 0.0;

        for (size_t k = 0; k < taps.size(); ++k)
        {
            re += taps[k] * std::cos ((double) k * w);
            im += taps[k] * std::sin ((double) k * w);
        }

        const double power = re * re + im * im;
        return power == 0.0 ? -80.0 : 10.0 * std::log10 (power);
    }

    void firCurve (benchmark::State& state)
    {
        const int lengthIndex = (int) state.range (0);
        GraphFirDesign::DesignSettings settings;
        settings.highPassOn = settings.lowPassOn = true;
        settings.highPassFrequency = 200.0;
        settings.lowPassFrequency = 5000.0;
        const auto taps = GraphFirDesign::design (lengthIndex, settings);

        GraphPlotGeometry plot;
        plot.points = numPoints;
        std::vector<double> frequencies, measured (numPoints), baseline (numPoints);

        for (int i = 0; i < numPoints; ++i)
            frequencies.push_back (plot.frequencyOfPoint (i));

        PairedTiming timing (state);
        state.SetLabel (std::to_string (taps.size()) + " taps");

        for (auto _ : state)
        {
            timing.measure ([&]
            {
                for (int i = 0; i < numPoints; ++i)
                    measured[(size_t) i] = GraphResponse::ofTaps (taps, frequencies[(size_t) i]).magnitude;
            });

            timing.baseline ([&]
            {
                for (int i = 0; i < numPoints; ++i)
                    baseline[(size_t) i] = directMagnitude (taps, frequencies[(size_t) i]);
            });

            benchmark::DoNotOptimize (measured.data());
            benchmark::DoNotOptimize (baseline.data());
        }

        for (int i = 0; i < numPoints; ++i)
            if (std::abs (measured[(size_t) i] - baseline[(size_t) i]) > 1e-3 && baseline[(size_t) i] > -70.0)
                HarborlineBench::failBenchmark (state, "the curves differ at point " + std::to_string (i));

        timing.reportTime();
    }
}

// Length indexes 1, 7 and 10: 127, 1023 and 4095 taps.
const HarborlineBench::Registration firCurveRegistration ([] (bool brief)
{
    auto* cases = benchmark::RegisterBenchmark ("firCurve", firCurve)->UseManualTime()->Unit (benchmark::kMillisecond);

    for (const auto lengthIndex : HarborlineBench::casesFor (brief, { 1, 7, 10 }))
        cases->Arg (lengthIndex);
});
