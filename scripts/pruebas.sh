#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
bash "$raiz/scripts/instalar-dependencias.sh"
bash "$raiz/scripts/compilar.sh"
cd "$raiz/build"
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure -j "$(nproc)"

# The Windows program, cross-built with MinGW-w64 and tested under wine.
bash "$raiz/scripts/windows.sh"

# The same tests under sanitizers, and the fuzz targets for a bounded time.
bash "$raiz/scripts/saneadores.sh"
