#include "ui/Ventana.h"
#include "gestor/Versiones.h"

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

void Ventana::trabajoInstalar (juce::Array<gestor::Plugin>)
{
    // Filled in with the package installation.
}
