#!/bin/sh
# Installs what is missing, builds the benchmarks in Release and runs them all.
# Each benchmark runs its baseline in the same process and reports the ratio
# (throughput_ratio, time_ratio). Arguments go to every benchmark executable,
# e.g. scripts/bench.sh --benchmark_filter=rack --benchmark_min_time=2
# Usage: scripts/bench.sh [Google Benchmark options]
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/bench"

"$root/scripts/install-deps.sh"

. "$root/scripts/ccache-env.sh"

cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
    -DHARBORLINE_BUILD_TESTS=OFF \
    -DHARBORLINE_BUILD_BENCHMARKS=ON
cmake --build "$build" ${HARBORLINE_BUILD_JOBS:+--parallel "$HARBORLINE_BUILD_JOBS"}

echo "Cores: $(nproc)"
while read -r benchmark; do
    "$benchmark" "$@" </dev/null
done < "$build/bench/benchmarks.txt"
