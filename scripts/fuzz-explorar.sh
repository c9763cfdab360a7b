#!/usr/bin/env bash
# Open-ended fuzzing for developers (CI never runs this): each target of
# tests/fuzz for SEGUNDOS seconds (default 600) from a random start, keeping
# what it learns in build-asan/fuzz/explorar/. A failing input is left in
# build-asan/fuzz/fallos/; once its fault is mended, copy it into
# tests/fuzz/semillas/<target>/ so that every CI run replays it.
# Usage: fuzz-explorar.sh [target ...]   (none: all)
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
bash "$raiz/scripts/instalar-dependencias.sh" clang libclang-rt-14-dev llvm
bash "$raiz/scripts/saneadores.sh" compilar

objetivos=("$@")
[ ${#objetivos[@]} -eq 0 ] && objetivos=(LeerCatalogo CompararVersiones VersionBundle NombreArchivo LeerZip LecturaImagen)
dir="$raiz/build-asan/fuzz"
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$raiz/tests/saneadores/ubsan.supp

for objetivo in "${objetivos[@]}"; do
    opciones=(-max_total_time="${SEGUNDOS:-600}" -timeout=25 -print_final_stats=1
              -artifact_prefix="$dir/fallos/$objetivo-")
    [ -f "$raiz/tests/fuzz/$objetivo.dict" ] && opciones+=(-dict="$raiz/tests/fuzz/$objetivo.dict")
    [ "$objetivo" = LeerCatalogo ] && opciones+=(-max_len=16384)
    [ "$objetivo" = LecturaImagen ] && opciones+=(-max_len=16384)
    mkdir -p "$dir/explorar/$objetivo" "$dir/fallos"
    echo "== fuzz_$objetivo for ${SEGUNDOS:-600} s"
    "$raiz/build-asan/tests/fuzz/fuzz_$objetivo" "${opciones[@]}" \
        "$dir/explorar/$objetivo" "$raiz/tests/fuzz/semillas/$objetivo" || \
        echo "fuzz_$objetivo found a failure: see $dir/fallos/"
done
