#!/bin/sh
# Times the test command as CI meets it: a fresh clone of what is committed,
# an empty compiler cache, two cores. Then again warm (a second fresh clone in
# another folder, the cache the first filled), and once more after a one-line
# change to a foundation source in that clone: what a small edit low in the
# tree costs to rebuild and test.
#
# Usage: scripts/ci-time.sh [cores, default 0,1]
# Needs as much free disk as a build and its compiler cache (about 20 GB).
# Leaves nothing behind but the report, and each run's log and ninja log in
# build/ci-time/.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
cores="${1:-0,1}"
work=$(mktemp -d /tmp/harborline-ci-time.XXXXXX)
trap 'rm -rf "$work"' EXIT

git clone --quiet --no-local "$root" "$work/cold"
git clone --quiet --no-local "$root" "$work/warm"
export CCACHE_DIR="$work/ccache"

# run <label> <clone>
run() {
    label=$1
    start=$(date +%s)
    if taskset -c "$cores" "$work/$2/scripts/test.sh" > "$work/$label.log" 2>&1; then
        result=passed
    else
        result=FAILED
    fi
    end=$(date +%s)
    elapsed=$((end - start))
    printf '%-12s %3d min %02d s  %s  (%s; %s)\n' "$label" $((elapsed / 60)) $((elapsed % 60)) "$result" \
        "$(grep 'tests passed' "$work/$label.log" | tail -n 1)" \
        "$(grep 'Total Test time' "$work/$label.log" | tail -n 1 | sed 's/ *= */ /')"
    mkdir -p "$root/build/ci-time"
    cp "$work/$label.log" "$root/build/ci-time/$label.log"
    cp "$work/$2/build/test/.ninja_log" "$root/build/ci-time/$label.ninja_log" 2>/dev/null || true
}

echo "Test command on cores $cores, fresh clone of $(git -C "$root" rev-parse --short HEAD):"
run cold cold
rm -rf "$work/cold"
run warm warm
echo "// A one-line change to time a small rebuild." >> "$work/warm/src/foundation/XLog.cpp"
run foundation warm
