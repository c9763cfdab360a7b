#pragma once

#include "gestor/Catalogo.h"
#include "ui/Aspecto.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <array>

class Ventana;
class Tarjeta;

// The keyboard and the screen reader: where focus shows, how it moves, and
// what each control says about itself. Message thread only.
namespace accesible
{
    // The focus ring's colour: the palette's accent.
    inline const juce::Colour colorFoco = paleta::dorado;
    inline constexpr int grosorFoco = 2;

    // Whether the focus ring shows: after a key, not after a click (a mouse
    // user sees no ring around what was clicked).
    bool focoVisible() noexcept;

    // Draws the ring around c when it has the keyboard focus and the ring shows.
    void dibujarFoco (juce::Graphics& g, const juce::Component& c);

    // What a card and its button say to a screen reader, in the active language.
    juce::String tituloTarjeta (const gestor::Plugin& p);
    juce::String descripcionTarjeta (const gestor::Plugin& p);
    juce::String tituloBoton (const gestor::Plugin& p);

    // Gives the card's button its title and description.
    void nombrar (Tarjeta& t);

    // A card as one element: its title names the plugin and its state.
    std::unique_ptr<juce::AccessibilityHandler> manejadorTarjeta (Tarjeta& t);

    // The window's keyboard handling and its elements for screen readers:
    // the painted header, status line, version and progress bar each get an
    // element of their own, laid over what is painted and drawing nothing.
    class Accesibilidad : private juce::KeyListener,
                          private juce::MouseListener,
                          private juce::FocusChangeListener,
                          private juce::ComponentListener
    {
    public:
        explicit Accesibilidad (Ventana& v);
        ~Accesibilidad() override;

        // After the window's layout changed.
        void colocar();

        // After a rebuild: the buttons' titles follow the catalogue and the language.
        void nombrar();

        // After the status line changed: a new text is announced.
        void estadoCambiado();

        // After the progress changed.
        void avanceCambiado();

        // How a new status is said; a reader speaks it (urgente: a failure).
        // Tests listen here.
        std::function<void (const juce::String& texto, bool urgente)> anunciar;

        // The elements, for tests.
        juce::Component& cabecera();
        juce::Component& lineaEstado();
        juce::Component& barraAvance();

    private:
        bool keyPressed (const juce::KeyPress& tecla, juce::Component* origen) override;
        void mouseDown (const juce::MouseEvent& e) override;
        void globalFocusChanged (juce::Component* enfocado) override;
        void componentEnablementChanged (juce::Component& c) override;

        void ponerVisible (bool visible);
        std::array<juce::Component*, 5> botonesDeVentana();

        Ventana& ventana;
        struct Elementos;
        std::unique_ptr<Elementos> elementos;
        juce::String anunciado;
        juce::Component::SafePointer<juce::Component> ultimoEnfocado;

        // A button of the window that lost the keyboard because its job made
        // it disabled: it gets it back when it is enabled again, so that the
        // keyboard stays where the user was.
        juce::Component::SafePointer<juce::Component> aDevolver;
    };
}
