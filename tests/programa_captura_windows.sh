#!/usr/bin/env bash
# The Windows program in capture mode under wine (inside Xvfb) on the demo
# catalogue: the picture must have the window's size at twice the scale, its
# frame and colours (revisar_captura.py) and its texts, read back by OCR.
# Usage: programa_captura_windows.sh WINE_SH Vorquelindra.exe SOURCE_DIR PUBLICAR
# (PUBLICAR runs the Windows vorquelindra-publicar.exe under wine)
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

windows() {  # a Unix path as wine's Z: drive sees it
    printf 'Z:%s' "${1//\//\\}"
}

bash "$fuente/demo/preparar.sh" --publicar "$publicar" "$tmp/demo" "$prefijo/drive_c/Program Files/Common Files"
# Picture addresses with a drive letter, as a Windows catalogue would have them.
sed -i "s#file://$tmp/#file:///Z:$tmp/#g" "$tmp/demo/catalogo.json"

timeout 120 "$wine_sh" "$programa" --catalogo "$(windows "$tmp/demo/catalogo.json")" \
                                   --captura "$(windows "$tmp/captura.png")"
python3 "$fuente/tests/revisar_captura.py" "$tmp/captura.png"
python3 "$fuente/tests/revisar_textos_captura.py" "$tmp/captura.png"
