/*
 * Prepares picture and catalogue files for the window figures, and runs a window in this process
 * while a probe notes when its frames are drawn. abrir joins an Observador to one of two
 * application objects: their initialise opens the window and then calls empezar, their shutdown
 * calls terminar before the window goes. In between, a timer hands a Vista to the caller's
 * function until it returns true or the time is up. arrancar works from outside: it launches a
 * child process and turns the moments that child reports into seconds since just before the
 * launch.
 */
#include "Escena.h"
#include "Ayudas.h"
#include "ServidorPrueba.h"
#include "app/App.h"
#include "gestor/Imagenes.h"
#include "ui/Aspecto.h"
#include "ui/Tarjeta.h"
#include "ui/Ventana.h"
#include <filesystem>

namespace escena
{
    namespace
    {
        // An opaque picture with some structure, as a maker's artwork would be.
        juce::File crearImagen (const juce::File& archivo, int ancho, int alto)
        {
            juce::Image imagen (juce::Image::RGB, ancho, alto, true);
            {
                // The inner block ends the Graphics before the image is encoded, so that all
                // drawing has reached the pixels.
                juce::Graphics g (imagen);
                g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2b3a55), 0.0f, 0.0f,
                                                         juce::Colour (0xffd7b579), (float) ancho, (float) alto, false));
                g.fillAll();
                // A fixed seed, so that repeated runs decode the same picture and their times can
                // be compared.
                juce::Random azar (7);

                for (int i = 0; i < 60; ++i)
                {
                    g.setColour (juce::Colour ((juce::uint32) azar.nextInt()).withAlpha (0.35f));
                    g.fillEllipse (azar.nextFloat() * (float) ancho, azar.nextFloat() * (float) alto,
                                   (float) ancho / 6.0f, (float) alto / 6.0f);
                }
            }

            archivo.getParentDirectory().createDirectory();
            // juce::FileOutputStream appends to an existing file; without the delete, a second PNG
            // would land behind the old one.
            archivo.deleteFile();
            juce::FileOutputStream salida (archivo);
            juce::PNGImageFormat().writeImageToStream (imagen, salida);
            return archivo;
        }

        juce::File escribirCatalogo (const juce::File& carpeta, const juce::String& texto)
        {
            const auto archivo = carpeta.getChildFile ("catalogo.json");
            prueba::escribir (archivo, texto);
            return archivo;
        }
    }

    juce::File conFotosEnCache (const juce::File& carpeta, int n, int ancho, int alto)
    {
        const auto muestra = crearImagen (carpeta.getChildFile ("muestra.png"), ancho, alto);

        for (int i = 0; i < n; ++i)
        {
            // The cache path that belongs to this plugin's picture address, so the program finds
            // the file there as if it had fetched it.
            const auto destino = gestor::archivoImagen (medida::imagen (i));
            destino.getParentDirectory().createDirectory();
            destino.deleteFile();
            // Throws if the name already exists, hence the delete above, and also if carpeta and
            // the cache are on different file systems.
            std::filesystem::create_hard_link (muestra.getFullPathName().toStdString(), destino.getFullPathName().toStdString());
        }

        return escribirCatalogo (carpeta, medida::catalogo (n, true));
    }

    // The catalogue carries this server's address, so servidor has to outlive whatever opens the
    // returned file.
    juce::File conFotosEnServidor (const juce::File& carpeta, prueba::Servidor& servidor, int n, int ancho, int alto)
    {
        juce::MemoryBlock datos;
        crearImagen (carpeta.getChildFile ("muestra.png"), ancho, alto).loadFileAsData (datos);
        // Has to match the start of the addresses medida::imagen gives. It is cut off to get the
        // path on the server (sitio + "a.png" is served as "/a.png") and swapped for the server's
        // root in the catalogue. Without a match, fromFirstOccurrenceOf gives an empty string and
        // the pictures would all be registered under "/".
        const auto sitio = juce::String ("https://vorquelindra.com/");

        for (int i = 0; i < n; ++i)
            servidor.poner ("/" + medida::imagen (i).fromFirstOccurrenceOf (sitio, false, false), prueba::Respuesta::datos (datos));

        return escribirCatalogo (carpeta, medida::catalogo (n, true).replace (sitio, servidor.direccion ("/")));
    }

    juce::File sinFotos (const juce::File& carpeta, int n)
    {
        return escribirCatalogo (carpeta, medida::catalogo (n, false));
    }

    int fotosEnCache()
    {
        int n = 0;

        // A cache file is named by 64 hexadecimal digits; a transfer under way has another name.
        for (const auto& e : juce::RangedDirectoryIterator (gestor::carpetaImagenes(), false, "*", juce::File::findFiles))
            n += e.getFile().getFileName().length() == 64 && e.getFile().getFileName().containsOnly ("0123456789abcdef") ? 1 : 0;

        return n;
    }

    Sonda::Sonda()
    {
        // Clicks and keyboard focus go past the probe to the program beneath, which behaves as it
        // would without it.
        setInterceptsMouseClicks (false, false);
        setWantsKeyboardFocus (false);
        setAccessible (false);
        // JUCE skips painting what an opaque component covers, so an opaque probe would hide the
        // very frames it measures.
        setOpaque (false);
    }

    // Covers the whole parent, because JUCE calls paint only on components that the redrawn area
    // touches; a smaller probe would miss frames.
    void Sonda::parentSizeChanged()
    {
        if (auto* padre = getParentComponent())
            setBounds (padre->getLocalBounds());
    }

    void Sonda::paint (juce::Graphics& g)
    {
        // Taken before anything else, so that the search for cards below does not add to the
        // moment recorded.
        const auto t = medida::ahora();
        ++cuadros;

        if (primerCuadro == 0.0)
            primerCuadro = t;

        // 0.0 stands for "not yet". Once a card has been seen, the first test stops the search
        // through the components, and later frames cost next to nothing.
        if (primerCuadroConTarjetas == 0.0 && muestraTarjetas (g.getClipBounds()))
            primerCuadroConTarjetas = t;
    }

    namespace
    {
        // Visible itself and every parent up to raiz (isShowing would also ask
        // the display server whether the window is minimised).
        bool visibleHasta (const juce::Component* c, const juce::Component* raiz)
        {
            for (; c != nullptr && c != raiz; c = c->getParentComponent())
                if (! c->isVisible())
                    return false;

            // If raiz is not among the parents, the walk ends at nullptr and the answer is false.
            // The visibility of raiz itself is not looked at.
            return c == raiz;
        }

        void buscarListas (juce::Component& c, juce::Array<juce::Viewport*>& listas)
        {
            for (auto* hijo : c.getChildren())
            {
                // A list is not searched further, so a viewport inside another one is not
                // collected.
                if (auto* lista = dynamic_cast<juce::Viewport*> (hijo))
                    listas.add (lista);
                else
                    buscarListas (*hijo, listas);
            }
        }
    }

    bool Sonda::muestraTarjetas (juce::Rectangle<int> area) const
    {
        auto* raiz = getParentComponent();

        if (raiz == nullptr)
            return false;

        juce::Array<juce::Viewport*> listas;
        buscarListas (*raiz, listas);

        for (auto* lista : listas)
        {
            auto* contenido = lista->getViewedComponent();

            if (contenido == nullptr || ! visibleHasta (lista, raiz))
                continue;

            // In the content's coordinates, like the bounds of its children, so the two can be
            // intersected directly. Scrolled to y = 1000 in a view 600 high, a card from 900 to
            // 1050 keeps the part from 1000 to 1050.
            const auto enVista = lista->getViewArea();

            for (auto* hijo : contenido->getChildren())
            {
                const auto parte = hijo->getBounds().getIntersection (enVista);

                // The part in view is converted to the probe's coordinates before it meets the
                // drawn area: with the list 40 pixels down the window and scrolled to 1000,
                // content y = 1000 becomes 40.
                if (dynamic_cast<Tarjeta*> (hijo) != nullptr && hijo->isVisible() && ! parte.isEmpty()
                    && getLocalArea (contenido, parte).intersects (area))
                    return true;
            }
        }

        return false;
    }

    namespace
    {
        // Calls cada on the message thread until it is done, with the probe
        // on top of the window the application opened.
        class Observador : private juce::Timer
        {
        public:
            // The limit runs from construction, so the application's own start-up uses up part of
            // it.
            Observador (int intervalo, std::function<bool (const Vista&)> c, double limite)
                : intervaloMs (intervalo), cada (std::move (c)), fin (medida::ahora() + limite)
            {
            }

            // Call it once the application has opened its window: it takes the first
            // DocumentWindow it finds. With none, it asks the application to quit and hecho stays
            // false.
            void empezar()
            {
                for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows() && marco == nullptr; ++i)
                    marco = dynamic_cast<juce::DocumentWindow*> (juce::TopLevelWindow::getTopLevelWindow (i));

                if (marco == nullptr)
                {
                    juce::JUCEApplicationBase::quit();
                    return;
                }

                marco->addAndMakeVisible (sonda);
                // Adding the probe to a window does not size it; this first call does, and JUCE
                // makes the later ones when the window is resized.
                sonda.parentSizeChanged();
                startTimer (intervaloMs);
            }

            // Has to run while the window still exists: the timer uses marco, and the probe is a
            // member here, not owned by the window. Harmless if empezar found no window, as the
            // probe then has no parent.
            void terminar()
            {
                stopTimer();

                if (auto* padre = sonda.getParentComponent())
                    padre->removeChildComponent (&sonda);
            }

            bool hecho = false;

        private:
            void timerCallback() override
            {
                // The cast gives nullptr for the empty window, which is how cada tells the two
                // apart.
                const Vista vista { *marco, dynamic_cast<Ventana*> (marco->getContentComponent()), sonda };
                hecho = cada (vista);

                // The limit is checked after cada, so a run that finishes on its last tick still
                // counts as done.
                if (hecho || medida::ahora() > fin)
                {
                    // quit only asks the dispatch loop to end; with the timer still running, cada
                    // could be called again after it had returned true.
                    stopTimer();
                    juce::JUCEApplicationBase::quit();
                }
            }

            const int intervaloMs;
            const std::function<bool (const Vista&)> cada;
            const double fin;
            juce::DocumentWindow* marco = nullptr;
            Sonda sonda;
        };

        // The program's own application object, started as the program starts
        // with a catalogue file on its command line.
        struct AppPrograma : public App
        {
            AppPrograma (const juce::String& c, Observador& o) : catalogo (c), observador (o) {}

            void initialise (const juce::String&) override
            {
                // The process's own command line is ignored. The quotes keep a path with spaces as
                // one argument. empezar comes after, since it needs the window to be open.
                App::initialise ("--catalogo " + catalogo.quoted());
                observador.empezar();
            }

            void shutdown() override
            {
                observador.terminar();
                App::shutdown();
            }

            const juce::String catalogo;
            Observador& observador;
        };

        // What the program is measured against: the same frame and look, nothing inside.
        struct AppVacia : public juce::JUCEApplication
        {
            explicit AppVacia (Observador& o) : observador (o) { aspecto.ponerColores(); }

            const juce::String getApplicationName() override { return "Vorquelindra"; }
            const juce::String getApplicationVersion() override { return medida::version(); }
            bool moreThanOneInstanceAllowed() override { return true; }

            struct Vacia : public juce::Component
            {
                Vacia() { setSize (1100, 760); }
                void paint (juce::Graphics& g) override { g.fillAll (paleta::fondo); }
            };

            void initialise (const juce::String&) override
            {
                juce::LookAndFeel::setDefaultLookAndFeel (&aspecto);
                marco = std::make_unique<juce::DocumentWindow> ("Vorquelindra", paleta::fondo, juce::DocumentWindow::allButtons, true);
                marco->setUsingNativeTitleBar (true);
                // The window owns the component and takes its size from it, 1100 x 760 of content.
                marco->setContentOwned (new Vacia(), true);
                marco->setResizable (true, true);
                marco->centreWithSize (marco->getWidth(), marco->getHeight());
                marco->setVisible (true);
                observador.empezar();
            }

            void shutdown() override
            {
                observador.terminar();
                // The window goes first, then the default look is reset, because JUCE keeps only a
                // pointer to aspecto, which dies with this object.
                marco = nullptr;
                juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
            }

            Observador& observador;
            Aspecto aspecto;
            std::unique_ptr<juce::DocumentWindow> marco;
        };
    }

    bool abrir (const juce::String& catalogo, int intervaloMs, std::function<bool (const Vista&)> cada, double limite)
    {
        // JUCEApplicationBase::main's own steps, with an application object
        // that carries what this run watches. A factory set is how JUCE tells
        // a standalone application (X11 thread support and error handlers);
        // this one is never called.
        juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
        // Declared before the observer and the application so that it is destroyed after them:
        // their timer and components need JUCE still running.
        juce::ScopedJuceInitialiser_GUI juce;
        Observador observador (intervaloMs, std::move (cada), limite);
        // Declared after observador, to which it holds a reference, and so destroyed before it.
        std::unique_ptr<juce::JUCEApplicationBase> app;

        if (catalogo.isEmpty())
            app = std::make_unique<AppVacia> (observador);
        else
            app = std::make_unique<AppPrograma> (catalogo, observador);

        // The pointer away from the window, as when the user works elsewhere.
        juce::Desktop::setMousePosition ({ 1, 1 });

        if (app->initialiseApp())
            juce::MessageManager::getInstance()->runDispatchLoop();

        // Also runs when initialiseApp returned false and the loop was skipped; hecho is then
        // still false unless cada had finished.
        app->shutdownApp();
        return observador.hecho;
    }

    bool fotosListas (Ventana& v, int n)
    {
        // The count rules out an early yes: with n = 200, a list that has no cards yet fails here,
        // whatever the other three tests say.
        return v.tarjetas.size() == n && v.tarjetasAlDia() && ! v.motor().ocupado() && v.fotosVisiblesListas();
    }

    medida::Valores arrancar (const juce::String& catalogo, int fotos)
    {
        // Taken before the launch, so that creating the process counts. The subtraction below
        // needs medida::ahora to read alike in both processes: 100.0 here and 100.4 reported give
        // 0.4 s.
        const auto t0 = medida::ahora();
        const auto r = medida::hijo ("arranque", medida::Valores().con ("catalogo", catalogo).con ("fotos", juce::String (fotos)));
        medida::Valores desdeInicio;

        // A moment the child did not report becomes sinMedida, not a difference with t0, so the
        // three names are in the result even after a failed run.
        for (auto nombre : { "primerCuadro", "primerCuadroConTarjetas", "cacheLlena" })
            desdeInicio.con (nombre, r.hay (nombre) ? r.numero (nombre) - t0 : medida::sinMedida);

        return desdeInicio;
    }
}
