// The command line of vorquelindra-publicar.
#include "publicar/Comun.h"

namespace publicar
{
    namespace
    {
        const char* ayuda =
            "vorquelindra-publicar: publishes the maker's catalogue and packages.\n"
            "\n"
            "  vorquelindra-publicar claves SECRETO\n"
            "      Makes a new key pair: the secret into the new file SECRETO (readable by\n"
            "      this account only), the public key printed in hexadecimal: build the\n"
            "      program with it as VORQUELINDRA_CLAVE_CATALOGO.\n"
            "  vorquelindra-publicar empaquetar CARPETA PAQUETE.zip [--reemplazar]\n"
            "      Packs the .vst3 and .aaxplugin bundles of CARPETA; the same bundles\n"
            "      always give the same bytes. An existing PAQUETE.zip is replaced only\n"
            "      with --reemplazar.\n"
            "  vorquelindra-publicar completar CATALOGO.json --paquetes CARPETA [--dias N]\n"
            "      Fills in each package's \"sha256\" and \"bytes\", raises \"serie\" and sets\n"
            "      \"caduca\" N days ahead (30 when not given).\n"
            "  vorquelindra-publicar revisar CATALOGO.json --paquetes CARPETA [--anterior VIEJO.json]\n"
            "      Checks the catalogue and its packages as the program will read and\n"
            "      install them, that no package name of VIEJO.json changed its bytes\n"
            "      and that \"serie\" is above VIEJO.json's.\n"
            "  vorquelindra-publicar firmar CATALOGO.json --clave SECRETO\n"
            "      Writes CATALOGO.json.sig and prints the public key it signed with.\n"
            "  vorquelindra-publicar verificar CATALOGO.json --publica HEX\n"
            "      Checks CATALOGO.json.sig against the public key.\n"
            "\n"
            "Publish in this order: empaquetar, completar, revisar, firmar; then upload\n"
            "the packages, CATALOGO.json and CATALOGO.json.sig. Exit status 0 when all\n"
            "is well, 1 otherwise, with one line per fault.\n";

        // Positional arguments, and the value of each --option.
        struct Orden
        {
            juce::StringArray posiciones;
            // Keys are kept without their "--". A StringPairArray holds one value a key, so an
            // option given twice keeps the last.
            juce::StringPairArray opciones;
            // Filled by the constructor and then by forma, so that one run reports every fault of
            // the command line together.
            juce::StringArray errores;

            explicit Orden (const juce::StringArray& argumentos)
            {
                // Starts at 1 because argument 0 is the command's name, which ejecutar reads
                // itself.
                for (int i = 1; i < argumentos.size(); ++i)
                {
                    // With "revisar c.json --paquetes dir", "c.json" becomes a position, and
                    // "--paquetes" takes "dir" and moves i past it. The word after an option is
                    // its value even when it starts with "--"; an option that ends the line has
                    // none and is a fault.
                    const auto& a = argumentos[i];

                    if (! a.startsWith ("--"))
                        posiciones.add (a);
                    else if (a == "--reemplazar") // a switch: it takes no value
                        opciones.set (a.substring (2), "si");
                    else if (i + 1 < argumentos.size())
                        opciones.set (a.substring (2), argumentos[++i]);
                    else
                        errores.add (a + " needs a value");
                }
            }

            // Exactly n positional arguments and only the options named.
            bool forma (int n, const juce::StringArray& obligatorias, const juce::StringArray& opcionales)
            {
                if (posiciones.size() != n)
                    errores.add ("expected " + juce::String (n) + " argument" + (n == 1 ? "" : "s") + ", got " + juce::String (posiciones.size()));

                for (const auto& o : obligatorias)
                    if (! opciones.containsKey (o))
                        errores.add ("--" + o + " is missing");

                // This comparison minds upper and lower case, though the lookup in opciones does
                // not: "--Clave" passes as present above and is refused here.
                for (const auto& o : opciones.getAllKeys())
                    if (! obligatorias.contains (o) && ! opcionales.contains (o))
                        errores.add ("--" + o + " is not an option of this command");

                return errores.isEmpty();
            }
        };

        // Shared by the faults of every command and the warnings of firmar.
        void escribir (juce::OutputStream& salida, const juce::StringArray& lineas)
        {
            for (const auto& l : lineas)
                salida << l << "\n";
        }
    }

    int ejecutar (const juce::StringArray& argumentos, juce::OutputStream& salida, juce::OutputStream& errores)
    {
        // Looked for before any parsing, so "firmar --help" prints the help instead of complaining
        // about missing arguments.
        if (argumentos.contains ("--help") || argumentos.contains ("-h"))
        {
            salida << ayuda;
            return 0;
        }

        Orden orden (argumentos);
        // StringArray gives an empty string for an index out of range, so an empty command line
        // reaches the "no command" message below.
        const auto orden0 = argumentos[0];
        // Read once, so that one command judges or sets its dates by a single instant.
        const auto ahora = juce::Time::getCurrentTime();
        auto archivo = [&orden] (int i) { return archivoDe (orden.posiciones[i]); };
        Faltas faltas;

        // The name is compared first and && stops there when it differs, so forma runs for the
        // matching command alone. When forma fails, no other name matches either, and control
        // reaches the error report below with nothing executed.
        if (orden0 == "claves" && orden.forma (1, {}, {}))
        {
            juce::String publica;
            faltas = claves (archivo (0), publica);

            if (faltas.isEmpty())
                salida << publica << "\n";
        }
        else if (orden0 == "empaquetar" && orden.forma (2, {}, { "reemplazar" }))
        {
            faltas = empaquetar (archivo (0), archivo (1), orden.opciones.containsKey ("reemplazar"));
        }
        else if (orden0 == "completar" && orden.forma (1, { "paquetes" }, { "dias" }))
        {
            const auto dias = orden.opciones.getValue ("dias", "30");

            // containsOnly accepts an empty string, hence the separate test. Four digits at most
            // keep the number within 9999; "0030" passes as 30, and "0" is refused by the last
            // test.
            if (! dias.containsOnly ("0123456789") || dias.isEmpty() || dias.length() > 4 || dias.getIntValue() < 1)
                faltas.add ("--dias must be a whole number of days from 1 to 9999");
            else
                faltas = completar (archivo (0), archivoDe (orden.opciones["paquetes"]), dias.getIntValue(), ahora);
        }
        else if (orden0 == "revisar" && orden.forma (1, { "paquetes" }, { "anterior" }))
        {
            // A default File means that no previous catalogue was given; revisar tests for exactly
            // that value.
            const auto anterior = orden.opciones.containsKey ("anterior") ? archivoDe (orden.opciones["anterior"]) : juce::File();
            faltas = revisar (archivo (0), archivoDe (orden.opciones["paquetes"]), anterior, ahora);
        }
        else if (orden0 == "firmar" && orden.forma (1, { "clave" }, {}))
        {
            juce::String publica;
            Faltas avisos;
            faltas = firmar (archivo (0), archivoDe (orden.opciones["clave"]), publica, avisos);
            // Warnings go out whether or not signing worked, and do not change the exit status,
            // which depends on faltas alone.
            escribir (errores, avisos);

            if (faltas.isEmpty())
                salida << "signed with " << publica << "\n";
        }
        else if (orden0 == "verificar" && orden.forma (1, { "publica" }, {}))
        {
            faltas = verificar (archivo (0), orden.opciones["publica"], ahora);
        }
        else if (orden.errores.isEmpty())
        {
            // Reached with no errors only when no command name matched, since a matching command
            // with a wrong shape has already left its own.
            orden.errores.add (orden0.isEmpty() ? juce::String ("no command") : "\"" + orden0 + "\" is not a command");
        }

        // These are faults in how the command was typed; with any of them no command has run, so
        // faltas is still empty here.
        if (! orden.errores.isEmpty())
        {
            for (const auto& e : orden.errores)
                errores << orden0 << ": " << e << "\n";

            errores << "vorquelindra-publicar --help lists the commands\n";
            return 1;
        }

        escribir (errores, faltas);
        return faltas.isEmpty() ? 0 : 1;
    }
}
