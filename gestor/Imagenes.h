#pragma once

#include <juce_core/juce_core.h>

namespace red
{
    class Cancelacion;
}

// The picture cache: one file per picture address, fetched once and kept.
namespace gestor
{
    // The cache folder: the application-data folder / "imagenes".
    juce::File carpetaImagenes();

    // The picture-cache file of a picture address: the SHA-256 of the address,
    // its scheme and host in lower case (they name the same resource in either
    // case), in 64 hexadecimal digits. No two addresses share a file and no
    // name is too long. Touches no file.
    juce::File archivoImagen (const juce::String& imagen);

    // What gestor/Miniaturas.h keeps beside a picture's cache file: its
    // card-size copy for a card that draws ancho x alto, and the mark of a
    // picture that did not decode.
    juce::File archivoMiniatura (const juce::String& imagen, int ancho, int alto);
    juce::File archivoRechazo (const juce::String& imagen);

    // True for the name of a cache file or of one of the two above.
    bool esNombreDeCache (const juce::String& nombre);

    // Removes from the cache folder every file that is not a cache file (or
    // what is kept beside one): partial downloads and
    // copies a killed program left, names earlier versions used.
    // A partial download of another running instance goes too; that one then
    // fails to keep its picture and fetches it at its next check.
    void limpiarImagenes();

    // Fetches one picture into the cache unless it is there already: at most
    // bytesMaximosImagen bytes, into a part file of its own, and only a file
    // whose header esImagen takes reaches its name (by a move). Only addresses
    // direccionImagenPermitida lets through (catalogoLocal: the catalogue is a
    // local file). True when the cache then holds it. Blocks; never on the
    // message thread.
    bool descargarImagen (const juce::String& imagen, bool catalogoLocal, red::Cancelacion* cancelacion = nullptr);
}
