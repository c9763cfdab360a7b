#include "red/Texto.h"
#include <cstring>

namespace red
{
    namespace
    {
        constexpr juce::juce_wchar sustituto = 0xfffd;

        // True when every sequence is well-formed UTF-8: no stray or missing
        // continuation bytes, no overlong forms, no surrogates, nothing past U+10FFFF.
        bool esUTF8 (const juce::uint8* p, size_t tamano)
        {
            size_t i = 0;

            while (i < tamano)
            {
                // Most text is ASCII: eight bytes at a time while no high bit is set.
                if (tamano - i >= 8)
                {
                    juce::uint64 ocho;
                    std::memcpy (&ocho, p + i, 8);

                    if ((ocho & 0x8080808080808080ull) == 0)
                    {
                        i += 8;
                        continue;
                    }
                }

                const auto b0 = p[i];

                if (b0 < 0x80)
                {
                    ++i;
                    continue;
                }

                int n;
                juce::uint32 c, minimo;

                if ((b0 & 0xe0) == 0xc0)
                {
                    n = 2;
                    c = b0 & 0x1fu;
                    minimo = 0x80;
                }
                else if ((b0 & 0xf0) == 0xe0)
                {
                    n = 3;
                    c = b0 & 0x0fu;
                    minimo = 0x800;
                }
                else if ((b0 & 0xf8) == 0xf0)
                {
                    n = 4;
                    c = b0 & 0x07u;
                    minimo = 0x10000;
                }
                else
                    return false;

                if (tamano - i < (size_t) n)
                    return false;

                for (int k = 1; k < n; ++k)
                {
                    if ((p[i + (size_t) k] & 0xc0) != 0x80)
                        return false;

                    c = (c << 6) | (p[i + (size_t) k] & 0x3fu);
                }

                if (c < minimo || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
                    return false;

                i += (size_t) n;
            }

            return true;
        }

        // Windows-1252's characters for 0x80 to 0x9f (the rest is Latin-1).
        constexpr juce::juce_wchar tabla1252[32] = {
            0x20ac, 0x81, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021,
            0x02c6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8d, 0x017d, 0x8f,
            0x90, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014,
            0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0x9d, 0x017e, 0x0178
        };

        juce::String desde1252 (const juce::uint8* p, size_t tamano)
        {
            juce::HeapBlock<juce::juce_wchar> caracteres (tamano + 1);

            for (size_t i = 0; i < tamano; ++i)
                caracteres[i] = (p[i] >= 0x80 && p[i] < 0xa0) ? tabla1252[p[i] - 0x80] : (juce::juce_wchar) p[i];

            caracteres[tamano] = 0;
            return juce::String (juce::CharPointer_UTF32 (caracteres.get()));
        }

        juce::String desdeUTF16 (const juce::uint8* p, size_t tamano, bool bigEndian)
        {
            const auto unidades = tamano / 2;
            juce::HeapBlock<juce::juce_wchar> caracteres (unidades + 1);
            size_t n = 0;

            auto unidad = [&] (size_t k) -> juce::juce_wchar {
                const juce::juce_wchar a = p[2 * k], b = p[2 * k + 1];
                return bigEndian ? ((a << 8) | b) : ((b << 8) | a);
            };

            for (size_t k = 0; k < unidades; ++k)
            {
                auto c = unidad (k);

                if (c == 0)
                    break;

                if (c >= 0xd800 && c <= 0xdbff && k + 1 < unidades)
                {
                    const auto d = unidad (k + 1);

                    if (d >= 0xdc00 && d <= 0xdfff)
                    {
                        c = 0x10000 + ((c - 0xd800) << 10) + (d - 0xdc00);
                        ++k;
                    }
                }

                caracteres[n++] = (c >= 0xd800 && c <= 0xdfff) ? sustituto : c;
            }

            caracteres[n] = 0;
            return juce::String (juce::CharPointer_UTF32 (caracteres.get()));
        }
    }

    juce::String decodificar (const void* datos, size_t tamano)
    {
        const auto* p = static_cast<const juce::uint8*> (datos);

        if (p == nullptr || tamano == 0)
            return {};

        if (tamano >= 2 && ((p[0] == 0xff && p[1] == 0xfe) || (p[0] == 0xfe && p[1] == 0xff)))
            return desdeUTF16 (p + 2, tamano - 2, p[0] == 0xfe);

        if (tamano >= 3 && p[0] == 0xef && p[1] == 0xbb && p[2] == 0xbf)
        {
            p += 3;
            tamano -= 3;
        }

        // As JUCE's strings do, the text ends at a NUL.
        if (const auto* nul = static_cast<const juce::uint8*> (std::memchr (p, 0, tamano)))
            tamano = (size_t) (nul - p);

        if (esUTF8 (p, tamano))
            return juce::String::fromUTF8 (reinterpret_cast<const char*> (p), (int) tamano);

        return desde1252 (p, tamano);
    }

    juce::String leerArchivo (const juce::File& archivo)
    {
        // Opened straight away: a missing file, a folder or an unreadable one
        // reads as empty all the same, without more path look-ups. Read until
        // the stream gives nothing more rather than asking for the size first
        // (another look-up of the path): a bundle's small files fit in the
        // first piece and never reach the heap before they are decoded.
        juce::FileInputStream entrada (archivo);

        if (! entrada.openedOk())
            return {};

        char pieza[4096];
        size_t llenos = 0;

        while (llenos < sizeof (pieza))
        {
            const auto n = entrada.read (pieza + llenos, (int) (sizeof (pieza) - llenos));

            if (n <= 0)
                return decodificar (pieza, llenos);

            llenos += (size_t) n;
        }

        // A larger file goes straight into one block made to its size, not
        // through JUCE's small copying reads.
        juce::MemoryBlock bloque ((size_t) juce::jmax ((juce::int64) (2 * llenos), entrada.getTotalLength() + 1));
        bloque.copyFrom (pieza, 0, llenos);

        for (;;)
        {
            if (llenos == bloque.getSize())
                bloque.setSize (2 * llenos);

            const auto hueco = juce::jmin (bloque.getSize() - llenos, (size_t) 1 << 30);
            const auto n = entrada.read (static_cast<char*> (bloque.getData()) + llenos, (int) hueco);

            if (n <= 0)
                return decodificar (bloque.getData(), llenos);

            llenos += (size_t) n;
        }
    }
}
