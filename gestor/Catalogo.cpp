#include "gestor/Catalogo.h"

namespace gestor
{
    namespace
    {
        // An object or a list where a text belongs reads as missing, not as
        // JUCE's "Object 0x…" description of it.
        bool esCompuesto (const juce::var& v)
        {
            return v.isObject() || v.isArray() || v.isMethod() || v.isBinaryData();
        }

        juce::String textoDe (const juce::var& v)
        {
            return esCompuesto (v) ? juce::String() : v.toString();
        }
    }

    Catalogo leerCatalogo (const juce::var& documento, const juce::String& sistema)
    {
        Catalogo catalogo;

        if (documento.getDynamicObject() == nullptr)
            return catalogo;

        const juce::Identifier claveSistema (sistema.isEmpty() ? juce::String ("_") : sistema);
        const auto& gestorEntrada = documento["gestor"];

        catalogo.versionGestor = textoDe (gestorEntrada["version"]);
        catalogo.archivoGestor = textoDe (gestorEntrada["sistemas"][claveSistema]["archivo"]);
        catalogo.sha256Gestor  = textoDe (gestorEntrada["sistemas"][claveSistema]["sha256"]);

        const auto& lista = documento["plugins"];

        if (! lista.isArray())
            return catalogo;

        for (const auto& elemento : *lista.getArray())
        {
            const auto& entrada = elemento["sistemas"][claveSistema];

            if (entrada.getDynamicObject() == nullptr)
                continue;

            Plugin p;
            p.id            = textoDe (elemento["id"]);
            p.nombre        = textoDe (elemento["nombre"]);
            p.descripcionEs = textoDe (elemento["descripcion"]["es"]);
            p.descripcionEn = textoDe (elemento["descripcion"]["en"]);
            p.color         = textoDe (elemento["color"]);
            p.imagen        = textoDe (elemento["imagen"]);
            p.gratis        = ! esCompuesto (elemento["gratis"]) && static_cast<bool> (elemento["gratis"]);
            p.version       = textoDe (entrada["version"]);
            p.archivo       = textoDe (entrada["archivo"]);
            p.bundle        = textoDe (entrada["bundle"]);
            p.sha256        = textoDe (entrada["sha256"]);
            p.bytes         = esCompuesto (entrada["bytes"]) ? 0 : static_cast<juce::int64> (entrada["bytes"]);

            const auto& notas = elemento["novedades"];

            if (notas.isArray())
                for (const auto& nota : *notas.getArray())
                    p.novedades.add ({ textoDe (nota["version"]), textoDe (nota["es"]), textoDe (nota["en"]) });

            catalogo.plugins.add (std::move (p));
        }

        return catalogo;
    }
}
