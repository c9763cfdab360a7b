#include "ui/Ventana.h"
#include "ui/Textos.h"
#include "gestor/Carpetas.h"
#include "gestor/Firmado.h"
#include "red/Mensajes.h"
#include "gestor/Versiones.h"
#include "install/Instalacion.h"
#include "install/Reemplazo.h"
#include "plataforma/Plataforma.h"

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
void Ventana::trabajoInstalar (juce::Array<gestor::Plugin> pedidos)
{
    const auto carpetaAAX = gestor::carpetaAAX();
    const auto carpetaVST3 = gestor::carpetaVST3();

    // A signed catalogue's entry that does not give its package's checksum
    // and size is never fetched; the others go ahead, and it is named after.
    juce::String incompleto;
    const auto lista = gestor::instalables (catalogo, pedidos, incompleto);

    // One install at a time on the whole machine; a second one is told at once.
    plataforma::CerrojoInstalacion cerrojo;
    ResultadoInstalacion resultado;

    if (lista.isEmpty())
    {
    }
    else if (cerrojo.tomado())
    {
        // What an interrupted earlier install left, repaired before anything else.
        recuperarInstalacion (carpetaVST3, carpetaAAX);

        const auto carpetaTrabajo = carpetaTrabajoPrivada (juce::File::getSpecialLocation (juce::File::tempDirectory),
                                                           prefijoTrabajo);

        resultado = instalarLista (lista, carpetaTrabajo, baseDescargas,
                                   [this] (const juce::String& etiqueta) { ponerEstado (textos::descargando (etiqueta), false); },
                                   [this] { return ! threadShouldExit(); },
                                   carpetaVST3, carpetaAAX, &cancelacion, avanceDelTrabajo());

        carpetaTrabajo.deleteRecursively (false);
    }
    else
    {
        resultado.resultado = juce::Result::fail (textoSinCerrojo (cerrojo));
    }

    if (pedidos.size() > lista.size() && resultado.rechazo.wasOk())
        resultado.rechazo = juce::Result::fail (mensajes::sinSumaFirmada (incompleto));

    // What is on disk now, including plugins installed before a failure.
    auto nuevo = catalogo;
    nuevo.detectarInstaladas (carpetaVST3, carpetaAAX);

    auto s = seguro;
    juce::MessageManager::callAsync ([s, c = std::move (nuevo), resultado]() mutable
    {
        if (auto* v = s.getComponent())
            v->trasInstalar (std::move (c), std::move (resultado));
    });
}
