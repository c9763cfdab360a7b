// medir: every benchmark figure, each measured side by side in one run.
//   medir [instalacion] [comprobacion] [ventana] [memoria] [catalogo]   (none: all five)
// Needs a display for the window figures (scripts/bench.sh runs it under Xvfb).
#include "Medida.h"
#include <csignal>
#include <cstdio>

int main (int argc, char** argv)
{
    // The loopback server writes to clients that may hang up.
    std::signal (SIGPIPE, SIG_IGN);

    juce::StringArray argumentos;
    for (int i = 1; i < argc; ++i)
        argumentos.add (juce::String::fromUTF8 (argv[i]));

    if (argumentos[0] == "arranque")
        return hijoArranque (argumentos[1], argumentos[2]);

    if (argumentos[0] == "memoria-hijo")
        return hijoMemoria (argumentos[1], argumentos[2].getIntValue() > 0 ? argumentos[2].getIntValue() : 200, argumentos[3] == "cache");

    if (argumentos[0] == "fluidez")
        return hijoFluidez (argumentos[1], argumentos[2].getIntValue(), argumentos[3].getIntValue(),
                               argumentos[4].getDoubleValue(), argumentos[5].getDoubleValue());

    if (argumentos[0] == "reconstruccion")
        return hijoReconstruccion (argumentos[1], argumentos[2].getIntValue());

    if (argumentos[0] == "reposo")
        return hijoReposo (argumentos[1], argumentos[2], argumentos[3].getDoubleValue(), argumentos[4].getDoubleValue());

    if (argumentos.isEmpty())
        argumentos = { "instalacion", "comprobacion", "ventana", "memoria", "catalogo", "reanudacion", "local" };

    const auto rondas = [] (const char* variable, int porDefecto)
    {
        const auto v = juce::SystemStats::getEnvironmentVariable (variable, {}).getIntValue();
        return v > 0 ? v : porDefecto;
    };

    juce::ScopedJuceInitialiser_GUI juce;
    bool todo = true;

    for (const auto& figura : argumentos)
    {
        if (figura == "instalacion")       todo &= medirInstalacion (rondas ("RONDAS_INSTALACION", 5));
        else if (figura == "comprobacion") todo &= medirComprobacion (rondas ("RONDAS_COMPROBACION", 41));
        else if (figura == "ventana")      todo &= medirVentana (rondas ("RONDAS_VENTANA", 9));
        else if (figura == "memoria")      todo &= medirMemoria();
        else if (figura == "catalogo")     todo &= medirCatalogo (rondas ("RONDAS_CATALOGO", 3));
        else if (figura == "reanudacion")  todo &= medirReanudacion (rondas ("RONDAS_REANUDACION", 3));
        else if (figura == "local")        todo &= medirLocal (rondas ("RONDAS_LOCAL", 3));
        else
        {
            std::fprintf (stderr, "unknown figure: %s\n", figura.toRawUTF8());
            return 2;
        }
    }

    std::printf ("%s\n", todo ? "Every target met." : "Some target MISSED (see above).");
    return todo ? 0 : 1;
}
