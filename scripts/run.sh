#!/bin/sh
# Installs what is missing, builds the Release application and starts it.
# Usage: scripts/run.sh
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/install-deps.sh"

"$root/scripts/build-release.sh"

# The application explains itself when there is no display to open its window on.
exec "$root/build/release/src/app/Harborline"
