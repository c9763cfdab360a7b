#!/usr/bin/env bash
# The Windows program: cross-builds Vorquelindra.exe for Windows x64 with
# MinGW-w64 into build-windows/ (CMake preset "windows"), then runs its tests
# and its capture mode under wine inside Xvfb. Installs what is missing first.
# With --solo-compilar it stops after the build.
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
bash "$raiz/scripts/instalar-dependencias.sh" \
    g++-mingw-w64-x86-64-posix libz-mingw-w64-dev dpkg-dev autoconf automake libtool \
    wine wine64 fonts-wine fonts-liberation tesseract-ocr tesseract-ocr-eng osslsigncode

cd "$raiz"
cmake --preset windows >/dev/null
cmake --build --preset windows
[ "${1:-}" = "--solo-compilar" ] && exit 0

# A fresh 64-bit wine prefix for each run; build-windows/wine.sh makes it when
# the first test starts.
export WINEPREFIX="$raiz/build-windows/wine"
rm -rf "$WINEPREFIX"
xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
    r=0
    ctest --preset windows || r=$?
    # Nothing of wine may outlive the display.
    wineserver -k 2>/dev/null || true
    exit $r'
