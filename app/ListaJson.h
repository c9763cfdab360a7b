#pragma once

#include "gestor/Catalogo.h"
#include <functional>
#include <optional>

// The document "--lista --json" prints (its shape is in the README). Its
// "formato" goes up only when a key changes meaning or goes away; new keys
// may be added within a format.
namespace listaJson
{
    inline constexpr int formato = 1;

    // The plugins of the catalogue with what is installed in each plugin
    // folder; mantenido and anterior give the version a plugin is held at
    // and the one it can go back to.
    using Consulta = std::function<std::optional<juce::String> (const juce::String& id)>;
    juce::var documento (const gestor::Catalogo& catalogo, const juce::File& carpetaVST3, const juce::File& carpetaAAX,
                         const Consulta& mantenido, const Consulta& anterior);

    // One line of the plain list: id, state, installed and offered version.
    juce::String linea (const gestor::Plugin& p);
}
