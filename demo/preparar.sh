#!/usr/bin/env bash
# Lays out the demo: its packages, made from the bundles in demo/bundles, and
# its catalogue (pictures as file addresses), both with the maker's tool, the
# packages beside the catalogue, where a local catalogue's packages are looked
# for; and a few plugins already installed, so that every card state shows.
# Usage: preparar.sh [--sin-gestor-nuevo] [--publicar PROGRAMA] DESTINO COMMON_FILES
# --sin-gestor-nuevo leaves the new manager out of the catalogue: the demo has
# no signed manager to offer, so its button could only fail there.
# --publicar names vorquelindra-publicar (default: the one in build/).
set -euo pipefail
origen=$(cd "$(dirname "$0")" && pwd)
sin_gestor=false
publicar="$origen/../build/vorquelindra-publicar"
while [ $# -gt 2 ]; do
    case "$1" in
        --sin-gestor-nuevo) sin_gestor=true; shift ;;
        --publicar) publicar="$2"; shift 2 ;;
        *) echo "preparar.sh: unknown option $1" >&2; exit 2 ;;
    esac
done
destino="$1"; comunes="$2"
mkdir -p "$destino"
cp -r "$origen/imagenes" "$destino/"
destino=$(cd "$destino" && pwd)

# As a maker publishes: each package packed from its bundles, the catalogue's
# sums, sizes, serial and expiry filled in from them, the whole checked.
for bundles in "$origen"/bundles/*/; do
    "$publicar" empaquetar "$bundles" "$destino/$(basename "$bundles").zip" --reemplazar
done
sed "s#@DEMO@#file://$destino#g" "$origen/catalogo.plantilla.json" > "$destino/catalogo.json"
"$publicar" completar "$destino/catalogo.json" --paquetes "$destino"
"$publicar" revisar "$destino/catalogo.json" --paquetes "$destino"

# The new manager, offered without a package the demo could deliver.
if ! $sin_gestor; then
    sed -i 's#"archivo": ""#"archivo": "Vorquelindra-1.2.0.zip"#' "$destino/catalogo.json"
fi

bundle() {  # carpeta nombre versión
    mkdir -p "$1/$2/Contents/Resources"
    [ -n "$3" ] && printf '{\n  "Name": "%s",\n  "Version": "%s"\n}\n' "$2" "$3" > "$1/$2/Contents/Resources/moduleinfo.json"
    return 0
}
bundle "$comunes/VST3" Eco.vst3 1.0.0     # an update waits
bundle "$comunes/VST3" Sala.vst3 2.0.0    # up to date
bundle "$comunes/VST3" Raro.vst3 ""       # installed, version unreadable
