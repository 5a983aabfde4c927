/*
 * Hands the command line to the shared runner and returns its result.
 */
#include "support/BenchRunner.h"

int main (int argc, char** argv)
{
    return HarborlineBench::runBenchmarks (argc, argv);
}
