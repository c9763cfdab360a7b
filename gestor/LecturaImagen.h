#pragma once

#include <juce_graphics/juce_graphics.h>
#include <optional>

// Pictures from outside, judged by their header before anything is decoded:
// a small file can announce a picture that would take gigabytes to decode.
// The budgets, in one place each.
namespace gestor
{
    // Pixels a picture may have (4096 x 4096): decoded, 64 MiB at most.
    inline constexpr juce::int64 pixelesMaximosImagen = 4096 * 4096;

    // Bytes a picture file may have, checked while it downloads.
    inline constexpr juce::int64 bytesMaximosImagen = 16 * 1024 * 1024;

    struct Medidas
    {
        int ancho = 0, alto = 0;
    };

    // The size of the picture a decoder would make of the stream: a PNG (its
    // IHDR) or a JPEG (the frame header, as libjpeg reads it). Empty when the
    // stream is neither. A GIF is not a picture here: JUCE 7's GIF reader
    // writes past its own buffers on a crafted file of a few dozen bytes.
    // Reads only the header.
    std::optional<Medidas> medidasImagen (juce::InputStream& entrada);

    // True when the file is no larger than bytesMaximosImagen and its header
    // gives a PNG or JPEG of at most pixelesMaximosImagen pixels. Reads only
    // the header.
    bool esImagen (const juce::File& archivo);

    // The picture in the file, or a null image when esImagen refuses it or it
    // does not decode; libpng and libjpeg decode, each with its errors
    // handled. A JPEG is decoded at the smallest of 1/1, 1/2, 1/4 and 1/8 of
    // its size that still covers ancho x alto (0: full size), so a large one
    // never takes its full size in memory. Any thread.
    juce::Image decodificarImagen (const juce::File& archivo, int ancho = 0, int alto = 0);
}
