#!/bin/sh
# Builds the transport, services, proxies, dante and dante_api tests with
# ThreadSanitizer (clang, Debug, in build/tsan) and runs the five programs side
# by side. Exits non-zero when a test fails or ThreadSanitizer reports a race
# (halt_on_error makes a report fail its test). Slower than the test command by far, so it is run by hand.
# Usage: scripts/tsan.sh [GoogleTest options, e.g. --gtest_filter=Dravik*]
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/tsan"

HARBORLINE_EXTRA_PACKAGES="clang lld libclang-rt-14-dev" "$root/scripts/install-deps.sh"

. "$root/scripts/ccache-env.sh"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
    -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld \
    -DHARBORLINE_TSAN=ON \
    -DHARBORLINE_BUILD_TESTS=ON \
    -DHARBORLINE_BUILD_BENCHMARKS=OFF
cmake --build "$build" --parallel "${HARBORLINE_BUILD_JOBS:-$(nproc)}" --target transport_tests services_tests proxies_tests \
    dante_tests dante_api_tests

export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"

# The programs run side by side, each whole; arguments go to each
# (e.g. --gtest_filter=DravikService*).
pids=""
for library in transport services proxies; do
    "$build/tests/$library/${library}_tests" "$@" >"$build/$library.log" 2>&1 &
    pids="$pids $!:$library"
done

# The audio network's programs run beside them. Inside Avahi's client library,
# libdbus takes its locks in an order ThreadSanitizer reports as a possible
# deadlock; scripts/tsan-suppressions.txt says why that report, and no other,
# is suppressed for these two.
for library in dante dante_api; do
    TSAN_OPTIONS="$TSAN_OPTIONS suppressions=$root/scripts/tsan-suppressions.txt" \
        "$build/tests/$library/${library}_tests" "$@" >"$build/$library.log" 2>&1 &
    pids="$pids $!:$library"
done

failed=0
for entry in $pids; do
    if wait "${entry%%:*}"; then
        echo "${entry#*:}_tests: passed"
    else
        echo "${entry#*:}_tests: FAILED (see $build/${entry#*:}.log)" >&2
        failed=$((failed + 1))
    fi
done
[ "$failed" -eq 0 ]
