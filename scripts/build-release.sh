#!/bin/sh
# Builds the Release application with gcc into build/release, as the run
# command starts it and as the test command checks it: warnings are errors,
# so that a gcc-only warning fails the test command rather than land unseen.
# Installs nothing; the calling script has.
# Usage: scripts/build-release.sh
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/release"

. "$root/scripts/ccache-env.sh"
CC=gcc CXX=g++ cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
    -DHARBORLINE_WARNINGS_AS_ERRORS=ON \
    -DHARBORLINE_BUILD_TESTS=OFF \
    -DHARBORLINE_BUILD_BENCHMARKS=OFF
cmake --build "$build" ${HARBORLINE_BUILD_JOBS:+--parallel "$HARBORLINE_BUILD_JOBS"} --target Harborline
