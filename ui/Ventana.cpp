#include "ui/Ventana.h"
#include "ui/Aspecto.h"
#include "sesion/Configuracion.h"
#include "red/Copia.h"
#include "ui/Diseno.h"
#include "ui/Textos.h"
#include "gestor/Carpetas.h"
#include "gestor/Comprobacion.h"
#include "gestor/Datos.h"
#include "gestor/Versiones.h"
#include "plataforma/Plataforma.h"
#include "sesion/Ajustes.h"
#include "red/Mensajes.h"
#include <iostream>

Ventana::Ventana (const juce::String& rutaCatalogo)
    : Ventana (sesion::Fuentes::delPrograma (rutaCatalogo))
{
}

Ventana::Ventana (const sesion::Fuentes& f)
    : Ventana (std::make_unique<sesion::Sesion> (f))
{
}

Ventana::Ventana (std::unique_ptr<sesion::Sesion> s)
    : trabajo (std::move (s))
{
    ingles = sesion::Ajustes::leer().idioma == sesion::Ajustes::Idioma::en;

    for (auto* b : { &botonComprobar, &botonActualizarTodo, &botonIdioma, &botonGestorNuevo })
        addAndMakeVisible (b);

    estiloBoton (botonComprobar, false);
    estiloBoton (botonIdioma, false);
    estiloBoton (botonActualizarTodo, true);
    estiloBoton (botonGestorNuevo, false, paleta::dorado);
    botonGestorNuevo.setVisible (false);

    botonComprobar.onClick = [this] { trabajo->comprobar(); };
    botonActualizarTodo.onClick = [this] { actualizarTodo(); };
    botonIdioma.onClick = [this] { alternarIdioma(); };
    botonGestorNuevo.onClick = [this] { trabajo->gestorNuevo(); };

    vista.setViewedComponent (&contenido, false);
    vista.setScrollBarsShown (true, false);
    addAndMakeVisible (vista);
    contenido.addComponentListener (&vigia);
    addMouseListener (&vigia, true);

    // The window holds the keyboard when no control does (after a click on
    // empty space); Tab goes round its controls in reading order: header,
    // toolbar, cards row by row (the list itself is no stop on the way).
    setWantsKeyboardFocus (true);
    setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);
    vista.setWantsKeyboardFocus (false);
    contenido.setMouseClickGrabsKeyboardFocus (false);
    addChildComponent (aviso);
    aviso.reintentar.onClick = [this] { trabajo->comprobar(); };
    accesibilidad = std::make_unique<accesible::Accesibilidad> (accesible::Accesibilidad::Partes {
        *this, vista, contenido, botonComprobar, botonActualizarTodo, botonIdioma, botonGestorNuevo, aviso.reintentar });

    setSize (1100, 760);

    trabajo->ponerOyente (this);
    trabajo->empezar();
}

Ventana::~Ventana()
{
    // The session's end stops its worker; nothing it posts reaches this window afterwards.
    trabajo->ponerOyente (nullptr);
    accesibilidad = nullptr;
    fotos.parar();
    trabajo = nullptr;

    contenido.removeComponentListener (&vigia);
    removeMouseListener (&vigia);
    ayuda = nullptr;
}

void Ventana::refrescar()
{
    const bool ocupadoAhora = trabajo->ocupado();
    const auto n = trabajo->paraActualizarTodo().size();

    // Every card there now, and still in the catalogue, shows older values
    // until its slice comes; those in view are brought up to date at once.
    porActualizarDesde = 0;
    porActualizarHasta = juce::jmin (tarjetas.size(), catalogo().plugins.size());

    const auto vistas = diseno::celdasEn (areaVisible(), anchoLista());

    for (int i = vistas.getStart(); i < juce::jmin (porActualizarHasta, vistas.getEnd()); ++i)
        tarjetas[i]->actualizar (catalogo().plugins.getReference (i), ocupadoAhora);

    seguirTarjetas();

    botonComprobar.setButtonText (textos::comprobar());
    botonComprobar.setEnabled (! ocupadoAhora);

    botonIdioma.setButtonText (textos::idioma());
    botonIdioma.setTooltip (textos::ayudaIdioma());

    botonActualizarTodo.setButtonText (textos::actualizarTodo (n));
    botonActualizarTodo.setEnabled (n >= 1 && ! ocupadoAhora);

    botonGestorNuevo.setVisible (gestor::hayGestorNuevo (catalogo(), configuracion::version));
    botonGestorNuevo.setEnabled (! ocupadoAhora);
    botonGestorNuevo.setButtonText (textos::gestorNuevo (catalogo().versionGestor));

    aviso.setVisible (sinCatalogo);

    // The cause in plain words and what to do, where there are such words.
    const auto palabras = estadoDesenlace ? textos::queHacer (*estadoDesenlace, esIngles() ? sesion::Ajustes::Idioma::en
                                                                                           : sesion::Ajustes::Idioma::es)
                                          : juce::String();
    aviso.actualizar (palabras.isNotEmpty() ? palabras : estado, ocupadoAhora);

    if (accesibilidad != nullptr)
        accesibilidad->nombrar ((int) n, catalogo().versionGestor);

    resized();
    repaint();
}

bool Ventana::tarjetasAlDia() const
{
    return tarjetas.size() == catalogo().plugins.size() && porActualizarDesde >= porActualizarHasta;
}

void Ventana::seguirTarjetas()
{
    const bool ocupadoAhora = trabajo->ocupado();
    const auto& plugins = catalogo().plugins;
    const auto n = plugins.size();
    const auto ancho = anchoLista();
    auto quedan = tarjetasPorTurno;

    // Cards come and go, and the list changes height, while the viewport is
    // hidden: a shown component asks the display server whether its window
    // is showing at every move, and that round trip waits for whatever the
    // server is still drawing (just after the first paint, a whole window).
    const bool cambian = tarjetas.size() != n;
    const bool listaVisible = vista.isVisible();

    if (cambian)
        vista.setVisible (false);

    for (; tarjetas.size() > n && quedan > 0; --quedan)
    {
        tarjetas.getLast()->soltarFoto();
        tarjetas.removeLast();
    }

    if (tarjetas.isEmpty())
        tarjetas.clear (true);

    // A new card gets its place and its plugin before it joins the list.
    for (; tarjetas.size() < n && quedan > 0; --quedan)
    {
        auto* t = new Tarjeta();
        t->fotos = &fotos;
        t->alPulsar = [this] (const gestor::Plugin& p) { alInstalar (p); };
        t->consultar = [this] (const juce::String& id) { return Tarjeta::Opciones { trabajo->mantenido (id), trabajo->anterior (id) }; };
        t->alElegir = [this] (Tarjeta::Accion a, const gestor::Plugin& p) { elegir (a, p); };
        t->setBounds (diseno::celda (tarjetas.size(), ancho));
        t->actualizar (plugins.getReference (tarjetas.size()), ocupadoAhora);
        contenido.addAndMakeVisible (tarjetas.add (t));
    }

    porActualizarHasta = juce::jmin (porActualizarHasta, tarjetas.size(), n);

    for (; porActualizarDesde < porActualizarHasta && quedan > 0; --quedan, ++porActualizarDesde)
        tarjetas[porActualizarDesde]->actualizar (plugins.getReference (porActualizarDesde), ocupadoAhora);

    // The list takes the whole catalogue's height at once: the scroll bar
    // does not creep slice by slice.
    if (cambian)
    {
        contenido.setSize (ancho, diseno::altoContenido (n, ancho));
        vista.setVisible (listaVisible);
        actualizarFotos();
    }

    if (tarjetasAlDia() || turnoPedido)
        return;

    // The rest on a later turn, after the messages already waiting (timers,
    // among them the display's repaints).
    turnoPedido = true;
    juce::MessageManager::callAsync ([s = seguro] {
        if (auto* v = s.getComponent())
        {
            v->turnoPedido = false;
            v->seguirTarjetas();
        }
    });
}

void Ventana::alternarIdioma()
{
    ingles = ! esIngles();

    auto ajustes = sesion::Ajustes::leer();
    ajustes.idioma = esIngles() ? sesion::Ajustes::Idioma::en : sesion::Ajustes::Idioma::es;
    ajustes.guardar();

    // The status line speaks the new language too.
    if (estadoDesenlace)
        estado = textos::desenlace (*estadoDesenlace);
    else if (estadoPaso)
        estado = textos::paso (*estadoPaso);

    refrescar();
}

void Ventana::fotosDelCatalogo()
{
    juce::StringArray imagenes;
    for (const auto& p : catalogo().plugins)
        imagenes.add (p.imagen);
    fotos.nuevaRonda (imagenes, catalogo().origenLocal);
}

void Ventana::capturarConFotos()
{
    if (tarjetasAlDia() && fotosVisiblesListas())
    {
        capturar();
        return;
    }

    // Each picture lands within its transfer's time-outs.
    auto s = seguro;
    juce::Timer::callAfterDelay (20, [s] {
        if (auto* v = s.getComponent())
            v->capturarConFotos();
    });
}

void Ventana::actualizarFotos()
{
    // The size the card draws its picture at, in pixels: the display's scale,
    // or the capture's twice.
    const auto escala = juce::jmax (captura != juce::File() ? 2.0f : 1.0f,
                                    juce::Component::getApproximateScaleFactorForComponent (this));
    const auto cerca = areaVisible().expanded (0, diseno::altoTarjeta);

    for (auto* t : tarjetas)
    {
        if (t->plugin.imagen.isEmpty() || t->getWidth() <= 0)
            continue;

        if (! t->getBounds().intersects (cerca))
        {
            if (t->estadoFoto != Tarjeta::EstadoFoto::sinPedir)
                t->soltarFoto();

            continue;
        }

        const juce::Point<int> tamano ((int) std::ceil ((float) t->getWidth() * escala),
                                       (int) std::ceil (150.0f * escala));

        if (t->estadoFoto == Tarjeta::EstadoFoto::sinPedir
            || (t->estadoFoto != Tarjeta::EstadoFoto::fallida && t->tamanoFoto != tamano))
            t->pedirFoto (tamano);
    }
}

juce::Rectangle<int> Ventana::areaVisible() const
{
    // From the list's own position: while it moves, the viewport may not have
    // caught up yet.
    return { -contenido.getX(), -contenido.getY(), vista.getMaximumVisibleWidth(), vista.getMaximumVisibleHeight() };
}

bool Ventana::fotosVisiblesListas() const
{
    const auto vistas = areaVisible();

    for (auto* t : tarjetas)
        if (t->plugin.imagen.isNotEmpty() && t->getBounds().intersects (vistas)
            && t->estadoFoto != Tarjeta::EstadoFoto::lista && t->estadoFoto != Tarjeta::EstadoFoto::fallida)
            return false;

    return true;
}

void Ventana::Vigia::componentMovedOrResized (juce::Component&, bool movido, bool)
{
    // The list scrolled.
    if (movido)
        ventana.actualizarFotos();
}

void Ventana::Vigia::mouseEnter (const juce::MouseEvent&)
{
    if (ventana.ayuda == nullptr)
        ventana.ayuda = std::make_unique<juce::TooltipWindow> (&ventana);
}

void Ventana::Vigia::mouseExit (const juce::MouseEvent&)
{
    // Moving between the window's own parts exits one and enters another;
    // only leaving the window ends the tooltip. Checked after the event, so
    // the tooltip is never deleted inside its own event.
    auto s = ventana.seguro;
    juce::MessageManager::callAsync ([s] {
        if (auto* v = s.getComponent())
            if (! v->getLocalBounds().contains (v->getMouseXYRelative()))
                v->ayuda = nullptr;
    });
}

void Ventana::capturar()
{
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (createComponentSnapshot (getLocalBounds(), true, 2.0f), png);
    copia::reemplazarArchivo (captura, png.getMemoryBlock());

    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}

//==============================================================================
void Ventana::ponerEstado (const juce::String& mensaje, bool esError)
{
    estado = mensaje;
    estadoError = esError;
    estadoCerrojo = false;
    estadoPaso.reset();
    estadoDesenlace.reset();
    refrescar();

    if (accesibilidad != nullptr)
        accesibilidad->estadoCambiado (estado, estadoError);
}

juce::String Ventana::getTooltip()
{
    if (! estadoDesenlace || ! getLocalBounds().removeFromBottom (diseno::altoPie).contains (getMouseXYRelative()))
        return {};

    return textos::queHacer (*estadoDesenlace, esIngles() ? sesion::Ajustes::Idioma::en : sesion::Ajustes::Idioma::es);
}

void Ventana::ocupacion (bool ocupado)
{
    // Its end is told by terminado, which rebuilds.
    if (ocupado)
        refrescar();
}

void Ventana::paso (const sesion::Paso& p)
{
    ponerEstado (textos::paso (p), false);
    estadoPaso = p;
}

void Ventana::progreso (double parte)
{
    avance = parte;

    if (accesibilidad != nullptr)
        accesibilidad->avanceCambiado (avance);

    repaint (getLocalBounds().removeFromBottom (diseno::altoPie + diseno::altoBarraAvance));
}

void Ventana::catalogoNuevo (const gestor::Catalogo&)
{
    huboCatalogo = true;
    sinCatalogo = false;
    refrescar();
}

void Ventana::terminado (const sesion::Desenlace& d)
{
    using Tipo = sesion::Desenlace::Tipo;
    avance = -1.0;

    if (accesibilidad != nullptr)
        accesibilidad->avanceCambiado (avance);

    switch (d.tipo)
    {
        case Tipo::hecho:
        case Tipo::ocupado:
            refrescar();
            return;

        case Tipo::releido:
            // Another's job let the lock go: what it said is over.
            if (estadoCerrojo)
                ponerEstado ({}, false);
            else
                refrescar();
            return;

        case Tipo::gestorCambiado:
            // The new manager is running: this one ends through the normal shutdown.
            refrescar();
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
            return;

        case Tipo::comprobado:
            fotosDelCatalogo();
            break;

        case Tipo::catalogoRechazado:
        case Tipo::instalado:
        case Tipo::retenidos:
        case Tipo::entradaRechazada:
        case Tipo::fallo:
        case Tipo::otraInstalacion:
        case Tipo::cerrojoImposible:
        case Tipo::vuelto:
        case Tipo::guardadoAlterado:
        case Tipo::sinAnterior:
        case Tipo::vueltaFallida:
        case Tipo::mantenido:
        case Tipo::soltado:
        case Tipo::mantenerImposible:
            break;
    }

    if (d.tipo == Tipo::comprobado)
    {
        huboCatalogo = true;
        sinCatalogo = false;
    }
    else if (d.tipo == Tipo::catalogoRechazado && ! huboCatalogo)
    {
        sinCatalogo = true;
    }

    ponerEstado (textos::desenlace (d), d.esError());
    estadoCerrojo = d.tipo == Tipo::otraInstalacion;
    estadoDesenlace = d;

    // The panel of a start with no catalogue gives the outcome's own words.
    if (sinCatalogo)
        refrescar();

    if (captura == juce::File())
        return;

    if (d.tipo == Tipo::catalogoRechazado)
    {
        capturaImposible (estado);
    }
    else if (d.tipo == Tipo::comprobado)
    {
        juce::Timer::callAfterDelay (800, [s = seguro] {
            if (auto* v = s.getComponent())
                v->capturarConFotos();
        });
    }
}

void Ventana::capturaImposible (const juce::String& motivo)
{
    std::cerr << textos::titulo << ": " << textos::sinCaptura (motivo) << std::endl;

    if (auto* app = juce::JUCEApplicationBase::getInstance())
    {
        app->setApplicationReturnValue (1);
        app->systemRequestedQuit();
    }
}

void Ventana::elegir (Tarjeta::Accion accion, const gestor::Plugin& p)
{
    auto admision = sesion::Sesion::Admision::nada;

    switch (accion)
    {
        case Tarjeta::Accion::volver: admision = trabajo->volver (p.id); break;
        case Tarjeta::Accion::mantener: admision = trabajo->mantener (p.id); break;
        case Tarjeta::Accion::soltar: admision = trabajo->soltar (p.id); break;
    }

    if (admision == sesion::Sesion::Admision::ocupado)
        ponerEstado (textos::ocupado(), true);
}
