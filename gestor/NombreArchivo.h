#pragma once

#include <juce_core/juce_core.h>

namespace gestor
{
    // True when a text from the catalogue can safely name one file inside a
    // folder: not empty, not "." or "..", no leading "~", no separator, no
    // control character and nothing a legal file name would lose.
    bool esNombreSimple (const juce::String& nombre);
}
