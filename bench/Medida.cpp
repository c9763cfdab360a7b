#include "Medida.h"
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace medida
{
    double ahora()
    {
        return std::chrono::duration<double> (std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    double mediana (std::vector<double> valores)
    {
        std::sort (valores.begin(), valores.end());
        const auto n = valores.size();
        return n == 0 ? 0.0 : (n % 2 == 1 ? valores[n / 2] : (valores[n / 2 - 1] + valores[n / 2]) / 2.0);
    }

    std::pair<double, double> alternar (int rondas,
                                        const std::function<void()>& preparar,
                                        const std::function<void()>& a,
                                        const std::function<void()>& b)
    {
        std::vector<double> ta, tb;

        for (int i = -1; i < rondas; ++i)
        {
            for (auto* lado : { &a, &b })
            {
                preparar();
                const auto t0 = ahora();
                (*lado)();
                const auto t = ahora() - t0;

                if (i >= 0)
                    (lado == &a ? ta : tb).push_back (t);
            }
        }

        return { mediana (ta), mediana (tb) };
    }

    static juce::String numero (double v, const juce::String& unidad)
    {
        if (unidad == "s")
            return v < 1.0 ? juce::String (v * 1000.0, 1) + " ms" : juce::String (v, 2) + " s";

        return juce::String (v, 1) + " " + unidad;
    }

    juce::String linea (const juce::String& nombre, double valor, const juce::String& unidad)
    {
        return "    " + nombre.paddedRight (' ', 40) + numero (valor, unidad);
    }

    bool informar (const juce::String& titulo,
                   const juce::String& nombreA, double a,
                   const juce::String& nombreB, double b,
                   double objetivo, const juce::String& unidad,
                   const juce::StringArray& referencias)
    {
        const auto razon = b > 0.0 ? a / b : 0.0;
        const bool cumple = objetivo <= 0.0 || razon <= objetivo;

        juce::String texto;
        texto << titulo << "\n"
              << "    " << nombreA.paddedRight (' ', 40) << numero (a, unidad) << "\n"
              << "    " << nombreB.paddedRight (' ', 40) << numero (b, unidad) << "\n"
              << "    " << juce::String ("ratio").paddedRight (' ', 40) << juce::String (razon, 2);

        if (objetivo > 0.0)
            texto << "   (target <= " << juce::String (objetivo, std::abs (objetivo * 10.0 - std::round (objetivo * 10.0)) < 1.0e-9 ? 1 : 2) << ": " << (cumple ? "met" : "MISSED") << ")";

        for (const auto& r : referencias)
            texto << "\n" << r;

        std::printf ("%s\n\n", texto.toRawUTF8());
        std::fflush (stdout);
        return cumple;
    }

    juce::String imagen (int i)
    {
        return "https://vorquelindra.com/imagenes/plugin" + juce::String (i).paddedLeft ('0', 4) + ".png";
    }

    juce::String catalogo (int n, bool conImagen)
    {
        static const char* colores[] = { "#d7b579", "#93a7b8", "#f04a5e", "#7fc29b" };
        juce::MemoryOutputStream texto;
        texto << "{\n  \"gestor\": { \"version\": \"1.1.0\", \"sistemas\": { \"Windows\": { \"archivo\": \"Vorquelindra-1.1.0.zip\" } } },\n"
              << "  \"plugins\": [\n";

        for (int i = 0; i < n; ++i)
        {
            const auto nombre = "Plugin" + juce::String (i).paddedLeft ('0', 4);
            texto << "    { \"id\": \"" << nombre.toLowerCase() << "\", \"nombre\": \"" << nombre << "\",\n"
                  << "      \"descripcion\": { \"es\": \"Procesador de audio número " << i << " con saturación cálida\","
                  << " \"en\": \"Audio processor number " << i << " with warm saturation\" },\n"
                  << "      \"color\": \"" << colores[i % 4] << "\", \"gratis\": " << (i % 3 == 0 ? "true" : "false") << ",\n"
                  << "      \"imagen\": \"" << (conImagen ? imagen (i) : juce::String()) << "\",\n"
                  << "      \"sistemas\": {\n"
                  << "        \"Windows\": { \"version\": \"1." << (i % 7) << ".0\", \"archivo\": \"" << nombre << "-1.0.zip\","
                  << " \"bundle\": \"" << nombre << "\", \"bytes\": " << 20000000 + i << " },\n"
                  << "        \"Mac\": { \"version\": \"1.0.0\", \"archivo\": \"" << nombre << "-mac.zip\", \"bundle\": \"" << nombre << "\", \"bytes\": 1 }\n"
                  << "      },\n"
                  << "      \"novedades\": [\n"
                  << "        { \"version\": \"1.0.5\", \"es\": \"Sincronía con el tempo del DAW\", \"en\": \"Sync to the DAW's tempo\" },\n"
                  << "        { \"version\": \"1.1.0\", \"es\": \"Nuevo modo ping-pong\", \"en\": \"New ping-pong mode\" }\n"
                  << "      ] }" << (i + 1 < n ? "," : "") << "\n";
        }

        texto << "  ]\n}\n";
        return texto.toString();
    }

    juce::File programa()
    {
        return juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    }

    juce::String ejecutar (const juce::StringArray& argumentos, int maximoMs)
    {
        juce::StringArray orden { programa().getFullPathName() };
        orden.addArray (argumentos);

        juce::ChildProcess hijo;

        if (! hijo.start (orden, juce::ChildProcess::wantStdOut))
            return {};

        auto salida = hijo.readAllProcessOutput();
        hijo.waitForProcessToFinish (maximoMs);
        return salida;
    }
}
