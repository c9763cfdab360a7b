#include "ui/Ventana.h"
#include "ui/Textos.h"
#include "install/Instalacion.h"
#include "gestor/Firmado.h"
#include "red/Mensajes.h"
#include "plataforma/Plataforma.h"

// Runs on the worker. Closing the window cancels the download.
void Ventana::trabajoGestorNuevo()
{
    // A signed catalogue that does not give the package's checksum and size
    // cannot vouch for it: nothing is fetched.
    if (! gestor::sePuedeInstalarGestor (catalogo))
    {
        ponerEstado (mensajes::sinSumaFirmada (catalogo.archivoGestor), true);
        return;
    }

    // Replacing the program counts as an install: one at a time on the machine.
    plataforma::CerrojoInstalacion cerrojo;

    if (! cerrojo.tomado())
    {
        ponerEstado (textoSinCerrojo (cerrojo), true);
        return;
    }

    ponerEstado (textos::descargandoGestor(), false);

    const auto& lugar = lugaresGestor.carpetaActualizacion;
    const auto resultado = actualizarGestor (baseGestor, catalogo.archivoGestor,
                                             carpetaTrabajoPrivada (lugar.getParentDirectory(), lugar.getFileName()),
                                             lugaresGestor.programa, claveGestor,
                                             [this] { return ! threadShouldExit(); }, &cancelacion,
                                             avanceDelTrabajo(), catalogo.sha256Gestor);

    if (resultado.failed())
    {
        ponerEstado (resultado.getErrorMessage(), true);
        return;
    }

    // The new manager is running: this one ends through the normal shutdown.
    juce::MessageManager::callAsync ([]
    {
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();
    });
}
