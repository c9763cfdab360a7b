#include "ui/Ventana.h"
#include "ui/Textos.h"

// Runs on the worker. Closing the window cancels the download.
void Ventana::trabajoGestorNuevo()
{
    auto control = controlDelTrabajo();
    control.etapa = [this] (const red::Control::Etapa& e) {
        ponerEstado (textos::reintento (textos::descargandoGestor(), e.reintento, e.reintentos), false);
    };

    const auto hecho = instalacion::trabajoDeGestorNuevo (catalogo, fuentes.gestor, fuentes.lugaresGestor, control);

    if (hecho.cerrojo != plataforma::Cerrojo::tomado)
    {
        ponerEstado (textoSinCerrojo (hecho.cerrojo), true);
        return;
    }

    if (hecho.resultado.failed())
    {
        ponerEstado (hecho.resultado.getErrorMessage(), true);
        return;
    }

    // The new manager is running: this one ends through the normal shutdown.
    juce::MessageManager::callAsync ([] {
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();
    });
}
