#!/usr/bin/env python3
"""Refuses an include of a higher layer: each folder of the program may name
only itself and the folders below it. Refuses a circle too: two units (a
header and its source file) that include each other's header."""
import pathlib
import re
import sys

CAPAS = ["plataforma", "red", "gestor", "install", "sesion", "ui", "app"]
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

# Units: a header with its source file; an edge from each unit to every
# header of the program it includes.
CABECERA = re.compile(r'^\s*#\s*include\s*"([^"]+)\.h"', re.M)
usa = {}
for capa in CAPAS + list(APARTE):
    for archivo in sorted((raiz / capa).rglob("*")):
        if archivo.suffix in (".h", ".cpp"):
            unidad = str(archivo.relative_to(raiz).with_suffix(""))
            usa.setdefault(unidad, set()).update(u for u in CABECERA.findall(archivo.read_text(encoding="utf-8")) if u != unidad)

for a in sorted(usa):
    for b in sorted(usa[a]):
        if a < b and a in usa.get(b, set()):
            fallos.append(f"{a} and {b} include each other")

print("\n".join(fallos) if fallos else f"{len(CAPAS) + len(APARTE)} layers, every include goes downward, no two units include each other")
sys.exit(1 if fallos else 0)
