/*
 * Turns a request for one plugin or for all updates into a list, installs it on the worker, and
 * hands the outcome to trasInstalar on the message thread.
 */
#include "ui/Ventana.h"
#include "ui/Textos.h"
#include "gestor/Carpetas.h"
#include "gestor/Versiones.h"

void Ventana::alInstalar (const gestor::Plugin& p)
{
    juce::Array<gestor::Plugin> lista;
    lista.add (p);
    // The list is captured by value because the job can outlive this call.
    lanzar ([this, lista] { trabajoInstalar (lista); });
}

void Ventana::actualizarTodo()
{
    auto lista = gestor::pluginsConActualizacion (catalogo);

    // With no updates, no job is started.
    if (! lista.isEmpty())
        lanzar ([this, lista] { trabajoInstalar (lista); });
}

// Runs on the worker.
void Ventana::trabajoInstalar (juce::Array<gestor::Plugin> pedidos)
{
    auto control = controlDelTrabajo();
    control.etapa = [this] (const red::Control::Etapa& e) {
        ponerEstado (textos::reintento (textos::descargando (e.nombre), e.reintento, e.reintentos), false);
    };

    auto hecho = instalacion::trabajoDeInstalacion (catalogo, pedidos, fuentes.baseDescargas,
                                                    gestor::CarpetasPlugins::delSistema(),
                                                    juce::File::getSpecialLocation (juce::File::tempDirectory), control);

    // If the window is gone when this message runs, getComponent gives null and the outcome is
    // dropped; mutable lets its parts be moved out.
    juce::MessageManager::callAsync ([s = seguro, hecho = std::move (hecho)]() mutable {
        if (auto* v = s.getComponent())
            v->trasInstalar (std::move (hecho.catalogo), std::move (hecho.resultado));
    });
}
