#pragma once

#include <juce_core/juce_core.h>
#include <limits>
#include <optional>

// The highest serial of a signed catalogue that this machine has accepted,
// kept in one small file (plataforma::archivoSerieCatalogo) as its decimal
// digits: a catalogue with a lower serial is an old one played back. One range
// holds for the catalogue's "serie", the file written and the file read, so
// whatever is accepted reads back the same.
namespace gestor
{
    inline constexpr juce::int64 serieMinima = 1;
    inline constexpr juce::int64 serieMaxima = std::numeric_limits<juce::int64>::max();

    // The serial written as text (decimal digits, at most one line end after
    // them) when it is within 0 and serieMaxima; 0 is "nothing accepted yet".
    std::optional<juce::int64> serieDeTexto (const juce::String& texto);

    // What the file says.
    struct SerieGuardada
    {
        enum class Estado
        {
            bien,     // valor holds it (0 when there is no file yet)
            ilegible, // this account may not read it
            danada    // not a serial, or not the installing account's file
        };

        Estado estado = Estado::bien;
        juce::int64 valor = 0;
        bool paraTodos = true; // every account may read it (an older version wrote it under the umask)
    };

    SerieGuardada leerSerie (const juce::File& archivo);

    // The value when the file reads well (0 when there is none yet).
    std::optional<juce::int64> serieVista (const juce::File& archivo);

    // Keeps serie when it is higher than what the file holds, or whatever the
    // file holds when it does not read well (a damaged file or another
    // account's is replaced, never obeyed), under the file's own small lock
    // (plataforma::CerrojoComun), so two checks never lower it. A kill at any
    // moment leaves the old file or the new one. False when it could not be
    // written (another account's program: only the installing account writes).
    bool guardarSerie (const juce::File& archivo, juce::int64 serie);

    // The highest serial this process has accepted for that file: an account
    // that may not write the file still never goes back within one run.
    juce::int64 serieDeEsteProceso (const juce::File& archivo);
    void recordarSerie (const juce::File& archivo, juce::int64 serie);
}
