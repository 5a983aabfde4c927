#include "support/BenchRunner.h"

#include "model/XDefinitionLibraryManager.h"

int main (int argc, char** argv)
{
    // The round benchmark loads the shipped definitions once for the process.
    return HarborlineBench::runBenchmarks (argc, argv, []
    {
        XDefinitionLibraryManager::XgetInstance().XreleaseDefinitionLibraries();
    });
}
