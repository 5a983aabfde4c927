#!/bin/sh
# Installs what is missing, builds the Release application and starts it.
# Usage: scripts/run.sh
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/release"

"$root/scripts/install-deps.sh"

. "$root/scripts/ccache-env.sh"
cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
    -DHARBORLINE_BUILD_TESTS=OFF \
    -DHARBORLINE_BUILD_BENCHMARKS=OFF
cmake --build "$build" ${HARBORLINE_BUILD_JOBS:+--parallel "$HARBORLINE_BUILD_JOBS"} --target Harborline

# The application explains itself when there is no display to open its window on.
exec "$build/src/app/Harborline"
