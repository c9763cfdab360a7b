/*
 * Draws the cause of a failed check and places the retry button under it. The owner passes the
 * cause and busy state to actualizar; painting and layout both start from bloque, which keeps the
 * text and button aligned.
 */
#include "ui/SinCatalogo.h"
#include "ui/Aspecto.h"
#include "ui/Textos.h"

namespace
{
    constexpr int altoMensaje = 26, altoCausa = 54, altoBoton = 36, anchoBoton = 180, separacion = 12;
}

SinCatalogo::SinCatalogo()
{
    estiloBoton (reintentar, true);
    addAndMakeVisible (reintentar);
}

juce::String SinCatalogo::mensaje()
{
    return texto ("No se pudieron comprobar las versiones.", "Could not check for updates.");
}

void SinCatalogo::actualizar (const juce::String& c, bool ocupado)
{
    causa = c;
    reintentar.setButtonText (texto ("REINTENTAR", "TRY AGAIN"));
    reintentar.setTitle (texto ("Volver a comprobar las versiones", "Check for updates again"));
    reintentar.setEnabled (! ocupado);
    repaint();
}

juce::Rectangle<int> SinCatalogo::bloque() const
{
    const auto alto = altoMensaje + altoCausa + separacion + altoBoton;
    // The block is 26 + 54 + 12 + 36 = 128 pixels high and at most 520 wide, with 20 free at each
    // side. A component 400 wide gives 360; below 40 the width is held at zero.
    return getLocalBounds().reduced (20, 0).withSizeKeepingCentre (juce::jmin (520, juce::jmax (0, getWidth() - 40)), alto);
}

void SinCatalogo::resized()
{
    reintentar.setBounds (bloque().removeFromBottom (altoBoton).withSizeKeepingCentre (anchoBoton, altoBoton));
}

void SinCatalogo::paint (juce::Graphics& g)
{
    auto b = bloque();

    g.setColour (paleta::crema);
    g.setFont (fuente (17.0f, true));
    g.drawFittedText (mensaje(), b.removeFromTop (altoMensaje), juce::Justification::centred, 1, 0.8f);

    g.setColour (paleta::gris);
    g.setFont (fuente (13.5f, false));
    g.drawFittedText (causa, b.removeFromTop (altoCausa), juce::Justification::centred, 3, 0.9f);
}

std::unique_ptr<juce::AccessibilityHandler> SinCatalogo::createAccessibilityHandler()
{
    // Builds the title when a reader asks, so it follows the current cause and language. It keeps
    // a reference to the component, which must outlive it.
    struct Manejador : public juce::AccessibilityHandler
    {
        explicit Manejador (SinCatalogo& s) : AccessibilityHandler (s, juce::AccessibilityRole::staticText), sin (s) {}
        juce::String getTitle() const override { return mensaje() + " " + sin.causa; }
        SinCatalogo& sin;
    };
    return std::make_unique<Manejador> (*this);
}
