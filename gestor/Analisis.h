#pragma once

#include <juce_core/juce_core.h>

// Catalogue text into JSON, within limits checked in one pass before JUCE
// parses it.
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
}
