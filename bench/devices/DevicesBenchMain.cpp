#include "support/BenchRunner.h"

#include "model/XDefinitionLibraryManager.h"

int main (int argc, char** argv)
{
    // The project benchmarks load the shipped definitions once for the process.
    return HarborlineBench::runBenchmarks (argc, argv, []
    {
        XDefinitionLibraryManager::XgetInstance().XreleaseDefinitionLibraries();
    });
}
