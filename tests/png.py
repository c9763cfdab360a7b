"""Minimal PNG reader (8-bit RGB/RGBA, not interlaced) for the capture checks."""
import struct
import zlib


def leer(ruta):
    with open(ruta, "rb") as f:
        datos = f.read()
    assert datos[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat = 8, b""
    while pos < len(datos):
        (n,) = struct.unpack(">I", datos[pos:pos + 4])
        tipo = datos[pos + 4:pos + 8]
        cuerpo = datos[pos + 8:pos + 8 + n]
        if tipo == b"IHDR":
            ancho, alto, bits, color, _, _, entrelazado = struct.unpack(">IIBBBBB", cuerpo)
            assert bits == 8 and color in (2, 6) and entrelazado == 0
        elif tipo == b"IDAT":
            idat += cuerpo
        pos += 12 + n
    canales = 3 if color == 2 else 4
    crudo = zlib.decompress(idat)
    fila = ancho * canales
    filas, previa, i = [], bytearray(fila), 0
    for _ in range(alto):
        filtro = crudo[i]
        linea = bytearray(crudo[i + 1:i + 1 + fila])
        i += 1 + fila
        for x in range(fila):
            a = linea[x - canales] if x >= canales else 0
            b = previa[x]
            c = previa[x - canales] if x >= canales else 0
            if filtro == 1:
                linea[x] = (linea[x] + a) & 255
            elif filtro == 2:
                linea[x] = (linea[x] + b) & 255
            elif filtro == 3:
                linea[x] = (linea[x] + (a + b) // 2) & 255
            elif filtro == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                linea[x] = (linea[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        filas.append(bytes(linea))
        previa = linea
    return Imagen(ancho, alto, canales, filas)


class Imagen:
    def __init__(self, ancho, alto, canales, filas):
        self.ancho, self.alto, self.canales, self.filas = ancho, alto, canales, filas

    def pixel(self, x, y):
        f = self.filas[y]
        return tuple(f[x * self.canales:x * self.canales + 3])
