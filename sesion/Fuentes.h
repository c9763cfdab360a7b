#pragma once

#include "install/Trabajos.h"
#include <juce_core/juce_core.h>

namespace sesion
{
    // Where a session's catalogue, plugin packages and new managers come
    // from, whom they must be signed by, and the places a self-update
    // touches: the program's come from its command line and the build
    // settings (delPrograma); tests give their own. Fixed once the session is made.
    struct Fuentes
    {
        juce::String ubicacionCatalogo; // an address, or a catalogue file
        juce::String baseDescargas;     // the download base, or the folder of a catalogue file
        juce::String claveCatalogo;     // the catalogue's signing key; empty: read unsigned
        instalacion::ConfianzaGestor gestor;
        instalacion::LugaresGestor lugaresGestor;

        // rutaCatalogo: the file given with "--catalogo", or empty for the
        // maker's catalogue. A new manager always comes from the build's
        // download base.
        static Fuentes delPrograma (const juce::String& rutaCatalogo);
    };
}
