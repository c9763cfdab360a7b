#include "plataforma/Plataforma.h"

namespace plataforma
{
    juce::String archivosComunesPorDefecto()
    {
        return "C:\\Program Files\\Common Files";
    }

    juce::File carpetaDatosProgramas()
    {
        return juce::File (entorno ("ProgramData", "C:\\ProgramData"));
    }

    juce::File carpetaProgramas()
    {
        return juce::File::getSpecialLocation (juce::File::globalApplicationsDirectory);
    }

    juce::File carpetaEscritorio()
    {
        return juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    }

    juce::String idiomaUsuario()
    {
        // On Windows this is already the ISO 639 code.
        return juce::SystemStats::getUserLanguage();
    }
}
