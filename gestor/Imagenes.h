#pragma once

#include <juce_core/juce_core.h>

namespace red { class Cancelacion; }

// The picture cache: one file per picture address, fetched once and kept.
namespace gestor
{
    // The cache folder: the application-data folder / "imagenes".
    juce::File carpetaImagenes();

    // The picture-cache file of a picture address; a non-file when the address
    // gives no usable name. Touches no file.
    juce::File archivoImagen (const juce::String& imagen);

    // Fetches one picture into the cache unless it is there already; a complete
    // file that decodes as a picture reaches its name only by a move. Only
    // addresses direccionImagenPermitida lets through (catalogoLocal: the
    // catalogue is a local file). True when the cache then holds it. Blocks;
    // never on the message thread. Callers that fetch in parallel must not
    // fetch the same address twice at once (they share the part file).
    bool descargarImagen (const juce::String& imagen, bool catalogoLocal, red::Cancelacion* cancelacion = nullptr);
}
