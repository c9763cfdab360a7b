/*
 * Reads the command line from left to right into an Opciones. Each option gathers the words after
 * it, up to the next one starting with "--", and then accepts or refuses them; commands follow the
 * comandos table, while --catalogo, --captura and --json are handled by name. The first error
 * stops the reading and is the one reported. Rules about options that go together wait until the
 * whole line is read, so the order of the options does not matter.
 */
#include "app/Opciones.h"

namespace
{
    // The counts include a command's file: --exportar has a minimum of 1 for its FILE, and the IDs
    // after it have no limit.
    struct Comando
    {
        const char* nombre;
        Opciones::Orden orden;
        int minimo, maximo; // values after it (-1: no limit)
    };

    // IDs and files are words that do not start with "--".
    const Comando comandos[] = {
        { "--lista", Opciones::Orden::lista, 0, 0 },
        { "--instalar", Opciones::Orden::instalar, 1, -1 },
        { "--actualizar-todo", Opciones::Orden::actualizarTodo, 0, 0 },
        { "--volver", Opciones::Orden::volver, 1, 1 },
        { "--mantener", Opciones::Orden::mantener, 1, 1 },
        { "--soltar", Opciones::Orden::soltar, 1, 1 },
        { "--exportar", Opciones::Orden::exportar, 1, -1 },
        { "--importar", Opciones::Orden::importar, 1, 1 },
        { "--soporte", Opciones::Orden::soporte, 1, 1 },
        { "--ayuda", Opciones::Orden::ayuda, 0, 0 },
    };

    bool esOpcion (const juce::String& ficha) { return ficha.startsWith ("--"); }
}

Opciones leerOpciones (const juce::String& lineaDeOrdenes)
{
    juce::StringArray fichas;
    // The quotes stay on the tokens until the values are gathered. A quoted word that begins with
    // two dashes therefore starts with a quote here, and counts as a value, not an option.
    fichas.addTokens (lineaDeOrdenes, true);
    fichas.removeEmptyStrings();

    Opciones o;
    juce::StringArray vistas;

    auto fallar = [&o] (const juce::String& error) {
        if (o.error.isEmpty())
            o.error = error;
    };

    for (int i = 0; i < fichas.size() && o.error.isEmpty(); ++i)
    {
        const auto ficha = fichas[i];

        if (! esOpcion (ficha))
        {
            fallar ("unexpected word: " + ficha);
            break;
        }

        // Compares the option's text, so --lista --lista stops here, while two different commands
        // stop at the esOrden test below.
        if (vistas.contains (ficha))
        {
            fallar ("given twice: " + ficha);
            break;
        }

        vistas.add (ficha);

        // The values that follow, up to the next option.
        juce::StringArray valores;

        for (int j = i + 1; j < fichas.size() && ! esOpcion (fichas[j]); ++j)
            valores.add (fichas[j].unquoted());

        // Takes exactly one value and steps over it. On a wrong count neither the flag nor the
        // target changes, so hayCatalogo and hayCaptura are true only with a value read.
        auto uno = [&] (bool& hay, juce::String& destino) {
            if (valores.size() != 1)
            {
                fallar (ficha + (valores.isEmpty() ? " needs a value" : " takes one value"));
                return;
            }

            hay = true;
            destino = valores[0];
            ++i;
        };

        if (ficha == "--catalogo")
        {
            uno (o.hayCatalogo, o.catalogo);
            continue;
        }

        if (ficha == "--captura")
        {
            uno (o.hayCaptura, o.captura);
            continue;
        }

        if (ficha == "--json")
        {
            if (! valores.isEmpty())
                fallar ("--json takes no value");

            o.json = true;
            continue;
        }

        const Comando* comando = nullptr;

        for (const auto& c : comandos)
            if (ficha == c.nombre)
                comando = &c;

        if (comando == nullptr)
        {
            fallar ("unknown option: " + ficha);
            break;
        }

        // orden is still ventana until a command has been accepted, so this is true only from the
        // second command on.
        if (o.esOrden())
        {
            fallar ("one command at a time");
            break;
        }

        // A maximum of -1 must be ruled out before comparing sizes. The messages cover the limits
        // in the table, 0 and 1; a command with a higher limit would need other words.
        if (valores.size() < comando->minimo)
            fallar (ficha + " needs a value");
        else if (comando->maximo >= 0 && valores.size() > comando->maximo)
            fallar (ficha + (comando->maximo == 0 ? " takes no value" : " takes one value"));

        o.orden = comando->orden;
        // Gathering moved only j, so the values are skipped here. For "--instalar a b", i goes
        // from 0 to 2 and the loop's own step takes it past b; otherwise a would be read as a
        // stray word.
        i += valores.size();

        if (o.orden == Opciones::Orden::exportar || o.orden == Opciones::Orden::importar
            || o.orden == Opciones::Orden::soporte)
        {
            // The first value is the file and the rest are IDs: "--exportar out.zip a b" leaves a
            // and b. This also runs after a missing value was reported; StringArray then gives an
            // empty string and ignores the removal.
            o.archivo = valores[0];
            valores.remove (0);
        }

        o.ids = valores;
    }

    if (o.error.isEmpty())
    {
        // orden is ventana when no command was given, so --json on its own is refused too.
        if (o.json && o.orden != Opciones::Orden::lista)
            fallar ("--json goes with --lista");
        else if (o.hayCaptura && o.esOrden())
            fallar ("--captura is for the window, not a command");
    }

    return o;
}

// The option names repeat the comandos table and the statuses repeat salida::Codigo, so a change
// there has to be made here as well.
juce::String textoAyuda()
{
    return "Usage: Vorquelindra [--catalogo FILE] [COMMAND]\n"
           "Without a command the window opens.\n"
           "\n"
           "  --lista [--json]       list the plugins, installed and offered versions\n"
           "  --instalar ID...       install or update these plugins\n"
           "  --actualizar-todo      update every plugin that has an update\n"
           "  --volver ID            go back to the plugin's kept previous version\n"
           "  --mantener ID          hold the plugin at its installed version\n"
           "  --soltar ID            let a held plugin be updated again\n"
           "  --exportar FILE [ID...]  write a studio bundle: the signed catalogue and the\n"
           "                         packages of the installed plugins (or of those named)\n"
           "  --importar FILE        install from a studio bundle, with no network\n"
           "  --soporte FILE         write a support file (a local zip of versions and the\n"
           "                         last jobs' outcomes, without the user's name)\n"
           "  --ayuda                this text\n"
           "  --catalogo FILE        read this catalogue file instead of the maker's\n"
           "  --captura OUT.png      (window) write a picture of the window and end\n"
           "\n"
           "Exit status: 0 done; 1 failed; 2 usage; 3 a program holds a plugin;\n"
           "4 trust refused (signature, serial, expiry, checksum); 5 network;\n"
           "6 disk full or not writable; 7 another install is running.\n";
}
