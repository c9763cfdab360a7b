#pragma once

#include <juce_graphics/juce_graphics.h>
#include <functional>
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

    // Processor time one picture may take to decode (2 s): a picture within
    // every size limit can still be heavy to decode (a small PNG with
    // gigabytes of zeros behind its rows, a JPEG of hundreds of scans).
    inline constexpr int milisegundosCPUImagen = 2000;

    // What one decode may take. seguir, when given, is asked between rows,
    // scans and chunks (and at every read); once it says no, it is not asked
    // again and the decode ends. milisegundosCPU is the calling thread's
    // processor time (0: no limit).
    struct LimitesDecodificacion
    {
        std::function<bool()> seguir;
        int milisegundosCPU = milisegundosCPUImagen;
    };

    enum class Decodificacion
    {
        bien,
        noEsImagen, // refused by its header or its budgets: cheaply again
        rechazada,  // damaged, or past its processor time: worth remembering
        cancelada   // seguir said stop
    };

    struct ImagenDecodificada
    {
        juce::Image imagen;
        Decodificacion resultado = Decodificacion::noEsImagen;
    };

    struct Medidas
    {
        int ancho = 0, alto = 0;
    };

    // The size of the picture a decoder would make of the stream: a PNG (its
    // IHDR), a JPEG (the frame header, as libjpeg reads it) or a GIF (its
    // logical screen, once the first image's descriptor is read and both are
    // within pixelesMaximosImagen). Empty when the stream is none of them.
    // Reads only the header.
    std::optional<Medidas> medidasImagen (juce::InputStream& entrada);

    // True when the file is no larger than bytesMaximosImagen and its header
    // gives a PNG or GIF of at most pixelesMaximosImagen pixels, or a JPEG
    // whose eighth (the smallest size libjpeg decodes it at) is within them:
    // a camera's 6000 x 4000 picture is drawn on a card from 750 x 500.
    // Reads only the header.
    bool esImagen (const juce::File& archivo);

    // The picture in the file, or a null image when esImagen refuses it or it
    // does not decode; libpng, libjpeg and giflib decode, each with its errors
    // handled (JUCE 7's own GIF reader writes past its buffers on a crafted
    // file; giflib refuses it). A GIF gives its first image. A JPEG is decoded at the smallest of 1/1, 1/2, 1/4 and 1/8 of
    // its size that still covers ancho x alto (0: full size), so a large one
    // never takes its full size in memory, and the pixel budget holds for
    // the size it is decoded at. A JPEG whose data ends inside the picture
    // is not a picture (libjpeg would fill the rest with grey). Any thread.
    ImagenDecodificada decodificar (const juce::File& archivo, int ancho, int alto, const LimitesDecodificacion& limites);

    // The same with the default limits; only the picture.
    juce::Image decodificarImagen (const juce::File& archivo, int ancho = 0, int alto = 0);
}
