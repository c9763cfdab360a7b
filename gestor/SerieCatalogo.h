#pragma once

#include <juce_core/juce_core.h>
#include <optional>

// The highest serial of a signed catalogue that this machine has accepted,
// kept in one small file (plataforma::archivoSerieCatalogo) as its decimal
// digits: a catalogue with a lower serial is an old one played back.
namespace gestor
{
    // 0 when there is no file yet; nothing when something is there that does
    // not hold a serial, which the check then refuses against (it cannot tell
    // what was accepted).
    std::optional<juce::int64> serieVista (const juce::File& archivo);

    // Keeps serie when it is higher than what the file holds, so that a kill
    // at any moment leaves the old value or the new one: written beside it
    // under a name of its own form (<name>.nuevo-<id>), forced to disk,
    // renamed over it, the folder forced to disk. What a kill left under that
    // form is removed first. Call it while holding plataforma::CerrojoInstalacion,
    // which keeps two writers apart.
    bool guardarSerie (const juce::File& archivo, juce::int64 serie);
}
