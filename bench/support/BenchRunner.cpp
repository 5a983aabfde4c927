#include "support/BenchRunner.h"

#include <juce_events/juce_events.h>

#include <atomic>

namespace HarborlineBench
{
namespace
{
    std::atomic<bool> anyFailed { false };
    bool brief = false;

    constexpr double briefMinimumSeconds = 0.1;

    bool asksForBriefRun (int argc, char** argv)
    {
        const juce::String flag ("--benchmark_min_time=");

        for (int i = 1; i < argc; ++i)
            if (const juce::String argument (argv[i]); argument.startsWith (flag))
                return argument.substring (flag.length()).getDoubleValue() < briefMinimumSeconds;

        return false;
    }
}

bool isBriefRun()
{
    return brief;
}

void failBenchmark (benchmark::State& state, const std::string& reason)
{
    anyFailed = true;
    state.SkipWithError (reason.c_str());
}

int runBenchmarks (int argc, char** argv, const std::function<void()>& shutDown)
{
    brief = asksForBriefRun (argc, argv);
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    juce::MessageManager::getInstance();

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (shutDown)
        shutDown();

    juce::DeletedAtShutdown::deleteAll();
    juce::MessageManager::deleteInstance();

    return anyFailed ? 1 : 0;
}
}
