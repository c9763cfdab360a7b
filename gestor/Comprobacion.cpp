#include "gestor/Comprobacion.h"
#include "red/Red.h"
#include "red/Texto.h"
#include <string>
#include <unordered_set>

namespace gestor
{
    namespace
    {
        // Whether the text stays within the limits that keep JUCE's parser
        // linear: nesting no deeper than profundidadMaxima (the stack), no
        // object with more than clavesPorObjetoMaximas keys (its property set
        // looks each key up one by one) and no more than clavesDistintasMaximas
        // different keys (each new one is inserted into JUCE's sorted pool of
        // names). JUCE's parser also takes single-quoted strings, so a string
        // ends only at the quote that opened it.
        bool dentroDeLimites (const juce::String& texto)
        {
            int nivel = 0;
            bool enObjeto[profundidadMaxima + 2] = {};
            int claves[profundidadMaxima + 2] = {};
            std::unordered_set<std::string> distintas;

            juce::juce_wchar comilla = 0;
            bool escapado = false, esperandoDosPuntos = false;
            juce::CharPointer_UTF8 inicioCadena (nullptr), finCadena (nullptr);

            for (auto p = texto.getCharPointer(); ! p.isEmpty(); ++p)
            {
                const auto c = *p;

                if (comilla != 0)
                {
                    if (escapado)            escapado = false;
                    else if (c == '\\')      escapado = true;
                    else if (c == comilla)
                    {
                        comilla = 0;
                        finCadena = p;
                        esperandoDosPuntos = nivel > 0 && enObjeto[nivel];
                    }

                    continue;
                }

                if (esperandoDosPuntos && ! juce::CharacterFunctions::isWhitespace (c))
                {
                    esperandoDosPuntos = false;

                    if (c == ':')
                    {
                        if (++claves[nivel] > clavesPorObjetoMaximas)
                            return false;

                        const auto bytes = (size_t) (finCadena.getAddress() - inicioCadena.getAddress());

                        if (distintas.size() <= (size_t) clavesDistintasMaximas)
                            distintas.emplace (inicioCadena.getAddress(), bytes);

                        if (distintas.size() > (size_t) clavesDistintasMaximas)
                            return false;
                    }
                }

                if (c == '"' || c == '\'')
                {
                    comilla = c;
                    inicioCadena = p + 1;
                }
                else if (c == '[' || c == '{')
                {
                    if (++nivel > profundidadMaxima)
                        return false;

                    enObjeto[nivel] = c == '{';
                    claves[nivel] = 0;
                }
                else if (c == ']' || c == '}')
                {
                    nivel = juce::jmax (0, nivel - 1);
                }
            }

            return true;
        }

        // JUCE's parser ends a string at a \u0000 escape and then fails on
        // the rest of the document: the escape is dropped instead (the field
        // keeps the text around it). Only a real escape counts, inside a string.
        juce::String sinNulos (const juce::String& texto)
        {
            if (! texto.contains ("\\u0000"))
                return texto;

            juce::String resultado;
            resultado.preallocateBytes (texto.getNumBytesAsUTF8());
            juce::juce_wchar comilla = 0;
            bool escapado = false;

            for (auto p = texto.getCharPointer(); ! p.isEmpty(); ++p)
            {
                const auto c = *p;

                if (comilla != 0 && ! escapado && c == '\\')
                {
                    auto q = p + 1;

                    if (*q == 'u' && *(q + 1) == '0' && *(q + 2) == '0' && *(q + 3) == '0' && *(q + 4) == '0')
                    {
                        p += 5;
                        continue;
                    }
                }

                if (comilla != 0)
                {
                    if (escapado)            escapado = false;
                    else if (c == '\\')      escapado = true;
                    else if (c == comilla)   comilla = 0;
                }
                else if (c == '"' || c == '\'') comilla = c;

                resultado += c;
            }

            return resultado;
        }
    }

    juce::var analizarCatalogo (const juce::String& texto)
    {
        if (texto.getNumBytesAsUTF8() > (size_t) tamanoMaximoCatalogo || ! dentroDeLimites (texto))
            return {};

        auto documento = juce::JSON::parse (sinNulos (texto));

        // An array counts as an object for juce::var; only a real object is a catalogue.
        return documento.getDynamicObject() != nullptr ? documento : juce::var();
    }

    juce::String leerTextoCatalogo (const juce::String& ubicacion, red::Cancelacion* cancelacion)
    {
        if (ubicacion.startsWith ("http"))
        {
            auto flujo = red::abrir (juce::URL (ubicacion), cancelacion, red::limitesComprobacion());
            return red::leerTexto (flujo, tamanoMaximoCatalogo).value_or (juce::String());
        }

        const juce::File archivo (ubicacion);

        if (! archivo.existsAsFile() || archivo.getSize() > tamanoMaximoCatalogo)
            return {};

        return red::leerArchivo (archivo);
    }

    std::optional<Catalogo> comprobar (const juce::String& ubicacion,
                                       const juce::File& carpetaVST3,
                                       red::Cancelacion* cancelacion)
    {
        const auto documento = analizarCatalogo (leerTextoCatalogo (ubicacion, cancelacion));

        if (documento.getDynamicObject() == nullptr)
            return std::nullopt;

        auto catalogo = leerCatalogo (documento, "Windows");
        catalogo.origenLocal = ! ubicacion.startsWith ("http");
        catalogo.detectarInstaladas (carpetaVST3);

        // Pictures are fetched after the cards show (the window's loader), so a
        // slow picture host never holds back the catalogue.
        return catalogo;
    }
}
