#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine needs to build, run and test the
# manager (run as root). Does nothing when everything is already there.
set -euo pipefail

paquetes=(
    build-essential cmake ninja-build pkg-config git clang-format
    juce-modules-source
    libcurl4-openssl-dev libfreetype-dev libfontconfig1-dev
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxcomposite-dev libxext-dev
    libpng-dev libjpeg-dev libgif-dev zlib1g-dev
    libgtest-dev googletest
    xvfb xauth fonts-dejavu-core
    python3 zip unzip
    iproute2 openssl util-linux xdotool
    libsodium-dev libzip-dev libssl-dev libutf8proc-dev
)
paquetes+=("$@")

if dpkg -s "${paquetes[@]}" >/dev/null 2>&1; then
    exit 0
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${paquetes[@]}"
