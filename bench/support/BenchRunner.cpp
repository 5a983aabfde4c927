#include "support/BenchRunner.h"

#include <juce_events/juce_events.h>

#include <atomic>

namespace HarborlineBench
{
namespace
{
    std::atomic<bool> anyFailed { false };
}

void failBenchmark (benchmark::State& state, const std::string& reason)
{
    anyFailed = true;
    state.SkipWithError (reason.c_str());
}

int runBenchmarks (int argc, char** argv, const std::function<void()>& shutDown)
{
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
