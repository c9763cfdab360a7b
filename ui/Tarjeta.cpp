/*
 * Shows one plugin as a card and turns clicks and keys on it into calls to the owner. Each update
 * copies the record in, and the button, the menu and the painting all read that copy, with the
 * state worked out again from it whenever needed. Pictures arrive later through a callback; a
 * generation number, raised at each request and each release, lets the card ignore answers that
 * are out of date. The owner sets the callbacks and the picture loader, and those that are not set
 * are skipped.
 */
#include "ui/Tarjeta.h"
#include "ui/Lectura.h"
#include "ui/Aspecto.h"
#include "ui/Textos.h"
#include "gestor/Versiones.h"

using gestor::EstadoPlugin;

Tarjeta::Tarjeta()
{
    // Reached with Tab (after the header and the toolbar, row by row), not
    // by a click on its face; the menu keys reach it when its button is
    // disabled too.
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);

    addAndMakeVisible (boton);
    // The callback is looked up at the click, so it can be set after construction.
    boton.onClick = [this] {
        if (alPulsar)
            alPulsar (plugin);
    };
    boton.alMenu = [this] { abrirMenu (true); };
}

// A right click opens the menu and is kept from the base class, which would otherwise treat it as
// a press of the button and start the install.
void Tarjeta::Boton::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu())
        juce::TextButton::mouseDown (e);
    else if (alMenu)
        alMenu();
}

// The release and the drag of a right click are withheld too, since the base class never saw the
// press they belong to.
void Tarjeta::Boton::mouseUp (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu())
        juce::TextButton::mouseUp (e);
}

void Tarjeta::Boton::mouseDrag (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu())
        juce::TextButton::mouseDrag (e);
}

// Depends on its arguments alone. A held plugin is offered release and never a second hold;
// holding is offered only when the installed version is known, that is, neither empty nor "?". The
// order here is the order in the menu.
juce::Array<Tarjeta::Entrada> Tarjeta::entradasMenu (const gestor::Plugin& p, const Opciones& o)
{
    juce::Array<Entrada> r;

    if (o.anterior)
        r.add ({ Accion::volver, textos::menuVolver (*o.anterior) });

    if (o.mantenida)
        r.add ({ Accion::soltar, textos::menuSoltar() });
    else if (p.versionInstalada.isNotEmpty() && p.versionInstalada != "?")
        r.add ({ Accion::mantener, textos::menuMantener (p.versionInstalada) });

    return r;
}

bool Tarjeta::abrirMenu (bool conRaton)
{
    const auto entradas = entradasMenu (plugin, opciones);

    // The result tells the key handlers whether the key was used. With nothing to show, it can go
    // on to other components.
    if (entradas.isEmpty())
        return false;

    juce::PopupMenu menu;

    // Identifiers start at 1 because JUCE reports 0 when the menu is closed without a choice.
    // Entry 0 is therefore item 1, and the callback subtracts one.
    for (int i = 0; i < entradas.size(); ++i)
        menu.addItem (i + 1, entradas[i].texto);

    // Inside the window, beside the pointer or, from the keyboard, the card.
    auto donde = juce::PopupMenu::Options().withTargetComponent (this).withParentComponent (getTopLevelComponent());

    if (conRaton)
        donde = donde.withMousePosition();

    // The entries as they were shown: the card may be updated before the pick.
    menu.showMenuAsync (donde,
                        [s = juce::Component::SafePointer<Tarjeta> (this), entradas] (int elegida) {
                            // The menu is asynchronous, so the card may be gone by the time of the
                            // pick; the safe pointer is then null. The plugin passed on is the
                            // card's current one, while the action comes from the entries that
                            // were shown.
                            auto* t = s.getComponent();

                            if (t != nullptr && elegida >= 1 && elegida <= entradas.size() && t->alElegir)
                                t->alElegir (entradas[elegida - 1].accion, t->plugin);
                        });
    return true;
}

void Tarjeta::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        abrirMenu (true);
}

bool Tarjeta::keyPressed (const juce::KeyPress& k)
{
    // The modifiers must be exactly Shift: with Ctrl or Alt held as well, the key is left to
    // others.
    if (k.getKeyCode() == juce::KeyPress::F10Key && k.getModifiers() == juce::ModifierKeys::shiftModifier)
        return abrirMenu (false);

    return false;
}

namespace
{
    // The keyboard's menu key, which JUCE 7 tells only as a change of key
    // state: VK_APPS on Windows, XK_Menu on Linux, with the platform's mark
    // of a non-character key (the one its F1 carries).
    int teclaMenu()
    {
#if JUCE_WINDOWS
        constexpr int codigo = 0x5d;
#else
        constexpr int codigo = 0x67;
#endif
        // The mask clears the low 16 bits of F1's code and keeps the mark above them, then the
        // menu key's own code is put in. With a mark of 0x10000, 0x5d becomes 0x1005d.
        return codigo | (juce::KeyPress::F1Key & ~0xffff);
    }
}

bool Tarjeta::keyStateChanged (bool isKeyDown)
{
    // The last state is remembered to find the moment of the press. First call with the key down:
    // it was up before, so the menu opens. Repeats find it already down and do nothing. Its
    // release clears the flag for the next press.
    const bool menu = juce::KeyPress::isKeyCurrentlyDown (teclaMenu());
    const bool nueva = isKeyDown && menu && ! teclaMenuAbajo;
    teclaMenuAbajo = menu;

    // Once per press, not at every repeat.
    return nueva && abrirMenu (false);
}

juce::Colour Tarjeta::colorDe (const gestor::Plugin& p)
{
    // The "ff" in front makes the colour opaque: "#3366cc" is read as "ff3366cc", alpha first.
    return juce::Colour::fromString ("ff" + p.color.removeCharacters ("#"));
}

juce::String Tarjeta::textoNovedades (const gestor::Plugin& p, bool enIngles)
{
    const auto lista = gestor::novedadesQueTrae (p, enIngles);

    if (! lista.isEmpty())
        return lista.joinIntoString (textos::separadorNotas());

    return textos::novedadesPorDefecto (enIngles);
}

void Tarjeta::actualizar (const gestor::Plugin& nuevo, bool ocupado)
{
    // The record is replaced first, because everything below reads the member and not the
    // argument.
    plugin = nuevo;
    opciones = consultar ? consultar (plugin.id) : Opciones {};

    // The window asks for the picture; one that could not be had is asked
    // for again at the next update.
    if (fotoDe != plugin.imagen)
        soltarFoto();
    else if (estadoFoto == EstadoFoto::fallida)
        estadoFoto = EstadoFoto::sinPedir;

    // Recorded after the comparison above, which needs the former address. When it has not
    // changed, a picture that is loaded or on its way is kept.
    fotoDe = plugin.imagen;

    const auto estado = gestor::estadoDe (plugin);

    switch (estado)
    {
        case EstadoPlugin::noInstalado: boton.setButtonText (textos::botonInstalar (plugin.version)); break;
        case EstadoPlugin::actualizacionDisponible: boton.setButtonText (textos::botonActualizar (plugin.version)); break;
        case EstadoPlugin::alDia: boton.setButtonText (textos::botonInstalado()); break;
    }

    estiloBoton (boton, estado != EstadoPlugin::alDia);
    // There is nothing to press when the plugin is up to date, and no second job may be started
    // from here while one runs.
    boton.setEnabled (estado != EstadoPlugin::alDia && ! ocupado);
    accesible::nombrarBoton (boton, plugin);
    repaint();
}

std::unique_ptr<juce::AccessibilityHandler> Tarjeta::createAccessibilityHandler()
{
    return accesible::manejadorTarjeta (*this, plugin);
}

void Tarjeta::pedirFoto (juce::Point<int> tamano)
{
    if (fotos == nullptr || plugin.imagen.isEmpty())
        return;

    // A request still waiting, perhaps for another size, is withdrawn so that the card has one at
    // a time.
    if (estadoFoto == EstadoFoto::pedida)
        fotos->olvidar (this);

    // State and size are set before the call, so an answer given during it would not be
    // overwritten. The callback holds the number of this request, which ponerFoto compares.
    estadoFoto = EstadoFoto::pedida;
    tamanoFoto = tamano;
    fotos->pedir (this, plugin.imagen, tamano.x, tamano.y,
                  [s = juce::Component::SafePointer<Tarjeta> (this), g = ++generacionFoto] (const juce::Image& f) {
                      if (auto* t = s.getComponent())
                          t->ponerFoto (g, f);
                  });
}

void Tarjeta::soltarFoto()
{
    // Only a waiting request is in the loader's queues.
    if (fotos != nullptr && estadoFoto == EstadoFoto::pedida)
        fotos->olvidar (this);

    // Withdrawing the request may not stop an answer already on its way. Raising the number makes
    // ponerFoto drop it.
    ++generacionFoto;
    estadoFoto = EstadoFoto::sinPedir;
    tamanoFoto = {};

    // Without a picture the card already shows the initial, so it is repainted only when one is
    // taken away.
    if (foto.isValid())
    {
        foto = {};
        repaint();
    }
}

void Tarjeta::ponerFoto (int generacion, const juce::Image& nueva)
{
    // If request 4 is answered after a release has moved the number to 5, the answer is dropped
    // and cannot put an old picture on the card.
    if (generacion != generacionFoto)
        return;

    foto = nueva;
    // An invalid image marks a failure, which actualizar turns back into "not asked" at its next
    // call.
    estadoFoto = nueva.isValid() ? EstadoFoto::lista : EstadoFoto::fallida;
    repaint();
}

void Tarjeta::resized()
{
    // The button is 34 high and starts 50 above the bottom edge, which leaves 16 below it, the
    // same as at the sides.
    boton.setBounds (16, getHeight() - 50, juce::jmax (0, getWidth() - 32), 34);
}

void Tarjeta::paint (juce::Graphics& g)
{
    const auto estado = gestor::estadoDe (plugin);
    const auto color = colorDe (plugin);
    const auto anchoTexto = juce::jmax (0, getWidth() - 32);
    auto b = getLocalBounds();

    g.fillAll (paleta::superficie);

    // Version line and price label.
    auto franja = b.removeFromTop (32);
    // The version on the left and the price on the right share this rectangle and differ only in
    // justification.
    const juce::Rectangle<int> areaTexto (16, franja.getY(), anchoTexto, franja.getHeight());

    juce::AttributedString linea;
    linea.setJustification (juce::Justification::centredLeft);
    const auto normal = fuente (12.5f, false);
    const auto negrita = fuente (12.5f, true);

    switch (estado)
    {
        case EstadoPlugin::noInstalado:
            linea.append (textos::versionNoInstalada() + "  ", normal, paleta::gris);
            linea.append (plugin.version, negrita, color);
            break;
        case EstadoPlugin::actualizacionDisponible:
            linea.append (plugin.versionInstalada + textos::flecha(), normal, paleta::gris);
            linea.append (plugin.version, negrita, color);
            break;
        case EstadoPlugin::alDia:
            linea.append (plugin.versionInstalada, normal, paleta::gris);
            break;
    }

    linea.draw (g, areaTexto.toFloat());

    g.setFont (fuente (11.0f, true, 0.1f));
    g.setColour (plugin.gratis ? paleta::azul : paleta::dorado);
    g.drawText (plugin.gratis ? textos::gratis() : textos::dePago(), areaTexto, juce::Justification::centredRight, true);

    // Picture, or the initial on a tinted field.
    auto areaFoto = b.removeFromTop (150);

    if (foto.isValid())
    {
        // The picture is scaled to cover the area and may spill over, so it is clipped; its top
        // edge is the part kept. The saved state lifts the clip at the end of this block, before
        // the text below is drawn.
        juce::Graphics::ScopedSaveState estadoGrafico (g);
        g.reduceClipRegion (areaFoto);
        g.drawImage (foto, areaFoto.toFloat(),
                     juce::RectanglePlacement::xMid | juce::RectanglePlacement::yTop | juce::RectanglePlacement::fillDestination);
        // Fades the last 50 pixels of the picture into the card's surface. Above that the gradient
        // stays transparent, so filling the whole area leaves the rest as it was.
        const auto abajo = (float) areaFoto.getBottom();
        g.setGradientFill (juce::ColourGradient (paleta::superficie.withAlpha (0.0f), 0.0f, abajo - 50.0f,
                                                 paleta::superficie, 0.0f, abajo, false));
        g.fillRect (areaFoto);
    }
    else
    {
        g.setColour (color.withAlpha (0.08f));
        g.fillRect (areaFoto);
        g.setColour (color.withAlpha (0.7f));
        g.setFont (fuente (56.0f, true));
        g.drawText (plugin.nombre.substring (0, 1), areaFoto, juce::Justification::centred, true);
    }

    g.setColour (color);
    g.fillRect (areaFoto.getX(), areaFoto.getY(), getWidth(), 2);

    // Title with its colour bar, and the description.
    auto cuerpo = b.withTrimmedLeft (juce::jmin (16, b.getWidth())).withWidth (anchoTexto).withTrimmedTop (10);
    auto filaTitulo = cuerpo.removeFromTop (28);

    g.setColour (color);
    g.fillRect (filaTitulo.getX(), filaTitulo.getY() + 4, 4, juce::jmax (0, filaTitulo.getHeight() - 8));

    g.setColour (paleta::crema);
    g.setFont (fuente (22.0f, true));
    g.drawText (plugin.nombre, filaTitulo.withTrimmedLeft (14), juce::Justification::centredLeft, true);

    auto filaDescripcion = cuerpo.removeFromTop (22);
    g.setColour (paleta::gris);
    g.setFont (fuente (13.5f, false));
    // A minimum scale of 0 asks JUCE for its default limit on squeezing the line.
    g.drawFittedText (esIngles() ? plugin.descripcionEn : plugin.descripcionEs,
                      filaDescripcion, juce::Justification::centredLeft, 1, 0.0f);

    // Status badge.
    const auto textoInsignia = estado == EstadoPlugin::noInstalado               ? textos::noInstalado()
                               : estado == EstadoPlugin::actualizacionDisponible ? textos::actualizacionDisponible()
                                                                                 : textos::alDia();
    const auto colorInsignia = estado == EstadoPlugin::noInstalado               ? paleta::gris
                               : estado == EstadoPlugin::actualizacionDisponible ? paleta::dorado
                                                                                 : paleta::azul;
    const auto fuenteInsignia = fuente (11.0f, true, 0.1f);
    juce::GlyphArrangement glifos;
    glifos.addLineOfText (fuenteInsignia, textoInsignia, 0.0f, 0.0f);
    // The measured width is rounded up and 16 is added, 8 for each side: a text 61.2 wide gives 62
    // + 16 = 78. On a narrow card the box stops at the text width.
    const auto anchoInsignia = (int) std::ceil (glifos.getBoundingBox (0, -1, true).getWidth()) + 16;
    const juce::Rectangle<int> insignia (16, filaDescripcion.getBottom() + 6, juce::jmin (anchoTexto, anchoInsignia), 22);

    g.setColour (colorInsignia);
    g.drawRect (insignia, 1);
    g.setFont (fuenteInsignia);
    g.drawText (textoInsignia, insignia, juce::Justification::centred, true);

    // Release notes, only while an update waits.
    if (estado == EstadoPlugin::actualizacionDisponible)
    {
        g.setColour (paleta::crema);
        g.setFont (fuente (12.5f, false));
        g.drawFittedText (textoNovedades (plugin, esIngles()),
                          juce::Rectangle<int> (16, filaDescripcion.getBottom() + 34, anchoTexto, 34),
                          juce::Justification::topLeft, 2, 0.9f);
    }

    // Held: a badge over the picture, where it covers no text.
    if (opciones.mantenida)
    {
        const auto zona = areaMantenido();
        g.setColour (paleta::fondo);
        g.fillRect (zona);
        g.setColour (paleta::crema);
        g.drawRect (zona, 1);
        g.setFont (fuenteInsignia);
        g.drawText (textos::insigniaMantenido (*opciones.mantenida), zona, juce::Justification::centred, true);
    }

    g.setColour (paleta::borde);
    g.drawRect (getLocalBounds(), 1);

    // Drawn last, so that neither the border nor the picture covers the focus mark.
    foco::dibujar (g, *this);
}

// Empty when the plugin is not held. The font and text must match those paint uses for this badge,
// or the box would not fit its words. It spans 42 to 64 down the card, inside a picture that runs
// from 32 to 182.
juce::Rectangle<int> Tarjeta::areaMantenido() const
{
    if (! opciones.mantenida)
        return {};

    juce::GlyphArrangement glifos;
    glifos.addLineOfText (fuente (11.0f, true, 0.1f), textos::insigniaMantenido (*opciones.mantenida), 0.0f, 0.0f);
    const auto ancho = (int) std::ceil (glifos.getBoundingBox (0, -1, true).getWidth()) + 16;

    // The picture begins below the 32-pixel strip; the initial sits in its middle.
    return { 16, 32 + 10, juce::jmin (juce::jmax (0, getWidth() - 32), ancho), 22 };
}
