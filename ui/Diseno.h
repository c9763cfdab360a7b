#pragma once

#include <juce_graphics/juce_graphics.h>

// The main window's fixed measures, in pixels.
namespace diseno
{
    inline constexpr int altoCabecera = 56;
    inline constexpr int altoBarra = 60;
    inline constexpr int altoPie = 34;
    inline constexpr int margen = 20;
    inline constexpr int anchoRanuraIdioma = 56;
    inline constexpr int anchoRanuraGestor = 180;
    inline constexpr int anchoComprobar = 120;
    inline constexpr int anchoActualizarTodo = 220;
    inline constexpr int anchoColumna = 330;
    inline constexpr int altoTarjeta = 364;
    inline constexpr int anchoMarca = 190;
    inline constexpr int altoBarraAvance = 2; // the progress bar over the footer rule

    // Bounds of card i in a grid of the given available width.
    juce::Rectangle<int> celda (int i, int disponible);

    // Number of columns for the available width (at least 1).
    int columnas (int disponible);

    // Indices of the cards on the rows that area of the list meets (the end
    // may lie past the last card).
    juce::Range<int> celdasEn (juce::Rectangle<int> area, int disponible);

    // Height of the card list's content for n cards.
    int altoContenido (int n, int disponible);
}
