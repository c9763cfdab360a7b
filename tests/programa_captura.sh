#!/usr/bin/env bash
# Runs the program in capture mode on a catalogue with every card state and
# checks the picture it leaves. Needs a display (the test command uses Xvfb).
set -euo pipefail
programa="$1"; fuente="$2"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home" TMPDIR="$tmp/tmp" CommonProgramFiles="$tmp/Common Files" LANG=en_US.UTF-8
unset LC_ALL LC_MESSAGES
mkdir -p "$HOME" "$TMPDIR"
"$fuente/demo/preparar.sh" "$tmp/demo" "$CommonProgramFiles"
timeout 60 "$programa" --catalogo "$tmp/demo/catalogo.json" --captura "$tmp/captura.png"
python3 "$fuente/tests/revisar_captura.py" "$tmp/captura.png"
