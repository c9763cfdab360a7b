#pragma once

#include <juce_core/juce_core.h>
#include <optional>

// The last signed catalogue taken from an address, with its signature and
// what the server said to tell the same bytes again (ETag, Last-Modified):
// the next check asks with If-None-Match / If-Modified-Since, and a 304 costs
// no body. Kept beside the serial file, written and read as it is (only the
// installing account's file, replaced whole), and never trusted on its own:
// whatever is taken from it is checked again as if it had just come.
namespace gestor
{
    struct CopiaCatalogo
    {
        juce::String direccion; // the catalogue's address it was fetched from
        juce::MemoryBlock catalogo, firma;
        juce::String etiqueta, fecha;           // the catalogue's ETag and Last-Modified
        juce::String etiquetaFirma, fechaFirma; // the signature's
    };

    // "catalogo.guardado" beside the serial file.
    juce::File archivoCopiaCatalogo (const juce::File& archivoSerie);

    // The copy kept for that address; nothing when there is none, it is
    // another address's, or the file is damaged or not the installing account's.
    std::optional<CopiaCatalogo> leerCopiaCatalogo (const juce::File& archivo, const juce::String& direccion);

    // False when it could not be written (the next check then fetches whole).
    bool guardarCopiaCatalogo (const juce::File& archivo, const CopiaCatalogo& copia);

    // A validator as a server gave it, when it is fit to send back: printable
    // ASCII, at most 200 characters; anything else reads as none.
    juce::String validadorLimpio (const juce::String& valor);

    // The request headers that ask for the body only when it changed.
    juce::String cabecerasCondicionales (const juce::String& etiqueta, const juce::String& fecha);
}
