#!/usr/bin/env python3
"""Checks a document of "--lista --json" against the shape the README gives.
Usage: revisar_lista_json.py FILE [ID=STATE ...]"""
import json
import sys

ESTADOS = {"noInstalado", "actualizacionDisponible", "alDia"}


def version(v, donde):
    assert v is None or (isinstance(v, str) and v != ""), f"{donde}: a version text or null, not {v!r}"


def revisar(doc):
    assert isinstance(doc, dict), "the document is an object"
    assert set(doc) == {"formato", "firmado", "plugins"}, f"top-level keys: {sorted(doc)}"
    assert doc["formato"] == 1 and type(doc["formato"]) is int, "formato is 1"
    assert isinstance(doc["firmado"], bool), "firmado is true or false"
    assert isinstance(doc["plugins"], list), "plugins is a list"
    for p in doc["plugins"]:
        assert set(p) == {"id", "nombre", "estado", "instalada", "ofrecida", "formatos", "mantenido", "anterior"}, \
            f"plugin keys: {sorted(p)}"
        assert isinstance(p["id"], str) and p["id"], "id"
        assert isinstance(p["nombre"], str), "nombre"
        assert p["estado"] in ESTADOS, f"estado {p['estado']!r}"
        version(p["instalada"], p["id"] + ".instalada")
        version(p["ofrecida"], p["id"] + ".ofrecida")
        assert set(p["formatos"]) == {"vst3", "aax"}, f"formats: {sorted(p['formatos'])}"
        for nombre, f in p["formatos"].items():
            assert set(f) == {"instalada", "ofrecida"}, f"{p['id']}.{nombre} keys: {sorted(f)}"
            version(f["instalada"], f"{p['id']}.{nombre}.instalada")
            version(f["ofrecida"], f"{p['id']}.{nombre}.ofrecida")
        version(p["mantenido"], p["id"] + ".mantenido")
        version(p["anterior"], p["id"] + ".anterior")
        # The state follows from the versions.
        if p["instalada"] is None:
            assert p["estado"] == "noInstalado", f"{p['id']}: nothing installed but {p['estado']}"
        elif p["estado"] == "noInstalado":
            raise AssertionError(f"{p['id']}: installed {p['instalada']} but noInstalado")


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        texto = f.read()
    doc = json.loads(texto)
    revisar(doc)
    estados = {p["id"]: p["estado"] for p in doc["plugins"]}
    for esperado in sys.argv[2:]:
        ident, estado = esperado.split("=")
        assert estados.get(ident) == estado, f"{ident}: {estados.get(ident)}, not {estado}"
    print(f"list document of {len(doc['plugins'])} plugins has its shape")


if __name__ == "__main__":
    try:
        main()
    except AssertionError as e:
        print(f"list document: {e}")
        sys.exit(1)
