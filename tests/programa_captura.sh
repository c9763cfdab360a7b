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
