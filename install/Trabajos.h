#pragma once

#include "red/Motivo.h"
#include "gestor/Carpetas.h"
#include "gestor/Catalogo.h"
#include "install/Colocacion.h"
#include "install/Instalacion.h"
#include "plataforma/Plataforma.h"
#include "red/Red.h"

// The jobs that change what is installed, as the window runs them on its
// worker: each takes what it needs, takes the install lock itself (a second
// job is refused at once), and returns what the window shows. They block;
// worker thread only.
namespace instalacion
{
    // What the install job hands back.
    struct Instalado
    {
        ResultadoInstalacion resultado;

        // The catalogue given, with the installed versions read again from
        // the disk, plugins installed before a failure included.
        gestor::Catalogo catalogo;
    };

    // The install job: the plugins of pedidos (records of catalogo) whose
    // packages a signed catalogue vouches for (the first other one goes to
    // rechazo) are installed from origen (see instalarLista), after what an
    // interrupted earlier job left is repaired, in a private working folder in
    // temporal that is removed afterwards.
    Instalado trabajoDeInstalacion (const gestor::Catalogo& catalogo, const juce::Array<gestor::Plugin>& pedidos,
                                    const juce::String& origen, const gestor::CarpetasPlugins& carpetas,
                                    const juce::File& temporal, const red::Control& control);

    // Where a new manager comes from and whom it must be signed by: the
    // build's download base and signer (the Ed25519 public key on Linux, the
    // code-signing certificate's thumbprint on Windows).
    struct ConfianzaGestor
    {
        juce::String base;
        juce::String firmante;
    };

    struct ResultadoGestor
    {
        red::Resultado resultado = juce::Result::ok();
        plataforma::Cerrojo cerrojo = plataforma::Cerrojo::tomado;
    };

    // The new-manager job: the manager package the catalogue offers, when a
    // signed catalogue vouches for it, fetched from confianza.base into a
    // private update folder beside lugares.carpetaActualizacion, checked
    // against the signer and swapped in for lugares.programa, which is then
    // started (actualizarGestor). control.etapa is told the package's name as
    // each try of its download starts. The caller quits once it is ok.
    ResultadoGestor trabajoDeGestorNuevo (const gestor::Catalogo& catalogo, const ConfianzaGestor& confianza,
                                          const LugaresGestor& lugares, const red::Control& control);
}
