#include "ui/Ventana.h"
#include "ui/Textos.h"

// Runs on the worker. The download is not cancelled when the window closes.
void Ventana::trabajoGestorNuevo()
{
    ponerEstado (textos::descargandoGestor(), false);

    const auto resultado = actualizarGestor (baseGestor, catalogo.archivoGestor,
                                             lugaresGestor.carpetaActualizacion,
                                             lugaresGestor.programa, claveGestor, catalogo.sha256Gestor);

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
