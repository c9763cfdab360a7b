#!/usr/bin/env python3
"""Refuses an include of a higher layer: each folder of the program may name
only itself and the folders below it."""
import pathlib
import re
import sys

CAPAS = ["plataforma", "red", "gestor", "install", "ui", "app"]
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^/"]+)/', re.M)

raiz = pathlib.Path(sys.argv[1])
fallos = []

for nivel, capa in enumerate(CAPAS):
    for archivo in sorted((raiz / capa).rglob("*")):
        if archivo.suffix not in (".h", ".cpp", ".in"):
            continue
        for carpeta in INCLUDE.findall(archivo.read_text(encoding="utf-8")):
            if carpeta in CAPAS and CAPAS.index(carpeta) > nivel:
                fallos.append(f"{archivo.relative_to(raiz)} includes {carpeta}/, a higher layer")

print("\n".join(fallos) if fallos else f"{len(CAPAS)} layers, every include goes downward")
sys.exit(1 if fallos else 0)
