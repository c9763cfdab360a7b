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
}
