#pragma once

#include <juce_data_structures/juce_data_structures.h>

// Where the manager keeps what belongs to one user.
namespace gestor
{
    // The per-user application-data folder: the user's application data,
    // "Vorquelindra", "Gestor". The picture cache lives in it.
    juce::File carpetaDatos();

    // The same names in the user's data that stays on this machine: kept
    // downloads live there.
    juce::File carpetaDatosLocales();

    // The settings file: the framework's per-user properties file "Gestor",
    // suffix "settings", in the application-data folder "Vorquelindra".
    juce::PropertiesFile::Options opcionesAjustes();
}
