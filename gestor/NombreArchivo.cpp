#include "gestor/NombreArchivo.h"
#include <cstring>

namespace gestor
{
    namespace
    {
        // Windows opens a device, not a file, for these names, with any
        // extension and letter case ("con.txt", "Nul ").
        bool esDispositivo (const juce::String& nombre)
        {
            const auto base = nombre.upToFirstOccurrenceOf (".", false, false).trimEnd().toUpperCase();

            if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL" || base == "CONIN$" || base == "CONOUT$")
                return true;

            if (base.length() == 4 && (base.startsWith ("COM") || base.startsWith ("LPT")))
            {
                const auto c = base[3];
                return (c >= '1' && c <= '9') || c == 0xb9 || c == 0xb2 || c == 0xb3; // also ¹ ² ³
            }

            return false;
        }
    }

    bool esNombreSimple (const juce::String& nombre)
    {
        // "~" starts a home path for JUCE on Linux; "." and ".." name folders.
        if (nombre.isEmpty() || nombre == "." || nombre == ".." || nombre.startsWithChar ('~'))
            return false;

        // Windows drops a trailing dot or space, so the file would not be the one named.
        if (nombre.endsWithChar ('.') || nombre.endsWithChar (' '))
            return false;

        if (nombre.length() > 255 || esDispositivo (nombre))
            return false;

        for (auto p = nombre.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto c = *p;

            if (c < 0x20 || c == 0x7f || (c < 0x80 && std::strchr ("/\\:*?\"<>|", (int) c) != nullptr))
                return false;
        }

        return true;
    }

    bool esRutaSimple (const juce::String& ruta)
    {
        const auto sinFinal = (ruta.endsWithChar ('/') || ruta.endsWithChar ('\\')) ? ruta.dropLastCharacters (1) : ruta;

        for (int desde = 0;;)
        {
            const auto hasta = sinFinal.indexOfAnyOf ("/\\", desde);

            if (! esNombreSimple (sinFinal.substring (desde, hasta < 0 ? sinFinal.length() : hasta)))
                return false;

            if (hasta < 0)
                return true;

            desde = hasta + 1;
        }
    }

    int longitudWindows (const juce::String& ruta)
    {
        return (int) (juce::CharPointer_UTF16::getBytesRequiredFor (ruta.getCharPointer()) / 2);
    }
}
