#pragma once

#include <juce_core/juce_core.h>

// File copies that never take a short write for success and never follow
// symbolic links. Worker thread only.
namespace copia
{
    // Copies at most limite bytes (plus one, to notice more) from entrada to
    // salida; escritos receives the count. A failed write is a full disk.
    juce::Result volcar (juce::InputStream& entrada, juce::FileOutputStream& salida,
                         const juce::File& destino, juce::int64 limite, juce::int64& escritos);

    // One file, checked for its full size once written.
    juce::Result copiarArchivo (const juce::File& origen, const juce::File& destino);

    // A folder with everything in it; a symbolic link inside is refused.
    juce::Result copiarCarpeta (const juce::File& origen, const juce::File& destino);
}
