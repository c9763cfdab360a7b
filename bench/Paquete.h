#pragma once

#include <juce_core/juce_core.h>

namespace medida
{
    // What a plugin package of the benchmarks holds: large binaries (three
    // quarters noise, so that deflate has some but not much to do) and small
    // presets, in a VST3 and an AAX bundle of "Banco".
    struct FormaPaquete
    {
        int grandes = 5;
        int megasPorGrande = 48;
        int pequenos = 3000;
    };

    // The package zipped with Info-ZIP, as a maker would, into carpeta as
    // "Banco-1.0.0.zip"; a default File when zip is missing. Always the same
    // bytes for the same shape (fixed seed).
    juce::File crearPaquete (const juce::File& carpeta, const FormaPaquete& forma);
}
