#!/usr/bin/env bash
# The Windows program's command line under wine: a GUI program that still
# gives the script that starts it its standard output and exit status.
# Usage: programa_ordenes_windows.sh WINE_SH Vorquelindra.exe SOURCE_DIR PUBLICAR
set -euo pipefail
wine_sh="$1"; programa="$2"; fuente="$3"; publicar="$4"
export PYTHONDONTWRITEBYTECODE=1 LANG=en_US.UTF-8
unset LC_ALL LC_MESSAGES

# Wine gives a program its own CommonProgramFiles, whatever the environment
# says, so the demo's installed plugins go into the prefix's Common Files.
prefijo=$(sed -n 's/^export WINEPREFIX="\([^"]*\)".*/\1/p' "$wine_sh")
vst3="$prefijo/drive_c/Program Files/Common Files/VST3"
tmp=$(mktemp -d)
limpiar() { rm -rf "$tmp" "$vst3"/{Eco,Sala,Raro}.vst3; }
trap limpiar EXIT

windows() { # a Unix path as wine's Z: drive sees it
    printf 'Z:%s' "${1//\//\\}"
}

bash "$fuente/demo/preparar.sh" --sin-gestor-nuevo --publicar "$publicar" "$tmp/demo" "$prefijo/drive_c/Program Files/Common Files"
catalogo=$(windows "$tmp/demo/catalogo.json")

# Started directly: the JSON on standard output, progress apart, status 0.
estado=0
timeout 120 "$wine_sh" "$programa" --catalogo "$catalogo" --lista --json > "$tmp/lista.json" 2> "$tmp/error.txt" || estado=$?
[ "$estado" = 0 ] || { echo "--lista --json ended with $estado"; cat "$tmp/error.txt"; exit 1; }
python3 "$fuente/tests/revisar_lista_json.py" "$tmp/lista.json" eco=actualizacionDisponible sala=alDia nuevo=noInstalado

estado=0
timeout 120 "$wine_sh" "$programa" --bogus > /dev/null 2> "$tmp/error.txt" || estado=$?
[ "$estado" = 2 ] || { echo "a usage error ended with $estado, not 2"; exit 1; }
grep -q "^Usage: " "$tmp/error.txt" || { echo "no help on standard error"; exit 1; }

echo "the JSON and the exit statuses reach the calling script under wine"
