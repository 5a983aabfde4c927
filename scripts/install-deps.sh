#!/bin/sh
# Installs the Debian packages the build and the tests need, if any is missing.
# Scripts that need more packages name them in HARBORLINE_EXTRA_PACKAGES.
# Usage: scripts/install-deps.sh
set -eu

packages="
    build-essential cmake ninja-build pkg-config ccache
    juce-modules-source libgtest-dev zlib1g-dev libx11-dev
    xvfb xauth xdotool unzip python3 python3-ezdxf python3-openpyxl
    libbenchmark-dev libpugixml-dev libjemalloc-dev
    libssl-dev libasio-dev
    liblua5.4-dev
    libavahi-client-dev avahi-daemon avahi-utils dbus iproute2
    chromium chromium-driver php-cli php-xml
    ${HARBORLINE_EXTRA_PACKAGES:-}
"

missing=""
for p in $packages; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

[ -z "$missing" ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
        SUDO=sudo
    else
        echo "These packages are missing and installing them needs root:$missing" >&2
        exit 1
    fi
else
    SUDO=
fi

echo "Installing:$missing"
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing
