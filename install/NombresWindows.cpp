/*
 * Finds paths that Windows would take as one name. Each path is reduced to a key, and a map from
 * key to the first path that had it exposes a later, different spelling.
 */
#include "install/NombresWindows.h"
#include <cstdlib>
#include <unordered_map>
#include <utf8proc.h>

namespace instalacion
{
    juce::String claveWindows (const juce::String& ruta)
    {
        auto limpia = ruta.replaceCharacter ('\\', '/');

        if (limpia.endsWithChar ('/'))
            limpia = limpia.dropLastCharacters (1);

        // Valid UTF-8 always (a juce::String); a failure keeps the text as it is.
        auto* nfc = utf8proc_NFC (reinterpret_cast<const utf8proc_uint8_t*> (limpia.toRawUTF8()));

        if (nfc == nullptr)
            return limpia.toUpperCase();

        std::string clave;
        // Walks the text while nfc keeps its start, which std::free needs at the end.
        const auto* p = nfc;

        for (utf8proc_int32_t c = 0;;)
        {
            const auto n = utf8proc_iterate (p, -1, &c);

            if (n <= 0 || c == 0)
                break;

            // Four bytes hold any one UTF-8 character.
            utf8proc_uint8_t bytes[4];
            const auto escritos = utf8proc_encode_char (utf8proc_toupper (c), bytes);
            clave.append (reinterpret_cast<const char*> (bytes), (size_t) escritos);
            p += n;
        }

        std::free (nfc);
        return juce::String::fromUTF8 (clave.data(), (int) clave.size());
    }

    std::optional<std::pair<juce::String, juce::String>> nombresQueChocan (const std::vector<juce::String>& rutas)
    {
        // The values point into rutas, which outlives the map.
        std::unordered_map<std::string, const juce::String*> vistas;

        for (const auto& ruta : rutas)
        {
            if (ruta.isEmpty())
                continue;

            const auto [donde, nueva] = vistas.emplace (claveWindows (ruta).toStdString(), &ruta);

            // A repeat of the same text is no clash: after Eco\a.txt, Eco/a.txt passes, while
            // eco/a.txt returns both spellings.
            if (! nueva && donde->second->replaceCharacter ('\\', '/').trimCharactersAtEnd ("/") != ruta.replaceCharacter ('\\', '/').trimCharactersAtEnd ("/"))
                return std::pair { *donde->second, ruta };
        }

        return std::nullopt;
    }
}
