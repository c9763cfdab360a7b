#include "gestor/Analisis.h"
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_set>

namespace gestor
{
    namespace
    {
        // What one pass over the text finds out before JUCE parses it.
        struct Revision
        {
            bool dentroDeLimites = false;
            bool conNulos = false;
            bool conSustitutos = false;     // a \uD800 to \uDFFF escape
            bool serieFueraDeRango = false; // the top-level "serie" is an integer JUCE cannot hold
        };

        // Whether the JSON number at p is an integer beyond 64 bits (JUCE's
        // parser wraps it round, into any value, a positive one included).
        bool enteroFueraDeRango (const char* p, const char* fin)
        {
            while (p < fin && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
                ++p;

            const bool negativo = p < fin && *p == '-';
            p += negativo ? 1 : 0;

            // Leading zeros do not count; the digits that do, up to the first other character.
            while (p < fin && *p == '0')
                ++p;

            const auto* inicio = p;

            while (p < fin && *p >= '0' && *p <= '9')
                ++p;

            if (p < fin && (*p == '.' || *p == 'e' || *p == 'E'))
                return false; // a fraction or exponent: not an integer at all

            const auto digitos = std::string_view (inicio, (size_t) (p - inicio));
            constexpr std::string_view mayor = "9223372036854775807";
            return digitos.size() > mayor.size() || (digitos.size() == mayor.size() && digitos > mayor);
        }

        // The whitespace test of JUCE's parser, on the whole character at p;
        // the characters that stand around a key are answered without it.
        bool esBlanco (const char* p)
        {
            switch (*p)
            {
                case ' ':
                case '\n':
                case '\r':
                case '\t': return true;
                case ':':
                case ',':
                case '}':
                case ']': return false;
                default: return juce::CharacterFunctions::isWhitespace (*juce::CharPointer_UTF8 (p));
            }
        }

        // Where a key goes in the small table of keys already counted.
        size_t casilla (std::string_view clave)
        {
            const auto n = clave.size();
            return (n == 0 ? 0 : n + 7u * (unsigned char) clave.front() + 13u * (unsigned char) clave.back()) % 64;
        }

        // Whether the text stays within the limits that keep JUCE's parser
        // linear: no more than tamanoMaximoCatalogo bytes, nesting no deeper
        // than profundidadMaxima (the stack), no object with more than
        // clavesPorObjetoMaximas keys (its property set looks each key up one
        // by one) and no more than clavesDistintasMaximas different keys (each
        // new one is inserted into JUCE's sorted pool of names). JUCE's parser
        // also takes single-quoted strings, so a string ends only at the quote
        // that opened it. The same pass tells whether a string holds a \u0000
        // or a surrogate escape, so that a text without one is not copied.
        // The text is walked byte by byte: every mark looked for is ASCII, and
        // in valid UTF-8 (all text read from outside is made so) an ASCII byte
        // is always a whole character.
        Revision revisar (const juce::String& texto)
        {
            const char* const inicio = texto.toRawUTF8();
            const auto bytes = std::strlen (inicio);

            if (bytes > (size_t) tamanoMaximoCatalogo)
                return {};

            Revision revision;
            int nivel = 0;
            bool enObjeto[profundidadMaxima + 2] = {};
            int claves[profundidadMaxima + 2] = {};
            std::unordered_set<std::string_view> distintas;
            std::string_view vistas[64];

            bool esperandoDosPuntos = false;
            std::string_view ultimaCadena;
            const char* const fin = inicio + bytes;

            for (auto* p = inicio; p < fin; ++p)
            {
                const auto c = *p;

                if (esperandoDosPuntos)
                {
                    if (esBlanco (p))
                    {
                        while ((p[1] & 0xc0) == 0x80)
                            ++p;

                        continue;
                    }

                    esperandoDosPuntos = false;

                    if (c == ':')
                    {
                        if (nivel == 1 && ultimaCadena == "serie")
                            revision.serieFueraDeRango = enteroFueraDeRango (p + 1, fin);

                        if (++claves[nivel] > clavesPorObjetoMaximas)
                            return {};

                        // Most keys repeat: a small table of keys already
                        // counted answers for them before the set is asked.
                        auto& vista = vistas[casilla (ultimaCadena)];

                        if (vista.data() == nullptr || vista != ultimaCadena)
                        {
                            if (distintas.find (ultimaCadena) == distintas.end())
                            {
                                distintas.insert (ultimaCadena);

                                if (distintas.size() > (size_t) clavesDistintasMaximas)
                                    return {};
                            }

                            vista = ultimaCadena;
                        }
                    }
                }

                if (c == '"' || c == '\'')
                {
                    // Straight to the closing quote; an escape takes the byte after it.
                    const auto* q = p + 1;

                    for (; q < fin && *q != c; ++q)
                    {
                        if (*q == '\\')
                        {
                            if (q[1] == 'u' && q[2] == '0' && q[3] == '0' && q[4] == '0' && q[5] == '0')
                                revision.conNulos = true;

                            if (q[1] == 'u' && (q[2] == 'd' || q[2] == 'D') && q[3] != 0 && std::strchr ("89abcdefABCDEF", q[3]) != nullptr)
                                revision.conSustitutos = true;

                            if (q + 1 < fin)
                                ++q;
                        }
                    }

                    if (q == fin)
                        break;

                    ultimaCadena = std::string_view (p + 1, (size_t) (q - (p + 1)));
                    esperandoDosPuntos = nivel > 0 && enObjeto[nivel];
                    p = q;
                }
                else if (c == '[' || c == '{')
                {
                    if (++nivel > profundidadMaxima)
                        return {};

                    enObjeto[nivel] = c == '{';
                    claves[nivel] = 0;
                }
                else if (c == ']' || c == '}')
                {
                    nivel = juce::jmax (0, nivel - 1);
                }
            }

            revision.dentroDeLimites = true;
            return revision;
        }

        // The code unit of the \uXXXX escape at p; none when p is not at one.
        std::optional<juce::juce_wchar> unidad (juce::CharPointer_UTF8 p)
        {
            if (*p != '\\' || *++p != 'u')
                return {};

            juce::juce_wchar valor = 0;

            for (int i = 0; i < 4; ++i)
            {
                const auto digito = juce::CharacterFunctions::getHexDigitValue (*++p);

                if (digito < 0)
                    return {};

                valor = (valor << 4) | (juce::juce_wchar) digito;
            }

            return valor;
        }

        // JUCE's parser ends a string at a \u0000 escape and then fails on
        // the rest of the document: the escape is dropped instead (the field
        // keeps the text around it). It also takes each half of a surrogate
        // pair (\uD83D\uDE00, as many tools write emoji) as a character of
        // its own: a pair becomes its character, a lone half U+FFFD. Only a
        // real escape counts, inside a string.
        juce::String rehacerEscapes (const juce::String& texto)
        {
            juce::String resultado;
            resultado.preallocateBytes (texto.getNumBytesAsUTF8());
            juce::juce_wchar comilla = 0;
            bool escapado = false;

            for (auto p = texto.getCharPointer(); ! p.isEmpty(); ++p)
            {
                const auto c = *p;

                if (comilla != 0 && ! escapado && c == '\\')
                {
                    if (const auto u = unidad (p))
                    {
                        if (*u == 0)
                        {
                            p += 5;
                            continue;
                        }

                        if (*u >= 0xd800 && *u <= 0xdfff)
                        {
                            const auto bajo = *u <= 0xdbff ? unidad (p + 6) : std::nullopt;

                            if (bajo && *bajo >= 0xdc00 && *bajo <= 0xdfff)
                            {
                                resultado += (juce::juce_wchar) (0x10000 + ((*u - 0xd800) << 10) + (*bajo - 0xdc00));
                                p += 11;
                            }
                            else
                            {
                                resultado += (juce::juce_wchar) 0xfffd;
                                p += 5;
                            }

                            continue;
                        }
                    }
                }

                if (comilla != 0)
                {
                    if (escapado)
                        escapado = false;
                    else if (c == '\\')
                        escapado = true;
                    else if (c == comilla)
                        comilla = 0;
                }
                else if (c == '"' || c == '\'')
                    comilla = c;

                resultado += c;
            }

            return resultado;
        }
    }

    juce::var analizarCatalogo (const juce::String& texto)
    {
        const auto revision = revisar (texto);

        if (! revision.dentroDeLimites)
            return {};

        auto documento = juce::JSON::parse (revision.conNulos || revision.conSustitutos ? rehacerEscapes (texto) : texto);

        // What JUCE made of a serial beyond 64 bits is some other number: it
        // reads as no integer at all, so that it is refused as such.
        if (revision.serieFueraDeRango && documento.getDynamicObject() != nullptr)
            documento.getDynamicObject()->setProperty ("serie", juce::var (static_cast<double> (documento["serie"])));

        // An array counts as an object for juce::var; only a real object is a catalogue.
        return documento.getDynamicObject() != nullptr ? documento : juce::var();
    }
}
