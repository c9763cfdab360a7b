#pragma once

#include <juce_core/juce_core.h>

// A UTF-8 literal as a JUCE string (plain literals are read as Latin-1).
inline juce::String utf8 (const char* literal)
{
    return juce::String (juce::CharPointer_UTF8 (literal));
}

// Text that comes from outside (a file, the network), read the way JUCE reads
// a file (a UTF-8 or UTF-16 byte-order mark honoured, well-formed UTF-8 taken
// as it is, anything else as Windows-1252, the text ending at a NUL) but always
// giving valid text: JUCE takes overlong sequences, surrogates and code points
// past U+10FFFF for UTF-8, and unpaired UTF-16 surrogates as they come, and its
// string functions then read past the end of such text. Here they count as
// not UTF-8, and an unpaired surrogate becomes U+FFFD.
namespace red
{
    juce::String decodificar (const void* datos, size_t tamano);

    // A whole file, decoded as above; empty when it cannot be read.
    juce::String leerArchivo (const juce::File& archivo);
}
