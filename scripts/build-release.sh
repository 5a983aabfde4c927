#!/bin/sh
# Builds the Release application with gcc.
#
# As the test command checks it (no argument): into build/release with
# warnings as errors, so that a gcc-only warning fails the test command
# rather than land unseen.
#
# As the run command starts it (--warnings-shown): the same application into
# build/run, warnings shown but not fatal, so that a compiler newer than the
# one the project is tested with, and its new warnings, still build it. A
# folder of its own: the two differ in one flag, which would otherwise make
# each command recompile everything the other compiled.
#
# Installs nothing; the calling script has.
# Usage: scripts/build-release.sh [--warnings-shown]
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)

case "${1:-}" in
    "")
        build="$root/build/release"
        warningsAsErrors=ON
        ;;
    --warnings-shown)
        build="$root/build/run"
        warningsAsErrors=OFF
        ;;
    *)
        echo "Usage: $0 [--warnings-shown]" >&2
        exit 2
        ;;
esac

. "$root/scripts/ccache-env.sh"
CC=gcc CXX=g++ cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
    -DHARBORLINE_WARNINGS_AS_ERRORS="$warningsAsErrors" \
    -DHARBORLINE_BUILD_TESTS=OFF \
    -DHARBORLINE_BUILD_BENCHMARKS=OFF
cmake --build "$build" ${HARBORLINE_BUILD_JOBS:+--parallel "$HARBORLINE_BUILD_JOBS"} --target Harborline
