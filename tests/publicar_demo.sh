#!/usr/bin/env bash
# The maker's tool on the demo, the four commands in the README's order and
# the key pair before them: what preparar.sh publishes passes revisar, signs,
# and verifies with its public key only.
# Usage: publicar_demo.sh vorquelindra-publicar SOURCE_DIR [RUN...]
# RUN, when given, runs the tool (wine.sh for the Windows build); paths are
# then passed as that system sees them.
set -euo pipefail
publicar="$1"; fuente="$2"; shift 2
lanzador=("$@")
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT

ruta() {  # a path as the tool's system sees it
    if [ ${#lanzador[@]} -gt 0 ]; then printf 'Z:%s' "${1//\//\\}"; else printf '%s' "$1"; fi
}
herramienta() { "${lanzador[@]}" "$publicar" "$@"; }

# preparar.sh runs the tool with plain paths: a small stand-in converts them.
cat > "$tmp/publicar" <<FIN
#!/usr/bin/env bash
argumentos=()
for a in "\$@"; do
    case "\$a" in /*) [ ${#lanzador[@]} -gt 0 ] && a="Z:\${a//\\//\\\\}" ;; esac
    argumentos+=("\$a")
done
exec ${lanzador[*]} "$publicar" "\${argumentos[@]}"
FIN
chmod +x "$tmp/publicar"
bash "$fuente/demo/preparar.sh" --sin-gestor-nuevo --publicar "$tmp/publicar" "$tmp/demo" "$tmp/Common Files"

catalogo="$tmp/demo/catalogo.json"
publica=$(herramienta claves "$(ruta "$tmp/secreto")" | tr -d '\r')
[ ${#publica} -eq 64 ] || { echo "claves printed: $publica"; exit 1; }
herramienta revisar "$(ruta "$catalogo")" --paquetes "$(ruta "$tmp/demo")"
herramienta firmar "$(ruta "$catalogo")" --clave "$(ruta "$tmp/secreto")"
herramienta verificar "$(ruta "$catalogo")" --publica "$publica"

# Another key does not verify it, nor the catalogue changed by one byte.
otra=$(herramienta claves "$(ruta "$tmp/otro")" | tr -d '\r')
! herramienta verificar "$(ruta "$catalogo")" --publica "$otra" 2>/dev/null
sed -i 's/"serie": 1/"serie": 2/' "$catalogo"
! herramienta verificar "$(ruta "$catalogo")" --publica "$publica" 2>/dev/null

# Packing is reproducible: the same bundles give the same package.
herramienta empaquetar "$(ruta "$fuente/demo/bundles/Eco-1.1.0")" "$(ruta "$tmp/Eco-otra.zip")"
cmp "$tmp/demo/Eco-1.1.0.zip" "$tmp/Eco-otra.zip"
echo "demo published, signed and verified"
