#pragma once

#include "gestor/Carpetas.h"
#include "gestor/Catalogo.h"
#include "install/Bloqueo.h"
#include "install/Guardados.h"
#include "plataforma/Plataforma.h"
#include "red/Motivo.h"
#include "red/Red.h"
#include <optional>

// Going back: a plugin put back at an earlier version, only ever as the
// user's own act. From the copy this machine kept when that version was
// replaced (no network), else from a package the catalogue still lists
// ("anteriores"), fetched and checked like any other. Either way through the
// same one-journal change as an install (install/Reemplazo.h), every format
// together.
namespace instalacion
{
    // Where a plugin can go back to.
    struct DestinoVuelta
    {
        juce::String version;
        std::optional<Guardado> guardado;         // kept here
        std::optional<gestor::Anterior> anterior; // else listed in the catalogue
    };

    // The highest version below p.versionInstalada that is kept for p.id,
    // else the highest the catalogue lists below it; nothing when there is
    // none or the plugin is not installed. Reads only the store's seals.
    std::optional<DestinoVuelta> destinoDeVuelta (const gestor::Plugin& p);

    struct ResultadoVuelta
    {
        red::Resultado resultado;
        plataforma::Cerrojo cerrojo = plataforma::Cerrojo::tomado;
        std::optional<Bloqueo> retenido; // a program holds the plugin: nothing changed
        bool sinAnterior = false;        // nothing to go back to: nothing changed
        bool alterado = false;           // the kept copy changed on disk: refused, and it goes
        juce::String nombre;             // the plugin's name
        juce::String version;            // the version gone back to (or tried)
        gestor::Catalogo catalogo;       // with the installed versions read again
    };

    // The plugin p of catalogo put back (see above). Call it while holding
    // plataforma::CerrojoInstalacion, after the repair. A kept copy is checked
    // against the tree hash it was kept with before anything is swapped.
    ResultadoVuelta volverPlugin (const gestor::Catalogo& catalogo, const gestor::Plugin& p, const juce::String& origen,
                                  const gestor::CarpetasPlugins& carpetas, const juce::File& temporal,
                                  const red::Control& control);

    // The job: the plugin of catalogo named id, under the install lock, after
    // what an interrupted job left is repaired. Worker thread.
    ResultadoVuelta trabajoDeVuelta (const gestor::Catalogo& catalogo, const juce::String& id, const juce::String& origen,
                                     const gestor::CarpetasPlugins& carpetas, const juce::File& temporal,
                                     const red::Control& control);
}
