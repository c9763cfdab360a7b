/*
 * Times two pieces of work against each other, reduces the runs to a median or maximum, and prints
 * each figure with its verdict against a target. A figure's result flows from alternar through
 * mediana into informar, and the bool that comes back tells the caller whether the target held.
 * Work that needs a process of its own goes through HijoEnCurso, which starts this same program
 * again; the child prints name=value lines with reportar and the parent parses them with
 * Valores::leer. A value that never arrived travels as sinMedida through all of this, so it prints
 * as "none" and misses its ceiling.
 */
#include "Medida.h"
#include <cmath>
#include "sesion/Configuracion.h"
#include <algorithm>
#include <chrono>
#include <cstdio>

namespace medida
{
    double ahora()
    {
        return std::chrono::duration<double> (std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    // Takes its own copy because it sorts. An even count averages the two middle values: 10, 1, 3,
    // 2 sorts to 1, 2, 3, 10 and gives 2.5. No values at all count as a measurement not made.
    double mediana (std::vector<double> valores)
    {
        std::sort (valores.begin(), valores.end());
        const auto n = valores.size();
        return n == 0 ? sinMedida : (n % 2 == 1 ? valores[n / 2] : (valores[n / 2 - 1] + valores[n / 2]) / 2.0);
    }

    // Unlike the median, a single unfinished run decides the result, since sinMedida is larger
    // than any real value.
    double maximo (const std::vector<double>& valores)
    {
        return valores.empty() ? sinMedida : *std::max_element (valores.begin(), valores.end());
    }

    std::pair<double, double> alternar (int rondas,
                                        const std::function<void()>& preparar,
                                        const std::function<void()>& a,
                                        const std::function<void()>& b)
    {
        std::vector<double> ta, tb;

        // Round -1 is the untimed one, so rondas = 3 runs each side four times and keeps three
        // times.
        for (int i = -1; i < rondas; ++i)
        {
            // Walks over the addresses of the two functions, because the address is what later
            // tells which list a time belongs to; std::function objects cannot be compared with
            // one another.
            for (auto* lado : { &a, &b })
            {
                // Must stay before the clock is read, or the cost of the preparation would count
                // as part of the side.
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
        if (v >= sinMedida)
            return "none (a run did not finish)";

        // Only seconds change scale: 0.0425 prints as "42.5 ms" and 1.5 as "1.50 s".
        if (unidad == "s")
            return v < 1.0 ? juce::String (v * 1000.0, 1) + " ms" : juce::String (v, 2) + " s";

        return juce::String (v, 1) + " " + unidad;
    }

    static juce::String columna (const juce::String& nombre)
    {
        // Four spaces and 44 characters put every value at column 48. A longer name is not cut; it
        // pushes its value to the right.
        return "    " + nombre.paddedRight (' ', 44);
    }

    juce::String linea (const juce::String& nombre, double valor, const juce::String& unidad)
    {
        return columna (nombre) + numero (valor, unidad);
    }

    juce::String linea (const juce::String& nombre, const juce::String& texto)
    {
        return columna (nombre) + texto;
    }

    // Prints and hands cumple back unchanged, so that callers can return its result directly. An
    // empty objetivo leaves the verdict out of the text.
    static bool imprimir (juce::String texto, bool cumple, const juce::String& objetivo, const juce::StringArray& referencias)
    {
        if (objetivo.isNotEmpty())
            texto << "   (target " << objetivo << ": " << (cumple ? "met" : "MISSED") << ")";

        for (const auto& r : referencias)
            texto << "\n"
                  << r;

        std::printf ("%s\n\n", texto.toRawUTF8());
        // Child processes and shell commands may write to the same output; flushing keeps this
        // figure ahead of what they print later.
        std::fflush (stdout);
        return cumple;
    }

    bool informar (const juce::String& titulo,
                   const juce::String& nombreA, double a,
                   const juce::String& nombreB, double b,
                   double objetivo, const juce::String& unidad,
                   const juce::StringArray& referencias)
    {
        // An unfinished a makes the ratio itself unfinished instead of a large quotient, and a
        // zero b gives 0 without dividing. For a = 2 and b = 4 the ratio is 0.5, so smaller is
        // better for a.
        const auto razon = a >= sinMedida ? sinMedida : (b > 0.0 ? a / b : 0.0);
        const bool cumple = objetivo <= 0.0 || razon <= objetivo;

        juce::String texto;
        texto << titulo << "\n"
              << linea (nombreA, a, unidad) << "\n"
              << linea (nombreB, b, unidad) << "\n"
              << columna ("ratio") << (razon >= sinMedida ? juce::String ("none") : juce::String (razon, 2));

        // The target shows one decimal when that is exact and two otherwise: 0.8 gives "<= 0.8",
        // 0.25 gives "<= 0.25". The comparison allows a tiny difference because a product such as
        // 1.2 * 10 need not be exact in binary.
        return imprimir (texto, cumple, objetivo > 0.0 ? "<= " + juce::String (objetivo, std::abs (objetivo * 10.0 - std::round (objetivo * 10.0)) < 1.0e-9 ? 1 : 2) : juce::String(), referencias);
    }

    bool informarValor (const juce::String& titulo, const juce::String& nombre, double valor,
                        double techo, const juce::String& unidad, const juce::StringArray& referencias)
    {
        // The ceiling goes through the same formatting as the value, so both read in the same
        // unit, as in "<= 150.0 MiB".
        return imprimir (titulo + "\n" + linea (nombre, valor, unidad), valor <= techo,
                         "<= " + numero (techo, unidad), referencias);
    }

    juce::String version()
    {
        return configuracion::version;
    }

    juce::String imagen (int i)
    {
        // Four digits with leading zeros, the numbering catalogo() uses for its names: 7 gives
        // plugin0007.png.
        return "https://vorquelindra.com/imagenes/plugin" + juce::String (i).paddedLeft ('0', 4) + ".png";
    }

    juce::String catalogo (int n, bool conImagen)
    {
        static const char* colores[] = { "#d7b579", "#93a7b8", "#f04a5e", "#7fc29b" };
        juce::MemoryOutputStream texto;
        // The JSON is put together as plain text with nothing escaped, so whatever is inserted
        // must hold no quotes or backslashes.
        texto << "{\n  \"gestor\": { \"version\": \"" << version() << "\", \"sistemas\": { \"Windows\": { \"archivo\": \"Vorquelindra-"
              << version() << ".zip\" } } },\n"
              << "  \"plugins\": [\n";

        // Fields vary with i so that entries are not all alike: colours repeat every 4 plugins,
        // free ones every 3 and Windows versions every 7, from 1.0.0 to 1.6.0. The last entry
        // leaves out its comma, which JSON does not allow before the closing bracket.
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
                  << "        { \"version\": \"1.2.0\", \"es\": \"Nuevo modo ping-pong\", \"en\": \"New ping-pong mode\" }\n"
                  << "      ] }" << (i + 1 < n ? "," : "") << "\n";
        }

        texto << "  ]\n}\n";
        return texto.toString();
    }

    Valores Valores::leer (const juce::StringArray& lineas)
    {
        Valores v;

        // Splits at the first "=", so a value may hold more of them: "ruta=a=b" is read as ruta
        // with "a=b".
        for (const auto& l : lineas)
            if (l.containsChar ('='))
                v.con (l.upToFirstOccurrenceOf ("=", false, false).trim(), l.fromFirstOccurrenceOf ("=", false, false).trim());

        return v;
    }

    // A repeated name replaces the earlier value, and names differ by case. Returning the object
    // lets calls be chained.
    Valores& Valores::con (const juce::String& nombre, const juce::String& valor)
    {
        pares.set (nombre, valor);
        return *this;
    }

    Valores& Valores::con (const juce::String& nombre, double valor)
    {
        // Nine decimals, the same precision reportar prints with; a whole number such as 5
        // therefore travels as "5.000000000".
        return con (nombre, juce::String (valor, 9));
    }

    bool Valores::hay (const juce::String& nombre) const
    {
        return pares.containsKey (nombre);
    }

    juce::String Valores::texto (const juce::String& nombre) const
    {
        return pares[nombre];
    }

    double Valores::numero (const juce::String& nombre, double siFalta) const
    {
        // siFalta covers only an absent name. A value that is there but is not a number reads as
        // 0.
        return hay (nombre) ? texto (nombre).getDoubleValue() : siFalta;
    }

    juce::StringArray Valores::comoArgumentos() const
    {
        juce::StringArray a;

        for (int i = 0; i < pares.size(); ++i)
            a.add (pares.getAllKeys()[i] + "=" + pares.getAllValues()[i]);

        return a;
    }

    void reportar (const juce::String& nombre, double valor)
    {
        // The form Valores::leer expects. Flushed at once, so that the line reaches the parent
        // even if the child later ends abruptly.
        std::printf ("%s=%.9f\n", nombre.toRawUTF8(), valor);
        std::fflush (stdout);
    }

    HijoEnCurso::HijoEnCurso (const juce::String& nombre, const Valores& argumentos)
    {
        // The word "hijo" and the name come first, then the values. Passing an array keeps a path
        // with spaces as one argument.
        juce::StringArray orden { juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(), "hijo", nombre };
        orden.addArray (argumentos.comoArgumentos());
        proceso.start (orden, juce::ChildProcess::wantStdOut);
    }

    Valores HijoEnCurso::esperar (int maximoMs)
    {
        // Read before waiting: a child that fills the pipe stops until someone empties it, and
        // would then never finish.
        const auto salida = proceso.readAllProcessOutput();
        proceso.waitForProcessToFinish (maximoMs);
        return Valores::leer (juce::StringArray::fromLines (salida));
    }

    Valores hijo (const juce::String& nombre, const Valores& argumentos, int maximoMs)
    {
        // The temporary lives until esperar returns, so the process object outlasts the read.
        return HijoEnCurso (nombre, argumentos).esperar (maximoMs);
    }

    int entero (const char* variable, int porDefecto)
    {
        // Unset, zero, negative and non-numeric values all end in porDefecto, because text without
        // a number reads as 0.
        const auto v = juce::SystemStats::getEnvironmentVariable (variable, {}).getIntValue();
        return v > 0 ? v : porDefecto;
    }
}
