// The main window's layout and painting, in the measures of ui/Diseno.h.
#include "ui/Ventana.h"
#include "ui/Diseno.h"
#include "ui/Aspecto.h"
#include "ui/Textos.h"
#include "sesion/Configuracion.h"

using namespace diseno;

void Ventana::resized()
{
    auto b = getLocalBounds();

    auto cabecera = b.removeFromTop (altoCabecera);
    botonIdioma.setBounds (cabecera.removeFromRight (anchoRanuraIdioma).reduced (10, 12));

    if (botonGestorNuevo.isVisible())
        botonGestorNuevo.setBounds (cabecera.removeFromRight (anchoRanuraGestor).reduced (4, 12));

    b.removeFromBottom (altoPie);

    auto barra = b.removeFromTop (altoBarra).reduced (margen, 12);
    botonComprobar.setBounds (barra.removeFromLeft (anchoComprobar));
    botonActualizarTodo.setBounds (barra.removeFromRight (anchoActualizarTodo));

    vista.setBounds (b.reduced (margen, 0));
    aviso.setBounds (vista.getBounds());

    const auto disponible = anchoLista();

    // Only cards whose place changes are moved, and then while the list is
    // hidden: each move of a shown card asks the display server whether its
    // window is showing.
    bool cambia = false;

    for (int i = 0; i < tarjetas.size() && ! cambia; ++i)
        cambia = tarjetas[i]->getBounds() != celda (i, disponible);

    if (cambia)
    {
        const bool listaVisible = contenido.isVisible();
        contenido.setVisible (false);

        for (int i = 0; i < tarjetas.size(); ++i)
            tarjetas[i]->setBounds (celda (i, disponible));

        contenido.setVisible (listaVisible);
    }

    contenido.setSize (disponible, altoContenido (catalogo().plugins.size(), disponible));
    actualizarFotos();

    if (accesibilidad != nullptr)
        accesibilidad->colocar();
}

int Ventana::anchoLista() const
{
    return juce::jmax (0, vista.getWidth() - vista.getScrollBarThickness());
}

void Ventana::paint (juce::Graphics& g)
{
    const auto W = getWidth();

    g.fillAll (paleta::fondo);

    auto cabecera = getLocalBounds().removeFromTop (altoCabecera).reduced (margen, 0);

    // The brand and the subtitle end before the header's buttons, never under them.
    for (auto* boton : { &botonIdioma, &botonGestorNuevo })
        if (boton->isVisible())
            cabecera.setRight (juce::jmax (cabecera.getX(), juce::jmin (cabecera.getRight(), boton->getX() - 10)));

    const auto i = cabecera.getWidth();
    const auto bw = juce::jmin (i, anchoMarca);

    g.setColour (paleta::crema);
    g.setFont (fuente (21.0f, true, 0.12f));
    // Squeezed rather than cut where a face is wider than the one it was set in.
    g.drawFittedText (textos::marca, cabecera.withWidth (bw), juce::Justification::centredLeft, 1, 0.8f);

    g.setColour (paleta::borde);
    g.drawVerticalLine (margen + bw, 12.0f, 44.0f);

    g.setColour (paleta::gris);
    g.setFont (fuente (12.0f, true, 0.18f));
    g.drawText (textos::subtitulo(), juce::Rectangle<int> (40 + bw, cabecera.getY(), juce::jmax (0, i - bw - 20), cabecera.getHeight()),
                juce::Justification::centredLeft, true);

    g.setColour (paleta::borde);
    g.fillRect (0, altoCabecera, W, 1);

    const auto pie = getLocalBounds().removeFromBottom (altoPie);
    g.fillRect (0, pie.getY(), W, 1);

    if (avance >= 0.0)
    {
        g.setColour (paleta::dorado);
        g.fillRect (0, pie.getY(), juce::roundToInt (W * avance), altoBarraAvance);
    }

    const auto areaPie = pie.reduced (margen, 0);
    g.setFont (fuente (12.5f, false));
    const auto version = "v" + juce::String (configuracion::version);

    // A long status ends with "…" before the version, not under it.
    const auto anchoVersion = juce::roundToInt (std::ceil (g.getCurrentFont().getStringWidthFloat (version)));
    g.setColour (estadoError ? paleta::rojo : paleta::gris);
    g.drawText (estado, areaPie.withTrimmedRight (juce::jmin (areaPie.getWidth(), anchoVersion + 16)),
                juce::Justification::centredLeft, true);

    g.setColour (paleta::gris);
    g.drawText (version, areaPie, juce::Justification::centredRight, true);
}
