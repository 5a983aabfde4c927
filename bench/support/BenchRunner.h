#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

/**
    The process around the benchmarks of one executable.

    runBenchmarks makes the calling (main) thread the message thread, runs the
    benchmarks the command line selects (Google Benchmark's flags) and then
    calls the executable's shut-down step, before the message manager goes.
    It returns 0, or 1 when a flag was not understood or a benchmark failed
    through failBenchmark, so that a broken benchmark fails the script that
    runs it. No time is ever judged: a slow run is not a failure.

    With --brief (the test command's) the run only shows that every benchmark
    still builds and works: each runs its first, smallest case for one
    iteration, and the benchmarks of an installation's scale take fewer
    devices and shorter windows.
*/
namespace HarborlineBench
{
    int runBenchmarks (int argc, char** argv, const std::function<void()>& shutDown = {});

    /** Stops the benchmark with the reason and marks the run as failed. Any thread. */
    void failBenchmark (benchmark::State& state, const std::string& reason);

    /** True when the command line asks for a brief run (--brief). */
    bool isBriefRun();

    /** Registers benchmarks when the run starts, once it is known to be brief:
        for a benchmark whose full run takes several cases or a fixed count of
        iterations. Made as a static object beside the benchmark function;
        the function it is given registers (benchmark::RegisterBenchmark). */
    class Registration
    {
    public:
        explicit Registration (std::function<void (bool brief)> registerBenchmarks);
    };

    /** The cases (arguments) a benchmark runs: all of them, or in a brief run
        the first alone. List the smallest first. */
    std::vector<int64_t> casesFor (bool brief, std::initializer_list<int64_t> cases);
}
