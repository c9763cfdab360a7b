#pragma once

#include <juce_core/juce_core.h>

// What the manager takes from the operating system, behind one neutral header.
// The Windows implementation follows the product's behaviour exactly; the Linux
// one is a documented stand-in so that every step builds, runs and is tested here.
namespace plataforma
{
    // An environment variable, or porDefecto when it does not exist.
    juce::String entorno (const juce::String& nombre, const juce::String& porDefecto);

    // Common Files folder: "CommonProgramFiles", else the platform's fallback
    // (Windows: "C:\Program Files\Common Files"; Linux: "/opt/Common Files").
    juce::File carpetaArchivosComunes();

    // Text of the Common Files fallback used when "CommonProgramFiles" is unset.
    juce::String archivosComunesPorDefecto();

    // All-users program data: "ProgramData", else "C:\ProgramData" (Linux: "/var/opt").
    juce::File carpetaDatosProgramas();

    // Program-files folder (Linux: "/opt").
    juce::File carpetaProgramas();

    // The user's desktop.
    juce::File carpetaEscritorio();

    // Two-letter ISO 639 code of the user's language, lower case ("es", "en"...);
    // empty when the system does not say.
    juce::String idiomaUsuario();
}
