#pragma once

#include "gestor/Catalogo.h"
#include <optional>

namespace gestor
{
    // Limits that keep a hostile catalogue from exhausting the stack or memory.
    inline constexpr int profundidadMaxima = 64;
    inline constexpr juce::int64 tamanoMaximoCatalogo = 32 * 1024 * 1024;

    // JUCE's parser is quadratic in the keys of one object and in the number
    // of different keys: both are bounded so that the largest catalogue
    // parses in seconds. A real catalogue has a few dozen of each.
    inline constexpr int clavesPorObjetoMaximas = 1000;
    inline constexpr int clavesDistintasMaximas = 10000;

    // Parses catalogue text; an empty var unless it is a JSON object within the limits.
    juce::var analizarCatalogo (const juce::String& texto);

    // The catalogue text at an address (starting with "http") or in a file;
    // empty when it cannot be read or exceeds the size limit.
    juce::String leerTextoCatalogo (const juce::String& ubicacion, red::Cancelacion* cancelacion = nullptr);

    // The whole check: read, parse, build for "Windows", detect (both plugin
    // folders: see Catalogo::detectarInstaladas). The picture
    // cache is filled afterwards, by the caller.
    // Empty when the catalogue cannot be read.
    std::optional<Catalogo> comprobar (const juce::String& ubicacion,
                                       const juce::File& carpetaVST3,
                                       const juce::File& carpetaAAX,
                                       red::Cancelacion* cancelacion = nullptr);
}
