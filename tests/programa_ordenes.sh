#!/usr/bin/env bash
# The command line as a script drives it, with no display: its usage errors,
# the list as JSON, installs, update all, each exit status of the README's
# table, and a studio bundle carried to a machine with no network.
# Usage: programa_ordenes.sh PROGRAM SIGNED_PROGRAM PUBLISH_TOOL SOURCE_DIR SEED
# SIGNED_PROGRAM is the program built with the test key (SEED's) as its
# catalogue key. Runs as root (a small volume, a namespace with no network).
set -euo pipefail
programa="$1"; firmado="$2"; publicar="$3"; fuente="$4"; semilla="$5"
tmp=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$tmp"' EXIT
unset DISPLAY WAYLAND_DISPLAY LC_ALL LC_MESSAGES
export LANG=en_US.UTF-8

caja() { # NAME: the environment of a machine of its own
    export HOME="$tmp/$1/home" TMPDIR="$tmp/$1/tmp" CommonProgramFiles="$tmp/$1/Common Files" ProgramData="$tmp/$1/ProgramData"
    mkdir -p "$HOME" "$TMPDIR" "$CommonProgramFiles" "$ProgramData"
}

# correr STATUS COMMAND...: the command must end with STATUS; its streams
# are left in $tmp/salida and $tmp/error.
correr() {
    local esperado="$1" estado=0
    shift
    timeout 90 "$@" > "$tmp/salida" 2> "$tmp/error" || estado=$?
    if [ "$estado" != "$esperado" ]; then
        echo "$* ended with $estado, not $esperado; standard error:"
        cat "$tmp/error"
        exit 1
    fi
}

falla() { echo "$*"; exit 1; }

version_de() { # JSON ID KEY: a plugin's key in a document of --lista --json
    python3 -c 'import json, sys; p = [p for p in json.load(open(sys.argv[1]))["plugins"] if p["id"] == sys.argv[2]][0]; print(p[sys.argv[3]] or "")' "$@"
}

arbol() { # the files of a folder and their sums
    (cd "$1" && find . -type f | LC_ALL=C sort | xargs -r -d '\n' sha256sum)
}

bash "$fuente/demo/preparar.sh" --sin-gestor-nuevo --publicar "$publicar" "$tmp/demo" "$tmp/demo-comunes" > /dev/null
catalogo="$tmp/demo/catalogo.json"

# Usage errors: the line is refused whole, with the help, before any work.
caja uso
while IFS= read -r linea; do
    # shellcheck disable=SC2086
    correr 2 "$programa" $linea
    grep -q "^Usage: " "$tmp/error" || falla "no help after the usage error of: $linea"
    [ ! -s "$tmp/salida" ] || falla "standard output written for: $linea"
done << LINEAS
--bogus
--lista --bogus
--instalar
--catalogo
--catalogo --lista
--lista extra
--json
--instalar eco --json
--lista --instalar eco
--lista --lista
--captura x.png --lista
--catalogo $catalogo --catalogo $catalogo --lista
--importar
--importar a.zip b.zip
LINEAS
correr 0 "$programa" --ayuda
grep -q "^Usage: " "$tmp/salida" || falla "--ayuda printed no help"

# A plugin the catalogue lacks.
for linea in "--volver nadie" "--mantener nadie" "--soltar nadie" "--instalar eco nadie"; do
    # shellcheck disable=SC2086
    correr 2 "$programa" --catalogo "$catalogo" $linea
done

# The list, installs and update all, on the demo's machine.
caja a
cp -r "$tmp/demo-comunes/." "$CommonProgramFiles/"
rm -rf "$CommonProgramFiles/VST3/Sala.vst3" # the demo's stand-in, not a package's
correr 0 "$programa" --catalogo "$catalogo" --lista --json
python3 "$fuente/tests/revisar_lista_json.py" "$tmp/salida" eco=actualizacionDisponible raro=actualizacionDisponible \
    sala=noInstalado nuevo=noInstalado
grep -q "Checking" "$tmp/error" || falla "no progress on standard error"
eco_antes=$(version_de "$tmp/salida" eco instalada)
correr 0 "$programa" --catalogo "$catalogo" --instalar sala nuevo

# A held plugin: update all leaves it, the list says so; let go, it is updated.
correr 0 "$programa" --catalogo "$catalogo" --mantener eco
correr 0 "$programa" --catalogo "$catalogo" --lista --json
[ "$(version_de "$tmp/salida" eco mantenido)" = "$eco_antes" ] || falla "eco not listed as held: $(cat "$tmp/salida")"
correr 0 "$programa" --catalogo "$catalogo" --actualizar-todo
correr 0 "$programa" --catalogo "$catalogo" --lista
grep -qP "^eco\tactualizacionDisponible\t" "$tmp/salida" || falla "update all updated a held plugin: $(cat "$tmp/salida")"
grep -qP "^raro\talDia\t" "$tmp/salida" || falla "update all left a plugin that is not held: $(cat "$tmp/salida")"
correr 0 "$programa" --catalogo "$catalogo" --soltar eco
correr 0 "$programa" --catalogo "$catalogo" --soltar eco
grep -q "not held" "$tmp/error" || falla "letting go of a plugin not held said: $(cat "$tmp/error")"
correr 0 "$programa" --catalogo "$catalogo" --actualizar-todo
correr 0 "$programa" --catalogo "$catalogo" --lista
grep -qP "^eco\talDia\t1\.1\.0\t1\.1\.0$" "$tmp/salida" || falla "after update all: $(cat "$tmp/salida")"
[ "$(grep -c "alDia" "$tmp/salida")" = 4 ] || falla "not all up to date: $(cat "$tmp/salida")"
correr 0 "$programa" --catalogo "$catalogo" --actualizar-todo
grep -q "Nothing to do" "$tmp/error" || falla "update all with nothing to update said: $(cat "$tmp/error")"

# Going back: Eco returns to the version its update replaced, from the copy
# kept then, and is held there, so that update all leaves it; let go, its
# own install brings it forward again.
correr 0 "$programa" --catalogo "$catalogo" --lista --json
[ "$(version_de "$tmp/salida" eco anterior)" = "$eco_antes" ] || falla "eco's way back not listed: $(cat "$tmp/salida")"
correr 0 "$programa" --catalogo "$catalogo" --volver eco
correr 0 "$programa" --catalogo "$catalogo" --lista --json
[ "$(version_de "$tmp/salida" eco instalada)" = "$eco_antes" ] || falla "eco did not go back: $(cat "$tmp/salida")"
[ "$(version_de "$tmp/salida" eco mantenido)" = "$eco_antes" ] || falla "eco not held after going back: $(cat "$tmp/salida")"
correr 0 "$programa" --catalogo "$catalogo" --actualizar-todo
grep -q "Nothing to do" "$tmp/error" || falla "update all undid going back: $(cat "$tmp/error")"
correr 0 "$programa" --catalogo "$catalogo" --soltar eco
correr 0 "$programa" --catalogo "$catalogo" --instalar eco

# 3: a running program holds Eco's bundle; Raro goes in, and that is said.
sleep 600 < "$CommonProgramFiles/VST3/Eco.vst3/Contents/Resources/moduleinfo.json" &
retiene=$!
correr 3 "$programa" --catalogo "$catalogo" --instalar eco raro
kill "$retiene"
wait "$retiene" 2> /dev/null || true
grep -q "sleep" "$tmp/error" || falla "the holding program is not named: $(cat "$tmp/error")"
grep -q "^Partial: 1 " "$tmp/error" || falla "a partial install is not said: $(cat "$tmp/error")"

# 7: another install holds the install lock.
mkdir -p "$ProgramData/Vorquelindra"
exec 9> "$ProgramData/Vorquelindra/instalacion.lock"
flock 9
correr 7 "$programa" --catalogo "$catalogo" --instalar eco
exec 9>&-

# 5: the catalogue's server cannot be reached.
puerto=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
correr 5 "$programa" --catalogo "http://127.0.0.1:$puerto/catalogo.json" --lista --json
[ ! -s "$tmp/salida" ] || falla "a list printed without a catalogue"

# 6: a full disk under the plugin folders; the words name the disk.
caja lleno
correr 6 unshare -m sh -c 'mount -t tmpfs -o size=1m tmpfs "$CommonProgramFiles" && exec "$@"' sh \
    "$programa" --catalogo "$catalogo" --instalar nuevo
grep -q "Disco lleno" "$tmp/error" || falla "a full disk not said: $(cat "$tmp/error")"

# A support file holds versions, the catalogue's address and the last jobs,
# and neither the user's name nor the home folder, though both are in the
# paths it would name.
caja soporte
usuario=$(id -un)
export HOME="$tmp/soporte/home/$usuario"
export TMPDIR="$HOME/tmp"
mkdir -p "$TMPDIR"
cp -r "$tmp/demo" "$HOME/demo"
correr 0 "$programa" --catalogo "$HOME/demo/catalogo.json" --instalar nuevo
correr 0 "$programa" --catalogo "$HOME/demo/catalogo.json" --soporte "$tmp/soporte.zip"
unzip -p "$tmp/soporte.zip" > "$tmp/soporte.txt"
! grep -qF "$HOME" "$tmp/soporte.txt" || falla "the home folder is in the support file"
! grep -qiF "$usuario" "$tmp/soporte.txt" || falla "the user's name is in the support file"
python3 - "$tmp/soporte.zip" << 'PY'
import json, sys, zipfile
s = json.loads(zipfile.ZipFile(sys.argv[1]).read("soporte.json"))
assert s["formato"] == 1 and s["programa"]["version"] and s["sistema"]["nombre"], s
assert s["catalogo"]["direccion"] == "<inicio>/demo/catalogo.json", s["catalogo"]
assert "serie" in s["catalogo"] and "caduca" in s["catalogo"], s["catalogo"]
nuevo = [p for p in s["plugins"] if p["id"] == "nuevo"][0]
assert nuevo["vst3"] == "1.0.0", nuevo
assert isinstance(s["trabajos"], list), s["trabajos"]
PY

# The signed build: the demo's catalogue signed with the test key.
printf 'vorquelindra-secreto-ed25519:%s\n' "$semilla" > "$tmp/secreto"
chmod 600 "$tmp/secreto"
cp -r "$tmp/demo" "$tmp/firmada"
firmada="$tmp/firmada/catalogo.json"
"$publicar" firmar "$firmada" --clave "$tmp/secreto" > /dev/null
"$publicar" claves "$tmp/otro" > /dev/null
cp -r "$tmp/demo" "$tmp/ajena"
"$publicar" firmar "$tmp/ajena/catalogo.json" --clave "$tmp/otro" > /dev/null

# 4: no signature, another key's.
caja confianza
correr 4 "$firmado" --catalogo "$catalogo" --lista --json
correr 4 "$firmado" --catalogo "$tmp/ajena/catalogo.json" --lista --json

# A studio bundle: everything installed on one machine, exported, imported
# on another inside a namespace with no network.
caja origen
correr 0 "$firmado" --catalogo "$firmada" --instalar eco sala raro nuevo
correr 0 "$firmado" --catalogo "$firmada" --lista --json
python3 "$fuente/tests/revisar_lista_json.py" "$tmp/salida" eco=alDia sala=alDia raro=alDia nuevo=alDia
correr 0 "$firmado" --catalogo "$firmada" --mantener sala
arbol "$CommonProgramFiles" > "$tmp/arbol-origen"
estudio="$tmp/estudio.zip"
correr 0 "$firmado" --catalogo "$firmada" --exportar "$estudio"
cmp <(unzip -p "$estudio" catalogo.json) "$firmada" || falla "the bundle's catalogue is not the bytes fetched"
cmp <(unzip -p "$estudio" catalogo.json.sig) "$firmada.sig" || falla "the bundle's signature is not the one fetched"

caja destino
correr 0 unshare -n "$firmado" --importar "$estudio"
diff "$tmp/arbol-origen" <(arbol "$CommonProgramFiles") || falla "the import did not give the same plugins"
correr 0 unshare -n "$firmado" --catalogo "$firmada" --lista --json
[ "$(version_de "$tmp/salida" sala mantenido)" = "2.0.0" ] || falla "the bundle's hold was not kept: $(cat "$tmp/salida")"

# One changed byte in a package or in the catalogue: refused, nothing changed.
cambiar() { # BUNDLE OUT ENTRY: the bundle with one byte of ENTRY changed
    python3 - "$1" "$2" "$3" << 'PY'
import sys, zipfile
origen, destino, cual = sys.argv[1:4]
with zipfile.ZipFile(origen) as z, zipfile.ZipFile(destino, "w") as n:
    for e in z.infolist():
        datos = bytearray(z.read(e))
        if e.filename == cual:
            datos[len(datos) // 2] ^= 1
        n.writestr(e, bytes(datos))
PY
}
for entrada in paquetes/Eco-1.1.0.zip paquetes/Nuevo-1.0.0.zip catalogo.json; do
    caja "cambiado-$entrada"
    cp -r "$tmp/demo-comunes/." "$CommonProgramFiles/"
    antes=$(arbol "$CommonProgramFiles")
    cambiar "$estudio" "$tmp/cambiado.zip" "$entrada"
    correr 4 unshare -n "$firmado" --importar "$tmp/cambiado.zip"
    [ "$antes" = "$(arbol "$CommonProgramFiles")" ] || falla "a bundle with $entrada changed changed the plugins"
done

# An expired catalogue is taken from a bundle, its date said; a serial
# below the highest seen is not.
python3 - "$firmada" "$tmp/caducada.json" << 'PY'
import json, sys
d = json.load(open(sys.argv[1], encoding="utf-8"))
d["caduca"] = "2020-01-01T00:00:00Z"
json.dump(d, open(sys.argv[2], "w", encoding="utf-8"), ensure_ascii=False, indent=2)
PY
"$publicar" firmar "$tmp/caducada.json" --clave "$tmp/secreto" > /dev/null
python3 - "$estudio" "$tmp/caducado.zip" "$tmp/caducada.json" << 'PY'
import sys, zipfile
origen, destino, catalogo = sys.argv[1:4]
nuevos = {"catalogo.json": open(catalogo, "rb").read(), "catalogo.json.sig": open(catalogo + ".sig", "rb").read()}
with zipfile.ZipFile(origen) as z, zipfile.ZipFile(destino, "w") as n:
    for e in z.infolist():
        n.writestr(e, nuevos.get(e.filename, z.read(e)))
PY
caja caducado
correr 0 unshare -n "$firmado" --importar "$tmp/caducado.zip"
grep -q "expired on 2020-01-01" "$tmp/error" || falla "the expiry is not said: $(cat "$tmp/error")"
diff "$tmp/arbol-origen" <(arbol "$CommonProgramFiles") || falla "the expired bundle's import did not give the same plugins"

cp -r "$tmp/firmada" "$tmp/posterior"
"$publicar" completar "$tmp/posterior/catalogo.json" --paquetes "$tmp/posterior" > /dev/null
"$publicar" firmar "$tmp/posterior/catalogo.json" --clave "$tmp/secreto" > /dev/null
correr 0 "$firmado" --catalogo "$tmp/posterior/catalogo.json" --lista
caja anterior
correr 0 "$firmado" --catalogo "$tmp/posterior/catalogo.json" --lista
antes=$(arbol "$CommonProgramFiles")
correr 4 unshare -n "$firmado" --importar "$estudio"
[ "$antes" = "$(arbol "$CommonProgramFiles")" ] || falla "an older bundle changed the plugins"

echo "usage, list, installs, update all, exit statuses 2 to 7 and the studio bundle as documented"
