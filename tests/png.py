"""Minimal PNG reader (RGB/RGBA, 8 or 16 bits per sample, not interlaced) for
the checks of captures and of the program's icon."""
import struct
import zlib


def leer(ruta):
    with open(ruta, "rb") as f:
        return decodificar(f.read())


def decodificar(datos):
    assert datos[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat = 8, b""
    while pos < len(datos):
        (n,) = struct.unpack(">I", datos[pos:pos + 4])
        tipo = datos[pos + 4:pos + 8]
        cuerpo = datos[pos + 8:pos + 8 + n]
        if tipo == b"IHDR":
            ancho, alto, bits, color, _, _, entrelazado = struct.unpack(">IIBBBBB", cuerpo)
            assert bits in (8, 16) and color in (2, 6) and entrelazado == 0, "unsupported PNG"
        elif tipo == b"IDAT":
            idat += cuerpo
        pos += 12 + n
    canales = 3 if color == 2 else 4
    paso = canales * bits // 8
    crudo = zlib.decompress(idat)
    fila = ancho * paso
    filas, previa, i = [], bytearray(fila), 0
    for _ in range(alto):
        filtro = crudo[i]
        linea = bytearray(crudo[i + 1:i + 1 + fila])
        i += 1 + fila
        for x in range(fila):
            a = linea[x - paso] if x >= paso else 0
            b = previa[x]
            c = previa[x - paso] if x >= paso else 0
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
    return Imagen(ancho, alto, canales, bits, filas)


class Imagen:
    def __init__(self, ancho, alto, canales, bits, filas):
        self.ancho, self.alto, self.canales, self.bits, self.filas = ancho, alto, canales, bits, filas

    def rgba(self, x, y):
        """The pixel's samples (the high byte of 16-bit ones), opaque when there is no alpha."""
        paso = self.canales * self.bits // 8
        muestras = tuple(self.filas[y][x * paso + k * self.bits // 8] for k in range(self.canales))
        return muestras if self.canales == 4 else muestras + (255,)

    def pixel(self, x, y):
        return self.rgba(x, y)[:3]
