#!/bin/sh
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer, everything instrumented) and fuzzes one target or
# all of them, each for the given number of seconds (default 60).
# New inputs go to build/fuzz/corpus/<target>; crashes, leaks, time-outs and
# memory blow-ups to build/fuzz/findings/<target>/. The committed seeds in
# fuzz/corpus are only read.
# Usage: scripts/fuzz.sh [target] [seconds]
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/fuzz"
only="${1:-}"
seconds="${2:-60}"

HARBORLINE_EXTRA_PACKAGES="clang libclang-rt-14-dev" "$root/scripts/install-deps.sh"

. "$root/scripts/ccache-env.sh"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
    -DHARBORLINE_FUZZ=ON

targets=$(cd "$root/fuzz/corpus" && ls)
if [ -n "$only" ]; then
    targets="$only"
fi

for target in $targets; do
    cmake --build "$build" ${HARBORLINE_BUILD_JOBS:+--parallel "$HARBORLINE_BUILD_JOBS"} --target "fuzz_$target"
done

status=0
for target in $targets; do
    corpus="$build/corpus/$target"
    findings="$build/findings/$target"
    mkdir -p "$corpus" "$findings"

    dict=""
    if [ -f "$root/fuzz/dict/$target.dict" ]; then
        dict="-dict=$root/fuzz/dict/$target.dict"
    fi

    echo "== fuzzing $target for $seconds s"
    # Inputs up to 1 MiB; a single allocation above 256 MiB or a process above
    # 2 GiB counts as a finding, as does one input running for 10 s.
    if ! "$build/fuzz/fuzz_$target" "$corpus" "$root/fuzz/corpus/$target" $dict \
            -max_total_time="$seconds" -max_len=1048576 -timeout=10 \
            -rss_limit_mb=2048 -malloc_limit_mb=256 \
            -artifact_prefix="$findings/" -print_final_stats=1; then
        echo "== $target: finding kept in $findings" >&2
        status=1
    fi
done

exit $status
