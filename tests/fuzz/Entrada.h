#pragma once

#include "red/Red.h"
#include "red/Texto.h"
#include <juce_core/juce_core.h>
#include <cstddef>
#include <cstdint>

// libFuzzer's entry point, declared once for every target.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* datos, size_t tamano);

namespace fuzz
{
    // The bytes as the program reads them from a download (a catalogue).
    inline juce::String comoDescarga (const uint8_t* datos, size_t tamano)
    {
        red::Flujo flujo;
        flujo.entrada = std::make_unique<juce::MemoryInputStream> (datos, tamano, false);
        return red::leerTexto (flujo, std::numeric_limits<juce::int64>::max()).value_or (juce::String());
    }

    // The bytes as the program reads them from a file (bundle files, a local catalogue).
    inline juce::String comoArchivo (const uint8_t* datos, size_t tamano)
    {
        return red::decodificar (datos, tamano);
    }

    // A broken property ends the run with a report, like a crash.
    inline void exigir (bool condicion)
    {
        if (! condicion)
            __builtin_trap();
    }
}
