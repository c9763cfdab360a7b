#include "ui/Ventana.h"
#include "ui/Aspecto.h"
#include "ui/Configuracion.h"
#include "red/Copia.h"
#include "ui/Diseno.h"
#include "ui/Textos.h"
#include "gestor/Carpetas.h"
#include "gestor/Comprobacion.h"
#include "gestor/Datos.h"
#include "gestor/Versiones.h"
#include "plataforma/Plataforma.h"
#include "install/Reparacion.h"
#include "red/Mensajes.h"

Ventana::Fuentes Ventana::Fuentes::delPrograma (const juce::String& rutaCatalogo)
{
    Fuentes f;

    if (rutaCatalogo.isNotEmpty())
    {
        f.ubicacionCatalogo = rutaCatalogo;
        f.baseDescargas = juce::File (rutaCatalogo).getParentDirectory().getFullPathName();
    }
    else
    {
        f.ubicacionCatalogo = juce::String (configuracion::baseDescargas) + "catalogo.json";
        f.baseDescargas = configuracion::baseDescargas;
    }

    f.claveCatalogo = configuracion::claveCatalogo;
    f.gestor.base = configuracion::baseDescargas;
    // A new manager's signature is checked against the signer's thumbprint on
    // Windows, the Ed25519 key on Linux.
#if JUCE_WINDOWS
    f.gestor.firmante = configuracion::huellaFirmante;
#else
    f.gestor.firmante = configuracion::clavePublica;
#endif
    f.lugaresGestor = instalacion::LugaresGestor::delSistema();
    return f;
}

Ventana::Ventana (const juce::String& rutaCatalogo)
    : Ventana (Fuentes::delPrograma (rutaCatalogo))
{
}

Ventana::Ventana (const Fuentes& f)
    : juce::Thread ("gestor"), fuentes (f)
{
    ajustes.setStorageParameters (gestor::opcionesAjustes());

    const auto idiomaPorDefecto = plataforma::idiomaUsuario().startsWith ("es") ? "es" : "en";
    const auto* usuario = ajustes.getUserSettings();
    ingles = (usuario != nullptr ? usuario->getValue ("idioma", idiomaPorDefecto) : juce::String (idiomaPorDefecto)) == "en";

    for (auto* b : { &botonComprobar, &botonActualizarTodo, &botonIdioma, &botonGestorNuevo })
        addAndMakeVisible (b);

    estiloBoton (botonComprobar, false);
    estiloBoton (botonIdioma, false);
    estiloBoton (botonActualizarTodo, true);
    estiloBoton (botonGestorNuevo, false, paleta::dorado);
    botonGestorNuevo.setVisible (false);

    botonComprobar.onClick = [this] { lanzar ([this] { trabajoComprobar(); }); };
    botonActualizarTodo.onClick = [this] { actualizarTodo(); };
    botonIdioma.onClick = [this] { alternarIdioma(); };
    botonGestorNuevo.onClick = [this] { lanzar ([this] { trabajoGestorNuevo(); }); };

    vista.setViewedComponent (&contenido, false);
    vista.setScrollBarsShown (true, false);
    addAndMakeVisible (vista);
    contenido.addComponentListener (&vigia);
    addMouseListener (&vigia, true);

    setSize (1100, 760);

    // Before the first check reads the plugin folders, what an interrupted
    // install left there is repaired, and what a self-update left beside the
    // program is deleted; both under the install lock, so that nothing another
    // instance is installing or swapping right now is touched.
    lanzar ([this] {
        instalacion::repararAlEmpezar (gestor::carpetaVST3(), gestor::carpetaAAX(),
                                       juce::File::getSpecialLocation (juce::File::tempDirectory),
                                       fuentes.lugaresGestor.programa);
        trabajoComprobar();
    });
}

std::atomic<int> Ventana::finalesForzados { 0 };

Ventana::~Ventana()
{
    // The worker reads members: stop it before any of them goes.
    signalThreadShouldExit();
    cancelacion.cancelar();
    fotos.parar();

    if (! stopThread (8000))
        ++finalesForzados;

    contenido.removeComponentListener (&vigia);
    removeMouseListener (&vigia);
    ayuda = nullptr;
}

bool Ventana::ocupado() const
{
    // Busy until the job's end has been seen here: a quick job may be over
    // before the rebuild that starts it, with its results still on their way.
    return isThreadRunning() || terminada != numeroTarea;
}

void Ventana::refrescar()
{
    const bool ocupadoAhora = ocupado();
    const auto n = gestor::pluginsConActualizacion (catalogo).size();

    // Every card there now, and still in the catalogue, shows older values
    // until its slice comes; those in view are brought up to date at once.
    porActualizarDesde = 0;
    porActualizarHasta = juce::jmin (tarjetas.size(), catalogo.plugins.size());

    const auto vistas = diseno::celdasEn (areaVisible(), anchoLista());

    for (int i = vistas.getStart(); i < juce::jmin (porActualizarHasta, vistas.getEnd()); ++i)
        tarjetas[i]->actualizar (catalogo.plugins.getReference (i), ocupadoAhora);

    seguirTarjetas();

    botonComprobar.setButtonText (textos::comprobar());
    botonComprobar.setEnabled (! ocupadoAhora);

    botonIdioma.setButtonText (textos::idioma());
    botonIdioma.setTooltip (textos::ayudaIdioma());

    botonActualizarTodo.setButtonText (textos::actualizarTodo (n));
    botonActualizarTodo.setEnabled (n >= 1 && ! ocupadoAhora);

    botonGestorNuevo.setVisible (gestor::hayGestorNuevo (catalogo, configuracion::version));
    botonGestorNuevo.setEnabled (! ocupadoAhora);
    botonGestorNuevo.setButtonText (textos::gestorNuevo (catalogo.versionGestor));

    resized();
    repaint();
}

bool Ventana::tarjetasAlDia() const
{
    return tarjetas.size() == catalogo.plugins.size() && porActualizarDesde >= porActualizarHasta;
}

void Ventana::seguirTarjetas()
{
    const bool ocupadoAhora = ocupado();
    const auto n = catalogo.plugins.size();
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
        t->setBounds (diseno::celda (tarjetas.size(), ancho));
        t->actualizar (catalogo.plugins.getReference (tarjetas.size()), ocupadoAhora);
        contenido.addAndMakeVisible (tarjetas.add (t));
    }

    porActualizarHasta = juce::jmin (porActualizarHasta, tarjetas.size(), n);

    for (; porActualizarDesde < porActualizarHasta && quedan > 0; --quedan, ++porActualizarDesde)
        tarjetas[porActualizarDesde]->actualizar (catalogo.plugins.getReference (porActualizarDesde), ocupadoAhora);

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

    if (auto* usuario = ajustes.getUserSettings())
        usuario->setValue ("idioma", esIngles() ? "en" : "es");

    refrescar();
}

juce::String Ventana::textoEstadoInstalado (const instalacion::ResultadoInstalacion& r)
{
    if (r.cerrojo != plataforma::Cerrojo::tomado)
        return textoSinCerrojo (r.cerrojo);

    if (r.resultado.failed())
        return r.resultado.getErrorMessage();

    if (! r.retenidos.isEmpty())
    {
        juce::StringArray programas, plugins;

        for (const auto& b : r.retenidos)
        {
            plugins.add (b.plugin);
            programas.addArray (b.programas);
        }

        programas.removeDuplicates (false);
        return textos::cerrarPrograma (programas, plugins);
    }

    if (r.rechazo.failed())
        return r.rechazo.getErrorMessage();

    juce::StringArray partes;

    for (const auto& f : r.retirados)
        partes.add (textos::formatoRetirado (f.plugin, f.version, f.formato, f.versionRetirada));

    partes.add (textos::instalado (r.instalados));
    return partes.joinIntoString (" ");
}

juce::String Ventana::textoSinCerrojo (plataforma::Cerrojo cerrojo)
{
    return cerrojo == plataforma::Cerrojo::imposible ? textos::cerrojoImposible (plataforma::lugarDelCerrojo())
                                                     : textos::otraInstalacion();
}

void Ventana::trasComprobar (gestor::Catalogo nuevo)
{
    catalogo = std::move (nuevo);

    // Every picture of this catalogue is fetched in the background; those of
    // the cards in view first (refrescar asks for them).
    juce::StringArray imagenes;
    for (const auto& p : catalogo.plugins)
        imagenes.add (p.imagen);
    fotos.nuevaRonda (imagenes, catalogo.origenLocal);

    estado = textos::comprobado (juce::Time::getCurrentTime().formatted ("%H:%M"), configuracion::dominio);
    estadoError = false;
    refrescar();

    if (captura != juce::File())
    {
        auto s = seguro;
        juce::Timer::callAfterDelay (800, [s] {
            if (auto* v = s.getComponent())
                v->capturarConFotos();
        });
    }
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

void Ventana::trasInstalar (gestor::Catalogo nuevo, instalacion::ResultadoInstalacion resultado)
{
    catalogo = std::move (nuevo);
    avance = -1.0;
    estadoError = ! resultado.completo();
    estado = textoEstadoInstalado (resultado);
    refrescar();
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
void Ventana::lanzar (std::function<void()> trabajo)
{
    if (isThreadRunning())
        return;

    tarea = std::move (trabajo);
    ++numeroTarea;
    startThread();
    refrescar();
}

void Ventana::run()
{
    const auto numero = numeroTarea;

    if (tarea)
        tarea();

    // The job's last callback may have run while this thread was still alive;
    // one more rebuild once it has ended shows the idle state.
    trasTerminar (seguro, numero);
}

void Ventana::trasTerminar (juce::Component::SafePointer<Ventana> s, int numero)
{
    juce::MessageManager::callAsync ([s, numero] {
        auto* v = s.getComponent();

        // A later job owns the busy state now; its own end rebuilds.
        if (v == nullptr || v->numeroTarea != numero)
            return;

        // Never waits: the thread is past its job and only returning, so
        // this simply comes back after it.
        if (v->isThreadRunning())
        {
            trasTerminar (s, numero);
        }
        else
        {
            v->terminada = numero;
            v->avance = -1.0;
            v->refrescar();
        }
    });
}

void Ventana::ponerEstado (const juce::String& mensaje, bool esError)
{
    auto s = seguro;
    juce::MessageManager::callAsync ([s, mensaje, esError] {
        if (auto* v = s.getComponent())
        {
            v->estado = mensaje;
            v->estadoError = esError;
            v->refrescar();
        }
    });
}

red::Control Ventana::controlDelTrabajo()
{
    red::Control control;
    control.seguir = [this] { return ! threadShouldExit(); };
    control.cancelacion = &cancelacion;

    // Posts only when the bar would grow by a visible step (half a percent),
    // and always the start and the end of a step: a few hundred posts per
    // step at most, and the last value before a stall is always shown.
    control.avance = [s = seguro, ultima = -1.0] (juce::int64 hechos, juce::int64 total) mutable {
        const auto parte = total > 0 ? juce::jlimit (0.0, 1.0, (double) hechos / (double) total) : 0.0;

        if (hechos != 0 && parte < 1.0 && parte - ultima < 0.005)
            return;

        ultima = parte;

        juce::MessageManager::callAsync ([s, parte] {
            if (auto* v = s.getComponent(); v != nullptr && v->isThreadRunning())
            {
                v->avance = parte;
                v->repaint (v->getLocalBounds().removeFromBottom (diseno::altoPie + diseno::altoBarraAvance));
            }
        });
    };

    return control;
}

//==============================================================================
void Ventana::trabajoComprobar()
{
    ponerEstado (textos::comprobando(), false);

    // A refused catalogue changes nothing here: the cards stay as they were.
    auto nuevo = gestor::comprobarCatalogo (fuentes.ubicacionCatalogo, gestor::carpetaVST3(), gestor::carpetaAAX(),
                                            { fuentes.claveCatalogo, plataforma::archivoSerieCatalogo() }, &cancelacion);

    if (! nuevo.catalogo)
    {
        ponerEstado (textos::catalogoRechazado (nuevo), true);
        return;
    }

    auto s = seguro;
    juce::MessageManager::callAsync ([s, c = std::move (*nuevo.catalogo)]() mutable {
        if (auto* v = s.getComponent())
            v->trasComprobar (std::move (c));
    });
}
