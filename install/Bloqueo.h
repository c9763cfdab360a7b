#pragma once

#include "gestor/Catalogo.h"
#include <optional>

// A plugin whose installed bundle a running program (a DAW) holds open, so
// that it cannot be replaced now.
struct Bloqueo
{
    juce::String plugin;          // the plugin's name
    juce::StringArray programas;  // the programs that hold it
};

// The first plugin of the list whose installed VST3 or AAX bundle another
// program holds open; none when every one is free, or when the system cannot
// tell. Asked before anything is downloaded. Worker thread.
std::optional<Bloqueo> buscarBloqueo (const juce::Array<gestor::Plugin>& lista,
                                      const juce::File& carpetaVST3,
                                      const juce::File& carpetaAAX);
