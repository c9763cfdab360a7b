#!/usr/bin/env bash
# Static libpng, libjpeg-turbo, giflib, libzip, libsodium and utf8proc for the MinGW build.
# Debian's JUCE leaves out its bundled copies of the first two, and Debian ships
# none of them for MinGW, so all of them are built here from Debian's own source
# packages (zlib comes from libz-mingw-w64-dev). The result is kept in PREFIJO: a second run does nothing.
# Usage: dependencias-windows.sh PREFIJO
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
prefijo=$(realpath -m "$1")
version=6   # raise to rebuild the cached libraries

if [ "$(cat "$prefijo/listo" 2>/dev/null)" = "$version" ]; then
    exit 0
fi

trabajo="$prefijo-trabajo"
rm -rf "$prefijo" "$trabajo"
mkdir -p "$trabajo/apt/lists/partial" "$trabajo/apt/partes"

# Source entries for the Debian suites this machine installs from, in a private
# apt configuration: the system's own sources and lists stay as they are.
llavero=/usr/share/keyrings/debian-archive-keyring.gpg
firma=""
[ -f "$llavero" ] && firma="[signed-by=$llavero] "
apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 'Created-By: Packages' 'Origin: Debian' |
    sort -u | while read -r uri suite; do
        echo "deb-src $firma$uri $suite main"
    done > "$trabajo/apt/sources.list"
if [ ! -s "$trabajo/apt/sources.list" ]; then
    echo "deb-src ${firma}http://deb.debian.org/debian bookworm main" > "$trabajo/apt/sources.list"
fi

apt_privado=(
    -o Dir::Etc::SourceList="$trabajo/apt/sources.list"
    -o Dir::Etc::SourceParts="$trabajo/apt/partes"
    -o Dir::State::Lists="$trabajo/apt/lists"
    -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache=
    -o APT::Sandbox::User=root
)
apt-get "${apt_privado[@]}" update -q >"$trabajo/apt/update.log" 2>&1 ||
    { cat "$trabajo/apt/update.log" >&2; exit 1; }
# The newest version that the registry serves whole (a mirror may list a
# security update whose files it lacks); then each suite's own (the same
# version may be listed by a suite that lacks it and by one that has it).
fuente() {
    local paquete=$1 pedido
    local carpeta="$trabajo/fuentes/$paquete"
    for pedido in $(apt-cache "${apt_privado[@]}" showsrc --only-source "$paquete" |
                        sed -n "s/^Version: /$paquete=/p" | sort -V -r -u) \
                  $(awk '{ print "'"$paquete"'/" $(NF-1) }' "$trabajo/apt/sources.list"); do
        rm -rf "$carpeta" && mkdir -p "$carpeta"
        if (cd "$carpeta" && apt-get "${apt_privado[@]}" source -q --only-source "$pedido") \
               >>"$trabajo/fuentes.log" 2>&1; then
            echo "$pedido" >>"$trabajo/versiones"
            return 0
        fi
    done
    cat "$trabajo/fuentes.log" >&2
    echo "No source of $paquete could be fetched" >&2
    exit 1
}
fuente libpng1.6
fuente libjpeg-turbo
fuente giflib
fuente libzip
fuente libsodium
fuente utf8proc

comun=(
    -G Ninja
    -DCMAKE_TOOLCHAIN_FILE="$raiz/cmake/MinGW-w64.cmake"
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_INSTALL_PREFIX="$prefijo"
    -DCMAKE_POSITION_INDEPENDENT_CODE=OFF
)

construir() {  # nombre fuente opciones...
    local nombre=$1 fuente=$2; shift 2
    cmake -S "$fuente" -B "$trabajo/$nombre" "${comun[@]}" "$@" >"$trabajo/$nombre.log" 2>&1 &&
        cmake --build "$trabajo/$nombre" -j 2 >>"$trabajo/$nombre.log" 2>&1 &&
        cmake --install "$trabajo/$nombre" >>"$trabajo/$nombre.log" 2>&1 ||
        { tail -40 "$trabajo/$nombre.log" >&2; exit 1; }
}

png=$(find "$trabajo/fuentes/libpng1.6" -maxdepth 1 -type d -name 'libpng1.6-*' | head -1)
construir png "$png" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=ON

jpeg=$(find "$trabajo/fuentes/libjpeg-turbo" -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -1)
construir jpeg "$jpeg" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF

# GIF pictures: giflib's library sources compiled as they are (its own build
# is a Makefile for the host), the decoder and what it needs.
gif=$(find "$trabajo/fuentes/giflib" -maxdepth 1 -type d -name 'giflib-*' | head -1)
mkdir -p "$trabajo/gif"
(cd "$trabajo/gif" &&
    for c in dgif_lib.c egif_lib.c gifalloc.c gif_err.c gif_hash.c openbsd-reallocarray.c; do
        x86_64-w64-mingw32-gcc-posix -O2 -c "$gif/$c" -o "${c%.c}.o" || exit 1
    done &&
    x86_64-w64-mingw32-ar rcs "$prefijo/lib/libgif.a" ./*.o &&
    cp "$gif/gif_lib.h" "$prefijo/include/") >"$trabajo/gif.log" 2>&1 ||
    { tail -40 "$trabajo/gif.log" >&2; exit 1; }

# The package unpacker: zip64 and CRC-32 checks need only zlib; no other
# compression method, no encryption, no tools.
libzip=$(find "$trabajo/fuentes/libzip" -maxdepth 1 -type d -name 'libzip-*' | head -1)
construir zip "$libzip" -DBUILD_SHARED_LIBS=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF \
    -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF \
    -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF \
    -DENABLE_WINDOWS_CRYPTO=OFF

# Windows' view of names inside packages (NFC, case mapping).
utf8proc=$(find "$trabajo/fuentes/utf8proc" -maxdepth 1 -type d -name 'utf8proc-*' | head -1)
construir utf8proc "$utf8proc" -DBUILD_SHARED_LIBS=OFF -DUTF8PROC_INSTALL=ON -DUTF8PROC_ENABLE_TESTING=OFF

# Ed25519 signatures and their keys (the catalogue's, and the maker's tool):
# libsodium's own autotools build, static, for the same compiler (Debian's
# source is the upstream tree without its generated configure script).
sodio=$(find "$trabajo/fuentes/libsodium" -maxdepth 1 -type d -name 'libsodium-*' | head -1)
(cd "$sodio" && autoreconf -fi && ./configure --host=x86_64-w64-mingw32 CC=x86_64-w64-mingw32-gcc-posix \
        --prefix="$prefijo" --disable-shared --enable-static --disable-dependency-tracking \
        --disable-pie --disable-ssp &&
    make -j 2 && make install) >"$trabajo/sodio.log" 2>&1 ||
    { tail -40 "$trabajo/sodio.log" >&2; exit 1; }

# JUCE defines JPEG_INTERNALS, which makes jpeglib.h include jpegint.h.
cp "$jpeg/jpegint.h" "$prefijo/include/"
# JUCE includes jpeglib.h inside its own namespace after <windows.h>, whose
# rpcndr.h would make jconfig.h skip "boolean" there: keep the typedef always
# (the same unsigned char that the library is built with).
grep -q '^#ifndef __RPCNDR_H__' "$prefijo/include/jconfig.h"
sed -i '/^#ifndef __RPCNDR_H__/,/^#endif/{/^#ifndef __RPCNDR_H__/d;/^#endif/d}' "$prefijo/include/jconfig.h"

mv "$trabajo/versiones" "$prefijo/versiones"
echo "Static MinGW libraries built from Debian sources:" $(cat "$prefijo/versiones") >&2
rm -rf "$trabajo"
echo "$version" > "$prefijo/listo"
