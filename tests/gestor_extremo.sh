#!/usr/bin/env bash
# End to end, with the program itself: a copy started from a download folder
# places itself and hands over; the placed copy checks a catalogue over https
# that offers a newer manager; a click on the new-manager button first fetches
# a package signed with another key (refused, nothing changes), then, clicked
# again, the package signed with the test key: the program file is swapped,
# the new one starts, and its window deletes the ".old" file.
#
#   gestor_extremo.sh PROGRAM SIGNER SEED
#
# PROGRAM is the program linked with the end-to-end settings (downloads from
# https://localhost/descargas/, trusts the public key of SEED). Everything runs
# in private mount, network and process namespaces: the server listens on
# 127.0.0.1:443 of its own network, the trust store holds only the test
# certificate, every place is under a temporary folder, and whatever was
# started ends with the script. It clicks in its own Xvfb display, so the
# windows of other tests running at the same time are never touched.
set -euo pipefail
programa="$1"; firmar="$2"; semilla="$3"
aqui=$(cd "$(dirname "$0")" && pwd)

if [ "${GESTOR_EXTREMO_DENTRO:-}" != 1 ]; then
    # --kill-child: whatever runs inside ends with unshare (a test time-out).
    espacio=(unshare --mount --net --pid --fork --mount-proc --kill-child)
    [ "$(id -u)" -eq 0 ] || espacio=(unshare --user --map-root-user --mount --net --pid --fork --mount-proc --kill-child)
    if ! "${espacio[@]}" true 2>/dev/null; then
        echo "SKIPPED: no private namespaces can be made here (${espacio[*]})"
        exit 77
    fi
    GESTOR_EXTREMO_DENTRO=1 exec "${espacio[@]}" "$0" "$@"
fi
if [ "${GESTOR_EXTREMO_PANTALLA:-}" != 1 ]; then
    # Not exec: xvfb-run as the namespace's first process never sees its
    # server's ready signal.
    GESTOR_EXTREMO_PANTALLA=1 xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
    exit
fi

falla() { echo "FAILED: $*"; for f in "$tmp"/*.log; do echo "== $f"; tail -20 "$f"; done; exit 1; }

# Waits up to $1 seconds for the command after it to succeed.
hasta() {
    local limite=$(( $(date +%s) + $1 )); shift
    until "$@"; do
        [ "$(date +%s)" -lt "$limite" ] || return 1
        sleep 0.2
    done
}

# The processes whose program file is $1.
procesos_de() {
    local p
    for p in /proc/[0-9]*; do
        [ "$(readlink "$p/exe" 2>/dev/null)" = "$1" ] && echo "${p#/proc/}"
    done
    return 0
}
hay_proceso() { [ -n "$(procesos_de "$1")" ]; }
# A process that has ended (or only waits to be reaped) has no program file.
termino() { [ -z "$(readlink "/proc/$1/exe" 2>/dev/null)" ]; }
peticiones() { local n; n=$(grep -c "^GET $1 200" "$tmp/peticiones.log" 2>/dev/null) || true; echo "${n:-0}"; }
mas_peticiones() { [ "$(peticiones "$1")" -gt "$2" ]; }

ip link set lo up
tmp=$(mktemp -d)
# The managers still running hold the temporary volume: they go first.
limpiar() {
    local p
    for p in $( [ -n "${instalado:-}" ] && procesos_de "$instalado"; procesos_de "$programa"); do
        kill -KILL "$p" 2>/dev/null || true
    done
    if mountpoint -q "$tmp/temporal" 2>/dev/null; then
        hasta 10 umount "$tmp/temporal" 2>/dev/null || true
    fi
    rm -rf "$tmp" || true
}
trap limpiar EXIT

# A certificate for localhost, and a trust store that holds only it.
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
    -subj /CN=localhost -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" \
    -keyout "$tmp/clave.pem" -out "$tmp/certificado.pem" 2>/dev/null
mount -t tmpfs tmpfs /etc/ssl/certs
cp "$tmp/certificado.pem" /etc/ssl/certs/ca-certificates.crt
openssl rehash /etc/ssl/certs

# What the maker's site holds: a catalogue offering manager 9.9.9, and two
# packages of it, the same program file with a mark appended, one signed with
# a key nobody trusts and one signed with the test key.
web="$tmp/web/descargas"
mkdir -p "$web" "$tmp/paquetes/malo/Vorquelindra 9.9.9" "$tmp/paquetes/bueno/Vorquelindra 9.9.9"
cat > "$web/catalogo.json" <<'FIN'
{ "gestor": { "version": "9.9.9", "sistemas": { "Windows": { "archivo": "Vorquelindra-9.9.9.zip" } } },
  "plugins": [] }
FIN
nuevo="$tmp/nuevo"
cp "$programa" "$nuevo"
printf '\nmanager 9.9.9 for the end-to-end test\n' >> "$nuevo"
for paquete in malo bueno; do
    carpeta="$tmp/paquetes/$paquete/Vorquelindra 9.9.9"
    cp "$nuevo" "$carpeta/Vorquelindra"
    if [ "$paquete" = bueno ]; then
        "$firmar" "$semilla" "$carpeta/Vorquelindra"
    else
        "$firmar" "$(openssl rand -hex 32)" "$carpeta/Vorquelindra"
    fi
    (cd "$tmp/paquetes/$paquete" && zip -qr "../$paquete.zip" "Vorquelindra 9.9.9")
done

python3 "$aqui/servidor_https.py" "$tmp/web" "$tmp/certificado.pem" "$tmp/clave.pem" 443 \
    "$tmp/peticiones.log" > "$tmp/servidor.log" 2>&1 &
hasta 20 grep -q listo "$tmp/servidor.log" || falla "the https server did not start"

# Every place the manager uses, under the temporary folder. The update folder
# is a file system of its own, as /tmp and /opt often are.
unset LC_ALL LC_MESSAGES
export LANG=en_US.UTF-8 HOME="$tmp/home" ProgramFiles="$tmp/programas" ProgramData="$tmp/datos" \
       XDG_DATA_DIRS="$tmp/compartido" CommonProgramFiles="$tmp/comunes" TMPDIR="$tmp/temporal"
mkdir -p "$HOME" "$ProgramFiles" "$ProgramData" "$XDG_DATA_DIRS" "$CommonProgramFiles" "$TMPDIR" "$tmp/descargado"
mount -t tmpfs -o size=512m tmpfs "$TMPDIR"

# 1. Started from the download folder: it places itself and ends at once.
descargado="$tmp/descargado/Vorquelindra"
instalado="$ProgramFiles/Vorquelindra/Vorquelindra"
cp "$programa" "$descargado"
timeout 60 "$descargado" > "$tmp/descargado.log" 2>&1 || falla "the downloaded copy did not end by itself"
cmp -s "$programa" "$instalado" || falla "no installed copy at $instalado"
for acceso in "$XDG_DATA_DIRS/applications/Vorquelindra.desktop" "$HOME/Desktop/Vorquelindra.desktop"; do
    grep -qF "$instalado" "$acceso" 2>/dev/null || falla "no launcher $acceso for the installed copy"
done
hasta 30 hay_proceso "$instalado" || falla "the installed copy was not started"
viejo=$(procesos_de "$instalado")
echo "placed and handed over to $instalado (process $viejo)"

# 2. The placed copy checks the maker's catalogue and offers the new manager.
hasta 60 mas_peticiones /descargas/catalogo.json 0 || falla "the installed copy did not fetch the catalogue"
ventana=$(timeout 30 xdotool search --sync --onlyvisible --name '^Vorquelindra$' | head -1) \
    || falla "the installed copy shows no window"

# The new-manager button sits left of the language button in the header.
pulsar() {
    xdotool mousemove --window "$ventana" 954 28 click 1
    sleep 1
}
# Clicks until the package is fetched once more than $1 times: a busy window
# ignores the click, so the next fetch also shows the last job has ended.
pulsar_hasta_descarga() {
    local limite=$(( $(date +%s) + 60 ))
    until mas_peticiones /descargas/Vorquelindra-9.9.9.zip "$1"; do
        [ "$(date +%s)" -lt "$limite" ] || falla "the new-manager button did not fetch the package"
        pulsar
    done
}

# 3. A package signed with another key changes nothing.
cp "$tmp/paquetes/malo.zip" "$web/Vorquelindra-9.9.9.zip"
pulsar_hasta_descarga 0
# Each self-update works in a folder of its own, VorquelindraGestorNuevo-<job>.
desempaquetado() { compgen -G "$TMPDIR/VorquelindraGestorNuevo-*/nuevo/Vorquelindra 9.9.9/Vorquelindra.sig" > /dev/null; }
hasta 30 desempaquetado || falla "the refused package was not unpacked"
sleep 2
cmp -s "$programa" "$instalado" || falla "a package with a foreign signature changed the program file"
[ ! -e "$instalado.old" ] || falla "a package with a foreign signature left a .old file"
[ "$(procesos_de "$instalado")" = "$viejo" ] || falla "the manager did not stay open after the refusal"
echo "package signed with a foreign key refused"

# 4. The package signed with the test key: swapped, started, old file removed.
mv "$tmp/paquetes/bueno.zip" "$web/Vorquelindra-9.9.9.zip.tmp"
mv "$web/Vorquelindra-9.9.9.zip.tmp" "$web/Vorquelindra-9.9.9.zip"
pulsar_hasta_descarga 1
hasta 30 termino "$viejo" || falla "the old manager did not quit after the update"
hasta 30 hay_proceso "$instalado" || falla "the new manager was not started"
hasta 30 test ! -e "$instalado.old" || falla "the new manager's window did not delete $instalado.old"
cmp -s "$nuevo" "$instalado" || falla "the program file is not the new manager"
test -x "$instalado" || falla "the new program file cannot be run"
timeout 30 xdotool search --sync --onlyvisible --name '^Vorquelindra$' > /dev/null \
    || falla "the new manager shows no window"
echo "updated: the new manager runs from $instalado (process $(procesos_de "$instalado"))"
