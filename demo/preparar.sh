#!/usr/bin/env bash
# Lays out the demo: its catalogue (pictures as file addresses), packages and
# a few plugins already installed, so that every card state shows.
# Usage: preparar.sh DESTINO COMMON_FILES
set -euo pipefail
origen=$(cd "$(dirname "$0")" && pwd)
destino="$1"; comunes="$2"
mkdir -p "$destino"
cp -r "$origen/imagenes" "$origen/paquetes" "$destino/"
destino=$(cd "$destino" && pwd)
sed "s#@DEMO@#file://$destino#g" "$origen/catalogo.plantilla.json" > "$destino/catalogo.json"

bundle() {  # carpeta nombre versión
    mkdir -p "$1/$2/Contents/Resources"
    [ -n "$3" ] && printf '{\n  "Name": "%s",\n  "Version": "%s"\n}\n' "$2" "$3" > "$1/$2/Contents/Resources/moduleinfo.json"
    return 0
}
bundle "$comunes/VST3" Eco.vst3 1.0.0     # an update waits
bundle "$comunes/VST3" Sala.vst3 2.0.0    # up to date
bundle "$comunes/VST3" Raro.vst3 ""       # installed, version unreadable
