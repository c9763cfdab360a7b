#!/usr/bin/env bash
# Sanitizer builds (clang) and bounded fuzzing: every test under
# AddressSanitizer + UndefinedBehaviorSanitizer, every test that runs the
# program's code (CTest label "hilos") under ThreadSanitizer, and each target
# of tests/fuzz over its seeds plus a fixed number of runs from a fixed random
# seed.
# Usage: saneadores.sh [asan] [fuzz] [tsan] [compilar]   (none: the first three;
# compilar only builds build-asan, for scripts/fuzz-explorar.sh)
# RONDAS_FUZZ sets each fuzz target's number of runs (default 100000).
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
bash "$raiz/scripts/instalar-dependencias.sh" clang libclang-rt-14-dev llvm

partes=("$@")
[ ${#partes[@]} -eq 0 ] && partes=(asan fuzz tsan)
pide() { [[ " ${partes[*]} " == *" $1 "* ]]; }

# libFuzzer needs clang, so both builds use it. -O1 keeps the reports exact
# and the JUCE build short.
compilar() {  # carpeta saneadores [opciones de cmake...]
    local carpeta="$raiz/$1" saneadores="$2"
    shift 2
    cmake -S "$raiz" -B "$carpeta" -G Ninja \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -DNDEBUG" \
        "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -DNDEBUG" \
        "-DVORQUELINDRA_SANEAR=$saneadores" "$@" >/dev/null
    cmake --build "$carpeta" -j "$(nproc)"
}

pantalla=(xvfb-run -a -s "-screen 0 1920x1080x24")
# Any report fails its test: ASan and LSan end the process with an error,
# UBSan is told to. tests/saneadores holds the few reports from inside JUCE.
export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$raiz/tests/saneadores/ubsan.supp
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$raiz/tests/saneadores/tsan.supp

# One fuzz target, the same way every time: every committed seed, then a fixed
# number of runs from a fixed random seed, in a fresh working corpus. The same
# tree gives the same verdict, and a failure can be replayed. Open-ended
# fuzzing is scripts/fuzz-explorar.sh; what it finds becomes a seed here.
fuzz() {  # objetivo
    local objetivo="$1" dir="$raiz/build-asan/fuzz"
    local corpus="$dir/corpus/$objetivo"
    local opciones=(-seed=1 -runs="${RONDAS_FUZZ:-100000}" -timeout=25 -print_final_stats=1
                    -artifact_prefix="$dir/fallos/$objetivo-")
    [ -f "$raiz/tests/fuzz/$objetivo.dict" ] && opciones+=(-dict="$raiz/tests/fuzz/$objetivo.dict")
    [ "$objetivo" = LeerCatalogo ] && opciones+=(-max_len=16384)
    # Pictures up to 16 KB: enough for every header, small enough that a
    # mutated picture decodes in milliseconds.
    [ "$objetivo" = LecturaImagen ] && opciones+=(-max_len=16384)
    rm -rf "$corpus"
    mkdir -p "$corpus" "$dir/fallos"
    if "$raiz/build-asan/tests/fuzz/fuzz_$objetivo" "${opciones[@]}" \
            "$corpus" "$raiz/tests/fuzz/semillas/$objetivo" > "$dir/$objetivo.log" 2>&1; then
        echo "fuzz_$objetivo: $(grep -o 'Done [0-9]* runs in [0-9]* second' "$dir/$objetivo.log"), no failure"
    else
        echo "fuzz_$objetivo FAILED (input in $dir/fallos):"
        grep -A40 -m1 'ERROR\|runtime error\|deadly signal' "$dir/$objetivo.log" || tail -40 "$dir/$objetivo.log"
        return 1
    fi
}

if pide asan || pide fuzz || pide compilar; then
    compilar build-asan "address;undefined" -DVORQUELINDRA_FUZZ=ON
fi

if pide asan; then
    echo "== AddressSanitizer + UndefinedBehaviorSanitizer: every test"
    (cd "$raiz/build-asan" && "${pantalla[@]}" ctest --output-on-failure -j "$(nproc)")
fi

if pide fuzz; then
    echo "== Fuzzing: seeds and ${RONDAS_FUZZ:-100000} fixed-seed runs per target, two at a time"
    fallos=0
    for par in "LeerCatalogo CompararVersiones" "VersionBundle NombreArchivo" "LeerZip LecturaImagen" "FechaUTC"; do
        pids=()
        for objetivo in $par; do
            fuzz "$objetivo" &
            pids+=($!)
        done
        for pid in "${pids[@]}"; do
            wait "$pid" || fallos=$((fallos + 1))
        done
    done
    [ "$fallos" -eq 0 ]
fi

if pide tsan; then
    compilar build-tsan thread
    echo "== ThreadSanitizer: every test that runs the program's code (label hilos)"
    (cd "$raiz/build-tsan" && "${pantalla[@]}" ctest --output-on-failure -j "$(nproc)" -L hilos)
fi
