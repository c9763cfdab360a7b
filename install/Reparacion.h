#pragma once

#include <juce_core/juce_core.h>

namespace instalacion
{
    // What a window repairs at its start, before its first check reads the plugin
    // folders: everything that jobs of any instance killed before their end left.
    // The plugin folders' interrupted changes (recuperarInstalacion), this user's
    // working folders in temporal (borrarCarpetasDeTrabajo), and the set-aside
    // program file of a self-update: the file named programa's name + ".old",
    // only when it is a plain file (a folder or link of that name is the user's).
    // Takes the install lock without waiting; when another job holds it, nothing
    // is touched (what it left is still its own) and the result is false.
    // Worker thread.
    bool repararAlEmpezar (const juce::File& carpetaVST3, const juce::File& carpetaAAX,
                           const juce::File& temporal, const juce::File& programa);

    // The self-update's set-aside copy of programa.
    juce::File programaApartado (const juce::File& programa);
}
