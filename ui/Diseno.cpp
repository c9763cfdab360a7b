/*
 * Lays cards out row by row using integer division; the available width decides the columns.
 */
#include "ui/Diseno.h"

namespace diseno
{
    int columnas (int disponible)
    {
        return juce::jmax (1, disponible / anchoColumna);
    }

    juce::Rectangle<int> celda (int i, int disponible)
    {
        const auto c = columnas (disponible);
        const auto w = juce::jmax (0, disponible) / c;
        return { w * (i % c), altoTarjeta * (i / c), w, altoTarjeta };
    }

    juce::Range<int> celdasEn (juce::Rectangle<int> area, int disponible)
    {
        const auto c = columnas (disponible);
        // Width 700 gives two columns; an area from y 400 to 800 meets rows 1 and 2, so the range
        // is 2 up to 6.
        return { juce::jmax (0, area.getY() / altoTarjeta * c), (area.getBottom() / altoTarjeta + 1) * c };
    }

    int altoContenido (int n, int disponible)
    {
        const auto c = columnas (disponible);
        return ((n + c - 1) / c) * altoTarjeta + 1;
    }
}
