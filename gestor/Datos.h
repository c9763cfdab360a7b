#pragma once

#include <juce_data_structures/juce_data_structures.h>

// Where the manager keeps what belongs to one user.
namespace gestor
{
    // The per-user application-data folder: the user's application data,
    // "Vorquelindra", "Gestor". The picture cache lives in it.
    juce::File carpetaDatos();

    // The same names in the user's data that stays on this machine, where
    // earlier versions kept downloads (now machine-wide, see
    // plataforma/ArchivosPropios.h); only their clean-up still looks there.
    juce::File carpetaDatosLocales();

    // The settings file: the framework's per-user properties file "Gestor",
    // suffix "settings", in the application-data folder "Vorquelindra".
    juce::PropertiesFile::Options opcionesAjustes();
}
