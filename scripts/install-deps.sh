#!/usr/bin/env bash
# Installs the Debian packages needed to build, run and test Ruvo.
# Quiet and quick when everything is already there.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config clang-format dpkg-dev file
    clang libclang-rt-14-dev
    qt6-base-dev qt6-base-dev-tools qt6-translations-l10n
    libpulse-dev libtelnet-dev libudev-dev libx11-dev
    libgtest-dev
    fonts-ipafont-gothic xdg-utils
    xvfb xauth x11-utils imagemagick socat ser2net libxcb-damage0-dev
    libpcap-dev tshark libcli11-dev
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
