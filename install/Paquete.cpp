#include "install/Paquete.h"
#include "red/Fallos.h"
#include "install/Reemplazo.h"
#include "gestor/Deteccion.h"
#include "gestor/Versiones.h"
#include "gestor/NombreArchivo.h"
#include <algorithm>

namespace instalacion
{
    // Unpacking (descomprimirPaquete) is in install/Descompresion.cpp.

    namespace
    {
        // The bundles of an unpacked folder and where each goes; none: the
        // package holds no bundle.
        juce::Array<Traslado> trasladosDe (const juce::File& carpeta,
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

                traslados.add ({ bundle, destino, mover && ! contieneOtro });
            }

            return traslados;
        }

        red::Resultado reemplazar (const juce::Array<Traslado>& traslados, const Conservar& conservar = {})
        {
            for (const auto& t : traslados)
                if (! t.retirar)
                    t.destino.getParentDirectory().createDirectory();

            // All bundles of the package, the plugin's every format, change together.
            return reemplazarBundles (traslados, conservar);
        }

        // The version installed now, as detection reads it: what an update
        // keeps. Nothing when none can be read, or when it is not below the
        // version coming in (the same one again, or going back): a kept copy
        // is a way back, and the store's room goes to those.
        Conservar loQueSeReemplaza (const gestor::Plugin& plugin, const gestor::CarpetasPlugins& carpetas)
        {
            gestor::Catalogo uno;
            uno.plugins.add (plugin);
            uno.detectarInstaladas (carpetas.vst3, carpetas.aax);
            const auto version = uno.plugins.getReference (0).versionInstalada;

            if (version.isEmpty() || version == "?" || gestor::compararVersiones (version, plugin.version) >= 0)
                return {};

            return { plugin.id, version };
        }

        // The places of a plugin's formats, as the catalogue names its bundle.
        struct Formato
        {
            const char* nombre;
            const char* extension;
            juce::File carpeta;
        };
    }

    red::Resultado instalarBundles (const juce::File& carpeta,
                                    const gestor::CarpetasPlugins& carpetas,
                                    bool mover)
    {
        const auto traslados = trasladosDe (carpeta, carpetas, mover);

        if (traslados.isEmpty())
            return fallos::zipSinPlugins (carpeta);

        return reemplazar (traslados);
    }

    InstalacionPaquete instalarPaquete (const juce::File& carpeta, const gestor::Plugin& plugin,
                                        const gestor::CarpetasPlugins& carpetas, bool mover)
    {
        InstalacionPaquete hecho;
        auto traslados = trasladosDe (carpeta, carpetas, mover);

        if (traslados.isEmpty())
        {
            hecho.resultado = fallos::zipSinPlugins (carpeta);
            return hecho;
        }

        const Formato formatos[] = { { "VST3", ".vst3", carpetas.vst3 }, { "AAX", ".aaxplugin", carpetas.aax } };
        const auto trae = [&] (const juce::File& destino) {
            // juce::File compares names as the file system does: Eco.VST3 is
            // Eco.vst3 on Windows, where detection finds it under either.
            return std::any_of (traslados.begin(), traslados.end(), [&] (const Traslado& t) { return t.destino == destino; });
        };

        // Checked on the unpacked files before anything is touched: a package
        // whose bundles detection would never find is no install of this plugin.
        const bool nombrado = gestor::esNombreSimple (plugin.bundle)
                              && std::any_of (std::begin (formatos), std::end (formatos), [&] (const Formato& f) {
                                     return trae (f.carpeta.getChildFile (plugin.bundle + f.extension));
                                 });

        if (! nombrado)
        {
            juce::StringArray nombres;
            for (const auto& t : traslados)
                nombres.add (t.destino.getFileName());

            hecho.resultado = fallos::zipSinBundle (plugin.bundle, nombres);
            return hecho;
        }

        for (const auto& f : formatos)
        {
            const auto instalado = f.carpeta.getChildFile (plugin.bundle + f.extension);

            if (instalado.exists() && ! trae (instalado))
            {
                Traslado t;
                t.destino = instalado;
                t.retirar = true;
                traslados.add (t);
                hecho.retirados.add ({ plugin.nombre, plugin.version, f.nombre, gestor::versionDeBundle (instalado) });
            }
        }

        hecho.resultado = reemplazar (traslados, loQueSeReemplaza (plugin, carpetas));

        if (hecho.resultado.failed())
            hecho.retirados.clear();

        return hecho;
    }
}
