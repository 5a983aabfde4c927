#pragma once

#include "support/BenchRunner.h"

#include <chrono>

/**
    Times the code measured and its baseline alternately inside each iteration
    of one benchmark, so that both see the same moment of a shared, noisy
    machine, and reports the two side by side.

    The benchmark must use manual time (->UseManualTime()): the iteration time
    is the measured code's alone, so Google Benchmark's own time, bytes and
    items per second are the measured code's. The baseline's run with it and
    adds to the wall time only.

    Counters, for throughput benchmarks (reportThroughput):
        baseline_per_second   the baseline's units (bytes, datagrams) per second
        throughput_ratio      measured throughput / baseline throughput;
                              below 1/3 means more than three times slower
    and for time benchmarks (reportTime):
        baseline_ms           the baseline's mean time per iteration
        time_ratio            measured time / baseline time; above 3 is the
                              same warning sign

    Owned by the benchmark function; its thread only.
*/
class PairedTiming
{
public:
    explicit PairedTiming (benchmark::State& stateToReport) : state (stateToReport) {}

    /** Runs the measured code once and sets it as this iteration's time. */
    template <typename Function>
    void measure (Function&& function)
    {
        const auto seconds = timeOf (function);
        measuredSeconds += seconds;
        state.SetIterationTime (seconds);
    }

    /** Runs the baseline once. */
    template <typename Function>
    void baseline (Function&& function)
    {
        baselineSeconds += timeOf (function);
    }

    /** For throughput: units handled by each of the two per iteration. */
    void reportThroughput (double unitsPerIteration, benchmark::Counter::OneK oneK = benchmark::Counter::kIs1000)
    {
        if (! hasBoth())
            return;

        const auto iterations = (double) state.iterations();
        state.counters["baseline_per_second"] = benchmark::Counter (unitsPerIteration * iterations / baselineSeconds,
                                                                    benchmark::Counter::kDefaults, oneK);
        state.counters["throughput_ratio"] = baselineSeconds / measuredSeconds;
    }

    /** For times: the baseline's mean and the ratio of the two. */
    void reportTime()
    {
        if (! hasBoth())
            return;

        state.counters["baseline_ms"] = 1000.0 * baselineSeconds / (double) state.iterations();
        state.counters["time_ratio"] = measuredSeconds / baselineSeconds;
    }

private:
    template <typename Function>
    static double timeOf (Function& function)
    {
        const auto start = std::chrono::steady_clock::now();
        function();
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }

    bool hasBoth() const noexcept
    {
        return state.iterations() > 0 && measuredSeconds > 0.0 && baselineSeconds > 0.0;
    }

    benchmark::State& state;
    double measuredSeconds = 0.0;
    double baselineSeconds = 0.0;
};
