#pragma once

#include "gestor/Catalogo.h"
#include "install/Colocacion.h"
#include "ui/Configuracion.h"
#include "red/Red.h"
#include "ui/Tarjeta.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_data_structures/juce_data_structures.h>

// The main window's content and the program's one background worker.
// Everything here runs on the message thread unless it says otherwise.
class Ventana : public juce::Component,
                public juce::Thread
{
public:
    explicit Ventana (const juce::String& rutaCatalogo);
    ~Ventana() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Brings cards and buttons in line with the catalogue and the busy state.
    void refrescar();

    void trasComprobar (gestor::Catalogo nuevo);
    void trasInstalar (gestor::Catalogo nuevo, juce::Result resultado, int cantidad);
    void capturar();

    // Starts a job on the worker when it is idle; drops it otherwise.
    void lanzar (std::function<void()> trabajo);

    // Any thread: posts a status text to the message thread.
    void ponerEstado (const juce::String& mensaje, bool esError);

    void alternarIdioma();

    // A card's button: installs or updates that one plugin.
    void alInstalar (const gestor::Plugin& p);

    // The update-all button: every plugin with an update.
    void actualizarTodo();

    // The jobs; each runs on the worker.
    void trabajoComprobar();
    void trabajoInstalar (juce::Array<gestor::Plugin> lista);
    void trabajoGestorNuevo();

    juce::TextButton botonComprobar, botonActualizarTodo, botonIdioma, botonGestorNuevo;
    juce::Viewport vista;
    juce::Component contenido;
    juce::OwnedArray<Tarjeta> tarjetas;
    gestor::Catalogo catalogo;
    juce::String ubicacionCatalogo;
    juce::String baseDescargas;
    juce::String estado;
    bool estadoError = false;
    std::function<void()> tarea;
    int numeroTarea = 0;   // counts the jobs started; written before each start
    juce::ApplicationProperties ajustes;
    juce::File captura;
    juce::Component::SafePointer<Ventana> seguro { this };

    // Lets closing the window abort a transfer the worker is blocked on.
    red::Cancelacion cancelacion;

    // What the self-update fetches, replaces and trusts: always the build's
    // download base and key and the system's places (tests point them elsewhere).
    juce::String baseGestor { configuracion::baseDescargas };
    // What a new manager's signature is checked against: the signer's
    // thumbprint on Windows, the Ed25519 key on Linux.
   #if JUCE_WINDOWS
    juce::String claveGestor { configuracion::huellaFirmante };
   #else
    juce::String claveGestor { configuracion::clavePublica };
   #endif
    LugaresGestor lugaresGestor { LugaresGestor::delSistema() };

    // Shows the language button's tooltip as a hover bubble.
    juce::TooltipWindow ayuda { this };

    static juce::String textoEstadoInstalado (const juce::Result& resultado, int cantidad);

private:
    void run() override;

    // Any thread: rebuilds in the idle state once job numero's thread has ended.
    static void trasTerminar (juce::Component::SafePointer<Ventana> s, int numero);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Ventana)
};
