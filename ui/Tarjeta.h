#pragma once

#include "gestor/Catalogo.h"
#include "sesion/FuenteFotos.h"
#include <juce_gui_basics/juce_gui_basics.h>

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

    // The card as one element for screen readers, naming its plugin and state.
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    gestor::Plugin plugin;
    juce::TextButton boton;
    std::function<void (const gestor::Plugin&)> alPulsar;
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
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tarjeta)
};
