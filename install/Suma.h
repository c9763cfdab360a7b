#pragma once

#include "red/Motivo.h"
#include <juce_core/juce_core.h>

namespace instalacion
{
    // Ok when esperado is empty (the catalogue gives no checksum) or is the
    // package's SHA-256 (hexadecimal, either letter case); otherwise failed with a
    // message naming the package. Worker thread only.
    red::Resultado comprobarSuma (const juce::File& paquete, const juce::String& esperado, const juce::String& nombre);

    // The same for a checksum already computed (64 lower-case hexadecimal
    // digits; anything else never matches a given one).
    red::Resultado compararSuma (const juce::String& calculada, const juce::String& esperado, const juce::String& nombre);
}
