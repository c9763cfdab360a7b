#include "ui/Accesibilidad.h"
#include "ui/Diseno.h"
#include "ui/Tarjeta.h"
#include "ui/Textos.h"
#include "ui/Ventana.h"
#include "gestor/Versiones.h"
#include "sesion/Configuracion.h"
#include "red/Texto.h"

using gestor::EstadoPlugin;

namespace accesible
{
    namespace
    {
        bool visible = true;

        juce::String unir (const juce::StringArray& partes)
        {
            juce::StringArray llenas (partes);
            llenas.removeEmptyStrings();
            return llenas.joinIntoString (", ");
        }

        // A painted text as an element of its own: it draws nothing and
        // lets every click through to what lies below.
        class Rotulo : public juce::Component
        {
        public:
            explicit Rotulo (std::function<juce::String()> t) : texto (std::move (t))
            {
                setInterceptsMouseClicks (false, false);
                setWantsKeyboardFocus (false);
            }

            std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override
            {
                struct Manejador : public juce::AccessibilityHandler
                {
                    explicit Manejador (Rotulo& r) : AccessibilityHandler (r, juce::AccessibilityRole::staticText), rotulo (r) {}
                    juce::String getTitle() const override { return rotulo.texto(); }
                    Rotulo& rotulo;
                };
                return std::make_unique<Manejador> (*this);
            }

            std::function<juce::String()> texto;
        };

        // The thin bar over the footer rule as a progress element.
        class Barra : public juce::Component
        {
        public:
            explicit Barra (const Ventana& v) : ventana (v)
            {
                setInterceptsMouseClicks (false, false);
                setWantsKeyboardFocus (false);
            }

            std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override
            {
                struct Valor : public juce::AccessibilityRangedNumericValueInterface
                {
                    explicit Valor (const Ventana& v) : ventana (v) {}
                    bool isReadOnly() const override { return true; }
                    void setValue (double) override {}
                    double getCurrentValue() const override { return juce::jlimit (0.0, 1.0, ventana.avance); }
                    AccessibleValueRange getRange() const override { return { { 0.0, 1.0 }, 0.001 }; }
                    const Ventana& ventana;
                };

                struct Manejador : public juce::AccessibilityHandler
                {
                    explicit Manejador (Barra& b)
                        : AccessibilityHandler (b, juce::AccessibilityRole::progressBar, {},
                                                Interfaces { std::make_unique<Valor> (b.ventana) })
                    {
                    }
                    juce::String getTitle() const override { return texto ("Progreso", "Progress"); }
                };
                return std::make_unique<Manejador> (*this);
            }

            const Ventana& ventana;
        };

        struct ManejadorTarjeta : public juce::AccessibilityHandler
        {
            explicit ManejadorTarjeta (Tarjeta& t) : AccessibilityHandler (t, juce::AccessibilityRole::group), tarjeta (t) {}
            juce::String getTitle() const override { return tituloTarjeta (tarjeta.plugin); }
            juce::String getDescription() const override { return descripcionTarjeta (tarjeta.plugin); }
            Tarjeta& tarjeta;
        };
    }

    bool focoVisible() noexcept
    {
        return visible;
    }

    void dibujarFoco (juce::Graphics& g, const juce::Component& c)
    {
        if (! visible || ! c.hasKeyboardFocus (false))
            return;

        // A dark line inside the ring keeps it apart from a light fill.
        const auto b = c.getLocalBounds();
        g.setColour (colorFoco);
        g.drawRect (b, grosorFoco);
        g.setColour (paleta::fondo);
        g.drawRect (b.reduced (grosorFoco), 1);
    }

    juce::String tituloTarjeta (const gestor::Plugin& p)
    {
        const auto descripcion = esIngles() ? p.descripcionEn : p.descripcionEs;

        switch (gestor::estadoDe (p))
        {
            case EstadoPlugin::noInstalado:
                return unir ({ p.nombre, descripcion, texto ("no instalado", "not installed"),
                               texto ("disponible ", "available ") + p.version });
            case EstadoPlugin::actualizacionDisponible:
                return unir ({ p.nombre, descripcion, texto ("instalado ", "installed ") + p.versionInstalada,
                               texto (utf8 ("actualizaci\xc3\xb3n disponible "), "update available ") + p.version });
            case EstadoPlugin::alDia:
                break;
        }

        return unir ({ p.nombre, descripcion, texto ("instalado ", "installed ") + p.versionInstalada,
                       texto (utf8 ("al d\303\255a"), "up to date") });
    }

    juce::String descripcionTarjeta (const gestor::Plugin& p)
    {
        auto d = (p.gratis ? texto ("Gratis", "Free") : texto ("De pago", "Paid")) + ".";

        if (gestor::estadoDe (p) == EstadoPlugin::actualizacionDisponible)
            d << " " << texto ("Novedades: ", "What's new: ") << Tarjeta::textoNovedades (p, esIngles());

        return d;
    }

    juce::String tituloBoton (const gestor::Plugin& p)
    {
        switch (gestor::estadoDe (p))
        {
            case EstadoPlugin::noInstalado: return texto ("Instalar ", "Install ") + p.nombre + " " + p.version;
            case EstadoPlugin::actualizacionDisponible: return texto ("Actualizar ", "Update ") + p.nombre + texto (" a ", " to ") + p.version;
            case EstadoPlugin::alDia: break;
        }

        return p.nombre + " " + p.versionInstalada + texto (utf8 (" est\xc3\xa1 instalado"), " is installed");
    }

    void nombrar (Tarjeta& t)
    {
        t.boton.setTitle (tituloBoton (t.plugin));
        t.boton.setDescription (tituloTarjeta (t.plugin));

        if (auto* m = t.getAccessibilityHandler())
            m->notifyAccessibilityEvent (juce::AccessibilityEvent::titleChanged);
    }

    std::unique_ptr<juce::AccessibilityHandler> manejadorTarjeta (Tarjeta& t)
    {
        return std::make_unique<ManejadorTarjeta> (t);
    }

    //==========================================================================
    struct Accesibilidad::Elementos
    {
        explicit Elementos (const Ventana& v)
            : estado ([p = &v] { return p->estado; }),
              barra (v)
        {
        }

        Rotulo cabecera { [] {
            return juce::String (textos::titulo) + " " + configuracion::version + ", " + texto ("gestor de plugins", "plugin manager");
        } };
        Rotulo estado;
        Barra barra;
    };

    Accesibilidad::Accesibilidad (Ventana& v)
        : ventana (v), elementos (std::make_unique<Elementos> (v))
    {
        anunciar = [] (const juce::String& t, bool urgente) {
            juce::AccessibilityHandler::postAnnouncement (t, urgente ? juce::AccessibilityHandler::AnnouncementPriority::high
                                                                     : juce::AccessibilityHandler::AnnouncementPriority::medium);
        };

        ventana.addChildComponent (elementos->cabecera);
        ventana.addChildComponent (elementos->estado);
        ventana.addChildComponent (elementos->barra);
        elementos->cabecera.setVisible (true);
        elementos->estado.setVisible (true);

        for (auto* b : botonesDeVentana())
            b->addComponentListener (this);

        ventana.addKeyListener (this);
        ventana.addMouseListener (this, true);
        juce::Desktop::getInstance().addFocusChangeListener (this);
    }

    Accesibilidad::~Accesibilidad()
    {
        juce::Desktop::getInstance().removeFocusChangeListener (this);
        ventana.removeMouseListener (this);
        ventana.removeKeyListener (this);

        for (auto* b : botonesDeVentana())
            b->removeComponentListener (this);
    }

    std::array<juce::Component*, 5> Accesibilidad::botonesDeVentana()
    {
        return { { &ventana.botonComprobar, &ventana.botonActualizarTodo, &ventana.botonIdioma,
                   &ventana.botonGestorNuevo, &ventana.aviso.reintentar } };
    }

    void Accesibilidad::componentEnablementChanged (juce::Component& c)
    {
        // Told before the framework moves the keyboard away from a disabled button.
        if (! c.isEnabled())
        {
            if (c.hasKeyboardFocus (false))
                aDevolver = &c;

            return;
        }

        if (aDevolver == &c)
        {
            aDevolver = nullptr;

            if (c.isShowing() && juce::Component::getCurrentlyFocusedComponent() == &ventana)
                c.grabKeyboardFocus();
        }
    }

    juce::Component& Accesibilidad::cabecera() { return elementos->cabecera; }
    juce::Component& Accesibilidad::lineaEstado() { return elementos->estado; }
    juce::Component& Accesibilidad::barraAvance() { return elementos->barra; }

    void Accesibilidad::colocar()
    {
        const auto b = ventana.getLocalBounds();
        auto cabecera = b.withHeight (juce::jmin (b.getHeight(), diseno::altoCabecera));

        for (auto* boton : { &ventana.botonIdioma, &ventana.botonGestorNuevo })
            if (boton->isVisible())
                cabecera.setRight (juce::jmin (cabecera.getRight(), boton->getX()));

        elementos->cabecera.setBounds (cabecera);

        const auto pie = b.withTop (juce::jmax (0, b.getBottom() - diseno::altoPie));
        elementos->estado.setBounds (pie.reduced (diseno::margen, 0));
        elementos->barra.setBounds (pie.withHeight (diseno::altoBarraAvance));
    }

    void Accesibilidad::nombrar()
    {
        const auto n = gestor::pluginsConActualizacion (ventana.catalogo()).size();

        ventana.setTitle (textos::titulo);
        ventana.botonComprobar.setTitle (texto ("Comprobar versiones", "Check versions"));
        ventana.botonActualizarTodo.setTitle (texto ("Actualizar todo: ", "Update all: ") + juce::String (n)
                                              + (n == 1 ? " plugin" : " plugins"));
        ventana.botonIdioma.setTitle (textos::ayudaIdioma());
        ventana.botonGestorNuevo.setTitle (texto ("Instalar el gestor nuevo ", "Install the new manager ")
                                           + ventana.catalogo().versionGestor);
    }

    void Accesibilidad::estadoCambiado()
    {
        if (auto* m = elementos->estado.getAccessibilityHandler())
            m->notifyAccessibilityEvent (juce::AccessibilityEvent::titleChanged);

        // Each new text once; an emptied line says nothing.
        if (ventana.estado == anunciado)
            return;

        anunciado = ventana.estado;

        if (anunciado.isNotEmpty() && anunciar)
            anunciar (anunciado, ventana.estadoError);
    }

    void Accesibilidad::avanceCambiado()
    {
        elementos->barra.setVisible (ventana.avance >= 0.0);

        if (elementos->barra.isVisible())
            if (auto* m = elementos->barra.getAccessibilityHandler())
                m->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
    }

    void Accesibilidad::ponerVisible (bool v)
    {
        if (visible == v)
            return;

        visible = v;

        if (auto* f = juce::Component::getCurrentlyFocusedComponent())
            if (ventana.isParentOf (f))
                f->repaint();
    }

    bool Accesibilidad::keyPressed (const juce::KeyPress& tecla, juce::Component*)
    {
        ponerVisible (true);

        auto* enfocado = juce::Component::getCurrentlyFocusedComponent();
        const auto mods = tecla.getModifiers();

        // From the window itself (after a click on empty space), Tab goes to
        // the first control and Shift+Tab to the last.
        if (tecla.isKeyCode (juce::KeyPress::tabKey) && (enfocado == nullptr || enfocado == &ventana))
        {
            const auto todos = ventana.createKeyboardFocusTraverser()->getAllComponents (&ventana);

            if (todos.empty())
                return false;

            (mods.isShiftDown() ? todos.back() : todos.front())->grabKeyboardFocus();
            return true;
        }

        // Space presses the focused button, as Return does.
        if (tecla.isKeyCode (juce::KeyPress::spaceKey) && ! mods.isCommandDown() && ! mods.isAltDown() && ! mods.isCtrlDown())
        {
            if (auto* boton = dynamic_cast<juce::Button*> (enfocado))
            {
                if (ventana.isParentOf (boton) && boton->isEnabled() && boton->isShowing())
                {
                    boton->triggerClick();
                    return true;
                }
            }
        }

        return false;
    }

    void Accesibilidad::mouseDown (const juce::MouseEvent& e)
    {
        ponerVisible (false);

        // A click anywhere but on a button leaves no button focused: a later
        // Return must not press one the user never chose.
        if (e.mods.isLeftButtonDown() && dynamic_cast<juce::Button*> (e.originalComponent) == nullptr
            && ventana.isShowing())
            ventana.grabKeyboardFocus();
    }

    void Accesibilidad::globalFocusChanged (juce::Component* enfocado)
    {
        if (auto* antes = ultimoEnfocado.getComponent())
            antes->repaint();

        ultimoEnfocado = enfocado;

        if (enfocado == nullptr || ! ventana.isParentOf (enfocado))
            return;

        enfocado->repaint();

        // A card reached from the keyboard comes into view.
        for (auto* c = enfocado; c != nullptr && c != &ventana; c = c->getParentComponent())
        {
            if (c->getParentComponent() != &ventana.contenido)
                continue;

            const auto area = ventana.vista.getViewArea();
            const auto b = c->getBounds();

            if (b.getY() < area.getY())
                ventana.vista.setViewPosition (area.getX(), b.getY());
            else if (b.getBottom() > area.getBottom())
                ventana.vista.setViewPosition (area.getX(), juce::jmax (0, b.getBottom() - area.getHeight()));

            break;
        }
    }
}
