#include "gestor/Comprobacion.h"
#include "red/Red.h"
#include "red/Texto.h"

namespace gestor
{
    namespace
    {
        // Deepest nesting of brackets outside strings. JUCE's parser also takes
        // single-quoted strings, so a string ends only at the quote that opened it.
        int profundidadDe (const juce::String& texto)
        {
            int nivel = 0, maximo = 0;
            juce::juce_wchar comilla = 0;
            bool escapado = false;

            for (auto p = texto.getCharPointer(); ! p.isEmpty(); ++p)
            {
                const auto c = *p;

                if (comilla != 0)
                {
                    if (escapado)            escapado = false;
                    else if (c == '\\')      escapado = true;
                    else if (c == comilla)   comilla = 0;
                }
                else if (c == '"' || c == '\'') comilla = c;
                else if (c == '[' || c == '{')  maximo = juce::jmax (maximo, ++nivel);
                else if (c == ']' || c == '}')  --nivel;
            }

            return maximo;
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
        if (texto.getNumBytesAsUTF8() > (size_t) tamanoMaximoCatalogo || profundidadDe (texto) > profundidadMaxima)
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
        catalogo.descargarImagenes (cancelacion);
        return catalogo;
    }
}
