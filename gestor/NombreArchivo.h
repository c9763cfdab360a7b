#pragma once

#include <juce_core/juce_core.h>

namespace gestor
{
    // True when a text from the catalogue can safely name one file inside a
    // folder, as Windows takes file names: not empty, not "." or "..", no
    // leading "~", no separator, no control character, none of :*?"<>|, no
    // trailing dot or space, and not a device name (CON, NUL, COM1, LPT1…,
    // with or without an extension).
    bool esNombreSimple (const juce::String& nombre);

    // True when every component of a relative path (a package entry's),
    // separated by "/" or "\", is a plain name as above. One separator may
    // end it (a folder's own entry).
    bool esRutaSimple (const juce::String& ruta);

    // Windows' limits on a path the program makes (plain Win32 calls, no
    // long-path prefix), in UTF-16 units: a file's full path, and a folder's,
    // which must leave room for an 8.3 name inside it.
    inline constexpr int rutaMaximaArchivo = 259;
    inline constexpr int rutaMaximaCarpeta = 247;

    // The length of a text in UTF-16 units, as Windows counts a path.
    int longitudWindows (const juce::String& ruta);
}
