#include "gestor/Catalogo.h"
#include "gestor/Deteccion.h"
#include "gestor/NombreArchivo.h"
#include "gestor/Versiones.h"
#include "red/Texto.h"
#include <algorithm>
#include <string_view>

namespace gestor
{
    namespace
    {
        // What follows the first clave and then the first abre after it, up to
        // the next cierra (or the end): empty when clave or abre is missing.
        // Searched in the UTF-8 bytes: the marks are ASCII, and in valid UTF-8
        // an ASCII byte is always a whole character, so the places found are
        // those of a search by characters, without decoding every one.
        juce::String tras (const juce::String& texto, std::string_view clave,
                           std::string_view abre, std::string_view cierra)
        {
            const std::string_view t (texto.toRawUTF8());
            auto inicio = t.find (clave);

            if (inicio == std::string_view::npos)
                return {};

            inicio = t.find (abre, inicio + clave.size());

            if (inicio == std::string_view::npos)
                return {};

            inicio += abre.size();
            const auto fin = std::min (t.find (cierra, inicio), t.size());
            return juce::String::fromUTF8 (t.data() + inicio, (int) (fin - inicio));
        }
    }

    juce::String versionDeModuleInfo (const juce::String& texto)
    {
        return tras (texto, "\"Version\"", "\"", "\"");
    }

    juce::String versionDeInfoPlist (const juce::String& texto)
    {
        return tras (texto, "<key>CFBundleShortVersionString</key>", "<string>", "</string>");
    }

    namespace
    {
        // The paths inside a bundle, as they are joined to its path.
        struct Dentro
        {
            const juce::String separador { juce::File::getSeparatorString() };
            const juce::String modulo { separador + "Contents" + separador + "Resources" + separador + "moduleinfo.json" };
            const juce::String plist { separador + "Contents" + separador + "Info.plist" };
        };

        // Paths are joined as text: a juce::File made from text parses the
        // whole path again (several searches through it), while here every
        // part is already clean (the folder's own path, a plain name, the
        // fixed names above), so the join is the path getChildFile would give.
        juce::File unido (const juce::String& ruta)
        {
            return juce::File::createFileWithoutCheckingPath (ruta);
        }

        // A version read from either file already says the bundle is there;
        // only when neither gives one does its existence decide between
        // "not installed" and "version unreadable".
        juce::String versionDelBundle (const juce::String& bundle, const Dentro& dentro)
        {
            const auto deModulo = versionDeModuleInfo (red::leerArchivo (unido (bundle + dentro.modulo)));

            if (deModulo.isNotEmpty())
                return deModulo.trim();

            const auto dePlist = versionDeInfoPlist (red::leerArchivo (unido (bundle + dentro.plist)));

            if (dePlist.isNotEmpty())
                return dePlist.trim();

            return unido (bundle).exists() ? juce::String ("?") : juce::String();
        }
    }

    juce::String versionDeBundle (const juce::File& bundle)
    {
        return versionDelBundle (bundle.getFullPathName(), Dentro());
    }

    namespace
    {
        // The lower of the VST3 bundle's version and the AAX bundle's, where
        // the AAX bundle says one: an AAX bundle without a readable version
        // (not every one carries an Info.plist) cannot tell, and an update
        // offered for it would be offered again after every install.
        juce::String laMenor (const juce::String& vst3, const juce::String& aax)
        {
            if (aax.isEmpty() || aax == "?" || vst3 == "?")
                return vst3;

            return compararVersiones (aax, vst3) < 0 ? aax : vst3;
        }
    }

    void Catalogo::detectarInstaladas (const juce::File& carpetaVST3, const juce::File& carpetaAAX)
    {
        const Dentro dentro;
        const auto enVST3 = juce::File::addTrailingSeparator (carpetaVST3.getFullPathName());
        const auto enAAX = juce::File::addTrailingSeparator (carpetaAAX.getFullPathName());

        for (auto& p : plugins)
        {
            const auto nombre = p.bundle + ".vst3";

            // A bundle name that is not one plain file name is never looked up
            // outside the plugin folders: it reads as not installed.
            if (! esNombreSimple (nombre))
            {
                p.versionInstalada = {};
                continue;
            }

            p.versionInstalada = versionDelBundle (enVST3 + nombre, dentro);

            // The AAX bundle matters only beside an installed VST3 one, and
            // only its folder is looked at when it is not there (one existence test).
            if (p.versionInstalada.isNotEmpty() && carpetaAAX != juce::File())
                p.versionInstalada = laMenor (p.versionInstalada, versionDelBundle (enAAX + p.bundle + ".aaxplugin", dentro));
        }
    }
}
