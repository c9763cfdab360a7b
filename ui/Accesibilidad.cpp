/*
 * Puts invisible components over the painted header, status line and progress bar so that a screen
 * reader finds them there, and follows keys, clicks, focus and enabled buttons to keep the
 * keyboard in a sensible place. A key that reaches the window turns on the flag in foco, and a
 * mouse press turns it off; the button drawing reads that flag to decide about the ring. The
 * window pushes its changes in through colocar, nombrar, estadoCambiado and avanceCambiado. The
 * constructor registers listeners that the destructor takes off again, so the window and its parts
 * must outlive this object.
 */
#include "ui/Accesibilidad.h"
#include "ui/Diseno.h"
#include "ui/Textos.h"
#include "sesion/Configuracion.h"

namespace accesible
{
    namespace
    {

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
                    // The function runs at each question, so a new status or language is heard
                    // without making a new handler.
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
            Barra()
            {
                setInterceptsMouseClicks (false, false);
                setWantsKeyboardFocus (false);
            }

            std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override
            {
                struct Valor : public juce::AccessibilityRangedNumericValueInterface
                {
                    explicit Valor (const Barra& b) : barra (b) {}
                    bool isReadOnly() const override { return true; }
                    void setValue (double) override {}
                    // A hidden bar holds -1, which is read here as 0, so the answer stays within
                    // getRange.
                    double getCurrentValue() const override { return juce::jlimit (0.0, 1.0, barra.valor); }
                    AccessibleValueRange getRange() const override { return { { 0.0, 1.0 }, 0.001 }; }
                    const Barra& barra;
                };

                struct Manejador : public juce::AccessibilityHandler
                {
                    explicit Manejador (Barra& b)
                        : AccessibilityHandler (b, juce::AccessibilityRole::progressBar, {},
                                                Interfaces { std::make_unique<Valor> (b) })
                    {
                    }
                    juce::String getTitle() const override { return texto ("Progreso", "Progress"); }
                };
                return std::make_unique<Manejador> (*this);
            }

            // Below 0 there is no progress to show, as in avanceCambiado.
            double valor = -1.0;
        };

    }

    //==========================================================================
    struct Accesibilidad::Elementos
    {
        // The label reads textoEstado through this object's address, so an Elementos must not be
        // copied or moved; the owner keeps it in place behind a unique_ptr.
        Elementos()
            : estado ([this] { return textoEstado; })
        {
        }

        juce::String textoEstado;

        Rotulo cabecera { [] {
            return juce::String (textos::titulo) + " " + configuracion::version + ", " + texto ("gestor de plugins", "plugin manager");
        } };
        Rotulo estado;
        Barra barra;
    };

    Accesibilidad::Accesibilidad (const Partes& p)
        : partes (p), ventana (p.ventana), elementos (std::make_unique<Elementos>())
    {
        anunciar = [] (const juce::String& t, bool urgente) {
            juce::AccessibilityHandler::postAnnouncement (t, urgente ? juce::AccessibilityHandler::AnnouncementPriority::high
                                                                     : juce::AccessibilityHandler::AnnouncementPriority::medium);
        };

        // addChildComponent leaves a component hidden. The two labels are shown at once, while the
        // bar waits for a progress of 0 or more.
        ventana.addChildComponent (elementos->cabecera);
        ventana.addChildComponent (elementos->estado);
        ventana.addChildComponent (elementos->barra);
        elementos->cabecera.setVisible (true);
        elementos->estado.setVisible (true);

        for (auto* b : botonesDeVentana())
            b->addComponentListener (this);

        ventana.addKeyListener (this);
        // The true asks for the clicks on nested children too, so mouseDown also hears those on
        // cards and buttons.
        ventana.addMouseListener (this, true);
        juce::Desktop::getInstance().addFocusChangeListener (this);
    }

    Accesibilidad::~Accesibilidad()
    {
        // The desktop, the window and the buttons hold plain pointers to this object; one left
        // behind would be called after its end.
        juce::Desktop::getInstance().removeFocusChangeListener (this);
        ventana.removeMouseListener (this);
        ventana.removeKeyListener (this);

        for (auto* b : botonesDeVentana())
            b->removeComponentListener (this);
    }

    std::array<juce::Component*, 5> Accesibilidad::botonesDeVentana()
    {
        return { { &partes.comprobar, &partes.actualizarTodo, &partes.idioma, &partes.gestorNuevo, &partes.reintentar } };
    }

    void Accesibilidad::componentEnablementChanged (juce::Component& c)
    {
        // Told before the framework moves the keyboard away from a disabled button.
        if (! c.isEnabled())
        {
            // Noted only for the button that itself has the keyboard, so disabling another one
            // does not replace what aDevolver remembers.
            if (c.hasKeyboardFocus (false))
                aDevolver = &c;

            return;
        }

        if (aDevolver == &c)
        {
            // Cleared before the focus test: the button gets one chance, and a later enabling does
            // not pull the keyboard back.
            aDevolver = nullptr;

            // If the user has meanwhile moved to another control, the focus is no longer on the
            // window and stays where they put it.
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

        // Ends the header element where the leftmost visible button begins, so that they don't
        // overlap. With a header 900 wide and buttons at x 824 and 640, its right edge becomes
        // 640. getX counts from the button's parent, so this suits buttons placed directly in the
        // window.
        for (auto* boton : { &partes.idioma, &partes.gestorNuevo })
            if (boton->isVisible())
                cabecera.setRight (juce::jmin (cabecera.getRight(), boton->getX()));

        elementos->cabecera.setBounds (cabecera);

        // The footer is measured from the bottom: a window 700 high gives a top of 666. In one
        // lower than altoPie the top stops at 0 instead of going negative.
        const auto pie = b.withTop (juce::jmax (0, b.getBottom() - diseno::altoPie));
        elementos->estado.setBounds (pie.reduced (diseno::margen, 0));
        elementos->barra.setBounds (pie.withHeight (diseno::altoBarraAvance));
    }

    void Accesibilidad::nombrar (int n, const juce::String& versionGestor)
    {
        ventana.setTitle (textos::titulo);
        partes.comprobar.setTitle (texto ("Comprobar versiones", "Check versions"));
        partes.actualizarTodo.setTitle (texto ("Actualizar todo: ", "Update all: ") + juce::String (n)
                                        + (n == 1 ? " plugin" : " plugins"));
        partes.idioma.setTitle (textos::ayudaIdioma());
        partes.gestorNuevo.setTitle (texto ("Instalar el gestor nuevo ", "Install the new manager ") + versionGestor);
    }

    void Accesibilidad::estadoCambiado (const juce::String& estado, bool error)
    {
        // Stored before the notification, because a reader that reacts to it asks the label for
        // its title, which comes from here.
        elementos->textoEstado = estado;

        if (auto* m = elementos->estado.getAccessibilityHandler())
            m->notifyAccessibilityEvent (juce::AccessibilityEvent::titleChanged);

        // Each new text once; an emptied line says nothing.
        if (estado == anunciado)
            return;

        // An empty text is remembered too, so a message that comes back after the line was cleared
        // is announced again: "A", "", "A" speaks twice, while "A", "A" speaks once.
        anunciado = estado;

        if (anunciado.isNotEmpty() && anunciar)
            anunciar (anunciado, error);
    }

    void Accesibilidad::avanceCambiado (double avance)
    {
        // The value goes in before the bar appears and before the event, so a reader never meets a
        // shown bar with the old number.
        elementos->barra.valor = avance;
        elementos->barra.setVisible (avance >= 0.0);

        if (elementos->barra.isVisible())
            if (auto* m = elementos->barra.getAccessibilityHandler())
                m->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
    }

    void Accesibilidad::ponerVisible (bool v)
    {
        // Keys and clicks come here often; without a change there is nothing to repaint.
        if (foco::visible() == v)
            return;

        foco::ponerVisible (v);

        // The ring is drawn around the focused component alone, so repainting that one is enough
        // to show or remove it.
        if (auto* f = juce::Component::getCurrentlyFocusedComponent())
            if (ventana.isParentOf (f))
                f->repaint();
    }

    bool Accesibilidad::keyPressed (const juce::KeyPress& tecla, juce::Component*)
    {
        // Done before the key is examined, so a key that is then passed on with false also brings
        // the ring out.
        ponerVisible (true);

        auto* enfocado = juce::Component::getCurrentlyFocusedComponent();
        const auto mods = tecla.getModifiers();

        // From the window itself (after a click on empty space), Tab goes to
        // the first control and Shift+Tab to the last.
        if (tecla.isKeyCode (juce::KeyPress::tabKey) && (enfocado == nullptr || enfocado == &ventana))
        {
            // The list follows the framework's own Tab order, so the ends chosen here agree with
            // the steps that later Tabs take.
            const auto todos = ventana.createKeyboardFocusTraverser()->getAllComponents (&ventana);

            if (todos.empty())
                return false;

            (mods.isShiftDown() ? todos.back() : todos.front())->grabKeyboardFocus();
            // Reports the key as used; otherwise the framework would add its own Tab step and skip
            // past the control just chosen.
            return true;
        }

        // Space presses the focused button, as Return does.
        if (tecla.isKeyCode (juce::KeyPress::spaceKey) && ! mods.isCommandDown() && ! mods.isAltDown() && ! mods.isCtrlDown())
        {
            if (auto* boton = dynamic_cast<juce::Button*> (enfocado))
            {
                if (ventana.isParentOf (boton) && boton->isEnabled() && boton->isShowing())
                {
                    // triggerClick queues the click, so the button's job starts after this handler
                    // has returned.
                    boton->triggerClick();
                    return true;
                }
            }
        }

        return false;
    }

    void Accesibilidad::mouseDown (const juce::MouseEvent& e)
    {
        // The listener also covers children, so the test below looks at originalComponent, the
        // component that was really pressed.
        ponerVisible (false);

        // A click anywhere but on a button leaves no button focused: a later
        // Return must not press one the user never chose.
        if (e.mods.isLeftButtonDown() && dynamic_cast<juce::Button*> (e.originalComponent) == nullptr
            && ventana.isShowing())
            ventana.grabKeyboardFocus();
    }

    void Accesibilidad::globalFocusChanged (juce::Component* enfocado)
    {
        // The component that lost the keyboard must be repainted or its ring would stay on screen.
        // The SafePointer reads as null if it was deleted in the meantime.
        if (auto* antes = ultimoEnfocado.getComponent())
            antes->repaint();

        ultimoEnfocado = enfocado;

        // The keyboard went nowhere or outside the window's children: the old ring is already
        // being erased and there is no new one to draw or scroll to.
        if (enfocado == nullptr || ! ventana.isParentOf (enfocado))
            return;

        enfocado->repaint();

        // A card reached from the keyboard comes into view.
        for (auto* c = enfocado; c != nullptr && c != &ventana; c = c->getParentComponent())
        {
            // Climbs from the focused button to its ancestor directly inside contenido, which is
            // the card; a control outside the list reaches the window without scrolling.
            if (c->getParentComponent() != &partes.contenido)
                continue;

            const auto area = partes.vista.getViewArea();
            const auto b = c->getBounds();

            // Moves the view just far enough. With 0 to 600 in view, a card from 364 to 728 sets
            // the position to 728 - 600 = 128; a card that starts above the view is aligned with
            // its top.
            if (b.getY() < area.getY())
                partes.vista.setViewPosition (area.getX(), b.getY());
            else if (b.getBottom() > area.getBottom())
                partes.vista.setViewPosition (area.getX(), juce::jmax (0, b.getBottom() - area.getHeight()));

            break;
        }
    }
}
