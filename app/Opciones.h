#pragma once

#include <juce_core/juce_core.h>

// The command line as the program reads it.
struct Opciones
{
    bool hayCatalogo = false;
    juce::String catalogo; // empty: the maker's address
    bool hayCaptura = false;
    juce::String captura; // relative to the working directory, or absolute
};

// Tokens split at white space, quoted text kept together; options matched
// exactly; a value is the next token without one pair of quotes.
Opciones leerOpciones (const juce::String& lineaDeOrdenes);
