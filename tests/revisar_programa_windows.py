#!/usr/bin/env python3
"""Checks the Windows program file without running it: a 64-bit GUI program
whose manifest asks for administrator rights (without UI access) and the
version 6 common controls, which carries the application icon, and which needs
no MinGW runtime DLL. Under wine every program has full rights, so the manifest
can only be checked here.

Usage: revisar_programa_windows.py Vorquelindra.exe icono.png"""
import os
import struct
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import png  # noqa: E402

RT_ICON, RT_GROUP_ICON, RT_MANIFEST = 3, 14, 24


class Programa:
    def __init__(self, ruta):
        with open(ruta, "rb") as f:
            self.datos = d = f.read()
        assert d[:2] == b"MZ", "not a Windows program file"
        (pe,) = struct.unpack_from("<I", d, 0x3C)
        assert d[pe:pe + 4] == b"PE\0\0", "no PE header"
        self.maquina, secciones, _, _, _, tam_opcional, _ = struct.unpack_from("<HHIIIHH", d, pe + 4)
        opcional = pe + 24
        self.magia, = struct.unpack_from("<H", d, opcional)
        self.subsistema, = struct.unpack_from("<H", d, opcional + 68)
        n_directorios, = struct.unpack_from("<I", d, opcional + 108)
        self.directorios = [struct.unpack_from("<II", d, opcional + 112 + 8 * i) for i in range(n_directorios)]
        self.secciones = []
        for i in range(secciones):
            _, tam_virtual, rva, tam_crudo, pos_cruda = struct.unpack_from("<8sIIII", d, opcional + tam_opcional + 40 * i)
            self.secciones.append((rva, max(tam_virtual, tam_crudo), pos_cruda))

    def posicion(self, rva):
        for inicio, tam, pos in self.secciones:
            if inicio <= rva < inicio + tam:
                return pos + rva - inicio
        raise ValueError(f"address {rva:#x} outside every section")

    def cadena(self, rva):
        p = self.posicion(rva)
        return self.datos[p:self.datos.index(b"\0", p)].decode("ascii")

    def importaciones(self):
        rva, _ = self.directorios[1]
        nombres, p = [], self.posicion(rva)
        while True:
            campos = struct.unpack_from("<IIIII", self.datos, p)
            if not any(campos):
                return nombres
            nombres.append(self.cadena(campos[3]))
            p += 20

    def recursos(self):
        """{type: {id: bytes}} for every resource with numeric type and id."""
        rva, _ = self.directorios[2]
        if rva == 0:
            return {}
        base = self.posicion(rva)
        d = self.datos

        def entradas(desplazamiento):
            _, _, _, _, con_nombre, con_numero = struct.unpack_from("<IIHHHH", d, base + desplazamiento)
            for i in range(con_nombre + con_numero):
                nombre, destino = struct.unpack_from("<II", d, base + desplazamiento + 16 + 8 * i)
                yield nombre, destino

        resultado = {}
        for tipo, a in entradas(0):
            if tipo & 0x80000000 or not a & 0x80000000:
                continue
            for ident, b in entradas(a & 0x7FFFFFFF):
                if not b & 0x80000000:
                    continue
                for _, hoja in entradas(b & 0x7FFFFFFF):
                    rva_datos, tam = struct.unpack_from("<II", d, base + hoja)
                    p = self.posicion(rva_datos)
                    resultado.setdefault(tipo, {})[ident] = d[p:p + tam]
        return resultado


def leer_png(datos):
    """(width, height, pixel(x, y) -> (r, g, b, a)) of a PNG."""
    imagen = png.decodificar(datos)
    return imagen.ancho, imagen.alto, imagen.rgba


def local(etiqueta):
    return etiqueta.rsplit("}", 1)[-1]


def revisar_manifiesto(texto, fallos):
    raiz = ET.fromstring(texto)
    niveles = [e for e in raiz.iter() if local(e.tag) == "requestedExecutionLevel"]
    if len(niveles) != 1:
        fallos.append(f"{len(niveles)} requestedExecutionLevel elements")
    else:
        nivel = niveles[0].attrib
        if nivel.get("level") != "requireAdministrator" or nivel.get("uiAccess") != "false":
            fallos.append(f"requestedExecutionLevel {nivel}")
    controles = [e.attrib for e in raiz.iter()
                 if local(e.tag) == "assemblyIdentity" and e.get("name") == "Microsoft.Windows.Common-Controls"]
    if not any(c.get("version", "").startswith("6.") and c.get("publicKeyToken") == "6595b64144ccf1df"
               for c in controles):
        fallos.append(f"no version 6 common controls dependency: {controles}")


def revisar_icono(recursos, icono, fallos):
    grupos = recursos.get(RT_GROUP_ICON, {})
    if not grupos:
        fallos.append("no icon group")
        return
    grupo = next(iter(grupos.values()))
    _, _, n = struct.unpack_from("<HHH", grupo, 0)
    grande = None
    for i in range(n):
        ancho, alto, _, _, _, _, _, ident = struct.unpack_from("<BBBBHHIH", grupo, 6 + 14 * i)
        if ancho == 0 and alto == 0:   # 0 stands for 256
            grande = recursos.get(RT_ICON, {}).get(ident)
    if grande is None or not grande.startswith(b"\x89PNG"):
        fallos.append("no 256x256 icon picture")
        return
    with open(icono, "rb") as f:
        ancho, alto, original = leer_png(f.read())
    ancho_programa, alto_programa, en_programa = leer_png(grande)
    if (ancho_programa, alto_programa) != (ancho, alto):
        fallos.append(f"icon is {ancho_programa}x{alto_programa}, its source {ancho}x{alto}")
        return
    comparados = 0
    for y in range(0, alto, 4):
        for x in range(0, ancho, 4):
            a, b = original(x, y), en_programa(x, y)
            if a[3] == 255 and b[3] == 255:
                comparados += 1
                if any(abs(p - q) > 2 for p, q in zip(a, b)):
                    fallos.append(f"icon pixel ({x},{y}) {b} != {a}")
                    return
    if comparados < 100:
        fallos.append(f"icon: only {comparados} opaque pixels to compare")


def main():
    programa, icono = sys.argv[1], sys.argv[2]
    p = Programa(programa)
    fallos = []

    if p.maquina != 0x8664 or p.magia != 0x20B:
        fallos.append(f"not a 64-bit x64 program (machine {p.maquina:#x}, magic {p.magia:#x})")
    if p.subsistema != 2:
        fallos.append(f"subsystem {p.subsistema}, not the Windows GUI")

    runtime = [n for n in p.importaciones() if n.lower().startswith(("libstdc++", "libgcc", "libwinpthread"))]
    if runtime:
        fallos.append(f"needs MinGW runtime DLLs: {runtime}")

    recursos = p.recursos()
    manifiestos = recursos.get(RT_MANIFEST, {})
    if 1 not in manifiestos:
        fallos.append(f"no application manifest (resource 1 of type 24): {sorted(manifiestos)}")
    else:
        revisar_manifiesto(manifiestos[1], fallos)

    revisar_icono(recursos, icono, fallos)

    for f in fallos:
        print("FAIL:", f)
    print("program file ok" if not fallos else "program file wrong")
    return 1 if fallos else 0


if __name__ == "__main__":
    sys.exit(main())
