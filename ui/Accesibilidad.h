#pragma once

#include "ui/Aspecto.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <array>

// The keyboard and the screen reader: where focus shows, how it moves, and
// what each control says about itself. Message thread only.
namespace accesible
{
    // The window's keyboard handling and its elements for screen readers:
    // the painted header, status line, version and progress bar each get an
    // element of their own, laid over what is painted and drawing nothing.
    class Accesibilidad : private juce::KeyListener,
                          private juce::MouseListener,
                          private juce::FocusChangeListener,
                          private juce::ComponentListener
    {
    public:
        // What of the window it works with.
        struct Partes
        {
            juce::Component& ventana;
            juce::Viewport& vista;
            juce::Component& contenido; // the cards' parent
            juce::Button &comprobar, &actualizarTodo, &idioma, &gestorNuevo, &reintentar;
        };

        explicit Accesibilidad (const Partes& partes);
        ~Accesibilidad() override;

        // After the window's layout changed.
        void colocar();

        // After a rebuild: the buttons' titles follow the catalogue (n plugins
        // with an update, the new manager's version) and the language.
        void nombrar (int n, const juce::String& versionGestor);

        // After the status line changed: a new text is announced.
        void estadoCambiado (const juce::String& estado, bool error);

        // After the progress changed (below 0: no bar).
        void avanceCambiado (double avance);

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

        Partes partes;
        juce::Component& ventana;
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
