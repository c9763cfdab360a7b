#pragma once

#include <juce_core/juce_core.h>
#include <optional>
#include <vector>

// The signed list of a package's entries, kept beside the package: for each
// file entry its path as stored, size, SHA-256, compression and where its
// data lies in the zip. An update reads it to fetch only the entries whose
// bytes are not installed yet; it comes from outside and is bounded as such.
namespace instalacion
{
    struct EntradaIndice
    {
        juce::String ruta;          // as stored in the zip (UTF-8), "/" separated
        juce::int64 bytes = 0;      // uncompressed
        juce::String sha256;        // of the uncompressed bytes, 64 lower-case hexadecimal digits
        int metodo = 0;             // 0 stored, 8 deflated
        juce::int64 cabecera = 0;   // the local header's offset
        juce::int64 datos = 0;      // where the compressed data starts
        juce::int64 comprimido = 0; // compressed size
    };

    struct Indice
    {
        std::vector<EntradaIndice> entradas;

        // The package it lists: a list is never taken for another package's.
        juce::String sha256Paquete;
        juce::int64 bytesPaquete = 0;
    };

    // Bounds on what an index may say: no package of ours comes near them.
    inline constexpr juce::int64 bytesMaximosIndice = 16 * 1024 * 1024;
    inline constexpr size_t entradasMaximasIndice = 200000;

    // The index of a package made by the maker's tool: every file entry, in
    // the zip's order. Nothing when the package cannot be read whole, holds an
    // encrypted entry or a method other than stored or deflated, or its
    // entries' places cannot be told.
    std::optional<Indice> indexarPaquete (const juce::File& paquete);

    // The index as its file holds it (one JSON document: "paquete" with the
    // package's "sha256" and "bytes", and "entradas", a list).
    juce::String textoIndice (const Indice& indice);

    // The index read back, every field checked: paths plain and unique, sizes
    // and offsets within tamanoPaquete (which must be the package's size it
    // names), data after its header, entries apart from each other. Nothing
    // for anything else.
    std::optional<Indice> leerIndice (const juce::MemoryBlock& bytes, juce::int64 tamanoPaquete);
}
