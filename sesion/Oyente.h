#pragma once

#include "sesion/Desenlace.h"
#include "gestor/Catalogo.h"

namespace sesion
{
    // What a session tells the one who shows it (a window, a command line, a
    // test), one call per phase, always on the message thread. Every method
    // has an empty default.
    class Oyente
    {
    public:
        virtual ~Oyente() = default;

        // A job was admitted, or the last one's end has been seen: Sesion::ocupado changed.
        virtual void ocupacion (bool ocupado) { juce::ignoreUnused (ocupado); }

        // The running job's phase, as it starts (a try of a transfer included).
        virtual void paso (const Paso& paso) { juce::ignoreUnused (paso); }

        // Share of the current step done: 0 to 1.
        virtual void progreso (double parte) { juce::ignoreUnused (parte); }

        // The session's catalogue changed (Sesion::catalogo): a check, an
        // install or a look at the disk read it again, or it was given.
        virtual void catalogoNuevo (const gestor::Catalogo& nuevo) { juce::ignoreUnused (nuevo); }

        // A job ended; the catalogue it read, if any, was told just before.
        virtual void terminado (const Desenlace& desenlace) { juce::ignoreUnused (desenlace); }
    };
}
