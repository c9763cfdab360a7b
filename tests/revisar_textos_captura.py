#!/usr/bin/env python3
"""Reads the texts of a capture of the demo catalogue back with OCR (Debian's
tesseract-ocr) and checks them, in English: each button alone at its place in
the layout (OCR of a whole page skips text on light fills), every other text
anywhere in the page. The picture is 2200x1520, twice the window's size.

Usage: revisar_textos_captura.py captura.png"""
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
import png  # noqa: E402

ESCALA = 2

# (x, y, width, height) in window pixels, from the layout: header buttons,
# toolbar buttons, and the action buttons of the first row of cards (cards are
# 350 wide from x 20, y 116; a card's button is at 16, 314, width - 32, 34).
BOTONES = [
    ((1100 - 46, 12, 36, 32), "ES"),
    ((1100 - 232, 12, 172, 32), "NEW MANAGER 1.2.0"),
    ((20, 68, 120, 36), "CHECK"),
    ((1100 - 20 - 220, 68, 220, 36), "UPDATE ALL (2)"),
    ((20 + 16, 116 + 314, 350 - 32, 34), "UPDATE TO 1.1.0"),
    ((20 + 350 + 16, 116 + 314, 350 - 32, 34), "INSTALLED"),
    ((20 + 700 + 16, 116 + 314, 350 - 32, 34), "UPDATE TO 1.3.0"),
]

TEXTOS = [
    "VORQUELINDRA", "PLUGIN MANAGER",
    "Eco", "Tape delay with warm saturation", "UPDATE AVAILABLE",
    "Sync to the DAW's tempo", "New ping-pong mode",
    "Sala", "Concert hall reverb", "UP TO DATE",
    "Raro", "Unpredictable granular distortion", "Lower CPU use",
    "Nuevo", "not installed", "One-knob bus compressor",
    "PAID", "FREE", "1.0.0", "1.1.0", "2.0.0", "1.3.0",
    "Checked at", "vorquelindra.com", "v1.1.0",
]


def gris(img, x0, y0, x1, y1):
    """A PGM (P5) of a region, in grey levels."""
    c = img.canales
    filas = []
    for y in range(y0, y1):
        f = img.filas[y]
        filas.append(bytes((f[x * c] * 30 + f[x * c + 1] * 59 + f[x * c + 2] * 11) // 100 for x in range(x0, x1)))
    return b"P5\n%d %d\n255\n" % (x1 - x0, y1 - y0) + b"".join(filas)


def leer(pgm, carpeta, *opciones):
    ruta = os.path.join(carpeta, "region.pgm")
    with open(ruta, "wb") as f:
        f.write(pgm)
    salida = subprocess.run(["tesseract", ruta, "-", *opciones], capture_output=True, text=True, check=True).stdout
    return " ".join(salida.replace("\u2019", "'").split())


def main():
    img = png.leer(sys.argv[1])
    fallos = []
    with tempfile.TemporaryDirectory() as carpeta:
        for (x, y, ancho, alto), esperado in BOTONES:
            x0, y0, x1, y1 = x * ESCALA, y * ESCALA, (x + ancho) * ESCALA, (y + alto) * ESCALA
            leido = leer(gris(img, x0, y0, x1, y1), carpeta, "--psm", "7")
            if leido != esperado:
                fallos.append(f"button at ({x},{y}): read {leido!r}, expected {esperado!r}")

        pagina = leer(gris(img, 0, 0, img.ancho, img.alto), carpeta)
        for texto in TEXTOS:
            if not re.search(r"(?<![\w.])" + re.escape(texto) + r"(?![\w.])", pagina):
                fallos.append(f"text {texto!r} not found")

    for f in fallos:
        print("FAIL:", f)
    if fallos:
        print("page read as:", pagina)
    print("texts ok" if not fallos else "texts wrong")
    return 1 if fallos else 0


if __name__ == "__main__":
    sys.exit(main())
