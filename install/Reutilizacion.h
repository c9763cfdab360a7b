#pragma once

#include "gestor/Carpetas.h"
#include "gestor/Catalogo.h"
#include "install/Indice.h"
#include "red/Red.h"

// An update that reuses what is installed: the entries of the new package
// whose bytes an installed bundle file already holds are copied from it, the
// rest fetched alone by HTTP Range from the package's own address, each
// inflated and checked against the signed list of entries (install/Indice.h).
namespace instalacion
{
    // Where each missing entry's bytes lie: whole entries (local header and
    // data), neighbours merged into one range. inicio and fin are offsets in
    // the package, fin one past the last byte.
    struct Tramo
    {
        juce::int64 inicio = 0, fin = 0;
        std::vector<size_t> entradas; // indexes into the list, in file order
    };

    std::vector<Tramo> tramosDe (const Indice& indice, const std::vector<size_t>& faltan);

    // What a reuse did: ok and the tree written, or a reason to fetch the whole
    // package instead (cancelado: the user stopped; anything else falls back).
    struct Reutilizado
    {
        bool hecho = false;
        bool cancelado = false;
        juce::int64 traidos = 0;  // bytes fetched, the list's included
        juce::int64 copiados = 0; // bytes taken from installed files
    };

    // Writes into carpeta the files of p's package (p.indice*: its list of
    // entries; p.archivo, p.bytes: its address under origen and its size)
    // from the installed bundles of p in carpetas and the entries fetched,
    // every file checked against the list. Only for an installed plugin
    // whose entry names its list, from an address (origen starting with
    // "http"). control.avance counts the bytes fetched; control.seguir and
    // cancelacion stop it. A range that breaks off is tried again after
    // each pause of pausasReintento, going on from the entries already written.
    // sincronizar: every file written is forced to disk.
    Reutilizado reutilizarInstalado (const gestor::Plugin& p, const juce::String& origen, const juce::File& carpeta,
                                     const gestor::CarpetasPlugins& carpetas, bool sincronizar, const red::Control& control);
}
