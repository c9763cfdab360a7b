#!/usr/bin/env bash
# Runs the program in capture mode on a catalogue with every card state and
# checks the picture it leaves. Needs a display (the test command uses Xvfb).
set -euo pipefail
programa="$1"; fuente="$2"; publicar="$3"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
unset LC_ALL LC_MESSAGES

# Once per language: the first start follows the system language.
for idioma in en_US.UTF-8 es_ES.UTF-8; do
    caja="$tmp/$idioma"
    export HOME="$caja/home" TMPDIR="$caja/tmp" CommonProgramFiles="$caja/Common Files" ProgramData="$caja/ProgramData" LANG="$idioma"
    mkdir -p "$HOME" "$TMPDIR"
    "$fuente/demo/preparar.sh" --publicar "$publicar" "$caja/demo" "$CommonProgramFiles"
    timeout 60 "$programa" --catalogo "$caja/demo/catalogo.json" --captura "$caja/captura.png"
    python3 "$fuente/tests/revisar_captura.py" "$caja/captura.png"
done

# A check that fails leaves nothing to capture: the program says so on
# standard error and ends with status 1, well before the time-out.
caja="$tmp/rechazado"
export HOME="$caja/home" TMPDIR="$caja/tmp" CommonProgramFiles="$caja/Common Files" ProgramData="$caja/ProgramData" LANG=en_US.UTF-8
mkdir -p "$HOME" "$TMPDIR"
echo "not json" > "$caja/catalogo.json"
estado=0
timeout 60 "$programa" --catalogo "$caja/catalogo.json" --captura "$caja/captura.png" 2> "$caja/error.txt" || estado=$?
[ "$estado" = 1 ] || { echo "a refused catalogue in capture mode ended with $estado, not 1"; exit 1; }
grep -q "the first check failed: Could not read the catalog" "$caja/error.txt" || { echo "no line on standard error:"; cat "$caja/error.txt"; exit 1; }
[ ! -e "$caja/captura.png" ] || { echo "a capture of a refused catalogue"; exit 1; }

# No display to be reached: a line and status 1, not a crash.
estado=0
DISPLAY=:4093 timeout 60 "$programa" --catalogo "$caja/catalogo.json" 2> "$caja/error.txt" || estado=$?
[ "$estado" = 1 ] || { echo "with no display the program ended with $estado, not 1"; cat "$caja/error.txt"; exit 1; }
grep -q "no display can be reached" "$caja/error.txt" || { echo "no line on standard error:"; cat "$caja/error.txt"; exit 1; }
echo "a refused catalogue and a missing display each end with status 1 and a line"
