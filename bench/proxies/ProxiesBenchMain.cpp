#include "support/BenchRunner.h"

#include "transport/XNetworkThreadCleanupManager.h"
#include "transport/XNetworkTimerManager.h"

int main (int argc, char** argv)
{
    // The services' threads end as they do when the application quits.
    return HarborlineBench::runBenchmarks (argc, argv, []
    {
        XNetworkTimerManager::XshutdownInstance();
        XNetworkThreadCleanupManager::XshutdownInstance();
    });
}
