#!/usr/bin/env python3
"""Refuses an include of a higher layer: each folder of the program may name
only itself and the folders below it."""
import pathlib
import re
import sys

CAPAS = ["plataforma", "red", "gestor", "install", "ui", "app"]
# The maker's tool stands on install/ beside ui/: it may name what install/
# may, and nothing of the program names it.
APARTE = {"publicar": "install"}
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

for capa, base in APARTE.items():
    for archivo in sorted((raiz / capa).rglob("*")):
        if archivo.suffix not in (".h", ".cpp", ".in"):
            continue
        for carpeta in INCLUDE.findall(archivo.read_text(encoding="utf-8")):
            if carpeta in CAPAS and CAPAS.index(carpeta) > CAPAS.index(base):
                fallos.append(f"{archivo.relative_to(raiz)} includes {carpeta}/, a higher layer")

for capa in CAPAS:
    for archivo in sorted((raiz / capa).rglob("*")):
        if archivo.suffix in (".h", ".cpp", ".in") and set(INCLUDE.findall(archivo.read_text(encoding="utf-8"))) & set(APARTE):
            fallos.append(f"{archivo.relative_to(raiz)} includes the maker's tool")

print("\n".join(fallos) if fallos else f"{len(CAPAS) + len(APARTE)} layers, every include goes downward")
sys.exit(1 if fallos else 0)
