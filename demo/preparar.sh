#!/usr/bin/env bash
# Lays out the demo: its catalogue (pictures as file addresses), the packages
# beside it, where a local catalogue's packages are looked for, and a few
# plugins already installed, so that every card state shows.
# Usage: preparar.sh [--sin-gestor-nuevo] DESTINO COMMON_FILES
# --sin-gestor-nuevo leaves the new manager out of the catalogue: the demo has
# no signed manager to offer, so its button could only fail there.
set -euo pipefail
origen=$(cd "$(dirname "$0")" && pwd)
sin_gestor=false
if [ "${1:-}" = --sin-gestor-nuevo ]; then sin_gestor=true; shift; fi
destino="$1"; comunes="$2"
mkdir -p "$destino"
cp -r "$origen/imagenes" "$destino/"
cp "$origen/paquetes/"*.zip "$destino/"
destino=$(cd "$destino" && pwd)
sed "s#@DEMO@#file://$destino#g" "$origen/catalogo.plantilla.json" > "$destino/catalogo.json"
if $sin_gestor; then
    sed -i 's#"archivo": "Vorquelindra-[^"]*"#"archivo": ""#' "$destino/catalogo.json"
fi

bundle() {  # carpeta nombre versión
    mkdir -p "$1/$2/Contents/Resources"
    [ -n "$3" ] && printf '{\n  "Name": "%s",\n  "Version": "%s"\n}\n' "$2" "$3" > "$1/$2/Contents/Resources/moduleinfo.json"
    return 0
}
bundle "$comunes/VST3" Eco.vst3 1.0.0     # an update waits
bundle "$comunes/VST3" Sala.vst3 2.0.0    # up to date
bundle "$comunes/VST3" Raro.vst3 ""       # installed, version unreadable
