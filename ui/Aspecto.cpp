/*
 * Paints buttons by the role that estiloBoton stores in their properties, so the look needs no
 * button class of its own. The background is painted first and the text after it, and the text
 * step ends with the focus ring, which therefore lies on top. Whether the ring shows is one flag
 * shared by the whole program.
 */
#include "ui/Aspecto.h"
#include "plataforma/Plataforma.h"

juce::Font fuente (float altura, bool negrita, float kerning)
{
    juce::Font f (plataforma::letraSans(), altura, negrita ? juce::Font::bold : juce::Font::plain);
    return kerning != 0.0f ? f.withExtraKerningFactor (kerning) : f;
}

void estiloBoton (juce::Button& boton, bool primario, juce::Colour acento)
{
    boton.getProperties().set ("primario", primario);
    // Kept as text, which acentoDe turns back into a colour. A transparent accent returns with
    // alpha 0, and the drawing code takes that as no accent.
    boton.getProperties().set ("acento", acento.toString());
    boton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

namespace foco
{
    namespace
    {
        // True from the start, so the ring can show before the first key and until something hides
        // it.
        bool seVe = true;
    }

    bool visible() noexcept
    {
        return seVe;
    }

    void ponerVisible (bool v) noexcept
    {
        seVe = v;
    }

    void dibujar (juce::Graphics& g, const juce::Component& c)
    {
        // The false leaves children out: a parent gets no ring because something inside it has the
        // keyboard.
        if (! seVe || ! c.hasKeyboardFocus (false))
            return;

        // A dark line inside the ring keeps it apart from a light fill.
        const auto b = c.getLocalBounds();
        g.setColour (color);
        g.drawRect (b, grosor);
        g.setColour (paleta::fondo);
        g.drawRect (b.reduced (grosor), 1);
    }
}

namespace
{
    bool esPrimario (const juce::Component& c)
    {
        return static_cast<bool> (c.getProperties()["primario"]);
    }

    juce::Colour acentoDe (const juce::Component& c)
    {
        return juce::Colour::fromString (c.getProperties()["acento"].toString());
    }
}

// The constructor does not call this, so the framework's own colours stay until someone does.
void Aspecto::ponerColores()
{
    setColour (juce::ResizableWindow::backgroundColourId, paleta::fondo);
    setColour (juce::ScrollBar::thumbColourId, paleta::borde.brighter (0.3f));

    // The card's menu, in the palette.
    setColour (juce::PopupMenu::backgroundColourId, paleta::superficie);
    setColour (juce::PopupMenu::textColourId, paleta::crema);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, paleta::borde);
    setColour (juce::PopupMenu::highlightedTextColourId, paleta::crema);
}

void Aspecto::drawButtonBackground (juce::Graphics& g, juce::Button& boton, const juce::Colour&,
                                    bool resaltado, bool pulsado)
{
    auto r = boton.getLocalBounds().toFloat();
    // A button of 100 by 30 gives a rectangle of 99 by 29 starting at 0.5; jmax stops a button
    // without size from getting a negative one.
    r = { r.getX() + 0.5f, r.getY() + 0.5f, juce::jmax (0.0f, r.getWidth() - 1.0f), juce::jmax (0.0f, r.getHeight() - 1.0f) };

    // Tested before the role, so a disabled main button loses its fill and keeps just an outline.
    if (! boton.isEnabled())
    {
        g.setColour (paleta::borde);
        g.drawRect (r, 1.0f);
        return;
    }

    if (esPrimario (boton))
    {
        // Pressed is asked first because a button under the mouse is usually highlighted as well.
        g.setColour (pulsado ? paleta::crema.darker (0.2f) : resaltado ? juce::Colours::white
                                                                       : paleta::crema);
        g.fillRect (r);
        return;
    }

    g.setColour (resaltado ? paleta::borde.brighter (0.1f) : paleta::superficie);
    g.fillRect (r);

    const auto acento = acentoDe (boton);
    g.setColour (acento.getAlpha() != 0 ? acento : paleta::borde.brighter (0.25f));
    g.drawRect (r, 1.0f);
}

void Aspecto::drawButtonText (juce::Graphics& g, juce::TextButton& boton, bool, bool)
{
    const auto acento = acentoDe (boton);

    // The same order of cases as in the background, so the dark text lands on the light fill and
    // not on a disabled button.
    if (! boton.isEnabled())
        g.setColour (paleta::gris.withAlpha (0.6f));
    else if (esPrimario (boton))
        g.setColour (paleta::fondo);
    else if (acento.getAlpha() != 0)
        g.setColour (acento);
    else
        g.setColour (paleta::crema);

    g.setFont (fuente (12.5f, true, 0.08f));

    auto area = boton.getLocalBounds();
    // Leaves 6 pixels free on both sides: 100 wide gives 88 from x 6, and below 12 the width stops
    // at 0.
    area = area.withTrimmedLeft (juce::jmin (6, area.getWidth())).withWidth (juce::jmax (0, boton.getWidth() - 12));
    g.drawFittedText (boton.getButtonText(), area, juce::Justification::centred, 1, 0.0f);

    foco::dibujar (g, boton);
}
