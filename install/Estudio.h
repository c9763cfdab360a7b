#pragma once

#include <juce_core/juce_core.h>

// A studio bundle: one zip that carries a catalogue, its signature as the
// maker published them, the packages it vouches for and a manifest of what
// was installed, to machines with no network. Only its file format lives
// here; what is trusted is decided by whoever reads it. Both routines block.
namespace instalacion
{
    namespace estudio
    {
        inline constexpr char catalogo[] = "catalogo.json";
        inline constexpr char firma[] = "catalogo.json.sig";
        inline constexpr char manifiesto[] = "manifiesto.json";
        inline constexpr char paquetes[] = "paquetes/"; // each package by its catalogue name

        // Bounds checked against each entry's declared size before anything
        // is read, and against what is read.
        inline constexpr juce::int64 maximoFirma = 64;
        inline constexpr juce::int64 maximoManifiesto = 1024 * 1024;
        inline constexpr juce::int64 maximoPaquete = (juce::int64) 8 * 1024 * 1024 * 1024;
        inline constexpr int maximoPaquetes = 1000;

        // The manifest's format; another one is refused.
        inline constexpr int formato = 1;
    }

    struct ContenidoEstudio
    {
        juce::MemoryBlock catalogo, firma; // firma empty: the bundle carries none
        juce::String manifiesto;
        juce::StringArray paquetes; // names, unpacked into the folder given
    };

    // Writes the bundle to destino (through a file beside it, so that a
    // failure leaves no half bundle). Packages are stored as they are.
    juce::Result escribirEstudio (const juce::File& destino, const ContenidoEstudio& contenido,
                                  const juce::Array<juce::File>& archivosPaquetes);

    // Reads a bundle: the catalogue (gestor::tamanoMaximoCatalogo at most),
    // signature and manifest into memory, the packages into carpeta. Refused
    // before anything is written: an entry of another name, a package name
    // that is no plain file name, an encrypted entry, a size over the bounds
    // above, more than the volume has free.
    juce::Result leerEstudio (const juce::File& zip, const juce::File& carpeta, ContenidoEstudio& contenido);
}
