#pragma once

#include "app/Opciones.h"
#include "sesion/Sesion.h"
#include <functional>
#include <optional>

// The command line's face of a session: the same engine the window drives,
// one command, then the exit status. Machine output (the list) goes to
// standard output, every other line to standard error. Message thread only.
class LineaDeOrdenes : private sesion::Oyente
{
public:
    // fin is told the exit status once, when the command has ended.
    LineaDeOrdenes (const Opciones& opciones, std::function<void (int)> fin);
    ~LineaDeOrdenes() override;

    void empezar();

private:
    void paso (const sesion::Paso& paso) override;
    void terminado (const sesion::Desenlace& desenlace) override;

    // After the check: the command's own job, or its answer.
    void trasComprobar();
    // The plugin of that id; none: says so and ends as a usage error.
    const gestor::Plugin* buscar (const gestor::Catalogo& catalogo, const juce::String& id);
    void pedir (sesion::Sesion::Admision admision);
    void acabar (int codigo);

    const Opciones opciones;
    std::function<void (int)> alAcabar;
    std::unique_ptr<sesion::Sesion> sesion;

    enum class Fase
    {
        comprobando,
        esperando, // the command's job waits for a look at the disk to end
        trabajando,
        acabada
    };

    Fase fase = Fase::comprobando;
};
