#pragma once

#include <juce_core/juce_core.h>

// A UTF-8 literal as a JUCE string (plain literals are read as Latin-1).
inline juce::String utf8 (const char* literal)
{
    return juce::String (juce::CharPointer_UTF8 (literal));
}

// The failure messages of downloads, unpacking, installing and self-update.
// They are Spanish and shown as they are whatever the interface language.
namespace mensajes
{
    inline juce::String http (int estado, const juce::String& direccion)  { return "HTTP " + juce::String (estado) + ": " + direccion; }
    inline juce::String noSePuedeEscribir (const juce::File& f)           { return "No se puede escribir " + f.getFullPathName(); }
    inline juce::String cancelado()                                       { return "cancelado"; }
    inline juce::String discoLleno (const juce::File& f)                  { return "Disco lleno: " + f.getFullPathName(); }
    inline juce::String descargaVacia (const juce::String& direccion)     { return utf8 ("Descarga vac\xc3\xad" "a: ") + direccion; }
    inline juce::String descargaIncompleta (const juce::String& direccion){ return "Descarga incompleta: " + direccion; }
}
