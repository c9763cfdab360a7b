#pragma once

#include "gestor/Firmado.h"
#include "install/Trabajos.h"
#include "install/Vuelta.h"
#include <juce_core/juce_core.h>

namespace sesion
{
    // What a session's job is doing now, for the status line. Values only:
    // the words are the interface's.
    struct Paso
    {
        enum class Tipo
        {
            comprobando,      // reading the catalogue
            descargando,      // a plugin's package: nombre ("Eco (1/3)")
            descargandoGestor // the new manager's package
        };

        Tipo tipo = Tipo::comprobando;
        juce::String nombre;
        int reintento = 0;  // 0: the first try
        int reintentos = 0; // how many more tries there may be at most
    };

    // How a job ended, or why it did not start: a kind and its values, no
    // words. Code that reacts to an outcome reads its kind.
    struct Desenlace
    {
        enum class Tipo
        {
            // The check.
            comprobado,        // a new catalogue, read at hora
            catalogoRechazado, // no catalogue: rechazo (caduca for an expired one)

            // Installs.
            instalado,        // cantidad plugins put in place, nothing skipped
            retenidos,        // programas hold bundles of plugins, left as they were
            entradaRechazada, // an entry refused before anything was fetched: detalle, motivo

            // Going back.
            vuelto,           // nombre is back at version
            guardadoAlterado, // the kept copy of nombre version changed on disk: refused, nothing swapped
            sinAnterior,      // nombre has no earlier version kept or listed: nothing changed
            vueltaFallida,    // going back to nombre version failed: detalle is the cause

            // The new manager.
            gestorCambiado, // the new manager runs: this program should end

            // Any job that changes what is installed.
            fallo,            // the job's failure: motivo; detalle is the lower layers' own text
            otraInstalacion,  // another job (here or in another instance) holds the install lock
            cerrojoImposible, // the install lock cannot be had at all: lugar

            // Holds: plugins[0] held at version, or let go of (it was held at version).
            mantenido,
            soltado,
            mantenerImposible, // the list of holds could not be written: lugar

            // The session.
            releido, // the installed versions read again after another's job ended
            ocupado, // refused: a job runs already
            hecho    // a job of no kind above ended
        };

        Tipo tipo = Tipo::hecho;

        juce::Time hora;
        gestor::Rechazo rechazo = gestor::Rechazo::ilegible;
        juce::Time caduca;
        int estadoHttp = 0; // of a catalogue server's error
        int cantidad = 0;
        juce::StringArray programas, plugins;
        juce::String detalle;
        red::Motivo motivo; // why a job failed or an entry was refused; why a catalogue could not be read
        juce::String lugar; // the lock's place, or the file a refused check names
        // The list of holds did not read well and counts as none (told with comprobado).
        bool mantenidosIlegibles = false;
        // Formats an install removed because the new version has none (with instalado).
        juce::Array<instalacion::Retirado> retirados;
        // The plugin a going back or a hold is about, and its version.
        juce::String nombre, version;

        // Whether the outcome is a failure (the status line shows it in red).
        bool esError() const noexcept;

        // The outcome of an install job.
        static Desenlace deInstalacion (const instalacion::ResultadoInstalacion& r);

        // The outcome of a new-manager job.
        static Desenlace deGestor (const instalacion::ResultadoGestor& r);

        // The outcome of a going-back job.
        static Desenlace deVuelta (const instalacion::ResultadoVuelta& r);

        // A job refused for want of the install lock.
        static Desenlace sinCerrojo (plataforma::Cerrojo cerrojo);
    };
}
