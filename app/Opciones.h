#pragma once

#include <juce_core/juce_core.h>

// The command line as the program reads it.
struct Opciones
{
    bool hayCatalogo = false;
    juce::String catalogo; // empty: the maker's address
    bool hayCaptura = false;
    juce::String captura; // relative to the working directory, or absolute

    // What the program is asked to do: the window, or one command and end.
    enum class Orden
    {
        ventana,
        lista,
        instalar,
        actualizarTodo,
        volver,
        mantener,
        soltar,
        exportar,
        importar,
        soporte,
        ayuda
    };

    Orden orden = Orden::ventana;
    bool json = false;     // --lista --json
    juce::StringArray ids; // the plugins a command names
    juce::String archivo;  // --exportar / --importar / --soporte

    // Not empty: the line cannot be used (the program prints it with the help
    // and ends with the usage status).
    juce::String error;

    bool esOrden() const noexcept { return orden != Orden::ventana; }
};

// Tokens split at white space, quoted text kept together; options matched
// exactly; a value is the next token without one pair of quotes. An unknown
// option, a missing value, a stray word, a repeated option or two commands
// give an error.
Opciones leerOpciones (const juce::String& lineaDeOrdenes);

// The help text (--ayuda, and after a usage error).
juce::String textoAyuda();
