#include "gestor/Catalogo.h"
#include "gestor/Deteccion.h"
#include "gestor/NombreArchivo.h"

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
        // Opens the file straight away: a missing file, a folder or an unreadable
        // one reads as empty all the same, and 2,000 bundles are checked without
        // two more path look-ups each.
        juce::String leerTexto (const juce::File& f)
        {
            juce::FileInputStream entrada (f);
            return entrada.openedOk() ? entrada.readEntireStreamAsString() : juce::String();
        }

        juce::String versionDelBundle (const juce::File& bundle)
        {
            const auto deModulo = versionDeModuleInfo (leerTexto (bundle.getChildFile ("Contents/Resources/moduleinfo.json")));

            if (deModulo.isNotEmpty())
                return deModulo.trim();

            const auto dePlist = versionDeInfoPlist (leerTexto (bundle.getChildFile ("Contents/Info.plist")));

            return dePlist.isNotEmpty() ? dePlist.trim() : juce::String ("?");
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
            p.versionInstalada = bundle.exists() ? versionDelBundle (bundle) : juce::String();
        }
    }
}
