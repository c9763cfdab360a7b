#!/usr/bin/env bash
# Checks that every file of the program and its tools keeps the house layout
# (.clang-format): clang-format would change nothing. With --arreglar it
# rewrites them instead.
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
cd "$raiz"
mapfile -t archivos < <(git ls-files -- 'plataforma/*.h' 'plataforma/*.cpp' 'red/*.h' 'red/*.cpp' \
    'gestor/*.h' 'gestor/*.cpp' 'install/*.h' 'install/*.cpp' 'sesion/*.h' 'sesion/*.cpp' 'ui/*.h' 'ui/*.cpp' 'app/*.h' 'app/*.cpp' \
    'publicar/*.h' 'publicar/*.cpp')

if [ "${1:-}" = "--arreglar" ]; then
    clang-format -i "${archivos[@]}"
    exit 0
fi

clang-format --dry-run -Werror "${archivos[@]}"
echo "format: ${#archivos[@]} files as .clang-format has them"
