#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, in stages:
#   pruebas.sh [linux] [windows] [saneadores]    (none: all three, in that order)
#   linux       the format check (scripts/formato.sh), the Linux program and its tests (build/)
#   windows     the Windows program cross-built and tested under wine (scripts/windows.sh)
#   saneadores  every test under sanitizers, and bounded fuzzing (scripts/saneadores.sh)
# Every stage runs, whatever an earlier one gave; each prints its verdict and
# time, and the exit status is 0 only when every stage passed.
set -uo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)

etapa_linux() {
    bash "$raiz/scripts/instalar-dependencias.sh" &&
    bash "$raiz/scripts/formato.sh" &&
    bash "$raiz/scripts/compilar.sh" &&
    (cd "$raiz/build" && xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure -j "$(nproc)")
}

etapa_windows() {
    bash "$raiz/scripts/windows.sh"
}

etapa_saneadores() {
    bash "$raiz/scripts/saneadores.sh"
}

etapas=("$@")
[ ${#etapas[@]} -eq 0 ] && etapas=(linux windows saneadores)

for e in "${etapas[@]}"; do
    if ! declare -F "etapa_$e" >/dev/null; then
        echo "Unknown stage: $e (linux, windows or saneadores)" >&2
        exit 2
    fi
done

veredictos=()
fallidas=0

for e in "${etapas[@]}"; do
    echo "==== stage $e"
    inicio=$(date +%s)
    if "etapa_$e"; then
        v="passed"
    else
        v="FAILED"
        fallidas=$((fallidas + 1))
    fi
    veredictos+=("$(printf '%-11s %s in %d s' "$e" "$v" $(( $(date +%s) - inicio )))")
    echo "==== stage $e: $v"
done

echo "==== verdict"
printf '  %s\n' "${veredictos[@]}"
[ "$fallidas" -eq 0 ]
