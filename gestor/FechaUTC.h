#pragma once

#include <juce_core/juce_core.h>
#include <optional>

namespace gestor
{
    // A UTC time written exactly as "YYYY-MM-DDTHH:MM:SSZ" (years 1970 to
    // 9999, a real day of its month, hours 00 to 23, no leap second); nothing
    // for any other text. Independent of the machine's time zone.
    std::optional<juce::Time> leerFechaUTC (const juce::String& texto);

    // The same form for a time (seconds rounded down).
    juce::String textoFechaUTC (juce::Time momento);
}
