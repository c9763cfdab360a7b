#pragma once

#include <juce_core/juce_core.h>

namespace sesion
{
    // The user's settings as one object: each has its key and its default
    // beside it, and they are read and written only here (the settings file
    // of gestor::opcionesAjustes). Message thread.
    struct Ajustes
    {
        enum class Idioma
        {
            es,
            en
        };

        static constexpr const char* claveIdioma = "idioma";

        // Default: Spanish when the system's language is, else English.
        Idioma idioma = idiomaPorDefecto();

        static Idioma idiomaPorDefecto();

        // The saved settings, each missing or unknown one at its default.
        static Ajustes leer();

        // Keeps every setting; false when the file cannot be written.
        bool guardar() const;
    };
}
