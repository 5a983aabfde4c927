#!/bin/sh
# Runs a test program that opens windows on an X display no other test uses,
# so that it never finds another test's windows: the display CTest allotted it
# (scripts/test.sh starts one per parallel job and names them to CTest as the
# "displays" resource), or, when CTest allotted none, a virtual display started
# for this run alone.
# Usage: run-on-own-display.sh <program> [arguments]
set -eu

# CTest hands the allotted display as "id:<display number>,slots:1".
allotted="${CTEST_RESOURCE_GROUP_0_DISPLAYS:-}"
if [ -n "$allotted" ]; then
    number="${allotted#id:}"
    DISPLAY=":${number%%,*}"
    export DISPLAY
    exec "$@"
fi

# Xvfb picks a free display itself and writes its number once it is ready.
ready=$(mktemp -u)
mkfifo "$ready"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$ready" >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
read -r number < "$ready" || true
rm -f "$ready"
if [ -z "${number:-}" ]; then
    echo "run-on-own-display.sh: Xvfb did not start" >&2
    exit 1
fi

DISPLAY=":$number"
export DISPLAY
status=0
"$@" || status=$?
exit $status
