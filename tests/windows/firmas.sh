#!/usr/bin/env bash
# Makes the signed program files of the Windows trust tests, in the build tree:
# a throwaway root, code-signing leaves signed by it (a and b with SHA-256,
# a1 with SHA-1: the one kind whose chain wine 8 checks), and copies of
# PROGRAM signed by them with osslsigncode.
#   firmas.sh OUT PROGRAM
# OUT then holds: sin-firma.exe, firmado-a.exe, firmado-b.exe, firmado-a1.exe
# (signed by leaf a, b, a1), alterado.exe (firmado-a.exe with one byte of its
# code changed), a.huella, b.huella, a1.huella (SHA-1 thumbprints, as
# openssl prints them) and raiz.der (the root, to import into the prefix).
set -euo pipefail
salida=$(realpath -m "$1")
programa=$(realpath "$2")
rm -rf "$salida.tmp"
mkdir -p "$salida.tmp"
cd "$salida.tmp"

openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 3650 -keyout raiz.key -out raiz.pem \
    -subj "/CN=Vorquelindra Prueba Raiz" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
openssl x509 -in raiz.pem -outform der -out raiz.der

printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n' > hoja.ext

# The signature carries the whole chain, leaf and root, as a signer's does.
hoja() {  # name, digest the root signs the leaf's certificate with
    openssl req -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.csr" -subj "/CN=Vorquelindra Prueba $1" 2>/dev/null
    openssl x509 -req -in "$1.csr" -CA raiz.pem -CAkey raiz.key -CAcreateserial -days 3650 "-$2" \
        -extfile hoja.ext -out "$1.pem" 2>/dev/null
    openssl x509 -in "$1.pem" -noout -fingerprint -sha1 | sed 's/^.*=//' > "$1.huella"
    cat "$1.pem" raiz.pem > "$1-cadena.pem"
    osslsigncode sign -certs "$1-cadena.pem" -key "$1.key" -h sha256 -in "$programa" -out "firmado-$1.exe" >/dev/null
}

hoja a sha256
hoja b sha256
hoja a1 sha1
cp "$programa" sin-firma.exe

# One byte of the code (well before the signature at the end) changed.
cp firmado-a.exe alterado.exe
python3 - alterado.exe <<'PY'
import sys
with open(sys.argv[1], "r+b") as f:
    f.seek(0, 2)
    medio = f.tell() // 3
    f.seek(medio)
    b = f.read(1)
    f.seek(medio)
    f.write(bytes([b[0] ^ 0xff]))
PY

rm -f ./*.key ./*.csr ./*.srl ./*-cadena.pem hoja.ext
rm -rf "$salida"
mv "$salida.tmp" "$salida"
