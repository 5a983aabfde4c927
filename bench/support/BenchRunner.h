#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

/**
    The process around the benchmarks of one executable.

    runBenchmarks makes the calling (main) thread the message thread, runs the
    benchmarks the command line selects (Google Benchmark's flags) and then
    calls the executable's shut-down step, before the message manager goes.
    It returns 0, or 1 when a flag was not understood or a benchmark failed
    through failBenchmark, so that a broken benchmark fails the script that
    runs it. No time is ever judged: a slow run is not a failure.
*/
namespace HarborlineBench
{
    int runBenchmarks (int argc, char** argv, const std::function<void()>& shutDown = {});

    /** Stops the benchmark with the reason and marks the run as failed. Any thread. */
    void failBenchmark (benchmark::State& state, const std::string& reason);

    /** True when the command line asks for a brief run (a minimum time below
        0.1 s, as the test command gives): benchmarks of an installation's
        scale then take fewer devices and shorter windows, so that they only
        show that they still work. */
    bool isBriefRun();
}
