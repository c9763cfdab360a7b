// The window from the keyboard and through a screen reader's eyes: the window
// is put on the (virtual) display, keys and clicks go in through its peer as
// the system's would, and the accessibility elements are walked as a
// reader's backend walks them.
#include "ui/Ventana.h"
#include "ui/Accesibilidad.h"
#include "ui/Aspecto.h"
#include "ui/Textos.h"
#include "Ayudas.h"
#include "Pixeles.h"
#include <gtest/gtest.h>
#include <cstring>

#if JUCE_LINUX
 #include <dlfcn.h>
#endif

namespace
{
    // A display without a window manager lacks atoms the framework names in
    // window properties. A program's own framework handler ignores such
    // errors; in a test process Xlib's default handler would end it.
    void sinErroresDePantalla()
    {
       #if JUCE_LINUX
        using Manejador = int (*) (void*, void*);
        using Poner = Manejador (*) (Manejador);

        // RTLD_NOLOAD gives a handle only when libX11 is already in the process, so this never
        // pulls the library in by itself. Where it isn't loaded the handle is null and nothing is
        // changed.
        if (auto* x11 = ::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD))
        {
            if (auto* simbolo = ::dlsym (x11, "XSetErrorHandler"))
            {
                Poner poner;
                // dlsym returns an object pointer. Copying its bytes into a function pointer
                // avoids a cast between the two kinds, which C++ supports only conditionally.
                std::memcpy (&poner, &simbolo, sizeof (poner));
                poner ([] (void*, void*) { return 0; });
            }
        }
       #endif
    }

    // Set against the bundles the fixture creates, the four plugins cover the card states: Eco
    // 1.0.0 is behind 1.1.0, Sala 2.0 is level, Raro 0.9 is behind 1.0 and Nuevo has no bundle.
    // Only Eco has a description. The tests reach cards by their place in this list (0 is Eco, 3
    // is Nuevo), so a new entry belongs at the end, and the expected counts change with it.
    const char* catalogoDePrueba = R"({
      "gestor": { "version": "1.2", "sistemas": { "Windows": { "archivo": "Gestor.zip" } } },
      "plugins": [
        { "id": "eco", "nombre": "Eco", "color": "#d7b579", "gratis": true,
          "descripcion": { "en": "tape delay", "es": "eco de cinta" },
          "sistemas": { "Windows": { "version": "1.1.0", "bundle": "Eco" } } },
        { "id": "sala", "nombre": "Sala", "color": "#93a7b8", "sistemas": { "Windows": { "version": "2.0", "bundle": "Sala" } } },
        { "id": "raro", "nombre": "Raro", "color": "#f04a5e", "sistemas": { "Windows": { "version": "1.0", "bundle": "Raro" } } },
        { "id": "nuevo", "nombre": "Nuevo", "sistemas": { "Windows": { "version": "1.0", "bundle": "Nuevo" } } }
      ] })";

    struct Teclado : public ::testing::Test
    {
        // All of this has to be in place before abrir() builds the window: the look and feel it
        // draws with, the language, the installed bundles and the catalogue. A test that needs
        // another starting state changes the files between this constructor and abrir().
        Teclado()
        {
            juce::LookAndFeel::setDefaultLookAndFeel (&aspecto);
            s.idioma ("en_US.UTF-8");
            prueba::crearBundle (s.vst3, "Eco.vst3", "1.0.0");
            prueba::crearBundle (s.vst3, "Sala.vst3", "2.0");
            prueba::crearBundle (s.vst3, "Raro.vst3", "0.9");
            prueba::escribir (catalogo, catalogoDePrueba);
        }

        // The window goes first, while aspecto is still alive and still the default. The default
        // is then cleared because aspecto is destroyed with the fixture, and the framework would
        // otherwise be left without a valid one. The variable ingles is global and outlives the
        // fixture, so a test that ended in English must not hand that on to the next.
        ~Teclado() override
        {
            ventana.reset();
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
            ingles = false;
        }

        // The window on the display, tall enough that every card is in view.
        Ventana& abrir (int alto = 900)
        {
            ventana = std::make_unique<Ventana> (catalogo.getFullPathName());
            ventana->setSize (1100, alto);
            // This has to come before addToDesktop, which creates the native window and sets its
            // properties, the step that can raise those errors.
            sinErroresDePantalla();
            ventana->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
            ventana->setVisible (true);
            // Waits for the check made at start-up, so a test begins with its cards in place. It
            // is an EXPECT because the fatal ASSERT macros can't be used in a function that
            // returns a value.
            EXPECT_TRUE (libre());
            return *ventana;
        }

        // Idle takes three things together: no job running, the check button enabled again and the
        // cards rebuilt from the latest result. It can be true just after a click whose message
        // hasn't run yet, so tests first wait for some sign that the job started or ended.
        bool libre()
        {
            return prueba::esperar ([&] { return ! ventana->motor().ocupado() && ventana->botonComprobar.isEnabled()
                                                 && ventana->tarjetasAlDia(); });
        }

        // The result tells whether something took the key. The tests use false as proof that a key
        // pressed nothing. The character is separate from the code, so Space is sent with ' ' as a
        // real keyboard would send it.
        bool tecla (int codigo, juce::ModifierKeys mods = {}, juce::juce_wchar caracter = 0)
        {
            return ventana->getPeer()->handleKeyPress (juce::KeyPress (codigo, mods, caracter));
        }

        // A press and a release at the same point, one millisecond apart, which makes a click and
        // not a drag. The point is in the window's own coordinates, as enVentana gives them. What
        // the click sets off may be posted, so callers run vaciarCola() or poll before they look.
        void clic (juce::Point<int> donde)
        {
            auto* peer = ventana->getPeer();
            const auto t = juce::Time::currentTimeMillis();
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, donde.toFloat(),
                                    juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 0.0f, 0.0f, t);
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, donde.toFloat(),
                                    juce::ModifierKeys(), 0.0f, 0.0f, t + 1);
        }

        // Lets what is already posted (clicks, focus callbacks) run.
        static void vaciarCola()
        {
            // The queue runs in order, so once this flag is set, what was posted earlier has run
            // too. The flag is shared with the posted call because that call may still run after
            // the wait has given up and this function has returned.
            auto hecho = std::make_shared<bool> (false);
            juce::MessageManager::callAsync ([hecho] { *hecho = true; });
            EXPECT_TRUE (prueba::esperar ([hecho] { return *hecho; }));
        }

        // A scale of 1 makes one image pixel equal one unit of layout, so rectangles from
        // enVentana can index the picture directly.
        juce::Image foto() { return ventana->createComponentSnapshot (ventana->getLocalBounds(), true, 1.0f); }

        juce::Rectangle<int> enVentana (juce::Component& c) { return ventana->getLocalArea (&c, c.getLocalBounds()); }

        static juce::Component* enfocado() { return juce::Component::getCurrentlyFocusedComponent(); }

        // Order matters here: catalogo is built from s.carpeta, so s has to be declared before it.
        prueba::Sandbox s;
        Aspecto aspecto;
        juce::File catalogo { s.carpeta / "demo/catalogo.json" };
        std::unique_ptr<Ventana> ventana;
    };

    // Pixels of a that differ from b, outside the area fuera (or only inside it).
    int distintos (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area, bool dentro)
    {
        // Both pictures are walked with the size of a, so b must be at least as large. Snapshots
        // from foto() match as long as the window isn't resized between them.
        const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
        int n = 0;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (area.contains (x, y) == dentro && da.getPixelColour (x, y) != db.getPixelColour (x, y))
                    ++n;

        return n;
    }

    // An empty rectangle contains no point, so passing {} compares the whole picture.
    int distintosFuera (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> fuera)
    {
        return distintos (a, b, fuera, false);
    }

    // Walks the tree depth first, a parent before its children. The starting handler itself is not
    // added, and the list is appended to, not cleared.
    void recoger (juce::AccessibilityHandler* h, std::vector<juce::AccessibilityHandler*>& todos)
    {
        for (auto* hijo : h->getChildren())
        {
            todos.push_back (hijo);
            recoger (hijo, todos);
        }
    }
}

TEST_F (Teclado, TabRecorreLosControlesEnOrdenDeLecturaYMuestraElAnillo)
{
    auto& v = abrir();
    const auto antes = foto();

    // The window itself holds the keyboard: nothing drawn changes.
    v.grabKeyboardFocus();
    // Focus changes can finish in posted callbacks, so the queue is emptied before the focus is
    // read and the picture taken.
    vaciarCola();
    ASSERT_EQ (enfocado(), &v);
    EXPECT_EQ (distintosFuera (foto(), antes, {}), 0);

    // Header, toolbar, then the cards row by row, each card before its
    // button; Sala's button is disabled (up to date) and is passed by.
    auto& t = v.tarjetas;
    // The first control is listed again at the end, so the last Tab has to wrap round from Nuevo's
    // button.
    const std::vector<juce::Component*> orden { &v.botonGestorNuevo, &v.botonIdioma, &v.botonComprobar, &v.botonActualizarTodo,
                                                t[0], &t[0]->boton, t[1], t[2], &t[2]->boton, t[3], &t[3]->boton,
                                                &v.botonGestorNuevo };

    for (auto* esperado : orden)
    {
        tecla (juce::KeyPress::tabKey);
        vaciarCola();
        ASSERT_EQ (enfocado(), esperado) << esperado->getTitle();

        const auto imagen = foto();
        // The rectangle is worked out anew for each control, in window coordinates, since the card
        // buttons sit inside cards that sit inside the list.
        const auto r = enVentana (*esperado);
        const auto medio = r.getCentreY();

        // The ring on all four sides, in the accent colour.
        EXPECT_EQ (imagen.getPixelAt (r.getX(), medio), foco::color) << esperado->getTitle();
        EXPECT_EQ (imagen.getPixelAt (r.getRight() - 1, medio), foco::color) << esperado->getTitle();
        // Top and bottom are read one pixel in from the edge, so the ring has to cover the second
        // row there. The sides are read on the outermost column.
        EXPECT_EQ (imagen.getPixelAt (r.getCentreX(), r.getY() + 1), foco::color) << esperado->getTitle();
        EXPECT_EQ (imagen.getPixelAt (r.getCentreX(), r.getBottom() - 2), foco::color) << esperado->getTitle();
        // The same pixel without focus must have another colour. Otherwise a control that is
        // painted in the accent colour anyway would pass for one with a ring.
        EXPECT_NE (antes.getPixelAt (r.getX(), medio), foco::color) << esperado->getTitle();

        // And nowhere else: not outside the control, nor on a focused card's button.
        EXPECT_EQ (distintosFuera (imagen, antes, r), 0) << esperado->getTitle();

        if (auto* tarjeta = dynamic_cast<Tarjeta*> (esperado))
        {
            // The comparison above leaves out the whole card, and its button lies inside that
            // area, so the button needs a comparison of its own.
            const auto b = enVentana (tarjeta->boton);
            EXPECT_EQ (distintos (imagen, antes, b, true), 0) << esperado->getTitle();
        }
    }

    // Shift+Tab goes back.
    tecla (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier);
    // The loop ended on the first control after wrapping, so one step back wraps the other way, to
    // the last button.
    EXPECT_EQ (enfocado(), &t[3]->boton);
}

TEST_F (Teclado, EspacioYRetornoPulsanElBotonEnfocado)
{
    auto& v = abrir();

    for (auto codigo : { (int) juce::KeyPress::spaceKey, (int) juce::KeyPress::returnKey })
    {
        SCOPED_TRACE (codigo);
        // Read before the key goes in, so that exactly one more job shows the key pressed the
        // button once.
        const auto empezados = v.motor().trabajosEmpezados();
        v.botonComprobar.grabKeyboardFocus();
        ASSERT_EQ (enfocado(), &v.botonComprobar);

        EXPECT_TRUE (tecla (codigo, {}, codigo == juce::KeyPress::spaceKey ? ' ' : 0));
        // The start is waited for before libre(), because the press is handled later than the key
        // and the window would still look idle here.
        ASSERT_TRUE (prueba::esperar ([&] { return v.motor().trabajosEmpezados() == empezados + 1; })) << "the check starts";
        ASSERT_TRUE (libre());
        EXPECT_TRUE (prueba::esperar ([&] { return enfocado() == &v.botonComprobar; })) << "the keyboard is back where it was";
    }

    // Space on a card's button installs that plugin (here it fails: no package).
    const auto empezados = v.motor().trabajosEmpezados();
    // Card 3 is Nuevo, which isn't installed, so its button is an install. The job counts as
    // started even though it fails, and libre() then waits for the failure to be dealt with.
    v.tarjetas[3]->boton.grabKeyboardFocus();
    EXPECT_TRUE (tecla (juce::KeyPress::spaceKey, {}, ' '));
    ASSERT_TRUE (prueba::esperar ([&] { return v.motor().trabajosEmpezados() == empezados + 1; }));
    ASSERT_TRUE (libre());

    // Space on a card, or with Ctrl held, presses nothing.
    v.tarjetas[0]->grabKeyboardFocus();
    ASSERT_EQ (enfocado(), v.tarjetas[0]);
    EXPECT_FALSE (tecla (juce::KeyPress::spaceKey, {}, ' '));
    v.botonComprobar.grabKeyboardFocus();
    EXPECT_FALSE (tecla (juce::KeyPress::spaceKey, juce::ModifierKeys::ctrlModifier, ' '));
    // Gives a wrongly posted press the chance to run before the count is read. The one extra job
    // allowed below is the install above.
    vaciarCola();
    EXPECT_EQ (v.motor().trabajosEmpezados(), empezados + 1);
}

TEST_F (Teclado, UnClicEnEspacioVacioQuitaElFocoDeLosBotones)
{
    auto& v = abrir();
    // Moving the card's rectangle by its own width plus 40 puts the corner 40 pixels right of the
    // card's edge and 40 below its top. That lies in the next cell of the last row, which holds no
    // card.
    const auto celdaVacia = enVentana (*v.tarjetas[3]).translated (v.tarjetas[3]->getWidth() + 40, 40).getPosition();

    struct Caso
    {
        const char* donde;
        juce::Point<int> punto;
    };
    // The fixed points rely on the default window of 1100 by 900. The second one has y = 116 + 728
    // + 20 = 864, which is still inside the window but would fall outside a shorter one. A change
    // in the layout's heights has to be carried over here.
    const Caso casos[] = {
        { "an empty cell of the card list", celdaVacia },
        { "the list below the cards", { 500, 116 + 2 * 364 + 20 } },
        { "the header", { 500, 30 } },
        { "the toolbar between its buttons", { 500, 86 } },
        { "a card's face", enVentana (*v.tarjetas[0]).getCentre() },
    };

    for (const auto& c : casos)
    {
        SCOPED_TRACE (c.donde);
        // Every case starts with the keyboard on a button that is enabled, so there is a focus for
        // the click to take away and a job that Return could start.
        v.tarjetas[0]->boton.grabKeyboardFocus();
        ASSERT_EQ (enfocado(), &v.tarjetas[0]->boton);

        clic (c.punto);
        vaciarCola();
        EXPECT_EQ (enfocado(), &v) << "no button holds the keyboard";

        const auto empezados = v.motor().trabajosEmpezados();
        EXPECT_FALSE (tecla (juce::KeyPress::returnKey)) << "Return finds nothing to press";
        vaciarCola();
        EXPECT_EQ (v.motor().trabajosEmpezados(), empezados) << "no job started";
    }

    // From there Tab starts again at the first control.
    tecla (juce::KeyPress::tabKey);
    EXPECT_EQ (enfocado(), &v.botonGestorNuevo);

    // A click on a button gives it the keyboard, without a ring (only keys show it).
    clic (enVentana (v.botonIdioma).getCentre());
    vaciarCola();
    EXPECT_EQ (enfocado(), &v.botonIdioma);
    EXPECT_FALSE (foco::visible());
    // The button shows the language it switches to, so EN means the window is now in Spanish. The
    // text is polled because the click's action may run after the event itself.
    EXPECT_TRUE (prueba::esperar ([&] { return v.botonIdioma.getButtonText() == "EN"; })) << "and the click pressed it";
}

TEST_F (Teclado, CadaElementoDiceSuPluginYSuEstadoEnLosDosIdiomas)
{
    auto& v = abrir();

    struct Caso
    {
        bool enIngles;
        int tarjeta;
        const char *boton, *titulo;
    };
    // The English rows come first, so the language is switched just once, before the fifth row. In
    // the Spanish text of Sala the literal is split before its last letter, since an a straight
    // after \xad would be read as part of the hex escape.
    const Caso casos[] = {
        { true, 0, "Update Eco to 1.1.0", "Eco, tape delay, installed 1.0.0, update available 1.1.0" },
        { true, 1, "Sala 2.0 is installed", "Sala, installed 2.0, up to date" },
        { true, 2, "Update Raro to 1.0", "Raro, installed 0.9, update available 1.0" },
        { true, 3, "Install Nuevo 1.0", "Nuevo, not installed, available 1.0" },
        { false, 0, "Actualizar Eco a 1.1.0", "Eco, eco de cinta, instalado 1.0.0, actualizaci\xc3\xb3n disponible 1.1.0" },
        { false, 1, "Sala 2.0 est\xc3\xa1 instalado", "Sala, instalado 2.0, al d\xc3\xad" "a" },
        { false, 3, "Instalar Nuevo 1.0", "Nuevo, no instalado, disponible 1.0" },
    };

    for (const auto& c : casos)
    {
        if (c.enIngles != esIngles())
            v.alternarIdioma();

        SCOPED_TRACE (c.titulo);
        // The tree is gathered again for each row, after any switch of language, so the pointers
        // compared below belong to the elements as they are now.
        std::vector<juce::AccessibilityHandler*> arbol;
        auto* raiz = v.getAccessibilityHandler();
        ASSERT_NE (raiz, nullptr);
        recoger (raiz, arbol);
        const auto enArbol = [&] (juce::AccessibilityHandler* h) { return std::find (arbol.begin(), arbol.end(), h) != arbol.end(); };

        auto& t = *v.tarjetas[c.tarjeta];
        auto* tarjeta = t.getAccessibilityHandler();
        ASSERT_TRUE (enArbol (tarjeta));
        EXPECT_EQ (tarjeta->getRole(), juce::AccessibilityRole::group);
        EXPECT_EQ (tarjeta->getTitle(), utf8 (c.titulo));
        EXPECT_TRUE (tarjeta->getCurrentState().isFocusable());

        auto* boton = t.boton.getAccessibilityHandler();
        EXPECT_EQ (boton->getRole(), juce::AccessibilityRole::button);
        EXPECT_EQ (boton->getTitle(), utf8 (c.boton));
        // The button's description repeats the card's title, so a reader that lands straight on
        // the button still tells the plugin's state.
        EXPECT_EQ (boton->getDescription(), utf8 (c.titulo));
        EXPECT_EQ (enArbol (boton), t.boton.isEnabled()) << "a disabled button is left out, as the framework does";
    }

    // Every button in the tree has a title of its own, not its painted capitals.
    std::vector<juce::AccessibilityHandler*> arbol;
    recoger (v.getAccessibilityHandler(), arbol);
    int botones = 0;

    for (auto* h : arbol)
    {
        if (h->getRole() != juce::AccessibilityRole::button)
            continue;

        ++botones;
        // The cast is to a reference, so it throws and fails the test if something that isn't a
        // juce::Button takes the button role.
        const auto& b = dynamic_cast<juce::Button&> (h->getComponent());
        EXPECT_NE (h->getTitle(), b.getButtonText()) << h->getTitle();
        EXPECT_TRUE (h->getTitle().isNotEmpty());
    }

    EXPECT_EQ (botones, 7) << "four of the window, three enabled on the cards";
    // The last row left the window in Spanish. Two plugins are counted, Eco and Raro: Sala is up
    // to date and Nuevo has nothing installed to update.
    EXPECT_EQ (v.botonActualizarTodo.getAccessibilityHandler()->getTitle(), "Actualizar todo: 2 plugins");
}

TEST_F (Teclado, LaLineaDeEstadoSeAnunciaYLaBarraDiceSuValor)
{
    auto& v = abrir();
    juce::StringArray dichos;
    juce::Array<bool> urgentes;
    // Put in place after abrir(), so what was said during start-up isn't recorded and dichos[0]
    // belongs to the check started below.
    v.accesibilidad->anunciar = [&] (const juce::String& t, bool urgente) {
        dichos.add (t);
        urgentes.add (urgente);
    };

    auto* estado = v.accesibilidad->lineaEstado().getAccessibilityHandler();
    ASSERT_NE (estado, nullptr);
    EXPECT_EQ (estado->getRole(), juce::AccessibilityRole::staticText);
    EXPECT_EQ (estado->getTitle(), v.estado);

    v.botonComprobar.triggerClick();
    // Being idle isn't enough, since the triggered click is posted and the engine is idle until it
    // runs. Two announcements show that the check has both begun and ended.
    ASSERT_TRUE (prueba::esperar ([&] { return dichos.size() >= 2 && ! v.motor().ocupado(); }));
    EXPECT_EQ (dichos[0], utf8 ("Checking versions\xe2\x80\xa6"));
    EXPECT_TRUE (dichos[1].startsWith ("Checked at ")) << dichos[1];
    EXPECT_EQ (estado->getTitle(), dichos[1]);
    EXPECT_FALSE (urgentes[1]);

    // A failure is said at once; the same text twice is said once.
    prueba::escribir (catalogo, "not json");
    v.botonComprobar.triggerClick();
    ASSERT_TRUE (prueba::esperar ([&] { return ! v.motor().ocupado() && v.estadoError; }));
    // Two from the first check, then the start of the second and its failure. The failure is
    // therefore at index 3.
    ASSERT_EQ (dichos.size(), 4);
    EXPECT_EQ (dichos[3], v.estado);
    EXPECT_TRUE (urgentes[3]);
    v.ponerEstado (v.estado, true);
    EXPECT_EQ (dichos.size(), 4);

    // The progress element is there while a bar is drawn, with its value.
    auto& barra = v.accesibilidad->barraAvance();
    EXPECT_FALSE (barra.isVisible());

    // The value is set by hand, so no job has to be caught halfway. The call after it makes the
    // element follow, and the tree is gathered only then, because a hidden element wouldn't be in
    // it.
    v.avance = 0.25;
    v.accesibilidad->avanceCambiado (v.avance);
    std::vector<juce::AccessibilityHandler*> arbol;
    recoger (v.getAccessibilityHandler(), arbol);
    auto* h = barra.getAccessibilityHandler();
    ASSERT_NE (std::find (arbol.begin(), arbol.end(), h), arbol.end());
    EXPECT_EQ (h->getRole(), juce::AccessibilityRole::progressBar);
    ASSERT_NE (h->getValueInterface(), nullptr);
    EXPECT_DOUBLE_EQ (h->getValueInterface()->getCurrentValue(), 0.25);
    EXPECT_TRUE (h->getValueInterface()->isReadOnly());

    // A negative value stands for no bar, and the element has to leave with it.
    v.avance = -1.0;
    v.accesibilidad->avanceCambiado (v.avance);
    EXPECT_FALSE (barra.isVisible());
}

namespace
{
    // What the window paints itself, without its buttons and list on top.
    juce::Image pintado (Ventana& v)
    {
        juce::Image imagen (juce::Image::ARGB, v.getWidth(), v.getHeight(), true);
        juce::Graphics g (imagen);
        v.paint (g);
        return imagen;
    }

    int cuantos (const juce::Image& imagen, juce::Rectangle<int> area, std::function<bool (juce::Colour)> cumple)
    {
        int n = 0;
        // Cut to the picture, so an area that reaches past the edge counts only real pixels and
        // one wholly outside gives 0.
        area = area.getIntersection (imagen.getBounds());

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += cumple (imagen.getPixelAt (x, y)) ? 1 : 0;

        return n;
    }

    // The two tests can't both hold for one pixel: red exceeds green by more than 30 here and
    // differs from it by less than 15 below. A red such as #f04a5e gives 240 - 74 = 166. The
    // brightness limit in the second keeps the dark background from counting as grey text.
    bool rojizo (juce::Colour c) { return (int) c.getRed() - (int) c.getGreen() > 30; }
    bool grisTexto (juce::Colour c) { return c.getBrightness() > 0.2f && std::abs ((int) c.getRed() - (int) c.getGreen()) < 15; }
}

TEST_F (Teclado, AlAnchoMasEstrechoNingunTextoPisaOtro)
{
    auto& v = abrir();
    v.setSize (380, 480);
    ASSERT_TRUE (v.botonGestorNuevo.isVisible());
    // Far longer than a window 380 wide can show, so the line has to be cut. Passing true marks it
    // as an error, which is what makes it red and lets it be told from the version.
    v.ponerEstado ("The maker's server has no such package. Nothing was changed; tell the maker, and try again later.", true);

    const auto imagen = pintado (v);
    prueba::paraVer (imagen, "estrecha");

    // Nothing painted under the header's buttons, and the brand is there.
    for (auto* boton : { &v.botonIdioma, &v.botonGestorNuevo })
        EXPECT_EQ (cuantos (imagen, boton->getBounds(), [] (juce::Colour c) { return c != paleta::fondo; }), 0)
            << boton->getButtonText();

    EXPECT_GT (cuantos (imagen, { 20, 0, v.botonGestorNuevo.getX() - 20, 56 }, [] (juce::Colour c) { return c.getBrightness() > 0.5f; }), 20);

    // The status (red) ends before the version (grey) begins, cut close to it.
    const juce::Rectangle<int> pie (0, v.getHeight() - 33, v.getWidth(), 33);
    // Both start at the far side of what they look for: the scan moves finEstado right to the last
    // red column and inicioVersion left to the first grey one.
    int finEstado = -1, inicioVersion = v.getWidth();

    for (int x = 0; x < v.getWidth(); ++x)
    {
        const juce::Rectangle<int> columna (x, pie.getY(), 1, pie.getHeight());
        if (cuantos (imagen, columna, rojizo) > 0)
            finEstado = x;
        if (cuantos (imagen, columna, grisTexto) > 0)
            inicioVersion = juce::jmin (inicioVersion, x);
    }

    // If the version starts at x = 300, the status must end from 261 to 295: clear of the version,
    // yet using the room there is.
    EXPECT_LT (finEstado, inicioVersion - 4);
    EXPECT_GT (finEstado, inicioVersion - 40) << "the status is cut (with its ellipsis) just before the version";
}

TEST_F (Teclado, UnArranqueSinCatalogoMuestraElMotivoYReintentar)
{
    // Removed before abrir(), because the window makes its first check as it starts.
    catalogo.deleteFile();
    auto& v = abrir();
    ASSERT_TRUE (v.estadoError);
    ASSERT_TRUE (v.aviso.isVisible());
    EXPECT_EQ (v.aviso.getBounds(), v.vista.getBounds());
    EXPECT_TRUE (v.aviso.reintentar.isEnabled());
    EXPECT_EQ (v.aviso.reintentar.getButtonText(), "TRY AGAIN");

    const auto imagen = foto();
    prueba::paraVer (imagen, "sin-catalogo");

    // Centred in the list's area: the button (filled, a main action) and the message above it.
    const auto boton = enVentana (v.aviso.reintentar);
    const auto lista = v.vista.getBounds();
    // One pixel is allowed for halves that round differently. The height gets 70, as the button
    // shares the middle with the message above it.
    EXPECT_LE (std::abs (boton.getCentreX() - lista.getCentreX()), 1);
    EXPECT_LE (std::abs (boton.getCentreY() - lista.getCentreY()), 70);
    EXPECT_EQ (imagen.getPixelAt (boton.getX() + 4, boton.getCentreY()), paleta::crema);

    // A strip from 100 to 70 pixels above the button. Bright pixels in both halves but none in the
    // first 80 columns mean centred text, not text that starts at the left edge.
    const juce::Rectangle<int> mensaje (lista.getX(), boton.getY() - 100, lista.getWidth(), 30);
    const auto claros = [] (juce::Colour c) { return c.getBrightness() > 0.6f; };
    EXPECT_GT (cuantos (imagen, mensaje.withWidth (lista.getWidth() / 2), claros), 20);
    EXPECT_GT (cuantos (imagen, mensaje.withTrimmedLeft (lista.getWidth() / 2), claros), 20) << "centred: text on both halves";
    EXPECT_EQ (cuantos (imagen, mensaje.withWidth (80), claros), 0);

    auto* h = v.aviso.getAccessibilityHandler();
    ASSERT_NE (h, nullptr);
    // The cause in the outcome's plain words, with what to do.
    EXPECT_EQ (h->getTitle(), "Could not check for updates. There is no catalogue at " + catalogo.getFullPathName()
                                  + ". Check the path given with --catalogo.");

    // Try again from the keyboard, once the catalogue is there: the cards replace the message.
    prueba::escribir (catalogo, catalogoDePrueba);
    v.aviso.reintentar.grabKeyboardFocus();
    EXPECT_TRUE (tecla (juce::KeyPress::spaceKey, {}, ' '));
    // libre() alone could hold before the key's press has run, so the four cards are waited for as
    // well.
    ASSERT_TRUE (prueba::esperar ([&] { return libre() && v.tarjetas.size() == 4; }));
    EXPECT_FALSE (v.aviso.isVisible());

    // A later failed check keeps the cards it had.
    prueba::escribir (catalogo, "not json");
    v.botonComprobar.triggerClick();
    ASSERT_TRUE (prueba::esperar ([&] { return libre() && v.estadoError; }));
    EXPECT_FALSE (v.aviso.isVisible());
    EXPECT_EQ (v.tarjetas.size(), 4);
}
