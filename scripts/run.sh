#!/bin/sh
# Installs what is missing, builds the Release application (warnings shown,
# not fatal: scripts/build-release.sh) and starts it.
# Usage: scripts/run.sh
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/install-deps.sh"

"$root/scripts/build-release.sh" --warnings-shown

# The application explains itself when there is no display to open its window on.
exec "$root/build/run/src/app/Harborline"
