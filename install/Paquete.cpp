#include "install/Paquete.h"
#include "red/Copia.h"
#include "red/Mensajes.h"
#include "install/Reemplazo.h"

// Unpacking (descomprimirPaquete) is in install/Descompresion.cpp.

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
