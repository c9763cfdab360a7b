#!/usr/bin/env python3
"""Checks a capture of the demo catalogue: size, frame and a few pixels."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import png  # noqa: E402


def hex3(c):
    return tuple(int(c[i:i + 2], 16) for i in (0, 2, 4))


def main():
    img = png.leer(sys.argv[1])
    fallos = []

    def igual(nombre, x, y, esperado, tolerancia=2):
        real = img.pixel(2 * x, 2 * y)
        if any(abs(a - b) > tolerancia for a, b in zip(real, hex3(esperado))):
            fallos.append(f"{nombre} at ({x},{y}): {real} != #{esperado}")

    if (img.ancho, img.alto) != (2200, 1520):
        fallos.append(f"size {img.ancho}x{img.alto}")
    else:
        igual("background", 5, 100, "0f0e0c")
        igual("header rule", 500, 56, "2b2722")
        igual("footer rule", 500, 760 - 34, "2b2722")
        igual("card 0 colour line", 30, 116 + 32, "d7b579")
        igual("card 0 surface", 25, 116 + 186, "181613")
        igual("update-all fill (primario)", 1100 - 20 - 5, 80, "ede7db")
        igual("check button fill", 25, 80, "181613")
        igual("new-manager button accent outline", 1100 - 232 + 1, 30, "d7b579")
        igual("card 0 update button fill", 20 + 20, 116 + 318, "ede7db")
        igual("card 1 installed button: no fill", 20 + 350 + 20, 116 + 318, "181613")
        igual("card 1 colour bar", 20 + 350 + 17, 116 + 200, "93a7b8")
        igual("card 2 badge outline", 20 + 700 + 16, 116 + 259, "d7b579")
        igual("card 3 tinted field", 25, 116 + 364 + 40, "20241e", tolerancia=3)

    for f in fallos:
        print("FAIL:", f)
    print("capture ok" if not fallos else "capture wrong")
    return 1 if fallos else 0


if __name__ == "__main__":
    sys.exit(main())
