#pragma once

#include "gestor/Catalogo.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <vector>

// What every figure shares: a clock, side-by-side timing and the printed form.
namespace medida
{
    // Seconds on the system's monotonic clock, the same in every process.
    double ahora();

    double mediana (std::vector<double> valores);

    // Times a and b in turns (a, b, a, b...), after one untimed run of each, so
    // that the shared machine's load falls on both alike. preparar runs untimed
    // before every run. Returns the two medians in seconds.
    std::pair<double, double> alternar (int rondas,
                                        const std::function<void()>& preparar,
                                        const std::function<void()>& a,
                                        const std::function<void()>& b);

    // One figure: its title, the two sides and their ratio against a target
    // (objetivo <= 0: no target), then any reference lines (see linea).
    // Returns whether the target holds.
    bool informar (const juce::String& titulo,
                   const juce::String& nombreA, double a,
                   const juce::String& nombreB, double b,
                   double objetivo, const juce::String& unidad = "s",
                   const juce::StringArray& referencias = {});

    // A reference line under a figure, in its layout: shown, never judged.
    juce::String linea (const juce::String& nombre, double valor, const juce::String& unidad = "s");

    // A catalogue document of n plugins ("Plugin0000"...), each with a bundle
    // of the same name and, when given, a picture address per plugin.
    juce::String catalogo (int n, bool conImagen);

    // The picture address of plugin i in catalogo().
    juce::String imagen (int i);

    // This program, to start again in another mode.
    juce::File programa();

    // Runs this program with the arguments and returns what it printed.
    juce::String ejecutar (const juce::StringArray& argumentos, int maximoMs = 600000);
}

// The figures. Each prints its result and returns whether its target holds.
bool medirInstalacion (int rondas);
bool medirComprobacion (int rondas);
bool medirVentana (int rondas);
bool medirMemoria();
bool medirCatalogo (int rondas);
bool medirReanudacion (int rondas);
bool medirLocal (int rondas);

// Modes of a child process, started by the figures above.
int hijoArranque (const juce::String& que, const juce::String& catalogo);
int hijoMemoria (const juce::String& catalogo, int n, bool cacheLlena);
int hijoFluidez (const juce::String& catalogo, int n, int cache, double llegada, double desplazamiento);
int hijoReconstruccion (const juce::String& catalogo, int n);
int hijoReposo (const juce::String& que, const juce::String& catalogo, double segundos, double inicio);
