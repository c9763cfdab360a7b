#pragma once

#include "gestor/Catalogo.h"
#include "install/Trabajos.h"
#include "plataforma/Plataforma.h"
#include "red/Red.h"
#include "ui/CargadorFotos.h"
#include "ui/Tarjeta.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_data_structures/juce_data_structures.h>

// The main window's content and the program's one background worker.
// Everything here runs on the message thread unless it says otherwise.
class Ventana : public juce::Component,
                public juce::Thread
{
public:
    // Where the window's catalogue, plugin packages and new managers come
    // from, whom they must be signed by, and the places a self-update
    // touches: the program's come from its command line and the build
    // settings (delPrograma); tests give their own. Fixed once the window is made.
    struct Fuentes
    {
        juce::String ubicacionCatalogo; // an address, or a catalogue file
        juce::String baseDescargas;     // the download base, or the folder of a catalogue file
        juce::String claveCatalogo;     // the catalogue's signing key; empty: read unsigned
        instalacion::ConfianzaGestor gestor;
        instalacion::LugaresGestor lugaresGestor;

        // rutaCatalogo: the file given with "--catalogo", or empty for the
        // maker's catalogue. A new manager always comes from the build's
        // download base.
        static Fuentes delPrograma (const juce::String& rutaCatalogo);
    };

    explicit Ventana (const juce::String& rutaCatalogo);
    explicit Ventana (const Fuentes& fuentes);
    ~Ventana() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Brings cards and buttons in line with the catalogue and the busy state:
    // the buttons and the cards in view at once, the other cards a slice per
    // message-loop turn (see tarjetasAlDia).
    void refrescar();

    // Whether every card is there and shows its plugin as the last refrescar
    // saw it. A long catalogue takes a few message-loop turns.
    bool tarjetasAlDia() const;

    // Cards made, removed or brought up to date in one message-loop turn: a
    // few milliseconds of work, well inside a frame.
    static constexpr int tarjetasPorTurno = 200;

    void capturar();

    // Starts a job on the worker when it is idle; drops it otherwise.
    void lanzar (std::function<void()> trabajo);

    void alternarIdioma();

    // A card's button: installs or updates that one plugin.
    void alInstalar (const gestor::Plugin& p);

    // The update-all button: every plugin with an update.
    void actualizarTodo();

    // Jobs started, and the last one whose end the window has seen.
    int trabajosEmpezados() const noexcept { return numeroTarea; }
    int trabajosTerminados() const noexcept { return terminada; }

    // Whether a transfer of the running job is under way now.
    bool transferenciaEnCurso() { return cancelacion.enCurso(); }

    juce::TextButton botonComprobar, botonActualizarTodo, botonIdioma, botonGestorNuevo;
    juce::Viewport vista;
    juce::Component contenido;
    juce::OwnedArray<Tarjeta> tarjetas;
    gestor::Catalogo catalogo;
    juce::String estado;
    bool estadoError = false;
    double avance = -1.0; // share of the current step done; below 0: no bar
    juce::ApplicationProperties ajustes;
    juce::File captura;

    // Shows the language button's tooltip as a hover bubble. It exists only
    // while the pointer is over the window: its timer polls the mouse, and an
    // idle window with the pointer elsewhere should cost nothing.
    std::unique_ptr<juce::TooltipWindow> ayuda;

    // The cards' pictures: fetched and decoded off the message thread, held
    // only by the cards in or near the visible part of the list.
    CargadorFotos fotos;

    // Message thread: cards near the visible area ask for their picture at the
    // size they draw it; the others drop theirs.
    void actualizarFotos();

    // Whether every card in the visible area has its picture in, or none to be had.
    bool fotosVisiblesListas() const;

    // The part of the card list in view, in the list's coordinates.
    juce::Rectangle<int> areaVisible() const;

    // Follows the list's scrolling, and the pointer for the tooltip.
    struct Vigia : public juce::ComponentListener, public juce::MouseListener
    {
        explicit Vigia (Ventana& v) : ventana (v) {}
        void componentMovedOrResized (juce::Component&, bool movido, bool) override;
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        Ventana& ventana;
    };

    Vigia vigia { *this };

    // Jobs that did not end within the wait when their window closed and were
    // ended by force, over the whole process; it stays 0 while every blocking
    // step of every job can be cancelled.
    static std::atomic<int> finalesForzados;

private:
    void run() override;

    // The jobs; each runs on the worker.
    void trabajoComprobar();
    void trabajoInstalar (juce::Array<gestor::Plugin> lista);
    void trabajoGestorNuevo();

    // Message thread: the results the jobs post.
    void trasComprobar (gestor::Catalogo nuevo);
    void trasInstalar (gestor::Catalogo nuevo, instalacion::ResultadoInstalacion resultado);

    // Any thread: posts a status text to the message thread.
    void ponerEstado (const juce::String& mensaje, bool esError);

    // Worker: what a job's long operations are given: the window closing ends
    // them; their progress goes to the footer's bar, posted a few times a
    // second at most (the last one of a step always), never waited for.
    red::Control controlDelTrabajo();

    // The status line after an install: its failure, else the plugins it
    // skipped, else the refused entry, else "Installed". Red unless complete.
    static juce::String textoEstadoInstalado (const instalacion::ResultadoInstalacion& resultado);

    // Why a job could not take the install lock.
    static juce::String textoSinCerrojo (plataforma::Cerrojo cerrojo);

    const Fuentes fuentes;
    std::function<void()> tarea;
    int numeroTarea = 0; // counts the jobs started; written before each start
    int terminada = 0;   // the last job whose end the message thread has seen
    juce::Component::SafePointer<Ventana> seguro { this };

    // Lets closing the window abort a transfer the worker is blocked on.
    red::Cancelacion cancelacion;

    // One slice of refrescar's work on the cards; asks for another turn while
    // some is left.
    void seguirTarjetas();

    // Existing cards from porActualizarDesde to porActualizarHasta still show
    // what they showed before the last refrescar.
    int porActualizarDesde = 0, porActualizarHasta = 0;
    bool turnoPedido = false;

    // Whether a job runs, or its end has not been seen here yet.
    bool ocupado() const;

    // The card list's width: the list's area less the scroll bar.
    int anchoLista() const;

    // Capture mode: captures once every card is in and the visible cards' pictures are.
    void capturarConFotos();


    // Any thread: rebuilds in the idle state once job numero's thread has ended.
    static void trasTerminar (juce::Component::SafePointer<Ventana> s, int numero);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Ventana)
};
