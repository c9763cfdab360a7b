#include "install/Paquete.h"
#include "red/Copia.h"
#include "red/Mensajes.h"

// Unpacking (descomprimirPaquete) is in install/Descompresion.cpp.

namespace
{
    // Puts the new bundle in place so that either it is complete there or the
    // old one is untouched: copy beside the destination (same volume), move the
    // old one aside, move the new one in, then drop the old one.
    juce::Result reemplazarBundle (const juce::File& bundle, const juce::File& destino)
    {
        const auto nuevo = destino.getSiblingFile ("." + destino.getFileName() + ".nuevo");
        const auto viejo = destino.getSiblingFile ("." + destino.getFileName() + ".viejo");

        nuevo.deleteRecursively (false);

        if (copia::copiarCarpeta (bundle, nuevo).failed())
        {
            nuevo.deleteRecursively (false);
            return juce::Result::fail (mensajes::noSePuedeCopiar (destino));
        }

        const bool habia = destino.exists();

        if (habia)
        {
            viejo.deleteRecursively (false);

            if (! destino.moveFileTo (viejo))
            {
                nuevo.deleteRecursively (false);
                return juce::Result::fail (mensajes::noSePuedeReemplazar (destino));
            }
        }

        if (! nuevo.moveFileTo (destino))
        {
            if (habia)
                viejo.moveFileTo (destino);

            nuevo.deleteRecursively (false);
            return juce::Result::fail (mensajes::noSePuedeCopiar (destino));
        }

        // A host still holding a file of the old bundle only leaves it behind.
        if (habia)
            viejo.deleteRecursively (false);

        return juce::Result::ok();
    }
}

juce::Result instalarBundles (const juce::File& carpeta,
                              const juce::File& carpetaVST3,
                              const juce::File& carpetaAAX)
{
    int instalados = 0;

    // Bundle names are matched here rather than by the walk's wildcard, which
    // follows the file system's letter case: X.VST3 is a bundle too.
    for (const auto& elemento : juce::RangedDirectoryIterator (carpeta, true, "*", juce::File::findDirectories))
    {
        const auto bundle = elemento.getFile();

        if (! bundle.hasFileExtension ("vst3;aaxplugin"))
            continue;

        // A bundle directly inside another one travels with its parent.
        if (bundle.getParentDirectory().hasFileExtension ("vst3;aaxplugin"))
            continue;

        const auto destino = (bundle.hasFileExtension ("aaxplugin") ? carpetaAAX : carpetaVST3)
                                 .getChildFile (bundle.getFileName());

        destino.getParentDirectory().createDirectory();

        if (auto r = reemplazarBundle (bundle, destino); r.failed())
            return r;

        ++instalados;
    }

    if (instalados == 0)
        return juce::Result::fail (mensajes::zipSinPlugins (carpeta));

    return juce::Result::ok();
}
