#!/bin/sh
# Installs what is missing, builds a Debug build with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test through CTest under a
# virtual display. Exits non-zero when anything fails. Arguments go to CTest,
# so a part of the suite can be run by name.
# Usage: scripts/test.sh [ctest options, e.g. -R Rack]
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/test"

"$root/scripts/install-deps.sh"

# Lets a fresh clone in another folder reuse the compiled objects of this one.
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1

cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
    -DHARBORLINE_SANITIZE=ON \
    -DHARBORLINE_BUILD_TESTS=ON
cmake --build "$build"

cd "$build"
exec xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --output-on-failure --timeout 300 -j "$(nproc)" "$@"
