#pragma once

#include "gestor/Catalogo.h"
#include <functional>

namespace red { class Cancelacion; }

// Downloads and unpacks every package of the list into carpetaTrabajo, and only
// when all of them are unpacked copies their bundles into the plugin folders.
// origen is the download base address (starting with "http") or the folder that
// holds the packages. progreso is told the label of each plugin before its
// download; seguir and cancelacion go to every download. Blocks; worker thread
// only. Stops at the first failure and returns it.
juce::Result instalarPlugins (const juce::Array<gestor::Plugin>& lista,
                              juce::File carpetaTrabajo,
                              const juce::String& origen,
                              std::function<void (const juce::String&)> progreso,
                              std::function<bool()> seguir,
                              juce::File carpetaVST3,
                              juce::File carpetaAAX,
                              red::Cancelacion* cancelacion = nullptr);

// The same for a list in which some names may be refused (update all): the
// plugins whose names pass are installed, then the first refused name is
// reported. A failure of the others comes first.
juce::Result instalarLista (const juce::Array<gestor::Plugin>& lista,
                            juce::File carpetaTrabajo,
                            const juce::String& origen,
                            std::function<void (const juce::String&)> progreso,
                            std::function<bool()> seguir,
                            juce::File carpetaVST3,
                            juce::File carpetaAAX,
                            red::Cancelacion* cancelacion = nullptr);

// "Reverb (2/3)": plugin i of n, counted from 1.
juce::String etiquetaProgreso (const gestor::Plugin& p, int i, int n);
