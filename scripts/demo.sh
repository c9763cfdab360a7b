#!/usr/bin/env bash
# The main job: builds the manager and runs it on the bundled demo catalogue,
# in a sandbox under build/demo (plugin folders, settings, picture cache and
# temporary files all live there). With no display it runs under Xvfb in
# capture mode and writes the window's picture to demo-captura.png (or $1).
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
bash "$raiz/scripts/instalar-dependencias.sh"
# The program and the maker's tool that lays the demo out; no test program.
# The demo's catalogue is unsigned: a catalogue key an earlier configure left
# in the CMake cache would make this build refuse it.
bash "$raiz/scripts/compilar.sh" -DVORQUELINDRA_CLAVE_CATALOGO= --target Vorquelindra --target vorquelindra-publicar

caja="$raiz/build/demo"
rm -rf "$caja"
mkdir -p "$caja/home" "$caja/tmp"
export HOME="$caja/home" TMPDIR="$caja/tmp" CommonProgramFiles="$caja/Common Files" \
       ProgramData="$caja/ProgramData" ProgramFiles="$caja/Program Files"
bash "$raiz/demo/preparar.sh" --sin-gestor-nuevo "$caja/catalogo" "$CommonProgramFiles"

programa="$raiz/build/Vorquelindra_artefacts/Release/Vorquelindra"
if [ -n "${DISPLAY:-}" ]; then
    exec "$programa" --catalogo "$caja/catalogo/catalogo.json"
fi

captura="${1:-$raiz/demo-captura.png}"
xvfb-run -a -s "-screen 0 1920x1080x24" "$programa" --catalogo "$caja/catalogo/catalogo.json" --captura "$captura"
echo "Capture of the main window: $captura"
