/*
 * Loads and saves the language setting as the text "en" or "es"; leer and guardar each open the
 * settings file anew.
 */
#include "sesion/Ajustes.h"
#include "gestor/Datos.h"
#include "plataforma/Plataforma.h"
#include <juce_data_structures/juce_data_structures.h>

namespace sesion
{
    namespace
    {
        const char* nombreIdioma (Ajustes::Idioma i) { return i == Ajustes::Idioma::en ? "en" : "es"; }
    }

    Ajustes::Idioma Ajustes::idiomaPorDefecto()
    {
        // A prefix test, so regional forms such as "es-MX" count as Spanish.
        return plataforma::idiomaUsuario().startsWith ("es") ? Idioma::es : Idioma::en;
    }

    Ajustes Ajustes::leer()
    {
        Ajustes a;
        juce::PropertiesFile archivo (gestor::opcionesAjustes());
        const auto idioma = archivo.getValue (claveIdioma, nombreIdioma (a.idioma));

        // Any other stored text leaves the default that a was built with.
        if (idioma == "en" || idioma == "es")
            a.idioma = idioma == "en" ? Idioma::en : Idioma::es;

        return a;
    }

    bool Ajustes::guardar() const
    {
        juce::PropertiesFile archivo (gestor::opcionesAjustes());
        archivo.setValue (claveIdioma, nombreIdioma (idioma));
        // Also true when the value had not changed and nothing needed writing.
        return archivo.saveIfNeeded();
    }
}
