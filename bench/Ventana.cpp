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
#include <unistd.h>
#include "ServidorPrueba.h"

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
    // JUCE's own entry (its X11 set-up differs without one). A timer on the
    // message thread calls alTick until it returns true, then the app quits.
    std::function<juce::Component*()> crearContenido;
    std::function<bool (juce::Component*)> alTick;
    int intervaloMs = 20;

    struct AppMedida : public juce::JUCEApplication, private juce::Timer
    {
        const juce::String getApplicationName() override    { return "Vorquelindra"; }
        const juce::String getApplicationVersion() override { return "1.1.0"; }
        bool moreThanOneInstanceAllowed() override          { return true; }

        void initialise (const juce::String&) override
        {
            // The pointer away from the window, as when the user works elsewhere.
            juce::Desktop::setMousePosition ({ 1, 1 });
            programa = std::make_unique<Programa> (crearContenido);
            startTimer (intervaloMs);
        }

        void shutdown() override { programa = nullptr; }

        void timerCallback() override
        {
            if (alTick (programa->marco->getContentComponent()))
            {
                stopTimer();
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

    bool fotosListas (Ventana& v, int n)
    {
        return v.tarjetas.size() == n && ! v.isThreadRunning() && v.fotosVisiblesListas();
    }

    // The process's CPU time so far, in seconds.
    double cpu()
    {
        const auto campos = juce::StringArray::fromTokens (juce::File ("/proc/self/stat").loadFileAsString()
                                                               .fromLastOccurrenceOf (")", false, false), " ", "");
        // utime and stime are fields 14 and 15; after the ")" they are 12 and 13 (from 0: 11, 12).
        return (campos[11].getDoubleValue() + campos[12].getDoubleValue()) / (double) sysconf (_SC_CLK_TCK);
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

    alTick = [] (juce::Component*) { return primeraPintura != 0.0; };
    ejecutarApp();
    std::printf ("%.9f\n", primeraPintura);
    return primeraPintura != 0.0 ? 0 : 1;
}

int hijoMemoria (const juce::String& catalogo)
{
    juce::String resultado;
    crearContenido = [catalogo]() -> juce::Component* { return new Ventana (catalogo); };

    alTick = [&resultado] (juce::Component* c)
    {
        auto* ventana = dynamic_cast<Ventana*> (c);

        if (ventana == nullptr || ! fotosListas (*ventana, tarjetas))
            return false;

        // Drawn once more as capture mode does, at twice the size.
        ventana->createComponentSnapshot (ventana->getLocalBounds(), true, 2.0f);

        const auto estado = juce::File ("/proc/self/status").loadFileAsString();
        const auto valor = [&estado] (const char* clave)
        {
            return juce::String (estado.fromFirstOccurrenceOf (clave, false, false).trim().getLargeIntValue());
        };
        const auto& foto = ventana->tarjetas[0]->foto;
        int conFoto = 0;
        for (auto* t : ventana->tarjetas)
            conFoto += t->foto.isValid() ? 1 : 0;
        resultado << valor ("VmHWM:") << " " << valor ("VmRSS:") << " " << foto.getWidth() << " " << foto.getHeight()
                  << " " << (foto.getFormat() == juce::Image::RGB ? 3 : 4) << " " << conFoto;
        return true;
    };

    ejecutarApp();
    std::printf ("%s\n", resultado.toRawUTF8());
    return resultado.isNotEmpty() ? 0 : 1;
}

// The message thread's longest gap between two ticks of a 1 ms timer, first
// while the catalogue and the pictures arrive, then while the list scrolls to
// its end 60 pixels a tick. Also when the cards first showed and when the
// picture cache first held every picture (with cache = the number of pictures).
int hijoFluidez (const juce::String& catalogo, int n, int cache)
{
    double ultimo = 0.0, pausaLlegada = 0.0, pausaDesplazamiento = 0.0, tarjetasVistas = 0.0, cacheLlena = 0.0, revisado = 0.0;
    int fase = 0;

    // n == 0: an empty JUCE window for 3 s, the machine's own noise.
    crearContenido = [catalogo, n]() -> juce::Component*
    {
        if (n == 0)
            return new VentanaVacia();

        return new VentanaSellada (catalogo);
    };
    intervaloMs = 1;

    alTick = [&] (juce::Component* c)
    {
        const auto t = medida::ahora();
        auto* v = dynamic_cast<Ventana*> (c);

        // The first paint (fonts, the window's mapping) is the start-up figure's.
        if (primeraPintura == 0.0)
            return false;

        if (v == nullptr)
        {
            if (ultimo != 0.0)
                pausaLlegada = juce::jmax (pausaLlegada, t - ultimo);

            ultimo = t;
            return t - primeraPintura > 3.0;
        }

        if (ultimo != 0.0)
            (fase == 0 ? pausaLlegada : pausaDesplazamiento) = juce::jmax (fase == 0 ? pausaLlegada : pausaDesplazamiento, t - ultimo);

        ultimo = t;

        if (tarjetasVistas == 0.0 && v->tarjetas.size() == n && primeraPintura != 0.0)
            tarjetasVistas = t;

        if (cache > 0 && cacheLlena == 0.0 && t - revisado > 0.05)
        {
            revisado = t;
            int hay = 0;
            for (int i = 0; i < cache; ++i)
                hay += gestor::archivoImagen (v->tarjetas.size() > i ? v->tarjetas[i]->plugin.imagen : juce::String()).existsAsFile() ? 1 : 0;
            if (hay == cache)
                cacheLlena = t;
        }

        if (fase == 0)
        {
            if (fotosListas (*v, n) && (cache == 0 || cacheLlena != 0.0))
                fase = 1;
        }
        else if (fase == 1)
        {
            const auto y = v->vista.getViewPositionY();
            v->vista.setViewPosition (0, y + 60);

            if (v->vista.getViewPositionY() == y)
                fase = 2;
        }
        else if (fotosListas (*v, n))
        {
            return true;
        }

        return false;
    };

    ejecutarApp();
    // Moments on the shared monotonic clock; the caller takes its own start off.
    std::printf ("%.9f %.9f %.9f %.9f %.9f\n", pausaLlegada, pausaDesplazamiento,
                 tarjetasVistas, cacheLlena > 0.0 ? cacheLlena : -1.0, primeraPintura);
    return 0;
}

// A shown window rebuilt from no cards to n cards by refrescar.
int hijoReconstruccion (const juce::String& catalogo, int n)
{
    double duracion = 0.0;
    crearContenido = [catalogo]() -> juce::Component* { return new Ventana (catalogo); };

    alTick = [&] (juce::Component* c)
    {
        auto* v = dynamic_cast<Ventana*> (c);

        if (v->tarjetas.size() != n || v->isThreadRunning() || ! v->isShowing())
            return false;

        auto lleno = v->catalogo;
        v->catalogo = {};
        v->refrescar();
        v->catalogo = lleno;
        const auto t0 = medida::ahora();
        v->refrescar();
        duracion = medida::ahora() - t0;
        return true;
    };

    ejecutarApp();
    std::printf ("%.9f\n", duracion);
    return duracion > 0.0 ? 0 : 1;
}

// CPU seconds the process uses while its window stands idle for a while.
int hijoReposo (const juce::String& que, const juce::String& catalogo, double segundos)
{
    double desde = 0.0, cpuDesde = 0.0, usado = -1.0;

    crearContenido = [que, catalogo]() -> juce::Component*
    {
        if (que == "ventana")
            return new VentanaSellada (catalogo);

        return new VentanaVacia();
    };

    alTick = [&] (juce::Component* c)
    {
        if (auto* v = dynamic_cast<Ventana*> (c))
            if (! fotosListas (*v, tarjetas))
                return false;

        if (primeraPintura == 0.0)
            return false;

        // A second to settle, then the measured stretch.
        if (desde == 0.0)
        {
            desde = medida::ahora() + 1.0;
            return false;
        }

        if (cpuDesde == 0.0 && medida::ahora() >= desde)
        {
            cpuDesde = cpu() + 1e-9;
            desde = medida::ahora();
            return false;
        }

        if (cpuDesde != 0.0 && medida::ahora() - desde >= segundos)
        {
            usado = cpu() - cpuDesde;
            return true;
        }

        return false;
    };

    intervaloMs = 500;
    ejecutarApp();
    std::printf ("%.9f\n", usado);
    return usado >= 0.0 ? 0 : 1;
}

namespace
{
    double numeroDe (const juce::String& texto, int i)
    {
        return juce::StringArray::fromTokens (texto, " \n", "")[i].getDoubleValue();
    }

    // Median time from a child's start to its first paint, for the program's
    // window and an empty JUCE window in turns.
    std::pair<double, double> arranques (int rondas, const juce::File& catalogo)
    {
        std::vector<double> ventana, vacia;

        for (int i = -1; i < rondas; ++i)
        {
            for (auto que : { "ventana", "vacia" })
            {
                const auto t0 = medida::ahora();
                const auto pintado = medida::ejecutar ({ "arranque", que, catalogo.getFullPathName() }).trim().getDoubleValue();

                if (i >= 0)
                    (juce::String (que) == "ventana" ? ventana : vacia).push_back (pintado > t0 ? pintado - t0 : 1e9);
            }
        }

        return { medida::mediana (ventana), medida::mediana (vacia) };
    }

    constexpr double cuadro = 1.0 / 60.0;
}

bool medirVentana (int rondas)
{
    bool cumple = true;

    {
        prueba::Sandbox s;
        const auto catalogo = prepararEscena (s, 1000, 500);
        Aspecto aspecto;
        aspecto.ponerColores();
        juce::LookAndFeel::setDefaultLookAndFeel (&aspecto);
        {
            Ventana v (catalogo.getFullPathName());

            if (! prueba::esperar ([&v] { return fotosListas (v, tarjetas); }, 120000))
            {
                std::printf ("3a. Window: the check did not finish\n\n");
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
                                  "refrescar + paint", a, "one frame at 60 Hz", cuadro, 0.0);
            }
        }
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    {
        const auto f = medida::ejecutar ({ "fluidez", "-", "0", "0" });
        medida::informar ("3c. Window: longest message-thread gap of an empty JUCE window over 3 s (1 ms timer): the machine's own noise",
                          "longest gap", numeroDe (f, 0), "one frame at 60 Hz", cuadro, 0.0);
    }

    // Start to first paint, and the longest message-thread stall, with the cache full.
    for (const auto lado : { 1000, 2000 })
    {
        prueba::Sandbox s;
        const auto alto = lado == 1000 ? 500 : 2000;
        const auto catalogo = prepararEscena (s, lado, alto);
        const auto [a, b] = arranques (rondas, catalogo);
        const auto medidas = juce::String (lado) + " x " + juce::String (alto);
        cumple &= medida::informar ("3b. Window: from process start to the first painted window, " + juce::String (tarjetas)
                                        + " plugins, pictures " + medidas + " cached, median of " + juce::String (rondas),
                                    "Ventana in the program's frame", a, "empty JUCE window", b, 2.0);

        const auto f = medida::ejecutar ({ "fluidez", catalogo.getFullPathName(), juce::String (tarjetas), "0" });
        cumple &= medida::informar ("3c. Window: longest message-thread stall after the first paint while " + juce::String (tarjetas)
                                        + " cards with " + medidas + " pictures arrive (1 ms timer)",
                                    "longest gap", numeroDe (f, 0), "one frame at 60 Hz", cuadro, 1.0);
        cumple &= medida::informar ("3c. Window: longest message-thread stall while the same list scrolls to its end",
                                    "longest gap", numeroDe (f, 1), "one frame at 60 Hz", cuadro, 1.0);
    }

    {
        prueba::Sandbox s;
        constexpr int muchas = 2000;
        const auto catalogo = s.carpeta / "catalogo.json";
        prueba::escribir (catalogo, medida::catalogo (muchas, false));

        const auto f = medida::ejecutar ({ "fluidez", catalogo.getFullPathName(), juce::String (muchas), "0" });
        cumple &= medida::informar ("3c. Window: longest message-thread stall after the first paint while " + juce::String (muchas)
                                        + " cards without pictures arrive (1 ms timer)",
                                    "longest gap", numeroDe (f, 0), "one frame at 60 Hz", cuadro, 1.0);

        std::vector<double> tiempos;
        for (int i = 0; i < juce::jmax (1, rondas / 3); ++i)
            tiempos.push_back (medida::ejecutar ({ "reconstruccion", catalogo.getFullPathName(), juce::String (muchas) }).trim().getDoubleValue());

        cumple &= medida::informar ("3e. Window: rebuild of " + juce::String (muchas) + " cards in a shown window (refrescar from none), median of "
                                        + juce::String (tiempos.size()),
                                    "refrescar", medida::mediana (tiempos), "target", 0.050, 1.0);
    }

    // First start with an empty picture cache: the pictures come from a loopback server.
    {
        prueba::Sandbox s;
        prueba::Servidor servidor;
        const auto muestra = crearImagen (s.carpeta / "muestra.png", 1000, 500);
        juce::MemoryBlock datos;
        muestra.loadFileAsData (datos);

        for (int i = 0; i < tarjetas; ++i)
            servidor.poner (medida::imagen (i).fromFirstOccurrenceOf ("vorquelindra.com", false, false), prueba::Respuesta::datos (datos));

        const auto catalogo = s.carpeta / "catalogo.json";
        prueba::escribir (catalogo, medida::catalogo (tarjetas, true).replace ("https://vorquelindra.com/", servidor.direccion ("/")));

        std::vector<double> cartas, todas, vacia;

        for (int i = 0; i < juce::jmax (1, rondas / 3); ++i)
        {
            gestor::carpetaImagenes().deleteRecursively();
            auto t0 = medida::ahora();
            const auto f = medida::ejecutar ({ "fluidez", catalogo.getFullPathName(), juce::String (tarjetas), juce::String (tarjetas) });
            cartas.push_back (numeroDe (f, 2) - t0);
            todas.push_back (numeroDe (f, 3) < 0 ? 1e9 : numeroDe (f, 3) - t0);

            t0 = medida::ahora();
            const auto pintado = medida::ejecutar ({ "arranque", "vacia", catalogo.getFullPathName() }).trim().getDoubleValue();
            vacia.push_back (pintado - t0);
        }

        cumple &= medida::informar ("3d. Window: first start with an empty picture cache, " + juce::String (tarjetas)
                                        + " pictures on a loopback server: cards shown, median of " + juce::String (cartas.size()),
                                    "cards shown", medida::mediana (cartas),
                                    "empty JUCE window painted", medida::mediana (vacia), 2.0);
        cumple &= medida::informar ("3d. Window: the same, every picture in the cache",
                                    "all pictures in", medida::mediana (todas), "target", 3.0, 1.0);
    }

    // Idle: CPU used while the window stands still, the pointer outside it.
    {
        prueba::Sandbox s;
        const auto catalogo = prepararEscena (s, 1000, 500);
        const auto segundos = juce::jmax (1, juce::SystemStats::getEnvironmentVariable ("SEGUNDOS_REPOSO", "10").getIntValue());
        const auto ventana = medida::ejecutar ({ "reposo", "ventana", catalogo.getFullPathName(), juce::String (segundos) }).trim().getDoubleValue();
        const auto vacia = medida::ejecutar ({ "reposo", "vacia", catalogo.getFullPathName(), juce::String (segundos) }).trim().getDoubleValue();

        // The clock counts in ticks of 10 ms: a side that used none counts as one.
        const auto tic = 1.0 / (double) sysconf (_SC_CLK_TCK);
        cumple &= medida::informar ("3f. Idle CPU over " + juce::String (segundos) + " s, window open, pointer outside"
                                        + " (each side at least one clock tick)",
                                    "Ventana with " + juce::String (tarjetas) + " cards", juce::jmax (tic, ventana),
                                    "empty JUCE window", juce::jmax (tic, vacia), 1.1);
    }

    return cumple;
}

bool medirMemoria()
{
    prueba::Sandbox s;
    const auto catalogo = prepararEscena (s, 2000, 2000);
    const auto salida = juce::StringArray::fromTokens (medida::ejecutar ({ "memoria-hijo", catalogo.getFullPathName() }), " \n", "");

    if (salida.size() < 6)
    {
        std::printf ("4. Memory: the window did not come up\n\n");
        return false;
    }

    const auto pico = salida[0].getDoubleValue() / 1024.0;
    const bool cumple = pico <= 150.0;
    std::printf ("4. Memory: peak resident memory with %d cards whose pictures are 2000 x 2000 (opaque PNG)\n"
                 "    peak (VmHWM)                      %.0f MiB   (target <= 150 MiB: %s)\n"
                 "    after the first paint (VmRSS)     %.0f MiB\n"
                 "    picture kept by card 0            %s x %s pixels, %s bytes each\n"
                 "    cards holding a picture           %s\n\n",
                 tarjetas, pico, cumple ? "met" : "MISSED", salida[1].getDoubleValue() / 1024.0,
                 salida[2].toRawUTF8(), salida[3].toRawUTF8(), salida[4].toRawUTF8(), salida[5].toRawUTF8());
    std::fflush (stdout);
    return cumple;
}
