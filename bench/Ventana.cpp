// The window: Ventana::refrescar plus a full paint with 200 cards, and the time
// from a process's start to its first painted window, against an empty JUCE
// window. Also the memory figure, whose pictures are 2000 x 2000 pixels.
#include "Medida.h"
#include "Ayudas.h"
#include "gestor/Comprobacion.h"
#include "gestor/Imagenes.h"
#include "ui/Aspecto.h"
#include "ui/Ventana.h"
#include <cstdio>
#include <filesystem>

namespace
{
    constexpr int tarjetas = 200;

    // An opaque picture with some structure, as a maker's artwork would be.
    juce::File crearImagen (const juce::File& archivo, int ancho, int alto)
    {
        juce::Image imagen (juce::Image::RGB, ancho, alto, true);
        {
            juce::Graphics g (imagen);
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2b3a55), 0.0f, 0.0f,
                                                     juce::Colour (0xffd7b579), (float) ancho, (float) alto, false));
            g.fillAll();
            juce::Random azar (7);

            for (int i = 0; i < 60; ++i)
            {
                g.setColour (juce::Colour ((juce::uint32) azar.nextInt()).withAlpha (0.35f));
                g.fillEllipse (azar.nextFloat() * (float) ancho, azar.nextFloat() * (float) alto,
                               (float) ancho / 6.0f, (float) alto / 6.0f);
            }
        }

        archivo.getParentDirectory().createDirectory();
        archivo.deleteFile();
        juce::FileOutputStream salida (archivo);
        juce::PNGImageFormat().writeImageToStream (imagen, salida);
        return archivo;
    }

    // A sandbox whose picture cache holds one picture per card (hard links to
    // one file: the cards still decode each on its own) and a catalogue file.
    juce::File prepararEscena (const prueba::Sandbox& s, int ancho, int alto)
    {
        const auto muestra = crearImagen (s.carpeta / "muestra.png", ancho, alto);

        for (int i = 0; i < tarjetas; ++i)
        {
            const auto destino = gestor::archivoImagen (medida::imagen (i));
            destino.getParentDirectory().createDirectory();
            std::filesystem::create_hard_link (muestra.getFullPathName().toStdString(), destino.getFullPathName().toStdString());
        }

        const auto catalogo = s.carpeta / "catalogo.json";
        prueba::escribir (catalogo, medida::catalogo (tarjetas, true));
        return catalogo;
    }

    bool listo (Ventana& v)
    {
        return v.tarjetas.size() == tarjetas && ! v.isThreadRunning();
    }

    // The program's window as App builds it: its look, a native frame, Ventana inside.
    struct Programa
    {
        explicit Programa (std::function<juce::Component*()> crear)
        {
            aspecto.ponerColores();
            juce::LookAndFeel::setDefaultLookAndFeel (&aspecto);
            auto* contenido = crear();
            marco = std::make_unique<juce::DocumentWindow> ("Vorquelindra", paleta::fondo, juce::DocumentWindow::allButtons, true);
            marco->setUsingNativeTitleBar (true);
            marco->setContentOwned (contenido, true);
            marco->setResizable (true, true);
            marco->centreWithSize (marco->getWidth(), marco->getHeight());
            marco->setVisible (true);
        }

        ~Programa()
        {
            marco = nullptr;
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        }

        Aspecto aspecto;
        std::unique_ptr<juce::DocumentWindow> marco;
    };

    // Notes the moment its window has first been painted, children included.
    double primeraPintura = 0.0;

    struct VentanaSellada : public Ventana
    {
        using Ventana::Ventana;

        void paintOverChildren (juce::Graphics&) override
        {
            if (primeraPintura == 0.0)
                primeraPintura = medida::ahora();
        }
    };

    struct VentanaVacia : public juce::Component
    {
        VentanaVacia() { setSize (1100, 760); }

        void paint (juce::Graphics& g) override { g.fillAll (paleta::fondo); }

        void paintOverChildren (juce::Graphics&) override
        {
            if (primeraPintura == 0.0)
                primeraPintura = medida::ahora();
        }
    };
}

namespace
{
    // The child processes run as the program does: a JUCEApplication started by
    // JUCE's own entry (its X11 set-up differs without one).
    std::function<juce::Component*()> crearContenido;
    std::function<void (Ventana*)> alEstarLista;

    struct AppMedida : public juce::JUCEApplication, private juce::Timer
    {
        const juce::String getApplicationName() override    { return "Vorquelindra"; }
        const juce::String getApplicationVersion() override { return "1.1.0"; }
        bool moreThanOneInstanceAllowed() override          { return true; }

        void initialise (const juce::String&) override
        {
            programa = std::make_unique<Programa> (crearContenido);
            startTimer (20);
        }

        void shutdown() override { programa = nullptr; }

        void timerCallback() override
        {
            auto* contenido = programa->marco->getContentComponent();
            auto* ventana = dynamic_cast<Ventana*> (contenido);

            if (alEstarLista ? (ventana != nullptr && listo (*ventana)) : primeraPintura != 0.0)
            {
                stopTimer();

                if (alEstarLista)
                    alEstarLista (ventana);

                quit();
            }
        }

        std::unique_ptr<Programa> programa;
    };

    int ejecutarApp()
    {
        juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return new AppMedida(); };
        const char* argv[] = { "medir" };
        return juce::JUCEApplicationBase::main (1, argv);
    }
}

int hijoArranque (const juce::String& que, const juce::String& catalogo)
{
    crearContenido = [que, catalogo]() -> juce::Component*
    {
        if (que == "ventana")
            return new VentanaSellada (catalogo);

        return new VentanaVacia();
    };

    ejecutarApp();
    std::printf ("%.9f\n", primeraPintura);
    return primeraPintura != 0.0 ? 0 : 1;
}

int hijoMemoria (const juce::String& catalogo)
{
    juce::String resultado;
    crearContenido = [catalogo]() -> juce::Component* { return new Ventana (catalogo); };

    alEstarLista = [&resultado] (Ventana* ventana)
    {
        // Drawn once more as capture mode does, at twice the size.
        ventana->createComponentSnapshot (ventana->getLocalBounds(), true, 2.0f);

        const auto estado = juce::File ("/proc/self/status").loadFileAsString();
        const auto valor = [&estado] (const char* clave)
        {
            return juce::String (estado.fromFirstOccurrenceOf (clave, false, false).trim().getLargeIntValue());
        };
        const auto& foto = ventana->tarjetas[0]->foto;
        resultado << valor ("VmHWM:") << " " << valor ("VmRSS:") << " " << foto.getWidth() << " " << foto.getHeight()
                  << " " << (foto.getFormat() == juce::Image::RGB ? 3 : 4);
    };

    ejecutarApp();
    std::printf ("%s\n", resultado.toRawUTF8());
    return resultado.isNotEmpty() ? 0 : 1;
}

bool medirVentana (int rondas)
{
    prueba::Sandbox s;
    const auto catalogo = prepararEscena (s, 1000, 500);
    bool cumple = true;

    {
        Aspecto aspecto;
        aspecto.ponerColores();
        juce::LookAndFeel::setDefaultLookAndFeel (&aspecto);
        {
            Ventana v (catalogo.getFullPathName());

            if (! prueba::esperar ([&v] { return listo (v); }, 120000))
            {
                std::printf ("3. Window: the check did not finish\n\n");
                cumple = false;
            }
            else
            {
                const auto pintar = [&v]
                {
                    v.refrescar();
                    v.createComponentSnapshot (v.getLocalBounds(), true, 1.0f);
                };
                const auto [a, b] = medida::alternar (rondas, [] {}, pintar, [] {});
                juce::ignoreUnused (b);
                medida::informar ("3a. Window: Ventana::refrescar + full paint of the 1100 x 760 window with "
                                      + juce::String (tarjetas) + " cards (pictures 1000 x 500), median of " + juce::String (rondas),
                                  "refrescar + paint", a, "one frame at 60 Hz", 1.0 / 60.0, 0.0);
            }
        }
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    std::vector<double> ventana, vacia;

    for (int i = -1; i < rondas; ++i)
    {
        for (auto que : { "ventana", "vacia" })
        {
            const auto t0 = medida::ahora();
            const auto pintado = medida::ejecutar ({ "arranque", que, catalogo.getFullPathName() }).trim().getDoubleValue();

            if (pintado <= t0)
            {
                std::printf ("3b. Window: the %s window was never painted\n\n", que);
                return false;
            }

            if (i >= 0)
                (juce::String (que) == "ventana" ? ventana : vacia).push_back (pintado - t0);
        }
    }

    medida::informar ("3b. Window: from process start to the first painted window (catalogue of "
                          + juce::String (tarjetas) + " plugins), median of " + juce::String (rondas)
                          + "\n    (a local catalogue's check ends before that paint, which so includes decoding every card's picture)",
                      "Ventana in the program's frame", medida::mediana (ventana),
                      "empty JUCE window", medida::mediana (vacia), 0.0);
    return cumple;
}

bool medirMemoria()
{
    prueba::Sandbox s;
    const auto catalogo = prepararEscena (s, 2000, 2000);
    const auto salida = juce::StringArray::fromTokens (medida::ejecutar ({ "memoria-hijo", catalogo.getFullPathName() }), " \n", "");

    if (salida.size() < 5)
    {
        std::printf ("4. Memory: the window did not come up\n\n");
        return false;
    }

    const auto pico = salida[0].getDoubleValue() / 1024.0;
    const bool cumple = pico < 300.0;
    std::printf ("4. Memory: peak resident memory with %d cards whose pictures are 2000 x 2000 (opaque PNG)\n"
                 "    peak (VmHWM)                      %.0f MB   (target < 300 MB: %s)\n"
                 "    after the first paint (VmRSS)     %.0f MB\n"
                 "    picture kept per card             %s x %s pixels, %s bytes each\n\n",
                 tarjetas, pico, cumple ? "met" : "MISSED", salida[1].getDoubleValue() / 1024.0,
                 salida[2].toRawUTF8(), salida[3].toRawUTF8(), salida[4].toRawUTF8());
    std::fflush (stdout);
    return cumple;
}
