#!/usr/bin/env bash
# Configures and builds the Linux program, its tools and its tests into build/.
#   compilar.sh [-DVAR=value ...] [--target NAME ...]
# -D settings go to the configuration; with --target only those targets (and
# what they need) are built.
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
configurar=()
objetivos=()
while [ $# -gt 0 ]; do
    case "$1" in
        --target) objetivos+=(--target "$2"); shift 2 ;;
        *) configurar+=("$1"); shift ;;
    esac
done
cmake -S "$raiz" -B "$raiz/build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${configurar[@]}" >/dev/null
cmake --build "$raiz/build" -j "$(nproc)" "${objetivos[@]}"
