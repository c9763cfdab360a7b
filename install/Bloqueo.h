#pragma once

#include "gestor/Catalogo.h"
#include <optional>

namespace instalacion
{
    // A plugin whose installed bundle a running program (a DAW) holds open, so
    // that it cannot be replaced now.
    struct Bloqueo
    {
        juce::String plugin;         // the plugin's name
        juce::StringArray programas; // the programs that hold it
    };

    // Whether another program holds open a file of the plugin's installed VST3
    // or AAX bundle; none when both are free, or when the system cannot tell.
    // Asked before the plugin's package is downloaded. Worker thread.
    std::optional<Bloqueo> buscarBloqueo (const gestor::Plugin& plugin,
                                          const juce::File& carpetaVST3,
                                          const juce::File& carpetaAAX);
}
