#include "plataforma/Plataforma.h"

namespace plataforma
{
    juce::String entorno (const juce::String& nombre, const juce::String& porDefecto)
    {
        return juce::SystemStats::getEnvironmentVariable (nombre, porDefecto);
    }

    bool huellaCoincide (const juce::String& esperada, const juce::MemoryBlock& huella)
    {
        const auto limpia = esperada.removeCharacters (" :").toLowerCase();

        if (huella.isEmpty() || limpia.length() != (int) huella.getSize() * 2
             || ! limpia.containsOnly ("0123456789abcdef"))
            return false;

        return limpia == juce::String::toHexString (huella.getData(), (int) huella.getSize(), 0).toLowerCase();
    }

    juce::File carpetaArchivosComunes()
    {
        return juce::File (entorno ("CommonProgramFiles", archivosComunesPorDefecto()));
    }

    bool esIdentificadorUnico (const juce::String& texto)
    {
        const auto proceso = texto.upToFirstOccurrenceOf ("-", false, false);
        const auto azar = texto.fromFirstOccurrenceOf ("-", false, false);
        return proceso.isNotEmpty() && proceso.length() <= 10 && proceso.containsOnly ("0123456789")
            && azar.length() == 8 && azar.containsOnly ("0123456789abcdef");
    }
}
