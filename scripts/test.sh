#!/bin/sh
# Installs what is missing, builds a Debug build with AddressSanitizer and
# UndefinedBehaviorSanitizer (clang, whose precompiled headers make this build
# several times faster than gcc's; a plugin makes clang warn on the shadowed
# names gcc warns on: cmake/ShadowCheck.cmake) and the Release application with
# gcc (scripts/build-release.sh), both with warnings as errors, and runs every
# test through CTest under a virtual display. Exits non-zero when anything fails.
# Arguments go to CTest, so a part of the suite can be run by name. Without
# arguments every benchmark then runs briefly (--brief: each benchmark's
# smallest case, once), so that they keep building and running; their figures
# are not judged (scripts/bench.sh measures, in Release).
# Usage: scripts/test.sh [ctest options, e.g. -R Rack]
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/test"

HARBORLINE_EXTRA_PACKAGES="clang lld libclang-rt-14-dev libclang-14-dev" "$root/scripts/install-deps.sh"

. "$root/scripts/ccache-env.sh"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
    -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld \
    -DHARBORLINE_SANITIZE=ON \
    -DHARBORLINE_SHADOW_CHECK=ON \
    -DHARBORLINE_WARNINGS_AS_ERRORS=ON \
    -DHARBORLINE_BUILD_TESTS=ON
cmake --build "$build" ${HARBORLINE_BUILD_JOBS:+--parallel "$HARBORLINE_BUILD_JOBS"}

# The Release application the run command builds, with gcc and warnings as
# errors (in a folder of its own): a warning or error only gcc sees fails here.
"$root/scripts/build-release.sh"

cd "$build"
jobs=$(nproc)

# One virtual display per parallel job for the tests that open windows: each
# such test takes a free one from the pool (a lock file per display, see
# tests/support/run-on-own-display.sh), so they run side by side without
# finding each other's windows. The other tests use xvfb-run's display.
servers=""
trap 'for server in $servers; do kill "$server" 2>/dev/null || true; done' EXIT
trap 'exit 130' INT TERM
HARBORLINE_TEST_DISPLAYS="$build/test-displays"
export HARBORLINE_TEST_DISPLAYS
rm -rf "$HARBORLINE_TEST_DISPLAYS"
mkdir "$HARBORLINE_TEST_DISPLAYS"
count=0
while [ "$count" -lt "$jobs" ]; do
    # Xvfb picks a free display number itself and writes it once it is ready.
    # It does not reset when its last client leaves, as it would between two
    # tests: it refuses connections meanwhile, and the next test could start
    # then.
    ready=$(mktemp -u)
    mkfifo "$ready"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$ready" </dev/null >/dev/null 2>&1 &
    servers="$servers $!"
    read -r number < "$ready" || { echo "Xvfb did not start" >&2; exit 1; }
    rm -f "$ready"
    : > "$HARBORLINE_TEST_DISPLAYS/$number"
    count=$((count + 1))
done

run_tests() {
    xvfb-run -a -s "-screen 0 1280x1024x24" \
        ctest --output-on-failure --timeout 300 -j "$jobs" "$@"
}

if [ $# -gt 0 ]; then
    run_tests "$@"
    exit
fi

run_tests --output-log "$build/ctest.log"

# The benchmarks side by side: most of their time goes to waiting on the
# network and the clock. Each one's output follows the others', whole.
running=""
while read -r benchmark; do
    {
        status=0
        "$benchmark" --brief </dev/null >"$benchmark.log" 2>&1 || status=$?
        echo "$status" >"$benchmark.status"
    } &
    running="$running $!"
done < "$build/bench/benchmarks.txt"
for job in $running; do
    wait "$job"
done

failed=0
while read -r benchmark; do
    cat "$benchmark.log"
    if [ "$(cat "$benchmark.status")" -ne 0 ]; then
        echo "Benchmark failed: $benchmark" >&2
        failed=$((failed + 1))
    fi
done < "$build/bench/benchmarks.txt"

# The tests' summary closes the run, so that it is the last thing read.
echo "Benchmarks that failed to run: $failed"
grep "tests passed" "$build/ctest.log" | tail -n 1
[ "$failed" -eq 0 ]
