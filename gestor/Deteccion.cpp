#include "gestor/Catalogo.h"
#include "gestor/Deteccion.h"
#include "gestor/NombreArchivo.h"
#include "red/Texto.h"

namespace gestor
{
    juce::String versionDeModuleInfo (const juce::String& texto)
    {
        return texto.fromFirstOccurrenceOf ("\"Version\"", false, false)
                    .fromFirstOccurrenceOf ("\"", false, false)
                    .upToFirstOccurrenceOf ("\"", false, false);
    }

    juce::String versionDeInfoPlist (const juce::String& texto)
    {
        return texto.fromFirstOccurrenceOf ("<key>CFBundleShortVersionString</key>", false, false)
                    .fromFirstOccurrenceOf ("<string>", false, false)
                    .upToFirstOccurrenceOf ("</string>", false, false);
    }

    namespace
    {
        // A version read from either file already says the bundle is there;
        // only when neither gives one does its existence decide between
        // "not installed" and "version unreadable".
        juce::String versionDelBundle (const juce::File& bundle)
        {
            const auto deModulo = versionDeModuleInfo (red::leerArchivo (bundle.getChildFile ("Contents/Resources/moduleinfo.json")));

            if (deModulo.isNotEmpty())
                return deModulo.trim();

            const auto dePlist = versionDeInfoPlist (red::leerArchivo (bundle.getChildFile ("Contents/Info.plist")));

            if (dePlist.isNotEmpty())
                return dePlist.trim();

            return bundle.exists() ? juce::String ("?") : juce::String();
        }
    }

    void Catalogo::detectarInstaladas (const juce::File& carpetaVST3)
    {
        for (auto& p : plugins)
        {
            const auto nombre = p.bundle + ".vst3";

            // A bundle name that is not one plain file name is never looked up
            // outside the VST3 folder: it reads as not installed.
            if (! esNombreSimple (nombre))
            {
                p.versionInstalada = {};
                continue;
            }

            const auto bundle = carpetaVST3.getChildFile (nombre);
            p.versionInstalada = versionDelBundle (bundle);
        }
    }
}
