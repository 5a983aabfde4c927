#!/bin/sh
# Runs a test program that opens windows on an X display no other test uses,
# so that it never finds another test's windows: a free one of the displays
# the test command started (scripts/test.sh, one per parallel job, each with
# a lock file named by its number in $HARBORLINE_TEST_DISPLAYS), or, when
# there is none or none is free, a virtual display started for this run alone.
# Usage: run-on-own-display.sh <program> [arguments]
set -eu

# The program keeps the lock open (descriptor 9) until it ends; so do the
# processes it starts, and a display is only taken again once they have gone.
pool="${HARBORLINE_TEST_DISPLAYS:-}"
if [ -n "$pool" ] && [ -d "$pool" ]; then
    for lock in "$pool"/*; do
        [ -f "$lock" ] || continue
        exec 9>>"$lock"
        if flock -n 9; then
            DISPLAY=":${lock##*/}"
            export DISPLAY
            # The displays do not reset between tests (scripts/test.sh), so the
            # pointer is put back where a fresh display has it, the screen's middle.
            xdotool mousemove 640 512 >/dev/null 2>&1 || true
            exec "$@"
        fi
        exec 9>&-
    done
fi

# Xvfb picks a free display itself and writes its number once it is ready.
ready=$(mktemp -u)
mkfifo "$ready"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$ready" >/dev/null 2>&1 &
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
