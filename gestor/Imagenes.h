#pragma once

#include <juce_core/juce_core.h>

// The picture cache: one file per picture address, fetched once and kept.
namespace gestor
{
    // The cache folder: the application-data folder / "imagenes".
    juce::File carpetaImagenes();

    // The picture-cache file of a picture address; a non-file when the address
    // gives no usable name. Touches no file.
    juce::File archivoImagen (const juce::String& imagen);
}
