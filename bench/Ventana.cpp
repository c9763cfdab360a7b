// The window: Ventana::refrescar plus a full paint with 200 cards, and the time
// from a process's start to its first painted window, against an empty JUCE
// window. Also the memory figure, whose pictures are 2000 x 2000 pixels.
#include "Medida.h"
#include "Ayudas.h"
#include "gestor/Comprobacion.h"
#include "gestor/Imagenes.h"
#include "ui/Aspecto.h"
#include "ui/Ventana.h"
#include <algorithm>
#include <cstdio>
#include <numeric>
#include <filesystem>
#include <sys/resource.h>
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
        return v.tarjetas.size() == n && v.tarjetasAlDia() && ! v.isThreadRunning() && v.fotosVisiblesListas();
    }

    // The process's CPU time so far in seconds, and how many times any of its
    // threads went to sleep (each one a wake-up later). User plus system time
    // from getrusage is the scheduler's own nanosecond count of the time run
    // (only its split into the two is estimated from the 10 ms clock ticks),
    // where /proc/self/stat gives whole ticks.
    struct Uso
    {
        double cpu = 0.0;
        long esperas = 0;
    };

    Uso uso()
    {
        rusage r {};
        getrusage (RUSAGE_SELF, &r);
        const auto segundos = [] (const timeval& t) { return (double) t.tv_sec + (double) t.tv_usec / 1e6; };
        return { segundos (r.ru_utime) + segundos (r.ru_stime), r.ru_nvcsw };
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

int hijoMemoria (const juce::String& catalogo, int n, bool cacheLlena)
{
    juce::String resultado;
    crearContenido = [catalogo]() -> juce::Component* { return new Ventana (catalogo); };

    alTick = [&resultado, n, cacheLlena] (juce::Component* c)
    {
        auto* ventana = dynamic_cast<Ventana*> (c);

        if (ventana == nullptr || ! fotosListas (*ventana, n))
            return false;

        // Every picture of the catalogue fetched, not only those in view.
        if (cacheLlena)
            for (auto* t : ventana->tarjetas)
                if (! gestor::archivoImagen (t->plugin.imagen).existsAsFile())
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
// picture cache first held every picture (with cache = the number of pictures),
// and when each stretch ended.
// n == 0: an empty JUCE window, whose gaps are sorted into stretches as long
// as llegada and desplazamiento seconds (none given: 3 s of arrival), the
// machine's own noise measured the same way.
int hijoFluidez (const juce::String& catalogo, int n, int cache, double llegada, double desplazamiento)
{
    double ultimo = 0.0, inicio = 0.0, pausaLlegada = 0.0, pausaDesplazamiento = 0.0, tarjetasVistas = 0.0,
           cacheLlena = 0.0, revisado = 0.0, finLlegada = 0.0, fin = 0.0;
    int fase = 0;

    if (llegada <= 0.0 && desplazamiento <= 0.0)
        llegada = 3.0;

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

        if (inicio == 0.0)
            inicio = t;

        // The gap since the previous tick counts for the stretch it falls in.
        const auto anotar = [&] (bool enLlegada)
        {
            auto& pausa = enLlegada ? pausaLlegada : pausaDesplazamiento;

            if (ultimo != 0.0)
                pausa = juce::jmax (pausa, t - ultimo);

            ultimo = fin = t;
        };

        if (v == nullptr)
        {
            anotar (ultimo - inicio < llegada);
            finLlegada = inicio + llegada;
            return t - inicio >= llegada + desplazamiento;
        }

        anotar (fase == 0);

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
            {
                fase = 1;
                finLlegada = t;
            }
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
    std::printf ("%.9f %.9f %.9f %.9f %.9f %.9f %.9f %.9f\n", pausaLlegada, pausaDesplazamiento,
                 tarjetasVistas, cacheLlena > 0.0 ? cacheLlena : -1.0, primeraPintura, inicio, finLlegada, fin);
    return 0;
}

// A shown window rebuilt from no cards to n cards by refrescar, until the last
// card is in (it comes in slices over several message-loop turns).
int hijoReconstruccion (const juce::String& catalogo, int n)
{
    double duracion = 0.0, t0 = 0.0;
    int fase = 0;
    gestor::Catalogo lleno;
    crearContenido = [catalogo]() -> juce::Component* { return new Ventana (catalogo); };
    intervaloMs = 1;

    alTick = [&] (juce::Component* c)
    {
        auto* v = dynamic_cast<Ventana*> (c);

        if (fase == 0)
        {
            if (v->tarjetas.size() != n || ! v->tarjetasAlDia() || v->isThreadRunning() || ! v->isShowing())
                return false;

            // Emptied first, and that allowed to finish.
            lleno = v->catalogo;
            v->catalogo = {};
            v->refrescar();
            fase = 1;
        }

        if (fase == 1)
        {
            if (! v->tarjetasAlDia())
                return false;

            v->catalogo = lleno;
            t0 = medida::ahora();
            v->refrescar();
            fase = 2;
        }

        if (! v->tarjetasAlDia())
            return false;

        duracion = medida::ahora() - t0;
        return true;
    };

    ejecutarApp();
    std::printf ("%.9f\n", duracion);
    return duracion > 0.0 ? 0 : 1;
}

// CPU seconds the process uses while its window stands idle for a while.
// From the moment inicio on the shared clock (or a second after the window
// settled, if later), so that two of these started together measure one stretch.
int hijoReposo (const juce::String& que, const juce::String& catalogo, double segundos, double inicio)
{
    double desde = 0.0;
    Uso antes, despues;
    bool midiendo = false, hecho = false;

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
            desde = juce::jmax (inicio, medida::ahora() + 1.0);
            return false;
        }

        if (! midiendo && medida::ahora() >= desde)
        {
            antes = uso();
            desde = medida::ahora();
            midiendo = true;
            return false;
        }

        if (midiendo && medida::ahora() - desde >= segundos)
        {
            despues = uso();
            hecho = true;
            return true;
        }

        return false;
    };

    intervaloMs = 500;
    ejecutarApp();

    if (! hecho)
        return 1;

    std::printf ("%.9f %ld\n", despues.cpu - antes.cpu, despues.esperas - antes.esperas);
    return 0;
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

    // The longest stalls of several runs of the window, each run followed by an
    // empty JUCE window whose gaps are sorted into stretches as long as that
    // run's: the machine's own noise, measured the same way at the same time.
    struct Pausas
    {
        std::vector<double> llegada, desplazamiento, llegadaVacia, desplazamientoVacia;
    };

    Pausas pausas (const juce::File& catalogo, int n, int rondas)
    {
        Pausas p;

        for (int i = 0; i < rondas; ++i)
        {
            const auto f = medida::ejecutar ({ "fluidez", catalogo.getFullPathName(), juce::String (n), "0" });

            // A run that did not finish counts as a stall.
            if (juce::StringArray::fromTokens (f, " \n", "").size() < 8)
            {
                p.llegada.push_back (1e9);
                p.desplazamiento.push_back (1e9);
                continue;
            }

            p.llegada.push_back (numeroDe (f, 0));
            p.desplazamiento.push_back (numeroDe (f, 1));

            const auto vacia = medida::ejecutar ({ "fluidez", "-", "0", "0", juce::String (numeroDe (f, 6) - numeroDe (f, 5), 6),
                                                   juce::String (numeroDe (f, 7) - numeroDe (f, 6), 6) });
            p.llegadaVacia.push_back (numeroDe (vacia, 0));
            p.desplazamientoVacia.push_back (numeroDe (vacia, 1));
        }

        return p;
    }

    // One stall figure: the median of the runs against one frame; the worst run
    // and the empty window's median beside it, for reference only.
    bool informarPausa (const juce::String& titulo, const std::vector<double>& ventana, const std::vector<double>& vacia)
    {
        const auto ruido = medida::mediana (vacia);
        juce::StringArray referencias { medida::linea ("largest of the " + juce::String (ventana.size()) + " runs",
                                                       *std::max_element (ventana.begin(), ventana.end())),
                                        medida::linea ("empty JUCE window, same stretch", ruido) };

        if (ruido > cuadro)
            referencias.add ("    (the empty JUCE window stalls longer than one frame itself on this machine now)");

        return medida::informar (titulo + ", median of " + juce::String (ventana.size()) + " runs",
                                 "longest gap", medida::mediana (ventana), "one frame at 60 Hz", cuadro, 1.0, "s", referencias);
    }
}

bool medirVentana (int rondas)
{
    bool cumple = true;
    const auto rondasFluidez = juce::jmax (1, rondas / 3);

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

        const auto p = pausas (catalogo, tarjetas, rondasFluidez);
        cumple &= informarPausa ("3c. Window: longest message-thread stall after the first paint while " + juce::String (tarjetas)
                                     + " cards with " + medidas + " pictures arrive (1 ms timer)",
                                 p.llegada, p.llegadaVacia);
        cumple &= informarPausa ("3c. Window: longest message-thread stall while the same list scrolls to its end",
                                 p.desplazamiento, p.desplazamientoVacia);
    }

    {
        prueba::Sandbox s;
        constexpr int muchas = 2000;
        const auto catalogo = s.carpeta / "catalogo.json";
        prueba::escribir (catalogo, medida::catalogo (muchas, false));

        const auto p = pausas (catalogo, muchas, rondasFluidez);
        cumple &= informarPausa ("3c. Window: longest message-thread stall after the first paint while " + juce::String (muchas)
                                     + " cards without pictures arrive (1 ms timer)",
                                 p.llegada, p.llegadaVacia);
        cumple &= informarPausa ("3c. Window: longest message-thread stall while the same list scrolls to its end",
                                 p.desplazamiento, p.desplazamientoVacia);

        std::vector<double> tiempos;
        for (int i = 0; i < juce::jmax (1, rondas / 3); ++i)
            tiempos.push_back (medida::ejecutar ({ "reconstruccion", catalogo.getFullPathName(), juce::String (muchas) }).trim().getDoubleValue());

        cumple &= medida::informar ("3e. Window: rebuild of " + juce::String (muchas) + " cards in a shown window (refrescar from none until the last card is in), median of "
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
    // Both sides run at once over the same stretch, on the same display, so
    // that the shared machine's load, which moves a lot, falls on both alike;
    // several such runs, each side's CPU time added up over all of them.
    {
        prueba::Sandbox s;
        const auto catalogo = prepararEscena (s, 1000, 500);
        const auto segundos = juce::jmax (1, juce::SystemStats::getEnvironmentVariable ("SEGUNDOS_REPOSO", "10").getIntValue());
        const auto vueltas = juce::jmax (1, juce::SystemStats::getEnvironmentVariable ("RONDAS_REPOSO", "5").getIntValue());
        std::vector<double> ventana, vacia, razones, esperasVentana, esperasVacia;

        for (int i = 0; i < vueltas; ++i)
        {
            // Time enough for either window to open and settle first.
            const auto inicio = juce::String (medida::ahora() + 5.0, 6);
            juce::ChildProcess hijos[2];
            juce::String salidas[2];
            const char* lados[] = { "ventana", "vacia" };

            for (int j = 0; j < 2; ++j)
                hijos[j].start ({ medida::programa().getFullPathName(), "reposo", lados[j], catalogo.getFullPathName(),
                                  juce::String (segundos), inicio }, juce::ChildProcess::wantStdOut);

            for (int j = 0; j < 2; ++j)
            {
                salidas[j] = hijos[j].readAllProcessOutput();
                hijos[j].waitForProcessToFinish (60000);
            }

            // A run that did not finish counts as a busy one.
            const auto cpuDe = [] (const juce::String& salida) { return salida.trim().isEmpty() ? 1e9 : numeroDe (salida, 0); };
            ventana.push_back (cpuDe (salidas[0]));
            vacia.push_back (cpuDe (salidas[1]));
            razones.push_back (ventana.back() / juce::jmax (1e-6, vacia.back()));
            esperasVentana.push_back (numeroDe (salidas[0], 1) / segundos);
            esperasVacia.push_back (numeroDe (salidas[1], 1) / segundos);
        }

        const auto lista = [] (const std::vector<double>& v, double escala, int decimales)
        {
            juce::StringArray partes;
            for (auto x : v)
                partes.add (juce::String (x * escala, decimales));
            return partes.joinIntoString (", ");
        };

        const auto suma = [] (const std::vector<double>& v) { return std::accumulate (v.begin(), v.end(), 0.0); };

        // Never compared with nothing: a side under a microsecond counts as one.
        cumple &= medida::informar ("3f. Idle CPU, window open, pointer outside, over " + juce::String (vueltas) + " runs of "
                                        + juce::String (segundos) + " s with both windows open at once (all runs added up)",
                                    "Ventana with " + juce::String (tarjetas) + " cards", juce::jmax (1e-6, suma (ventana)),
                                    "empty JUCE window", juce::jmax (1e-6, suma (vacia)), 1.1, "s",
                                    { "    each run, ms: Ventana " + lista (ventana, 1000.0, 1) + "; empty window " + lista (vacia, 1000.0, 1),
                                      "    each run's ratio: " + lista (razones, 1.0, 2) + " (median " + juce::String (medida::mediana (razones), 2) + ")",
                                      "    threads going to sleep per second (median): Ventana "
                                          + juce::String (medida::mediana (esperasVentana), 0) + ", empty window "
                                          + juce::String (medida::mediana (esperasVacia), 0) });
    }

    return cumple;
}

namespace
{
    // A first start fetches its pictures (the fetchers only fetch, one thread
    // decodes) and should take no more memory than a start that finds them
    // cached: the peak of each, until every picture is in the cache, taken as
    // the highest of several starts (one start's peak depends on whether its
    // decoding meets the first paint, so that a median moves by 10 MiB from
    // one run of the figure to the next; the medians are shown beside it).
    bool medirMemoriaPrimerArranque()
    {
        constexpr int fotos = 50, rondas = 5;
        prueba::Sandbox s;
        prueba::Servidor servidor;
        juce::MemoryBlock datos;
        crearImagen (s.carpeta / "muestra.png", 2000, 2000).loadFileAsData (datos);

        for (int i = 0; i < fotos; ++i)
            servidor.poner (medida::imagen (i).fromFirstOccurrenceOf ("vorquelindra.com", false, false), prueba::Respuesta::datos (datos));

        const auto catalogo = s.carpeta / "catalogo.json";
        prueba::escribir (catalogo, medida::catalogo (fotos, true).replace ("https://vorquelindra.com/", servidor.direccion ("/")));

        const auto pico = [&]
        {
            const auto salida = medida::ejecutar ({ "memoria-hijo", catalogo.getFullPathName(), juce::String (fotos), "cache" });
            return salida.trim().isEmpty() ? 1e9 : salida.getDoubleValue() / 1024.0;
        };

        std::vector<double> frio, tibio;

        for (int r = 0; r < rondas; ++r)
        {
            gestor::carpetaImagenes().deleteRecursively();
            frio.push_back (pico());
            tibio.push_back (pico());
        }

        const auto mayor = [] (const std::vector<double>& v) { return *std::max_element (v.begin(), v.end()); };

        return medida::informar ("4b. Memory: first start with an empty picture cache, " + juce::String (fotos)
                                     + " pictures of 2000 x 2000 (PNG) on a loopback server, against the same start with them cached;"
                                     " peak resident memory (VmHWM) until every picture is in the cache, highest of " + juce::String (rondas) + " starts",
                                 "empty cache", mayor (frio), "warm cache", mayor (tibio), 1.2, "MiB",
                                 { medida::linea ("empty cache, median", medida::mediana (frio), "MiB"),
                                   medida::linea ("warm cache, median", medida::mediana (tibio), "MiB") });
    }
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

    return medirMemoriaPrimerArranque() && cumple;
}
