#pragma once

#include "gestor/Catalogo.h"
#include "sesion/FuenteFotos.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <optional>

// One plugin of the catalogue as a card. Message thread only.
class Tarjeta : public juce::Component
{
public:
    Tarjeta();
    ~Tarjeta() override = default;

    // Shows that plugin; ocupado disables the button while a job runs.
    void actualizar (const gestor::Plugin& nuevo, bool ocupado);

    void paint (juce::Graphics&) override;
    void resized() override;

    // The card's menu: a right click on it or its button, the menu key or Shift+F10.
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    bool keyStateChanged (bool isKeyDown) override;

    // The action button; a right click on it opens the card's menu and
    // never counts as a click.
    struct Boton : public juce::TextButton
    {
        std::function<void()> alMenu;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
    };

    // The card as one element for screen readers, naming its plugin and state.
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    gestor::Plugin plugin;
    Boton boton;
    std::function<void (const gestor::Plugin&)> alPulsar;

    // What the session says of a plugin beyond its record: the version it is
    // held at and the one it can go back to.
    struct Opciones
    {
        std::optional<juce::String> mantenida, anterior;
    };

    enum class Accion
    {
        volver,
        mantener,
        soltar
    };

    struct Entrada
    {
        Accion accion;
        juce::String texto;
    };

    // Set by the window: asked at every update; without one nothing is held.
    std::function<Opciones (const juce::String& id)> consultar;
    // Called with the entry the user picked from the menu.
    std::function<void (Accion, const gestor::Plugin&)> alElegir;
    Opciones opciones;

    // The entries that apply, in menu order, in the current language.
    static juce::Array<Entrada> entradasMenu (const gestor::Plugin& p, const Opciones& o);

    // Shows the menu in the card's window without waiting for it, at the
    // pointer or at the card; false when no entry applies.
    bool abrirMenu (bool conRaton = false);

    // Where the held badge goes: over the picture's top-left corner, where no
    // text of the card is drawn. Empty when the plugin is not held.
    juce::Rectangle<int> areaMantenido() const;
    juce::Image foto;
    juce::String fotoDe;

    // Set by the window: where the picture comes from, off the message
    // thread, and only while the window asks for it (cards near the visible
    // area). Without one the card shows its initial.
    FuenteFotos* fotos = nullptr;

    enum class EstadoFoto
    {
        sinPedir,
        pedida,
        lista,
        fallida
    };
    EstadoFoto estadoFoto = EstadoFoto::sinPedir;
    int generacionFoto = 0;      // tells a late result of an older request
    juce::Point<int> tamanoFoto; // pixels the current request or picture covers

    // Asks for the picture scaled to cover tamano pixels; the picture held,
    // if any, stays until the new one lands.
    void pedirFoto (juce::Point<int> tamano);

    // Drops the picture and any waiting request for it.
    void soltarFoto();

    // The result of request generacion (a null image: none could be had).
    // Results of older requests are ignored.
    void ponerFoto (int generacion, const juce::Image& nueva);

    static juce::Colour colorDe (const gestor::Plugin& p);
    static juce::String textoNovedades (const gestor::Plugin& p, bool enIngles);

private:
    bool teclaMenuAbajo = false; // the menu key's press was seen already

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tarjeta)
};
