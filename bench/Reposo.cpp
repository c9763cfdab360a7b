// Idle: CPU used while the window stands still with the pointer outside it,
// the program's window against an empty JUCE window. Both run at once over
// the same stretch, on the same display, so that the shared machine's load,
// which moves a lot, falls on both alike; several such runs, each side's CPU
// time added up over all of them.
#include "Escena.h"
#include "Ayudas.h"
#include <numeric>
#include <sys/resource.h>

namespace
{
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

// The child: CPU seconds (cpu) and sleeps (esperas) of this process while
// its window (catalogo=, plugins=; none: the empty window) stands idle for
// segundos= seconds, from the moment inicio= on the shared clock or a second
// after the window settled, whichever is later: two started together measure
// one stretch.
int hijoReposo (const medida::Valores& v)
{
    const auto n = (int) v.numero ("plugins", 0);
    const auto segundos = v.numero ("segundos", 10.0);
    const auto inicio = v.numero ("inicio", 0.0);
    double desde = 0.0;
    Uso antes, despues;
    bool midiendo = false;

    const auto cada = [&] (const escena::Vista& vista) {
        if (vista.ventana != nullptr && ! escena::fotosListas (*vista.ventana, n))
            return false;

        if (vista.sonda.primerCuadro == 0.0)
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
            return true;
        }

        return false;
    };

    const bool hecho = escena::abrir (v.texto ("catalogo"), 500, cada, segundos + 60.0);

    if (! hecho)
        return 1;

    medida::reportar ("cpu", despues.cpu - antes.cpu);
    medida::reportar ("esperas", (double) (despues.esperas - antes.esperas));
    return 0;
}

bool medirReposo (int vueltas)
{
    prueba::Sandbox s;
    const auto catalogo = escena::conFotosEnCache (s.carpeta.raiz, escena::tarjetas, 1000, 500);
    const auto segundos = medida::entero ("SEGUNDOS_REPOSO", 10);
    std::vector<double> ventana, vacia, razones, esperasVentana, esperasVacia;

    for (int i = 0; i < vueltas; ++i)
    {
        // Time enough for either window to open and settle first.
        const auto inicio = medida::ahora() + 5.0;
        const auto argumentos = [&] (const juce::String& c) {
            return medida::Valores().con ("catalogo", c).con ("plugins", juce::String (escena::tarjetas)).con ("segundos", segundos).con ("inicio", inicio);
        };

        medida::HijoEnCurso programa ("reposo", argumentos (catalogo.getFullPathName()));
        medida::HijoEnCurso otra ("reposo", argumentos ({}));
        const auto a = programa.esperar (60000 + segundos * 1000);
        const auto b = otra.esperar (60000 + segundos * 1000);

        // A run that did not finish counts as a busy one.
        ventana.push_back (a.numero ("cpu"));
        vacia.push_back (b.numero ("cpu"));
        razones.push_back (ventana.back() / juce::jmax (1e-6, vacia.back()));
        esperasVentana.push_back (a.numero ("esperas", 0.0) / segundos);
        esperasVacia.push_back (b.numero ("esperas", 0.0) / segundos);
    }

    const auto lista = [] (const std::vector<double>& v, double escala, int decimales) {
        juce::StringArray partes;
        for (auto x : v)
            partes.add (juce::String (x * escala, decimales));
        return partes.joinIntoString (", ");
    };

    const auto suma = [] (const std::vector<double>& v) { return std::accumulate (v.begin(), v.end(), 0.0); };

    // Never compared with nothing: a side under a microsecond counts as one.
    return medida::informar ("Idle: CPU time (getrusage, all threads) of the process while its window stands still with the pointer"
                             " outside, over "
                                 + juce::String (vueltas) + " runs of " + juce::String (segundos)
                                 + " s with both windows open at once (all runs added up)",
                             "Ventana with " + juce::String (escena::tarjetas) + " cards", juce::jmax (1e-6, suma (ventana)),
                             "empty JUCE window", juce::jmax (1e-6, suma (vacia)), 1.1, "s",
                             { "    each run, ms: Ventana " + lista (ventana, 1000.0, 1) + "; empty window " + lista (vacia, 1000.0, 1),
                               "    each run's ratio: " + lista (razones, 1.0, 2) + " (median " + juce::String (medida::mediana (razones), 2) + ")",
                               "    threads going to sleep per second (median): Ventana "
                                   + juce::String (juce::roundToInt (medida::mediana (esperasVentana))) + ", empty window "
                                   + juce::String (juce::roundToInt (medida::mediana (esperasVacia))) });
}
