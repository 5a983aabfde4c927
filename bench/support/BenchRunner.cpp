/*
 * Drives a benchmark run from the command line to the exit code. Callbacks queue up in a shared
 * list as static objects are constructed; the run first settles the brief flag and filters the
 * arguments, then hands each callback that flag so it can choose its cases. A failure sets a flag
 * that is never cleared and decides the exit code.
 */
#include "support/BenchRunner.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstring>

namespace HarborlineBench
{
namespace
{
    std::atomic<bool> anyFailed { false };
    bool brief = false;

    constexpr const char* briefFlag = "--brief";

    // No minimum time: Google Benchmark then stops after the first iteration.
    char briefMinimumTime[] = "--benchmark_min_time=0";

    std::vector<std::function<void (bool)>>& registrations()
    {
        // Built on first call, so static objects in other source files can register whatever the
        // initialisation order.
        static std::vector<std::function<void (bool)>> all;
        return all;
    }

    bool asksForBriefRun (int argc, char** argv)
    {
        for (int i = 1; i < argc; ++i)
            if (std::strcmp (argv[i], briefFlag) == 0)
                return true;

        return false;
    }

    /** The arguments without --brief, which Google Benchmark would not know; a
        brief run's minimum time goes first, so that one given after it wins. */
    std::vector<char*> benchmarkArguments (int argc, char** argv)
    {
        std::vector<char*> arguments { argv[0] };

        if (brief)
            arguments.push_back (briefMinimumTime);

        for (int i = 1; i < argc; ++i)
            if (std::strcmp (argv[i], briefFlag) != 0)
                arguments.push_back (argv[i]);

        arguments.push_back (nullptr);
        return arguments;
    }
}

bool isBriefRun()
{
    return brief;
}

Registration::Registration (std::function<void (bool brief)> registerBenchmarks)
{
    registrations().push_back (std::move (registerBenchmarks));
}

std::vector<int64_t> casesFor (bool briefRun, std::initializer_list<int64_t> cases)
{
    // For example, { 10, 100, 1000 } becomes { 10 } in a brief run; an empty list stays empty.
    if (briefRun && cases.size() > 1)
        return { *cases.begin() };

    return cases;
}

void failBenchmark (benchmark::State& state, const std::string& reason)
{
    anyFailed = true;
    // This does not leave the benchmark function, so the caller must return itself.
    state.SkipWithError (reason.c_str());
}

int runBenchmarks (int argc, char** argv, const std::function<void()>& shutDown)
{
    brief = asksForBriefRun (argc, argv);
    auto arguments = benchmarkArguments (argc, argv);
    // The closing null is not counted: "prog --brief --x" becomes four entries and a count of 3.
    auto count = (int) arguments.size() - 1;
    benchmark::Initialize (&count, arguments.data());

    if (benchmark::ReportUnrecognizedArguments (count, arguments.data()))
        return 1;

    for (const auto& registerBenchmarks : registrations())
        registerBenchmarks (brief);

    juce::MessageManager::getInstance();

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (shutDown)
        shutDown();

    // These objects may still use the message manager, so they go first.
    juce::DeletedAtShutdown::deleteAll();
    juce::MessageManager::deleteInstance();

    return anyFailed ? 1 : 0;
}
}
