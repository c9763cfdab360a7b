// Fluency: the message thread's longest stall after the first frame, while
// the cards and their pictures arrive and while the list scrolls to its end,
// against one frame at 60 Hz; an empty JUCE window measured the same way
// beside it, as the machine's own noise.
#include "Escena.h"
#include "Ayudas.h"
#include "ui/Ventana.h"

// The child: the longest gap between two ticks of a 1 ms timer on the
// message thread, first while the catalogue and the pictures arrive
// (pausaLlegada), then while the list scrolls to its end 60 pixels a tick
// (pausaDesplazamiento); and when the measuring started (inicio), the arrival
// ended (finLlegada) and the last tick came (fin). It starts after the first
// frame: that one (fonts, the window's mapping) is the start-up figure's.
// Without a catalogue: an empty JUCE window, its gaps sorted into stretches
// of llegada= and desplazamiento= seconds.
int hijoFluidez (const medida::Valores& v)
{
    const auto n = (int) v.numero ("plugins", 0);
    auto llegada = v.numero ("llegada", 0.0);
    const auto desplazamiento = v.numero ("desplazamiento", 0.0);
    double ultimo = 0.0, inicio = 0.0, pausaLlegada = 0.0, pausaDesplazamiento = 0.0, finLlegada = 0.0, fin = 0.0;
    int fase = 0;

    if (llegada <= 0.0 && desplazamiento <= 0.0)
        llegada = 3.0;

    const bool hecho = escena::abrir (v.texto ("catalogo"), 1, [&] (const escena::Vista& vista) {
        const auto t = medida::ahora();

        if (vista.sonda.primerCuadro == 0.0)
            return false;

        if (inicio == 0.0)
            inicio = t;

        // The gap since the previous tick counts for the stretch it falls in.
        const auto anotar = [&] (bool enLlegada) {
            auto& pausa = enLlegada ? pausaLlegada : pausaDesplazamiento;

            if (ultimo != 0.0)
                pausa = juce::jmax (pausa, t - ultimo);

            ultimo = fin = t;
        };

        if (vista.ventana == nullptr)
        {
            anotar (ultimo - inicio < llegada);
            finLlegada = inicio + llegada;
            return t - inicio >= llegada + desplazamiento;
        }

        auto& ventana = *vista.ventana;
        anotar (fase == 0);

        if (fase == 0)
        {
            if (escena::fotosListas (ventana, n))
            {
                fase = 1;
                finLlegada = t;
            }
        }
        else if (fase == 1)
        {
            const auto y = ventana.vista.getViewPositionY();
            ventana.vista.setViewPosition (0, y + 60);

            if (ventana.vista.getViewPositionY() == y)
                fase = 2;
        }
        else if (escena::fotosListas (ventana, n))
        {
            return true;
        }

        return false;
    });

    if (! hecho)
        return 1;

    medida::reportar ("pausaLlegada", pausaLlegada);
    medida::reportar ("pausaDesplazamiento", pausaDesplazamiento);
    medida::reportar ("inicio", inicio);
    medida::reportar ("finLlegada", finLlegada);
    medida::reportar ("fin", fin);
    return 0;
}

namespace
{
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
            const auto f = medida::hijo ("fluidez", medida::Valores().con ("catalogo", catalogo.getFullPathName()).con ("plugins", juce::String (n)));

            // A run that did not finish counts as a stall.
            p.llegada.push_back (f.numero ("pausaLlegada"));
            p.desplazamiento.push_back (f.numero ("pausaDesplazamiento"));

            if (! f.hay ("fin"))
                continue;

            const auto vacia = medida::hijo ("fluidez", medida::Valores()
                                                            .con ("llegada", f.numero ("finLlegada") - f.numero ("inicio"))
                                                            .con ("desplazamiento", f.numero ("fin") - f.numero ("finLlegada")));
            p.llegadaVacia.push_back (vacia.numero ("pausaLlegada"));
            p.desplazamientoVacia.push_back (vacia.numero ("pausaDesplazamiento"));
        }

        return p;
    }

    // One stall figure: the median of the runs against one frame; the worst run
    // and the empty window's median beside it, for reference only.
    bool informarPausa (const juce::String& titulo, const std::vector<double>& ventana, const std::vector<double>& vacia)
    {
        const auto ruido = medida::mediana (vacia);
        juce::StringArray referencias { medida::linea ("largest of the " + juce::String (ventana.size()) + " runs", medida::maximo (ventana)),
                                        medida::linea ("empty JUCE window, same stretch", ruido) };

        if (ruido > medida::cuadro && ruido < medida::sinMedida)
            referencias.add ("    (the empty JUCE window stalls longer than one frame itself on this machine now)");

        return medida::informar (titulo + ", median of " + juce::String (ventana.size()) + " runs",
                                 "longest gap", medida::mediana (ventana), "one frame at 60 Hz", medida::cuadro, 1.0, "s", referencias);
    }

    bool medirCaso (int rondas, int n, const juce::String& fotos, const juce::File& catalogo)
    {
        const auto p = pausas (catalogo, n, rondas);
        const bool llegada = informarPausa ("Fluency: the message thread's longest stall (gap between two ticks of a 1 ms timer)"
                                            " from the first frame until "
                                                + juce::String (n) + " cards " + fotos + " are in",
                                            p.llegada, p.llegadaVacia);
        const bool desplazamiento = informarPausa ("Fluency: the message thread's longest stall while the same list scrolls to its end,"
                                                   " 60 pixels a tick",
                                                   p.desplazamiento, p.desplazamientoVacia);
        return llegada && desplazamiento;
    }
}

bool medirFluidez (int rondas)
{
    rondas = juce::jmax (1, rondas / 3);
    bool cumple = true;
    prueba::Sandbox s;

    {
        const auto f = medida::hijo ("fluidez", {});
        medida::informar ("Fluency: the longest message-thread gap of an empty JUCE window over 3 s (1 ms timer):"
                          " the machine's own noise, for reference",
                          "longest gap", f.numero ("pausaLlegada"), "one frame at 60 Hz", medida::cuadro, 0.0);
    }

    for (const auto lado : { 1000, 2000 })
    {
        const auto alto = lado == 1000 ? 500 : 2000;
        const auto catalogo = escena::conFotosEnCache (s.carpeta / juce::String (lado), escena::tarjetas, lado, alto);
        cumple &= medirCaso (rondas, escena::tarjetas, "with their " + juce::String (lado) + " x " + juce::String (alto) + " pictures (cached)", catalogo);
    }

    cumple &= medirCaso (rondas, 2000, "without pictures", escena::sinFotos (s.carpeta / "sinFotos", 2000));
    return cumple;
}
