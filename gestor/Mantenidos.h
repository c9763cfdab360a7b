#pragma once

#include "gestor/Catalogo.h"
#include <juce_core/juce_core.h>
#include <map>
#include <optional>

// Plugins the user keeps at a version: UPDATE ALL leaves them as they are.
// Machine-wide, in one small file beside the catalogue's serial, which every
// account reads and only the installing account writes, as a JSON object of
// plugin id to version.
namespace gestor
{
    // "Vorquelindra/mantenidos.json" beside the catalogue's serial file.
    juce::File archivoMantenidos();

    struct Mantenidos
    {
        enum class Estado
        {
            bien,     // versiones holds them (none when there is no file yet)
            ilegible, // this account may not read it
            danado    // not a list of holds, or not the installing account's file
        };

        Estado estado = Estado::bien;
        std::map<juce::String, juce::String> versiones; // id -> held version

        std::optional<juce::String> de (const juce::String& id) const;
    };

    // What the file says; a file that does not read well counts as no holds.
    Mantenidos leerMantenidos (const juce::File& archivo);
    Mantenidos leerMantenidos();

    // Holds id at version (or, with an empty version, lets it go), under the
    // file's own small lock; a damaged file is replaced, never obeyed. A kill
    // at any moment leaves the old file or the new one. False when the new
    // list could not be written and read back.
    bool mantenerEn (const juce::File& archivo, const juce::String& id, const juce::String& version);
    bool mantenerEn (const juce::String& id, const juce::String& version);
    bool soltarEn (const juce::File& archivo, const juce::String& id);
    bool soltarEn (const juce::String& id);

    // The plugins UPDATE ALL takes: those with an update that are not held.
    juce::Array<Plugin> pluginsParaActualizarTodo (const Catalogo& catalogo, const Mantenidos& mantenidos);
}
