#pragma once

#include "gestor/Catalogo.h"

// The document "--lista --json" prints (its shape is in the README). Its
// "formato" goes up only when a key changes meaning or goes away; new keys
// may be added within a format.
namespace listaJson
{
    inline constexpr int formato = 1;

    // The plugins of the catalogue with what is installed in each plugin
    // folder.
    juce::var documento (const gestor::Catalogo& catalogo, const juce::File& carpetaVST3, const juce::File& carpetaAAX);

    // One line of the plain list: id, state, installed and offered version.
    juce::String linea (const gestor::Plugin& p);
}
