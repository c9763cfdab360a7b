#include "install/Paquete.h"
#include "red/Mensajes.h"
#include "install/Reemplazo.h"
#include <algorithm>

namespace instalacion
{
    // Unpacking (descomprimirPaquete) is in install/Descompresion.cpp.

    juce::Result instalarBundles (const juce::File& carpeta,
                                  const gestor::CarpetasPlugins& carpetas,
                                  bool mover)
    {
        juce::Array<juce::File> bundles;

        // Bundle names are matched here rather than by the walk's wildcard, which
        // follows the file system's letter case: X.VST3 is a bundle too. The whole
        // walk comes first: a bundle moved away takes what is inside it along.
        for (const auto& elemento : juce::RangedDirectoryIterator (carpeta, true, "*", juce::File::findDirectories))
        {
            const auto bundle = elemento.getFile();

            // A bundle directly inside another one travels with its parent.
            if (bundle.hasFileExtension ("vst3;aaxplugin")
                && ! bundle.getParentDirectory().hasFileExtension ("vst3;aaxplugin"))
                bundles.add (bundle);
        }

        if (bundles.isEmpty())
            return juce::Result::fail (mensajes::zipSinPlugins (carpeta));

        // The same package gives the same order whatever the file system lists first.
        std::sort (bundles.begin(), bundles.end());

        juce::Array<Traslado> traslados;

        for (const auto& bundle : bundles)
        {
            // One that holds a later bundle deeper down stays, for that one to be found.
            const auto contieneOtro = std::any_of (bundles.begin(), bundles.end(),
                                                   [&] (const juce::File& b) { return b.isAChildOf (bundle); });

            const auto destino = (bundle.hasFileExtension ("aaxplugin") ? carpetas.aax : carpetas.vst3)
                                     .getChildFile (bundle.getFileName());

            // Two bundles of one name in a package: the last one is installed, as
            // if each had replaced the one before.
            for (int i = traslados.size(); --i >= 0;)
                if (traslados.getReference (i).destino.getFileName().equalsIgnoreCase (destino.getFileName())
                    && traslados.getReference (i).destino.getParentDirectory() == destino.getParentDirectory())
                    traslados.remove (i);

            destino.getParentDirectory().createDirectory();
            traslados.add ({ bundle, destino, mover && ! contieneOtro });
        }

        // All bundles of the package, the plugin's every format, change together.
        return reemplazarBundles (traslados);
    }
}
