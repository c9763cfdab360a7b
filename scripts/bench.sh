#!/usr/bin/env bash
# Builds the benchmarks (build-bench/, Release) and prints every figure: what
# it times, its value or the ratio of two things measured in turns in the same
# run (the machine is shared), its target and whether it is met. One file per
# figure in bench/, listed in the table of bench/main.cpp.
# Usage: bench.sh [FIGURE or GROUP ...]   (none: all)
#   instalacion comprobacion arranque fotos fluidez reconstruccion reposo memoria catalogo
#   reanudacion local volver
#   ventana = arranque fotos fluidez reconstruccion reposo; descargas = reanudacion local
# Rounds: RONDAS_INSTALACION (5), RONDAS_COMPROBACION (41), RONDAS_VENTANA (9;
# fotos and fluidez take a third), RONDAS_MEMORIA (5 starts each way),
# RONDAS_CATALOGO (3), RONDAS_REANUDACION (3), RONDAS_LOCAL (3), RONDAS_VOLVER (3). Idle CPU is
# measured over SEGUNDOS_REPOSO seconds (10),
# in RONDAS_REPOSO (5) runs with both windows open at once.
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
bash "$raiz/scripts/instalar-dependencias.sh" curl unzip zip
cmake -S "$raiz" -B "$raiz/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DVORQUELINDRA_PRUEBAS=OFF -DVORQUELINDRA_BENCH=ON >/dev/null
cmake --build "$raiz/build-bench" -j "$(nproc)" --target medir
xvfb-run -a -s "-screen 0 1920x1080x24" "$raiz/build-bench/bench/medir" "$@"
