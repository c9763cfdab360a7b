#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <vector>

// What every figure shares: a clock, side-by-side timing, the printed form,
// and the name=value lines a parent and its child processes talk in.
namespace medida
{
    // Seconds on the system's monotonic clock, the same in every process.
    double ahora();

    double mediana (std::vector<double> valores);
    double maximo (const std::vector<double>& valores);

    // Times a and b in turns (a, b, a, b...), after one untimed run of each, so
    // that the shared machine's load falls on both alike. preparar runs untimed
    // before every run. Returns the two medians in seconds.
    std::pair<double, double> alternar (int rondas,
                                        const std::function<void()>& preparar,
                                        const std::function<void()>& a,
                                        const std::function<void()>& b);

    // One figure: what it times, the two sides and their ratio against a
    // target (objetivo <= 0: no target), then any reference lines (see linea).
    // Returns whether the target holds.
    bool informar (const juce::String& titulo,
                   const juce::String& nombreA, double a,
                   const juce::String& nombreB, double b,
                   double objetivo, const juce::String& unidad = "s",
                   const juce::StringArray& referencias = {});

    // One figure against a fixed ceiling in its own unit.
    bool informarValor (const juce::String& titulo, const juce::String& nombre, double valor,
                        double techo, const juce::String& unidad = "s",
                        const juce::StringArray& referencias = {});

    // A reference line under a figure, in its layout: shown, never judged.
    juce::String linea (const juce::String& nombre, double valor, const juce::String& unidad = "s");
    juce::String linea (const juce::String& nombre, const juce::String& texto);

    // One frame at 60 Hz, the yardstick of the window's figures.
    constexpr double cuadro = 1.0 / 60.0;

    // Stands for a measurement a run could not make (its child did not
    // finish): larger than any target, so that it never passes for a good one.
    constexpr double sinMedida = 1e9;

    // The program's version, as the build sets it.
    juce::String version();

    // A catalogue document of n plugins ("Plugin0000"...), each with a bundle
    // of the same name and, when given, a picture address per plugin. The
    // manager it offers is the running one: no new-manager button.
    juce::String catalogo (int n, bool conImagen);

    // The picture address of plugin i in catalogo().
    juce::String imagen (int i);

    // Named values: a child's arguments ("nombre=valor" each) and the lines
    // it prints (the same form, one a line). Anything else is ignored.
    class Valores
    {
    public:
        Valores() = default;
        static Valores leer (const juce::StringArray& lineas);

        Valores& con (const juce::String& nombre, const juce::String& valor);
        Valores& con (const juce::String& nombre, double valor);

        bool hay (const juce::String& nombre) const;
        juce::String texto (const juce::String& nombre) const;

        // The value as a number; siFalta when the child never printed it.
        double numero (const juce::String& nombre, double siFalta = sinMedida) const;

        // "nombre=valor" each, as a child's arguments.
        juce::StringArray comoArgumentos() const;

    private:
        juce::StringPairArray pares { false };
    };

    // Prints one result line of a child: nombre=valor.
    void reportar (const juce::String& nombre, double valor);

    // Runs this program as the named child (see main.cpp) with those values
    // as its arguments, and reads what it reported. Waits up to maximoMs.
    Valores hijo (const juce::String& nombre, const Valores& argumentos, int maximoMs = 600000);

    // The same, started now and read later: for children that run at once.
    struct HijoEnCurso
    {
        HijoEnCurso (const juce::String& nombre, const Valores& argumentos);
        Valores esperar (int maximoMs = 600000);
        juce::ChildProcess proceso;
    };

    // An environment variable as a whole number above 0, else porDefecto.
    int entero (const char* variable, int porDefecto);
}
