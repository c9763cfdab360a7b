#pragma once

#include "gestor/Catalogo.h"
#include "sesion/Sesion.h"
#include "plataforma/Plataforma.h"
#include "red/Red.h"
#include "sesion/CargadorFotos.h"
#include "ui/Accesibilidad.h"
#include "ui/SinCatalogo.h"
#include "ui/Tarjeta.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_data_structures/juce_data_structures.h>

// The main window's content: a view of a session. It shows what the session
// tells it and hands it the user's clicks; the work, the busy state and the
// outcomes are the session's. Message thread only.
class Ventana : public juce::Component,
                public juce::TooltipClient,
                private sesion::Oyente
{
public:
    // Shows this session and starts it (sesion::Sesion::empezar).
    explicit Ventana (std::unique_ptr<sesion::Sesion> sesion);

    // A session of these sources, or of the program's with this catalogue file.
    explicit Ventana (const sesion::Fuentes& fuentes);
    explicit Ventana (const juce::String& rutaCatalogo);
    ~Ventana() override;

    sesion::Sesion& motor() noexcept { return *trabajo; }
    const gestor::Catalogo& catalogo() const noexcept { return trabajo->catalogo(); }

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

    // Starts a job on the session's worker when it is idle; drops it otherwise.
    void lanzar (std::function<void()> tarea) { trabajo->lanzar (std::move (tarea)); }

    void alternarIdioma();

    // A card's button: installs or updates that one plugin.
    void alInstalar (const gestor::Plugin& p) { trabajo->instalar ({ p }); }

    // The update-all button: every plugin with an update that is not held.
    void actualizarTodo() { trabajo->actualizarTodo(); }

    // An entry of a card's menu: the session's verb for that plugin.
    void elegir (Tarjeta::Accion accion, const gestor::Plugin& p);

    // The status line's text and colour.
    void ponerEstado (const juce::String& mensaje, bool esError);

    // Over the status line: what to do about the failure it shows.
    juce::String getTooltip() override;

    juce::TextButton botonComprobar, botonActualizarTodo, botonIdioma, botonGestorNuevo;
    juce::Viewport vista;
    juce::Component contenido;
    juce::OwnedArray<Tarjeta> tarjetas;
    juce::String estado;
    bool estadoError = false;
    double avance = -1.0; // share of the current step done; below 0: no bar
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

    // In place of the card list while no catalogue has ever been read (the
    // first check failed): the cause and a button to try again.
    SinCatalogo aviso;
    bool sinCatalogo = false, huboCatalogo = false;

    // The keyboard and the screen reader's elements.
    std::unique_ptr<accesible::Accesibilidad> accesibilidad;

private:
    // What the session tells.
    void ocupacion (bool ocupado) override;
    void paso (const sesion::Paso& paso) override;
    void progreso (double parte) override;
    void catalogoNuevo (const gestor::Catalogo& nuevo) override;
    void terminado (const sesion::Desenlace& desenlace) override;

    // After a check: every picture of the new catalogue is fetched in the
    // background; those of the cards in view first (refrescar asks for them).
    void fotosDelCatalogo();

    // Capture mode: a check that gave no catalogue ends the program with a
    // failure, as there is nothing to capture.
    void capturaImposible (const juce::String& motivo);

    // The status line shows that another job held the install lock.
    bool estadoCerrojo = false;

    // What the status line tells, to build it again in the other language.
    std::optional<sesion::Paso> estadoPaso;
    std::optional<sesion::Desenlace> estadoDesenlace;

    std::unique_ptr<sesion::Sesion> trabajo;
    juce::Component::SafePointer<Ventana> seguro { this };

    // One slice of refrescar's work on the cards; asks for another turn while
    // some is left.
    void seguirTarjetas();

    // Existing cards from porActualizarDesde to porActualizarHasta still show
    // what they showed before the last refrescar.
    int porActualizarDesde = 0, porActualizarHasta = 0;
    bool turnoPedido = false;

    // The card list's width: the list's area less the scroll bar.
    int anchoLista() const;

    // Capture mode: captures once every card is in and the visible cards' pictures are.
    void capturarConFotos();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Ventana)
};
