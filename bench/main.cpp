// medir: the benchmark figures, each measured side by side in one run.
//   medir [figure or group ...]    (none: every figure, in the table's order)
//   medir hijo FIGURE name=value ...   a figure's child process (the figures start these)
// Needs a display for the window figures (scripts/bench.sh runs it under Xvfb).
#include "Medida.h"
#include <algorithm>
#include <csignal>
#include <cstdio>

// Each figure's file defines its medir function (prints its results, returns
// whether every target holds) and, when it starts child processes of its
// own, their entry (takes the name=value arguments, prints name=value lines).
bool medirInstalacion (int rondas);
bool medirComprobacion (int rondas);
bool medirArranque (int rondas);
int hijoArranque (const medida::Valores&);
bool medirFotos (int rondas);
bool medirFluidez (int rondas);
int hijoFluidez (const medida::Valores&);
bool medirReconstruccion (int rondas);
int hijoReconstruccion (const medida::Valores&);
bool medirReposo (int rondas);
int hijoReposo (const medida::Valores&);
bool medirMemoria (int rondas);
int hijoMemoria (const medida::Valores&);
bool medirCatalogo (int rondas);
bool medirReanudacion (int rondas);
bool medirLocal (int rondas);
bool medirVolver (int rondas);
bool medirParcial (int rondas);

namespace
{
    struct Figura
    {
        const char* nombre;
        const char* grupo; // a name that runs several figures; may be empty
        bool (*medir) (int rondas);
        int (*hijo) (const medida::Valores&); // nullptr: starts no child of its own
        const char* variableRondas;           // the environment variable that sets rondas
        int rondasPorDefecto;
    };

    // A new figure: its file, its functions declared above, and one row here.
    const Figura figuras[] = {
        { "instalacion", "", medirInstalacion, nullptr, "RONDAS_INSTALACION", 5 },
        { "comprobacion", "", medirComprobacion, nullptr, "RONDAS_COMPROBACION", 41 },
        { "arranque", "ventana", medirArranque, hijoArranque, "RONDAS_VENTANA", 9 },
        { "fotos", "ventana", medirFotos, nullptr, "RONDAS_VENTANA", 9 },
        { "fluidez", "ventana", medirFluidez, hijoFluidez, "RONDAS_VENTANA", 9 },
        { "reconstruccion", "ventana", medirReconstruccion, hijoReconstruccion, "RONDAS_VENTANA", 9 },
        { "reposo", "ventana", medirReposo, hijoReposo, "RONDAS_REPOSO", 5 },
        { "memoria", "", medirMemoria, hijoMemoria, "RONDAS_MEMORIA", 5 },
        { "catalogo", "", medirCatalogo, nullptr, "RONDAS_CATALOGO", 3 },
        { "reanudacion", "descargas", medirReanudacion, nullptr, "RONDAS_REANUDACION", 3 },
        { "local", "descargas", medirLocal, nullptr, "RONDAS_LOCAL", 3 },
        { "volver", "", medirVolver, nullptr, "RONDAS_VOLVER", 3 },
        { "parcial", "descargas", medirParcial, nullptr, "RONDAS_PARCIAL", 3 },
    };
}

int main (int argc, char** argv)
{
    // The loopback server writes to clients that may hang up.
    std::signal (SIGPIPE, SIG_IGN);

    juce::StringArray argumentos;
    for (int i = 1; i < argc; ++i)
        argumentos.add (juce::String::fromUTF8 (argv[i]));

    if (argumentos[0] == "hijo")
    {
        for (const auto& f : figuras)
            if (f.hijo != nullptr && argumentos[1] == f.nombre)
                return f.hijo (medida::Valores::leer (juce::StringArray (argumentos.begin() + 2, argumentos.size() - 2)));

        std::fprintf (stderr, "no such child: %s\n", argumentos[1].toRawUTF8());
        return 2;
    }

    for (const auto& a : argumentos)
    {
        if (std::none_of (std::begin (figuras), std::end (figuras), [&a] (const Figura& f) { return a == f.nombre || a == f.grupo; }))
        {
            std::fprintf (stderr, "unknown figure: %s\n", a.toRawUTF8());
            return 2;
        }
    }

    juce::ScopedJuceInitialiser_GUI juce;
#if JUCE_DEBUG
    const char* compilacion = "Debug";
#else
    const char* compilacion = "Release";
#endif
    std::printf ("Vorquelindra %s, %s build\n\n", medida::version().toRawUTF8(), compilacion);
    bool todo = true;

    for (const auto& f : figuras)
    {
        if (! argumentos.isEmpty() && ! argumentos.contains (f.nombre) && ! (juce::String (f.grupo).isNotEmpty() && argumentos.contains (f.grupo)))
            continue;

        const auto rondas = medida::entero (f.variableRondas, f.rondasPorDefecto);
        std::printf ("=== %s (%s=%d)\n\n", f.nombre, f.variableRondas, rondas);
        std::fflush (stdout);
        todo &= f.medir (rondas);
    }

    std::printf ("%s\n", todo ? "Every target met." : "Some target MISSED (see above).");
    return todo ? 0 : 1;
}
