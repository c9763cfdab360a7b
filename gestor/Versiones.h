#pragma once

#include "gestor/Catalogo.h"

namespace gestor
{
    enum class EstadoPlugin
    {
        noInstalado,
        actualizacionDisponible,
        alDia
    };

    // -1 when a is older than b, 1 when newer, 0 when they count as equal.
    int compararVersiones (const juce::String& a, const juce::String& b);

    EstadoPlugin estadoDe (const Plugin& p);

    // Whether the catalogue offers a newer manager than the running one.
    bool hayGestorNuevo (const Catalogo& catalogo, const juce::String& versionPropia);

    // The plugins with an update waiting, in catalogue order.
    juce::Array<Plugin> pluginsConActualizacion (const Catalogo& catalogo);

    // The release notes an update of p brings, each once, in catalogue order:
    // those newer than the installed version up to the one offered.
    juce::StringArray novedadesQueTrae (const Plugin& p, bool enIngles);
}
