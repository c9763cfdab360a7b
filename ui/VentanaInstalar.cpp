#include "ui/Ventana.h"
#include "ui/Textos.h"
#include "gestor/Carpetas.h"
#include "gestor/Versiones.h"
#include "install/Instalacion.h"

void Ventana::alInstalar (const gestor::Plugin& p)
{
    juce::Array<gestor::Plugin> lista;
    lista.add (p);
    lanzar ([this, lista] { trabajoInstalar (lista); });
}

void Ventana::actualizarTodo()
{
    auto lista = gestor::pluginsConActualizacion (catalogo);

    if (! lista.isEmpty())
        lanzar ([this, lista] { trabajoInstalar (lista); });
}

// Runs on the worker.
void Ventana::trabajoInstalar (juce::Array<gestor::Plugin> lista)
{
    const auto carpetaTrabajo = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                    .getChildFile ("VorquelindraGestor");
    const auto carpetaAAX = gestor::carpetaAAX();
    const auto carpetaVST3 = gestor::carpetaVST3();

    const auto resultado = instalarLista (lista, carpetaTrabajo, baseDescargas,
                                            [this] (const juce::String& etiqueta) { ponerEstado (textos::descargando (etiqueta), false); },
                                            [this] { return ! threadShouldExit(); },
                                            carpetaVST3, carpetaAAX, &cancelacion);

    carpetaTrabajo.deleteRecursively (false);

    // What is on disk now, including plugins installed before a failure.
    auto nuevo = catalogo;
    nuevo.detectarInstaladas (carpetaVST3);

    auto s = seguro;
    juce::MessageManager::callAsync ([s, c = std::move (nuevo), resultado, cantidad = lista.size()]() mutable
    {
        if (auto* v = s.getComponent())
            v->trasInstalar (std::move (c), resultado, cantidad);
    });
}
