#!/usr/bin/env bash
# The maker's tool on the demo, the four commands in the README's order and
# the key pair before them: what preparar.sh publishes passes revisar, signs,
# and verifies with its public key only; packing is reproducible.
# Usage: publicar_demo.sh vorquelindra-publicar SOURCE_DIR
# (for the Windows build, the tool is build-windows/vorquelindra-publicar.sh,
# which runs the .exe under wine)
set -euo pipefail
publicar="$1"; fuente="$2"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT

bash "$fuente/demo/preparar.sh" --sin-gestor-nuevo --publicar "$publicar" "$tmp/demo" "$tmp/Common Files"

catalogo="$tmp/demo/catalogo.json"
publica=$("$publicar" claves "$tmp/secreto" | tr -d '\r')
[ ${#publica} -eq 64 ] || { echo "claves printed: $publica"; exit 1; }
"$publicar" revisar "$catalogo" --paquetes "$tmp/demo"
"$publicar" firmar "$catalogo" --clave "$tmp/secreto"
"$publicar" verificar "$catalogo" --publica "$publica"

# Another key does not verify it, nor the catalogue changed by one byte.
otra=$("$publicar" claves "$tmp/otro" | tr -d '\r')
! "$publicar" verificar "$catalogo" --publica "$otra" 2>/dev/null
sed -i 's/"serie": 1/"serie": 2/' "$catalogo"
! "$publicar" verificar "$catalogo" --publica "$publica" 2>/dev/null

# The same bundles give the same package.
"$publicar" empaquetar "$fuente/demo/bundles/Eco-1.1.0" "$tmp/Eco-otra.zip"
cmp "$tmp/demo/Eco-1.1.0.zip" "$tmp/Eco-otra.zip"
echo "demo published, signed and verified"
