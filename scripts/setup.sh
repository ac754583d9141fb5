#!/usr/bin/env bash
# Installs everything Brelk EQ needs to build and test on Debian 12 (run as root).
set -euo pipefail

packages=(
    build-essential cmake git pkg-config ccache
    juce-modules-source
    libgtest-dev libbenchmark-dev libebur128-dev
    libfftw3-dev
    xvfb xauth x11-utils xdotool imagemagick fonts-dejavu-core python3
    libx11-dev libxdamage-dev
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    apt-get install -y --no-install-recommends "${missing[@]}"
fi
