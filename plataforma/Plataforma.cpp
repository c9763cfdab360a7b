#include "plataforma/Plataforma.h"

namespace plataforma
{
    juce::String entorno (const juce::String& nombre, const juce::String& porDefecto)
    {
        return juce::SystemStats::getEnvironmentVariable (nombre, porDefecto);
    }

    juce::File carpetaArchivosComunes()
    {
        return juce::File (entorno ("CommonProgramFiles", archivosComunesPorDefecto()));
    }
}
